#pragma once

#include "browser/PersonsTable.h"

#include <functional>
#include <memory>
#include <QTableView>

class QLabel;

namespace app {
class ViewOverlay;
}

namespace browser {

class PersonsColumnChooser;
class PersonsFilterHeader;
class PersonsView;

// The result table on screen (objectName "cxGrid1TabPersons"): the rows of a PersonsView over a
// PersonsTable, both owned by the grid. It adds the filter row under the headers (hidden until the
// first load, then kept with its texts), the header lists of values (context menu of a header),
// the column chooser in the headers' corner, sorting by header click, movable and resizable columns,
// the row indicator, and the footer count of displayed rows under "Фамилия". Rows are selected
// whole; nothing is edited, added or deleted. The filter row, the footer and the chooser's corner
// are app::ViewOverlay strips: in an app::ViewFrame, assistive technology reaches them.
//
// Focus: aboutToFocusRow is emitted before each change of the focused row that the operator makes
// with the keyboard or the mouse. The operations below that move the focus never emit it.
class PersonsGrid : public QTableView
{
    Q_OBJECT
public:
    explicit PersonsGrid(QWidget *parent = nullptr);
    ~PersonsGrid() override;

    PersonsTable &table() { return *m_table; }
    PersonsView &view() { return *m_view; }
    const PersonsView &view() const { return *m_view; }

    // Deletes every record, with the grid's painting suspended.
    void clearRecords();
    // Appends every row of the opened answer: the filter row is hidden and painting suspended while
    // loading; both come back whatever happens. An error propagates; earlier records stay and show.
    int loadRecords(db::Query &answer, const PersonsTable::Progress &progress = {});

    int recordCount() const;
    int displayedRowCount() const;
    // Focuses and selects a displayed row; -1 or a row out of range takes the focus away.
    void focusRow(int row);
    int focusedRow() const;
    // Focuses the row of a record; false when the filters hide it (the focus then stays).
    bool focusRecord(int record);
    // Move the focus one displayed row; false (and no move) at the end or without a focused row.
    bool focusNext();
    bool focusPrevious();
    bool isFirstRow() const;
    bool isLastRow() const;
    int recordOfRow(int row) const;
    // The focused row's record index, -1 without a focused row.
    int focusedRecord() const;
    QVariant cellValue(int record, PersonsColumn column) const;
    QString cellText(int record, PersonsColumn column) const;

    // Shows the five event columns and offers them in the chooser, or hides and withdraws them.
    void setEventColumnsShown(bool shown);
    bool eventColumnsShown() const { return m_eventColumnsOffered; }
    void setColumnShown(PersonsColumn column, bool shown);
    bool isColumnShown(PersonsColumn column) const;
    // What the column chooser lists, in the columns' current visual order.
    QList<PersonsColumn> offeredColumns() const;

    void setFilterRowShown(bool shown);
    bool isFilterRowShown() const;
    // The quick filter's text (the toolbar's search box hands its text here).
    void setQuickFilter(const QString &text);

    // The visible columns in their current visual order ("№" included), and a walk over the
    // displayed rows in their current order: what an export of the table as displayed needs.
    QList<PersonsColumn> visibleColumns() const;
    void forEachDisplayedRow(const std::function<void(int row, int record)> &visit) const;

    PersonsFilterHeader *filterHeader() const { return m_header; }
    PersonsColumnChooser *columnChooser() const { return m_chooser; }
    QLabel *footerCount() const { return m_footerCount; }
    // Opens the list of values of a column's header.
    void openValueList(PersonsColumn column, const QPoint &globalPosition);

Q_SIGNALS:
    // The operator is moving the focus to this displayed row.
    void aboutToFocusRow(int row);
    // The table was emptied, or a load ended (also one that failed, with the rows read before it):
    // every record index handed out earlier is void.
    void recordsCleared();
    void recordsLoaded();

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyboardSearch(const QString &search) override;
    bool viewportEvent(QEvent *event) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyFilterTexts();
    void placeOverlays();
    void updateFooter(int count);
    void notifyOperatorFocus(const QModelIndex &target);

    std::unique_ptr<PersonsTable> m_table;
    PersonsView *m_view;
    PersonsFilterHeader *m_header;
    app::ViewOverlay *m_corner = nullptr;
    PersonsColumnChooser *m_chooser = nullptr;
    app::ViewOverlay *m_footer;
    QLabel *m_footerCount;
    int m_footerHeight = 0;
    bool m_eventColumnsOffered = false;
    int m_recordBeforeReset = -1;
};

} // namespace browser
