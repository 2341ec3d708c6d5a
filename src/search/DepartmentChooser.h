#pragma once

#include <QFrame>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace db {
class Connection;
}

namespace search {

class DepartmentFilter;
class DepartmentList;

// The department chooser's drop-down: every department with a check mark, a filter box, and "OK",
// which hands over the checked names as the department box's list form "|A|B|".
class DepartmentChooser : public QFrame
{
    Q_OBJECT
public:
    explicit DepartmentChooser(QWidget *parent);

    QWidget *Panel5 = nullptr;
    QPushButton *cxButOk = nullptr;
    QLineEdit *cxButShearch = nullptr;
    QAction *cxButShearchClear = nullptr; // the filter box's glyph button
    QTableView *cxGrid1 = nullptr;
    DepartmentList *cxGrid1TablPodrazdelenia = nullptr;
    DepartmentFilter *cxGrid1Filter = nullptr;
    QMenu *PopupMenuGrid = nullptr;
    QAction *NFlagok = nullptr;

    // Readies an opening: reads the departments the first time only, then clears every check mark
    // and the filter. Raises the query's error.
    void prepare(db::Connection &connection);
    // Shows the drop-down under `anchor`, kept on its screen.
    void popupUnder(QWidget *anchor);

    void cxButOkClick();
    void cxButShearchPropertiesChange();
    void cxButShearchPropertiesButtonClick();
    void NFlagokClick();

Q_SIGNALS:
    void accepted(const QString &list);

private:
    void cxGrid1ContextPopup(const QPoint &pos);
};

} // namespace search
