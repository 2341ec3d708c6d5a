/*
 * Builds and runs the main window. The constructor creates the connection and two timers, then the
 * frame, then FormCreate reads the stored settings inside a waiting action. At the first show the
 * stored pane sizes are applied, and the window is widened when no geometry was saved; releasing a
 * splitter writes its pane size back. Once the window is visible, TimerConnect fires once and
 * opens the connection dialog, or the settings dialog when no server is stored. Connection signals
 * drive the status lamp, and closing the window closes the connection and saves the geometry.
 */
#include "main/UMain.h"

#include "app/ActivityTracker.h"
#include "app/Clock.h"
#include "app/DateBox.h"
#include "app/Error.h"
#include "app/Messages.h"
#include "app/Paths.h"
#include "app/Settings.h"
#include "app/Shell.h"
#include "app/StatusLamp.h"
#include "app/TabControl.h"
#include "app/Themes.h"
#include "app/Translations.h"
#include "app/WaitText.h"
#include "app/WindowPlacement.h"
#include "browser/EmployeeCard.h"
#include "db/Connection.h"
#include "db/UConnectBD.h"
#include "db/USetting.h"
#include "search/USearch.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

// Set in the constructor; being a QPointer, it becomes null once the window is destroyed.
QPointer<TFMain> FMain;

namespace {
const QString kTitleStart = QStringLiteral("Загрузка программы!");
const QString kTitleClose = QStringLiteral("Закрытие программы!");
const QString kTitleConnectSetup = QStringLiteral("Настройка соединения...");
const QString kNoServerWarning =
    QStringLiteral("Укажите адрес сервера, имя базы данных и затем повторно запустите программу.");
const QString kSectionSplitter = QStringLiteral("Splitter");
const QString kKeyPhotoPane = QStringLiteral("TabControlFotos");
const QString kKeyEventPane = QStringLiteral("TabControl_Emp");
const QString kKeyCardRegion = QStringLiteral("PanelKartaEmp");
} // namespace

TFMain::TFMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("Поиск сотрудников"));
    // Published before createFrame and FormCreate run.
    FMain = this;

    FDConnectionKovantis = new db::Connection(this);
    FDConnectionKovantis->setObjectName(QStringLiteral("FDConnectionKovantis"));
    connect(FDConnectionKovantis, &db::Connection::afterConnect, this, &TFMain::FDConnectionKovantisAfterConnect);
    connect(FDConnectionKovantis, &db::Connection::afterDisconnect, this,
            &TFMain::FDConnectionKovantisAfterDisconnect);
    connect(FDConnectionKovantis, &db::Connection::error, this, &TFMain::FDConnectionKovantisError);

    TimerConnect = new QTimer(this);
    TimerConnect->setObjectName(QStringLiteral("TimerConnect"));
    // Checks every 500 ms until the window is visible; see TimerConnectTimer.
    TimerConnect->setInterval(500);
    connect(TimerConnect, &QTimer::timeout, this, &TFMain::TimerConnectTimer);

    TimerOnIdle = new QTimer(this);
    TimerOnIdle->setObjectName(QStringLiteral("TimerOnIdle"));
    TimerOnIdle->setInterval(1000);
    connect(TimerOnIdle, &QTimer::timeout, this, &TFMain::TimerOnIdleTimer);

    // The first callback restarts the Start time; the second hands the receiving widget to
    // ApplicationEvents1Message.
    m_activity = new app::ActivityTracker([this] { Start = app::Clock::now(); },
                                          [this](QWidget *receiver) { ApplicationEvents1Message(receiver); }, this);

    // The frame must exist before FormCreate, which writes into its labels, date boxes, progress
    // panel and splitters.
    createFrame();
    FormCreate();
}

TFMain::~TFMain()
{
    // No input may reach the window's handlers while its members are destroyed.
    delete m_activity;
    // Detaches app::StatusText from any label before the window's child widgets are destroyed.
    app::StatusText::setLabel(nullptr);
}

void TFMain::FormCreate()
{
    app::runAction(this, kTitleStart, QStringLiteral("Ждите, идет открытие формы..."), [this] {
        statusProgressPanel->hide();
        // mkpath also succeeds when the folder already exists; a failure throws out of the action.
        if (!QDir().mkpath(app::Paths::dataFolder()))
            throw velmora::Error(QStringLiteral("Не удалось создать папку \"%1\"").arg(app::Paths::dataFolder()));
        versionLabel->setText(QStringLiteral("Версия %1 от %2").arg(QStringLiteral("v2.1.0"),
                                                                             QStringLiteral("24.08.2024")));
        Start = app::Clock::now();
        TimerOnIdle->start();
        // An empty or missing stored Width means no saved geometry, so the first show widens the
        // window until all panes fit.
        m_openShowingAllPanes =
            app::Ini_ReadString(objectName(), QStringLiteral("Width"), QString()).trimmed().isEmpty();
        app::Read_Whtl_Form(this);
        // 400, 345 and 214 are the widths and height used when nothing is stored.
        m_photoPaneWidth = app::Ini_ReadInteger(kSectionSplitter, kKeyPhotoPane, 400, 0, QWIDGETSIZE_MAX);
        m_eventPaneWidth = app::Ini_ReadInteger(kSectionSplitter, kKeyEventPane, 345, 0, QWIDGETSIZE_MAX);
        m_cardRegionHeight = app::Ini_ReadInteger(kSectionSplitter, kKeyCardRegion, 214, 0, QWIDGETSIZE_MAX);
        // Applied now for a first layout; showEvent applies them again once the splitters know
        // their real room.
        restorePaneSizes();
        app::Themes::apply(app::Ini_ReadString(QStringLiteral("Skin"), QStringLiteral("SkinName"),
                                               app::Themes::kDefaultTheme));
        Time_ConnectClose = app::Ini_ReadInteger(QStringLiteral("Set"), QStringLiteral("TimeClose"), 5);
        const QDate today = app::Clock::now().date();
        cxDateS->setDate(today);
        cxDatePo->setDate(today);
        app::loadToolkitTranslation();
        // Started last, after the settings are read; the handler waits until the window is
        // visible.
        TimerConnect->start();
    });
}

void TFMain::openShowingAllPanes()
{
    // Widened, the window with its border stays within the screen's free area; it is never made
    // narrower than it opened.
    const int border = frameGeometry().width() - width();
    // The border is the frame's extra width; for example, a frame 1016 wide around a window 1000
    // wide gives 16.
    const int wanted = widthShowingAllPanes();
    if (wanted <= width())
        return;
    QRect frame(pos(), QSize(wanted + border, height()));
    if (const QScreen *screen = this->screen())
        frame = app::fitWidthOnScreen(frame, frame.width(), screen->availableGeometry());
    // Example: width 1000, border 16, wanted 1400, giving a frame 1416 wide. If the screen fit
    // cuts that to 1280, the window becomes 1264 wide; qMax never lets it drop below 1000.
    resize(qMax(width(), frame.width() - border), height());
    // The fitted frame may have a different top-left, which move applies after the resize.
    move(frame.topLeft());
}

void TFMain::closeEvent(QCloseEvent *event)
{
    FormCloseQuery();
    // Closing is never refused, whether or not saving succeeded.
    event->accept();
}

void TFMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The splitters know their room only once the window is laid out for the first time.
    if (!m_paneSizesApplied) {
        // Set first so later shows, after a hide, leave the sizes alone.
        m_paneSizesApplied = true;
        // Widening comes before restorePaneSizes so the panes are fitted to the final width.
        if (m_openShowingAllPanes)
            openShowingAllPanes();
        restorePaneSizes();
    }
}

void TFMain::FormCloseQuery()
{
    app::runAction(
        this, kTitleClose, QStringLiteral("Ждите, идет сохранение настроек формы"),
        [this] {
            // The connection is closed before the geometry is written; both run inside the waiting
            // action, which repaints.
            FDConnectionKovantis->close();
            app::Write_Whtl_Form(this);
        },
        app::Repaint::Yes);
}

void TFMain::TimerConnectTimer()
{
    // The timer keeps firing until the window is shown, then stops, so the dialog opens only once.
    if (!isVisible())
        return;
    TimerConnect->stop();
    dxBarButConnectBDClick();
}

void TFMain::dxBarButConnectBDClick()
{
    // Empties the card and the result table and disables the employee commands before the old
    // connection goes.
    Sbros();
    FDConnectionKovantis->close();
    // The old connection string is dropped; the dialog works on this same connection object.
    FDConnectionKovantis->clearConnectionString();
    const QString server = app::Ini_ReadString(QStringLiteral("Connect"), QStringLiteral("Server"), QString());
    // With a server stored, the connection dialog is shown and raised. Without one, the operator
    // is warned and sent to the settings dialog.
    if (!server.isEmpty()) {
        // The dialog is normally made in main(); it is made again here when the pointer is null.
        if (!FConnectBD)
            FConnectBD = new TFConnectBD(*FDConnectionKovantis, this);
        FConnectBD->show();
        FConnectBD->raise();
        FConnectBD->activateWindow();
        return;
    }
    app::Messages::warning(kTitleConnectSetup, kNoServerWarning);
    dxBarButton2Click();
}

void TFMain::dxBarButton1Click()
{
    close();
}

void TFMain::dxBarButton2Click()
{
    // Created on first use and kept; later clicks only show and raise it.
    if (!FSetting)
        FSetting = new TFSetting(this);
    FSetting->show();
    FSetting->raise();
    FSetting->activateWindow();
}

void TFMain::dxBarButton4Click()
{
    // The site is the operator's to set; without one, the documentation shipped beside the program.
    const QString site = app::Ini_ReadString(QStringLiteral("About"), QStringLiteral("Site"), QString()).trimmed();
    if (!site.isEmpty()) {
        // fromUserInput also accepts an address typed without a scheme.
        app::Shell::open(QUrl::fromUserInput(site));
        return;
    }
    const QString readme = app::Paths::applicationFolder() + QStringLiteral("/README.md");
    if (!QFileInfo::exists(readme)) {
        app::Messages::warning(QStringLiteral("Сайт программы"),
                               QStringLiteral("Адрес сайта не задан, описание программы не найдено: %1").arg(readme),
                               this);
        return;
    }
    app::Shell::open(QUrl::fromLocalFile(readme));
}

void TFMain::dxBarButConnectCloseClick()
{
    Sbros();
    FDConnectionKovantis->close();
}

const QString &TFMain::Emp_ID() const
{
    return card->Emp_ID();
}

void TFMain::setEmployeeCommandsEnabled(bool enabled)
{
    // The employee commands: OpenTabRecord enables them while the table has records, and Sbros
    // disables them.
    dxBarSubExport->setEnabled(enabled);
    dxBarButConnectClose->setEnabled(enabled);
    cxButFiltrReport->setEnabled(enabled);
    cxButOtchety->setEnabled(enabled);
    dxBarButPanelImages->setEnabled(enabled);
    dxBarButEmpEventInOut->setEnabled(enabled);
    cxButEmpIsLocked->setEnabled(enabled);
}

void TFMain::FDConnectionKovantisAfterConnect()
{
    // A new connection restarts the Start time and the idle timer.
    Start = app::Clock::now();
    TimerOnIdle->start();
    statusLamp->setOn(true);
}

void TFMain::FDConnectionKovantisAfterDisconnect()
{
    statusLamp->setOn(false);
}

void TFMain::FDConnectionKovantisError(const QString &)
{
    // Only an error that left the connection closed brings back the connection dialog.
    if (!FDConnectionKovantis->isOpen())
        dxBarButConnectBDClick();
}

int TFMain::photoPaneWidth() const
{
    // Widths are read from the widgets, so they reflect the layout at the moment a splitter is
    // released.
    return cxTabControlFotos->width();
}

int TFMain::eventPaneWidth() const
{
    return cxTabControl_Emp->width();
}

int TFMain::cardRegionHeight() const
{
    return PanelKartaEmp->height();
}

void TFMain::Splitter1Moved()
{
    // Each handler stores only its own pane, under the Splitter section.
    app::Ini_WriteInteger(kSectionSplitter, kKeyPhotoPane, photoPaneWidth());
}

void TFMain::Splitter2Moved()
{
    app::Ini_WriteInteger(kSectionSplitter, kKeyEventPane, eventPaneWidth());
}

void TFMain::Splitter3Moved()
{
    app::Ini_WriteInteger(kSectionSplitter, kKeyCardRegion, cardRegionHeight());
}

bool TFMain::eventFilter(QObject *watched, QEvent *event)
{
    // The splitter positions are stored once the operator lets go of a splitter.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // Only watched objects named Splitter1, Splitter2 or Splitter3 are matched; releases on
        // anything else pass through untouched.
        const QString name = watched->objectName();
        if (name == QLatin1String("Splitter1"))
            Splitter1Moved();
        else if (name == QLatin1String("Splitter2"))
            Splitter2Moved();
        else if (name == QLatin1String("Splitter3"))
            Splitter3Moved();
    }
    // The event is never consumed here; the base class decides.
    return QMainWindow::eventFilter(watched, event);
}
