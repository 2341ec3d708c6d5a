#pragma once

#include <QHeaderView>
#include <vector>

class QLineEdit;
class QTimer;

namespace app {
class ViewOverlay;
}

namespace browser {

// The column headers with the filter row under them: one line edit per column, kept under its
// section as columns move, resize and scroll. The room for the row is reserved inside the header
// with setViewportMargins; the line edits lie in an overlay, so that assistive technology reaches
// them when the view sits in an app::ViewFrame. Typing is debounced; filtersEdited() tells when the
// texts settled.
class PersonsFilterHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit PersonsFilterHeader(QWidget *parent = nullptr);

    // Creates the line edits for the model's columns; `filtered` says which columns get one.
    void createEditors(const std::vector<bool> &filtered);
    // The view must lay itself out again afterwards (its updateGeometries), as the header's height changes.
    void setFiltersShown(bool shown);
    bool filtersShown() const { return m_shown; }
    QLineEdit *editor(int logicalIndex) const;
    QString filterText(int logicalIndex) const;

    QSize sizeHint() const override;
    // Puts each line edit under its section; the view calls it when it scrolls sideways.
    void placeEditors();

Q_SIGNALS:
    void filtersEdited();
    // The operator asked for a column's list of values (context menu of a header).
    void valueListRequested(int logicalIndex, const QPoint &globalPosition);

protected:
    void updateGeometries() override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    int editorHeight() const;

    app::ViewOverlay *m_row;
    std::vector<QLineEdit *> m_editors; // by logical index; null where the column has none
    QTimer *m_debounce;
    bool m_shown = false;
};

} // namespace browser
