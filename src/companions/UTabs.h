#pragma once

#include <functional>
#include <QDate>
#include <QPointer>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTableView;

namespace db {
class Connection;
}
namespace reports {
class TableSource;
}
namespace companions {
class CompanionModel;
}

// The companion window "С кем зашел / вышел": every pass event lying within a few seconds before or
// after one of an employee's own, for a range of days, at one device or at any; the employee's own
// rows on yellow. It reads the program's connection and hands its grid to the main window's export;
// it knows nothing else of the main window.
class TFTabs : public QWidget
{
    Q_OBJECT
public:
    // The main window's export of a table as displayed; kind 1 Excel, 2 HTML.
    using Exporter = std::function<void(quint8 kind, const reports::TableSource &grid)>;

    // Dates are today's and the geometry the one last saved; a window without an exporter offers no export.
    explicit TFTabs(db::Connection &connection, Exporter exporter = {}, QWidget *parent = nullptr);
    ~TFTabs() override;

    // Prepares the window for an employee: header, device list, and, when the request came from a
    // pass event at a device, its day and device. The grid keeps its rows until "ОК". A database error
    // propagates.
    void Open_Form(const QString &aEmp_ID, const QDate &aDate, const QString &aTurniket);
    const QString &Emp_ID() const { return m_empId; }

    QLabel *cxLabInf = nullptr;
    QSplitter *Splitter1 = nullptr;
    QGroupBox *cxGroupBox1 = nullptr;
    QDateEdit *cxDateS = nullptr;
    QDateEdit *cxDatePo = nullptr;
    QSpinBox *cxSpinPo = nullptr; // "до": seconds before the employee's pass
    QSpinBox *cxSpinS = nullptr;  // "после": seconds after it
    QCheckBox *cxCheckBox1 = nullptr;
    QComboBox *cxComboBox1 = nullptr;
    QPushButton *cxButOK = nullptr;
    QPushButton *cxButExport = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Excel1 = nullptr;
    QAction *HTML1 = nullptr;
    QAction *ExcelXlsx1 = nullptr;
    QWidget *cxGrid2 = nullptr;
    QTableView *cxGridDBTabOtchet1 = nullptr;
    companions::CompanionModel *FDQOtchet1 = nullptr;

public Q_SLOTS:
    void cxButOKClick();
    void cxButExportClick(QAction *item);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    QGroupBox *createCriteriaPanel();
    QWidget *createGrid();
    void showColumnMenu(const QPoint &position);

    db::Connection &m_connection;
    Exporter m_exporter;
    QString m_empId;
};

// The one companion window; empty while none is open.
extern QPointer<TFTabs> FTabs;
