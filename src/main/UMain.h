#pragma once

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "main/ResizeAwareSplitter.h"
#include "search/SearchTarget.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStatusBar;
class QTableView;
class QTimer;
class QToolButton;
class QWidgetAction;

namespace app {
class ActivityTracker;
class DateBox;
class StatusLamp;
class TabControl;
} // namespace app
namespace browser {
class EmployeeCard;
class EventHistory;
class PersonsGrid;
} // namespace browser
namespace db {
class Connection;
}
namespace reports {
class EmployeeReport;
class TableSource;
struct ReportTemplate;
} // namespace reports

// The main window: the card region with the menu, the event pane and the photo, the result
// table under its toolbar, and the status bar. It owns the one database connection.
class TFMain : public QMainWindow, public search::SearchTarget
{
    Q_OBJECT
public:
    explicit TFMain(QWidget *parent = nullptr);
    ~TFMain() override;

    // Program-wide values kept with the main window.
    QDateTime Start;
    int Time_ConnectClose = 5;
    // The employee on the card; empty while the card is empty.
    const QString &Emp_ID() const;

    db::Connection *FDConnectionKovantis = nullptr;
    browser::EmployeeCard *card = nullptr;
    // The event list of the card's employee (FDQReport, DataReport, "ОК", Open_Report).
    browser::EventHistory *events = nullptr;

    // Card region.
    QWidget *PanelKartaEmp = nullptr;
    QMenuBar *dxBarDockControl2 = nullptr;
    mainwindow::ResizeAwareSplitter *cardSplitter = nullptr;
    app::TabControl *cxTabControlFotos = nullptr;
    QScrollArea *cardFieldsScroll = nullptr;
    QWidget *PanelDataEmp = nullptr;
    QPushButton *cxButSearch = nullptr;
    QPushButton *cxButOtchety = nullptr;
    QPushButton *cxButEmpIsLocked = nullptr;
    QMenu *cxButOtchetyMenu = nullptr;
    QAction *N21 = nullptr; // "Отчет 1 (подробно)", report 2
    QAction *N11 = nullptr; // "Отчет 2", report 1
    app::TabControl *cxTabControl_Emp = nullptr;
    QWidget *PanelFiltrReport = nullptr;
    app::DateBox *cxDateS = nullptr;
    app::DateBox *cxDatePo = nullptr;
    QPushButton *cxButFiltrReport = nullptr;
    QTableView *cxGrid2 = nullptr;

    // Lower region.
    QSplitter *mainSplitter = nullptr;
    QWidget *PanelEvents = nullptr;
    QWidget *dxBarManager1Bar1 = nullptr;
    QWidget *cxGrid1 = nullptr;
    browser::PersonsGrid *cxGrid1TabPersons = nullptr;

    // Main menu.
    QMenu *dxBarSubItem1 = nullptr;
    QAction *dxBarButConnectBD = nullptr;
    QAction *dxBarButton1 = nullptr;
    QAction *dxBarButton2 = nullptr;
    QMenu *dxBarSubItem2 = nullptr;
    QWidgetAction *cxBarEditItem1 = nullptr;
    QLabel *versionLabel = nullptr;
    QAction *dxBarButton4 = nullptr;

    // Toolbar "Меню1".
    QAction *dxBarButPanelImages = nullptr;
    QToolButton *dxBarSubExport = nullptr;
    QAction *dxBarButExpEH = nullptr;
    QAction *dxBarButton3 = nullptr;
    QAction *dxBarButExpXlsx = nullptr;
    QAction *dxBarButConnectClose = nullptr;
    QLineEdit *cxButTabSearch = nullptr;
    QAction *dxBarButEmpEventInOut = nullptr;
    QAction *dxBarButAttendance = nullptr;
    QAction *dxBarButMuster = nullptr;
    QAction *dxBarButDirections = nullptr;
    QCheckBox *cxCheckBoxEmp_Events = nullptr;

    // Status bar.
    QStatusBar *dxStatusBar1 = nullptr;
    QLabel *statusTextPanel = nullptr;
    QProgressBar *statusProgressPanel = nullptr;
    app::StatusLamp *statusLamp = nullptr;

    QTimer *TimerConnect = nullptr;
    QTimer *TimerOnIdle = nullptr;

    // Current sizes of the card panes, as the splitter handlers store them.
    int photoPaneWidth() const;
    int eventPaneWidth() const;
    int cardRegionHeight() const;
    // The card fields' column never gets narrower than its boxes and buttons need.
    int cardMinimumWidth() const;

public Q_SLOTS:
    void dxBarButConnectBDClick();
    void dxBarButton1Click();
    void dxBarButton2Click();
    void dxBarButton4Click();
    void dxBarButConnectCloseClick();
    void cxButSearchClick();
    void cxButTabSearchPropertiesChange(const QString &text);
    void cxGrid1TabPersonsCanFocusRecord(int row);
    // "Панель с фотографиями": opens the photo gallery, or restarts it at the first row.
    void dxBarButPanelImagesClick();
    // "[ С кем зашел / вышел ]": the companion window for the employee on the card and the focused row.
    void dxBarButEmpEventInOutClick();
    // "Табель": the attendance window for the employees of the last search and the event list's days.
    // Enabled while the result table holds the employees of an employee-mode search.
    void dxBarButAttendanceClick();
    // "На объекте": the muster window, read anew; enabled while connected (UMainMuster.cpp).
    void dxBarButMusterClick();
    // "Направления устройств...": the directions dialog; a saved choice refreshes an open muster window.
    void dxBarButDirectionsClick();
    // The export menu's items: their data is the export kind.
    void dxBarButExpEHClick();
    // The report menu's items: their data is the report number.
    void OtchetEmploeeClick(QAction *aItem);

public:
    // Export kinds: the tags of the export menus' items.
    static constexpr quint8 kExportExcel = 1;
    static constexpr quint8 kExportHtml = 2;
    static constexpr quint8 kExportXlsx = 3;
    // Writes a grid as displayed to "Excel.xls", "HTML.html" or "Excel.xlsx" in the program's folder,
    // replacing the last one, and opens it. Errors are shown titled "Экспорт!"; then nothing opens.
    void GridExportLinks(quint8 aValues, const reports::TableSource &aGrid);

    // Prepares report 1 or 2 for the employee on the card: its template from program_files (none when
    // the file is missing) and the employee's data. False, and nothing done, without an employee.
    // Errors propagate.
    bool Show_Report(int aNumber);

    // What a search fills (search::SearchTarget).
    db::Connection &connection() override;
    void Sbros() override;
    void setEventColumnsShown(bool shown) override;
    void setEventDates(const QDate &from, const QDate &to) override;
    void loadRecords(db::Query &answer) override;
    int recordCount() const override;
    int displayedRowCount() const override;
    void focusRow(int row) override;
    // Fills the card from a displayed row of the result table.
    void OpenTabRecord(int aRecordIndex) override;
    // Puts an employee in the card by id (a person picked in the companion window): the first displayed
    // row of that employee is focused and fills the card; without one the card is filled from the
    // database and the table keeps its focus. Raises velmora::Error for an unknown id; errors propagate.
    void Open_Card(const QString &aEmp_ID);

public Q_SLOTS:
    void Splitter1Moved();
    void Splitter2Moved();
    void Splitter3Moved();

    void TimerConnectTimer();
    void TimerOnIdleTimer();

    void FDConnectionKovantisAfterConnect();
    void FDConnectionKovantisAfterDisconnect();
    void FDConnectionKovantisError(const QString &message);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormCloseQuery();

    // Builders of the window frame (UMainFrame.cpp).
    void createFrame();
    QWidget *createCardRegion();
    QWidget *createEventPane();
    QWidget *createLowerRegion();
    void createMainMenu();
    void createToolbar();
    void createStatusBar();

    void restorePaneSizes();
    void fitCardPanes();
    // The window width at which the photo, card and event panes all have their stored widths; the
    // room around the panes is measured, so the window must have been laid out.
    int widthShowingAllPanes() const;
    // Without a stored geometry the window opens as wide as the three panes need (never narrower than
    // the default size, never wider than its screen): at the first show, once it is laid out.
    void openShowingAllPanes();
    void setEmployeeCommandsEnabled(bool enabled);
    // "Табель" and what keeps it enabled only after an employee-mode search that found someone (UMainAttendance.cpp).
    QAction *createAttendanceCommand();
    void updateAttendanceCommand();
    // "На объекте" and "Направления устройств..." (UMainMuster.cpp).
    QAction *createMusterCommand();
    QAction *createDirectionsCommand();
    // Enter pressed anywhere in the program, `aReceiver` holding the focus (UMainInput.cpp).
    void ApplicationEvents1Message(QWidget *aReceiver);

    // The last report's template and datasets (UMainReport.cpp).
    std::shared_ptr<const reports::ReportTemplate> frxReport1;
    std::shared_ptr<reports::EmployeeReport> frxReportData;

    app::ActivityTracker *m_activity = nullptr;
    bool m_paneSizesApplied = false;
    bool m_openShowingAllPanes = false;
    int m_photoPaneWidth = 400;
    int m_eventPaneWidth = 345;
    int m_cardRegionHeight = 214;
    static constexpr int kSidePaneMinimum = 60;
};

extern QPointer<TFMain> FMain;

