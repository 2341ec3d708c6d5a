#pragma once

#include <functional>
#include <QDate>
#include <QPointer>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QModelIndex;
class QSplitter;
class QTabWidget;
class QTableView;

namespace app {
class DateBox;
}

namespace db {
class Connection;
}
namespace reports {
class TableSource;
}
namespace companions {
class CompanionModel;
class FrequentCompanionModel;
class FrequentCompanionSort;
} // namespace companions

// The companion window "С кем зашел / вышел": every pass event lying within a few seconds before or
// after one of an employee's own, for a range of days, at one device or at any; the employee's own
// rows on yellow. A second tab, "Частые спутники", groups the same rows by the other person. It reads
// the program's connection, hands the tab shown to the main window's export and a person of the
// second tab to the main window's card; it knows nothing else of the main window.
class TFTabs : public QWidget
{
    Q_OBJECT
public:
    // The main window's export of a table as displayed; kind 1 Excel, 2 HTML.
    using Exporter = std::function<void(quint8 kind, const reports::TableSource &grid)>;
    // The main window's card for an employee id; errors propagate (shown titled "Запрос на сервер!").
    using CardOpener = std::function<void(const QString &employeeId)>;

    // Dates are today's and the geometry the one last saved; a window without an exporter offers no
    // export, one without a card opener ignores a double click on a frequent companion.
    explicit TFTabs(db::Connection &connection, Exporter exporter = {}, CardOpener openCard = {},
                    QWidget *parent = nullptr);
    ~TFTabs() override;

    // Prepares the window for an employee: header, device list, and, when the request came from a
    // pass event at a device, its day and device. Both tabs keep their rows until "ОК" (the event rows
    // marked against the new employee). A database error propagates.
    void Open_Form(const QString &aEmp_ID, const QDate &aDate, const QString &aTurniket);
    const QString &Emp_ID() const { return m_empId; }

    QLabel *cxLabInf = nullptr;
    QSplitter *Splitter1 = nullptr;
    QGroupBox *cxGroupBox1 = nullptr;
    app::DateBox *cxDateS = nullptr;
    app::DateBox *cxDatePo = nullptr;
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
    // The tabs "События" (cxGrid2) and "Частые спутники" (cxGrid3).
    QTabWidget *cxTabControlOtchet = nullptr;
    QWidget *cxGrid2 = nullptr;
    QTableView *cxGridDBTabOtchet1 = nullptr;
    companions::CompanionModel *FDQOtchet1 = nullptr;
    QWidget *cxGrid3 = nullptr;
    QTableView *cxGridTabFrequent = nullptr;
    companions::FrequentCompanionModel *DataFrequent = nullptr;
    companions::FrequentCompanionSort *DataFrequentSorted = nullptr;

public Q_SLOTS:
    void cxButOKClick();
    // Exports the tab shown.
    void cxButExportClick(QAction *item);
    // Double click or Enter on a frequent companion: that person goes to the main window's card.
    void cxGridTabFrequentDblClick(const QModelIndex &index);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    QGroupBox *createCriteriaPanel();
    QWidget *createGrids();
    QWidget *createGrid();
    QWidget *createFrequentGrid();
    // The header's menu of columns to show; columns without a caption are never offered.
    void showColumnMenu(QTableView *view, const QPoint &position);

    db::Connection &m_connection;
    Exporter m_exporter;
    CardOpener m_openCard;
    QString m_empId;
};

// The one companion window; empty while none is open.
extern QPointer<TFTabs> FTabs;
