// The frame of the main window: regions, menus, toolbar and status bar.
#include "main/UMain.h"

#include "app/DateBox.h"
#include "app/FlowLayout.h"
#include "app/Named.h"
#include "app/StatusLamp.h"
#include "app/TabControl.h"
#include "app/ViewOverlay.h"
#include "app/WaitText.h"
#include "browser/EmployeeCard.h"
#include "browser/EventHistory.h"
#include "browser/PersonsGrid.h"
#include "main/CardPanes.h"
#include "main/ResizeAwareSplitter.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// Shared by the quick filter box's placeholder, tooltip and accessible name, and used to compute
// the box's width.
const QString kQuickFilterHint = QStringLiteral("Поиск по всей таблице");

using app::named;

// Builds an action owned by parent, passes it through app::named with the given name, and sets its
// tooltip to the hint.
QAction *namedAction(QObject *parent, const char *name, const QString &caption, const QString &hint)
{
    auto *action = named(new QAction(caption, parent), name);
    action->setToolTip(hint);
    return action;
}

// The settings for a result table: not editable, and one whole row selected at a time. Row height
// is the font height plus 6 pixels, so a 16-pixel font gives 22-pixel rows.
QTableView *readOnlyGrid(QWidget *parent, const char *name)
{
    auto *grid = named(new QTableView(parent), name);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    return grid;
}

} // namespace

void TFMain::createFrame()
{
    // Stacks the card region above the lower region, which holds the toolbar and the persons grid.
    mainSplitter = named(new QSplitter(Qt::Vertical, this), "mainSplitter");
    mainSplitter->setChildrenCollapsible(false);
    mainSplitter->setHandleWidth(5);
    mainSplitter->addWidget(createCardRegion());
    mainSplitter->addWidget(createLowerRegion());
    // With stretch factors 0 and 1, extra window height goes to the lower region, and the card
    // region keeps the height that restorePaneSizes gives it.
    mainSplitter->setStretchFactor(0, 0);
    mainSplitter->setStretchFactor(1, 1);
    // The only handle between the two regions gets its own object name, and this window filters
    // its events, as it does for Splitter1 and Splitter2.
    mainSplitter->handle(1)->setObjectName(QStringLiteral("Splitter3"));
    mainSplitter->handle(1)->installEventFilter(this);
    setCentralWidget(mainSplitter);

    // Must come after the regions: createMainMenu fills dxBarDockControl2 from createCardRegion,
    // and createToolbar adds to the layout of dxBarManager1Bar1 from createLowerRegion.
    createMainMenu();
    createToolbar();
    createStatusBar();
    // Commands that act on an employee start disabled; Open_Card enables them once the card holds
    // someone.
    setEmployeeCommandsEnabled(false);
}

QWidget *TFMain::createCardRegion()
{
    PanelKartaEmp = named(new QWidget(this), "PanelKartaEmp");
    auto *layout = new QVBoxLayout(PanelKartaEmp);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    dxBarDockControl2 = named(new QMenuBar(PanelKartaEmp), "dxBarDockControl2");
    dxBarDockControl2->setAccessibleName(QStringLiteral("Основное меню"));
    // A non-native menu bar stays inside the panel, so it is not moved to a platform-wide menu
    // bar.
    dxBarDockControl2->setNativeMenuBar(false);
    layout->setMenuBar(dxBarDockControl2);

    cardSplitter = named(new mainwindow::ResizeAwareSplitter(Qt::Horizontal, PanelKartaEmp), "cardSplitter");
    cardSplitter->setChildrenCollapsible(false);
    cardSplitter->setHandleWidth(5);

    cxTabControlFotos = named(new app::TabControl({QStringLiteral("Фото"), QStringLiteral("Паспорт")}, cardSplitter),
                              "cxTabControlFotos");
    cxTabControlFotos->setMinimumWidth(kSidePaneMinimum);

    // The card fields never get narrower or lower than their boxes and buttons need (see fitCardPanes
    // and restorePaneSizes); the scroll area only keeps the panel's own size.
    cardFieldsScroll = named(new QScrollArea(cardSplitter), "PanelDataEmpScroll");
    // A resizable widget with both scroll bars off stretches the panel to the viewport, and it is
    // never scrolled.
    cardFieldsScroll->setWidgetResizable(true);
    cardFieldsScroll->setFrameShape(QFrame::NoFrame);
    cardFieldsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cardFieldsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PanelDataEmp = named(new QWidget(cardFieldsScroll), "PanelDataEmp");
    cardFieldsScroll->setWidget(PanelDataEmp);
    auto *data = new QVBoxLayout(PanelDataEmp);
    data->setContentsMargins(4, 2, 4, 4);
    // The card must exist before createEventPane runs, because that method connects the card's
    // employeeChanged to the event history. Its data panel goes into this panel, and it is given
    // the photo tab control.
    card = new browser::EmployeeCard(*FDConnectionKovantis, cxTabControlFotos, this);
    card->setObjectName(QStringLiteral("EmployeeCard"));
    data->addWidget(card->dataPanel());
    data->addStretch(1);
    auto *buttons = new QHBoxLayout;
    cxButSearch = named(new QPushButton(QStringLiteral("Поиск ..."), PanelDataEmp), "cxButSearch");
    cxButSearch->setToolTip(QStringLiteral("Поиск по заданным параметрам"));
    connect(cxButSearch, &QPushButton::clicked, this, &TFMain::cxButSearchClick);
    cxButOtchety = named(new QPushButton(QStringLiteral("Отчет по сотруднику"), PanelDataEmp), "cxButOtchety");
    cxButOtchetyMenu = named(new QMenu(cxButOtchety), "cxButOtchetyMenu");
    N21 = named(cxButOtchetyMenu->addAction(QStringLiteral("Отчет 1 (подробно)")), "N21");
    // The action's data is the report number that OtchetEmploeeClick reads. "Отчет 1 (подробно)"
    // carries 2 and so uses template Otchet2.fr3, and "Отчет 2" carries 1 and uses Otchet1.fr3.
    N21->setData(2);
    N11 = named(cxButOtchetyMenu->addAction(QStringLiteral("Отчет 2")), "N11");
    N11->setData(1);
    // A single connection on the menu serves both items, because triggered passes the chosen
    // action.
    connect(cxButOtchetyMenu, &QMenu::triggered, this, &TFMain::OtchetEmploeeClick);
    cxButOtchety->setMenu(cxButOtchetyMenu);
    cxButEmpIsLocked = named(new QPushButton(QStringLiteral("Заблокировать"), PanelDataEmp), "cxButEmpIsLocked");
    // Starts hidden and is handed to the card, which is given control of it through setLockButton.
    cxButEmpIsLocked->hide();
    card->setLockButton(cxButEmpIsLocked);
    buttons->addWidget(cxButSearch);
    buttons->addWidget(cxButOtchety);
    buttons->addWidget(cxButEmpIsLocked);
    buttons->addStretch(1);
    data->addLayout(buttons);

    cxTabControl_Emp =
        named(new app::TabControl({QStringLiteral("События сотрудника")}, cardSplitter), "cxTabControl_Emp");
    cxTabControl_Emp->setMinimumWidth(kSidePaneMinimum);
    cxTabControl_Emp->contentLayout()->addWidget(createEventPane());

    cardSplitter->addWidget(cxTabControlFotos);
    cardSplitter->addWidget(cardFieldsScroll);
    cardSplitter->addWidget(cxTabControl_Emp);
    // Only the card fields pane stretches. The photo pane and the event pane keep the widths that
    // fitCardPanes sets.
    cardSplitter->setStretchFactor(0, 0);
    cardSplitter->setStretchFactor(1, 1);
    cardSplitter->setStretchFactor(2, 0);
    // The two handles between the three panes are named and event-filtered like Splitter3.
    cardSplitter->handle(1)->setObjectName(QStringLiteral("Splitter1"));
    cardSplitter->handle(2)->setObjectName(QStringLiteral("Splitter2"));
    cardSplitter->handle(1)->installEventFilter(this);
    cardSplitter->handle(2)->installEventFilter(this);
    // Every resize of the splitter re-fits the three panes from the stored side widths.
    connect(cardSplitter, &mainwindow::ResizeAwareSplitter::resized, this, &TFMain::fitCardPanes);
    // A pane width the operator drags to is the one kept from then on.
    connect(cardSplitter, &QSplitter::splitterMoved, this, [this] {
        // sizes.value returns 0 for a missing index. The card pane's width is not stored, because
        // fitCardPanes derives it from what is left.
        const QList<int> sizes = cardSplitter->sizes();
        m_photoPaneWidth = sizes.value(0);
        m_eventPaneWidth = sizes.value(2);
    });
    layout->addWidget(cardSplitter, 1);
    return PanelKartaEmp;
}

QWidget *TFMain::createEventPane()
{
    // Created without a parent; it is reparented when createCardRegion adds it to the event tab
    // control's layout.
    auto *pane = new QWidget;
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    PanelFiltrReport = named(new QWidget(pane), "PanelFiltrReport");
    // The filter bar is held at 35 pixels high, so the event grid below it takes all the remaining
    // height.
    PanelFiltrReport->setFixedHeight(35);
    // Tight spacing: the whole bar must fit the event pane's default width of 345 pixels.
    auto *bar = new QHBoxLayout(PanelFiltrReport);
    bar->setContentsMargins(0, 2, 0, 2);
    bar->setSpacing(2);
    auto *dates = named(new QWidget(PanelFiltrReport), "PanelDatesFiltr");
    auto *datesLayout = new QHBoxLayout(dates);
    datesLayout->setContentsMargins(0, 0, 0, 0);
    datesLayout->setSpacing(2);
    auto *fromLabel = new QLabel(QStringLiteral("  Показать c"), dates);
    datesLayout->addWidget(fromLabel);
    // Both date boxes use the same format and are at least 80 pixels wide, or their size hint if
    // that is wider.
    const auto dateEditor = [dates](const char *name) {
        auto *editor = named(new app::DateBox(dates), name);
        editor->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        editor->setFixedWidth(qMax(80, editor->sizeHint().width()));
        return editor;
    };
    cxDateS = dateEditor("cxDateS");
    datesLayout->addWidget(cxDateS);
    auto *toLabel = new QLabel(QStringLiteral("по"), dates);
    datesLayout->addWidget(toLabel);
    cxDatePo = dateEditor("cxDatePo");
    // Links each label to its date box, for mnemonics and assistive technology.
    fromLabel->setBuddy(cxDateS);
    toLabel->setBuddy(cxDatePo);
    datesLayout->addWidget(cxDatePo);
    bar->addWidget(dates);
    cxButFiltrReport = named(new QPushButton(QStringLiteral("ОК"), PanelFiltrReport), "cxButFiltrReport");
    // The minimum width is the caption's width plus 16 pixels. With stretch 1, the button also
    // takes whatever width of the bar the dates leave.
    cxButFiltrReport->setMinimumWidth(cxButFiltrReport->fontMetrics().horizontalAdvance(QStringLiteral("ОК")) + 16);
    bar->addWidget(cxButFiltrReport, 1);
    layout->addWidget(PanelFiltrReport);

    cxGrid2 = readOnlyGrid(pane, "cxGrid2");
    layout->addWidget(cxGrid2, 1);

    // The event history takes over the event grid, both date boxes and the OK button.
    events = named(new browser::EventHistory(*FDConnectionKovantis, this), "EventHistory");
    events->attach(cxGrid2, cxDateS, cxDatePo, cxButFiltrReport);
    // Each employee the card switches to is passed on to the event history.
    connect(card, &browser::EmployeeCard::employeeChanged, events, &browser::EventHistory::setEmployee);
    // Open_Card switches to tab 0 under a QSignalBlocker, so this handler does not run then;
    // Open_Card calls cxButFiltrReportClick itself instead.
    connect(cxTabControl_Emp->tabBar(), &QTabBar::currentChanged, events,
            &browser::EventHistory::cxTabControl_EmpChange);
    return pane;
}

QWidget *TFMain::createLowerRegion()
{
    // The lower region: the flowing toolbar above the persons grid.
    PanelEvents = named(new QWidget(this), "PanelEvents");
    auto *layout = new QVBoxLayout(PanelEvents);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *dock = named(new QWidget(PanelEvents), "dxBarDockControl1");
    auto *dockLayout = new QVBoxLayout(dock);
    dockLayout->setContentsMargins(0, 0, 0, 0);
    // The bar takes as many lines as the window's width needs.
    dxBarManager1Bar1 = named(new QWidget(dock), "dxBarManager1Bar1");
    dxBarManager1Bar1->setWindowTitle(QStringLiteral("Меню1"));
    dxBarManager1Bar1->setAttribute(Qt::WA_StyledBackground);
    // The layout is installed on the bar, and createToolbar reaches it later through
    // bar->layout().
    new app::FlowLayout(dxBarManager1Bar1, 2);
    dockLayout->addWidget(dxBarManager1Bar1);
    layout->addWidget(dock);
    // The result table's filter row, footer and column chooser reach assistive technology through the frame.
    cxGrid1 = named(new app::ViewFrame(PanelEvents), "cxGrid1");
    auto *gridLayout = new QVBoxLayout(cxGrid1);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    // The persons grid is the table that export, the gallery and the companion window read from.
    cxGrid1TabPersons = new browser::PersonsGrid(cxGrid1);
    gridLayout->addWidget(cxGrid1TabPersons);
    layout->addWidget(cxGrid1, 1);
    // Before the grid focuses a row, it emits aboutToFocusRow, which is handled by
    // cxGrid1TabPersonsCanFocusRecord.
    connect(cxGrid1TabPersons, &browser::PersonsGrid::aboutToFocusRow, this, &TFMain::cxGrid1TabPersonsCanFocusRecord);
    return PanelEvents;
}

void TFMain::createMainMenu()
{
    dxBarSubItem1 = named(dxBarDockControl2->addMenu(QStringLiteral("Файл")), "dxBarSubItem1");
    dxBarSubItem1->setToolTipsVisible(true);
    dxBarButConnectBD = namedAction(this, "dxBarButConnectBD", QStringLiteral("Подключиться к базе данных..."),
                                    QStringLiteral("Подключиться к базе данных"));
    dxBarButConnectBD->setIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
    dxBarButton1 = namedAction(this, "dxBarButton1", QStringLiteral("Закрыть"), QStringLiteral("Закрыть"));
    dxBarSubItem1->addAction(dxBarButConnectBD);
    dxBarSubItem1->addSeparator();
    // The directions command has no enabled state tied to the connection, unlike the muster
    // command.
    dxBarSubItem1->addAction(createDirectionsCommand());
    dxBarSubItem1->addSeparator();
    dxBarSubItem1->addAction(dxBarButton1);
    connect(dxBarButConnectBD, &QAction::triggered, this, &TFMain::dxBarButConnectBDClick);
    connect(dxBarButton1, &QAction::triggered, this, &TFMain::dxBarButton1Click);

    dxBarButton2 = namedAction(this, "dxBarButton2", QStringLiteral("Настройки"), QStringLiteral("Настройки"));
    // Settings sits directly on the menu bar as an action, with no submenu.
    dxBarDockControl2->addAction(dxBarButton2);
    connect(dxBarButton2, &QAction::triggered, this, &TFMain::dxBarButton2Click);

    dxBarSubItem2 = named(dxBarDockControl2->addMenu(QStringLiteral("О программе")), "dxBarSubItem2");
    dxBarSubItem2->setToolTipsVisible(true);
    // The QWidgetAction shows versionLabel as an item of the "О программе" menu; the label is
    // created empty here.
    cxBarEditItem1 = named(new QWidgetAction(this), "cxBarEditItem1");
    versionLabel = named(new QLabel(dxBarSubItem2), "versionLabel");
    versionLabel->setContentsMargins(8, 4, 8, 4);
    versionLabel->setToolTip(QStringLiteral("Версия."));
    cxBarEditItem1->setDefaultWidget(versionLabel);
    cxBarEditItem1->setToolTip(QStringLiteral("Версия."));
    dxBarSubItem2->addAction(cxBarEditItem1);
    dxBarButton4 =
        namedAction(this, "dxBarButton4", QStringLiteral("Сайт программы"), QStringLiteral("Сайт программы"));
    dxBarSubItem2->addAction(dxBarButton4);
    connect(dxBarButton4, &QAction::triggered, this, &TFMain::dxBarButton4Click);
}

void TFMain::createToolbar()
{
    QWidget *bar = dxBarManager1Bar1;
    QLayout *line = bar->layout();
    // Adds an action as an auto-raised tool button, with text beside the icon, at the end of the
    // flowing bar.
    const auto addButton = [bar, line](QAction *action) {
        auto *button = new QToolButton(bar);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        line->addWidget(button);
        return button;
    };

    dxBarButPanelImages = namedAction(this, "dxBarButPanelImages", QStringLiteral("Панель с фотографиями"),
                                      QStringLiteral("Открыть панель с фотографиями"));
    dxBarButPanelImages->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    addButton(dxBarButPanelImages);
    connect(dxBarButPanelImages, &QAction::triggered, this, &TFMain::dxBarButPanelImagesClick);

    dxBarSubExport = named(new QToolButton(bar), "dxBarSubExport");
    dxBarSubExport->setText(QStringLiteral("Экспорт"));
    dxBarSubExport->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    dxBarSubExport->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    dxBarSubExport->setAutoRaise(true);
    // InstantPopup opens the export menu on any click, since the button has no action of its own.
    dxBarSubExport->setPopupMode(QToolButton::InstantPopup);
    auto *exportMenu = named(new QMenu(dxBarSubExport), "dxBarSubExportMenu");
    exportMenu->setToolTipsVisible(true);
    dxBarButExpEH = namedAction(this, "dxBarButExpEH", QStringLiteral("EXCEL"), QStringLiteral("EXCEL"));
    // The data values are read back by dxBarButExpEHClick and matched against the entries by
    // exportKind.
    dxBarButExpEH->setData(kExportExcel);
    dxBarButton3 = namedAction(this, "dxBarButton3", QStringLiteral("HTML"), QStringLiteral("HTML"));
    dxBarButton3->setData(kExportHtml);
    dxBarButExpXlsx = namedAction(this, "dxBarButExpXlsx", QStringLiteral("Excel 2007+ (xlsx)"),
                                  QStringLiteral("Excel 2007+ (xlsx)"));
    dxBarButExpXlsx->setData(kExportXlsx);
    exportMenu->addAction(dxBarButExpEH);
    exportMenu->addAction(dxBarButton3);
    exportMenu->addAction(dxBarButExpXlsx);
    // All three actions share one slot, which tells them apart by the sender's data.
    for (QAction *item : {dxBarButExpEH, dxBarButton3, dxBarButExpXlsx})
        connect(item, &QAction::triggered, this, &TFMain::dxBarButExpEHClick);
    dxBarSubExport->setMenu(exportMenu);
    line->addWidget(dxBarSubExport);

    dxBarButConnectClose =
        namedAction(this, "dxBarButConnectClose", QStringLiteral("Сброс"), QStringLiteral("Закрыть соединение"));
    dxBarButConnectClose->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    addButton(dxBarButConnectClose);
    connect(dxBarButConnectClose, &QAction::triggered, this, &TFMain::dxBarButConnectCloseClick);

    cxButTabSearch = named(new QLineEdit(bar), "cxButTabSearch");
    cxButTabSearch->setPlaceholderText(kQuickFilterHint);
    cxButTabSearch->setToolTip(kQuickFilterHint);
    cxButTabSearch->setClearButtonEnabled(true);
    cxButTabSearch->setAccessibleName(kQuickFilterHint);
    // The box is at least 136 pixels wide, or the hint's width plus 40 if that is wider; a
    // 120-pixel hint gives 160.
    cxButTabSearch->setFixedWidth(qMax(136, cxButTabSearch->fontMetrics().horizontalAdvance(kQuickFilterHint) + 40));
    line->addWidget(cxButTabSearch);
    // Every edit of the text, each keystroke included, calls cxButTabSearchPropertiesChange.
    connect(cxButTabSearch, &QLineEdit::textChanged, this, &TFMain::cxButTabSearchPropertiesChange);

    dxBarButEmpEventInOut = namedAction(this, "dxBarButEmpEventInOut", QStringLiteral("[ С кем зашел / вышел ]"),
                                        QStringLiteral("С кем зашел / вышел"));
    addButton(dxBarButEmpEventInOut);
    connect(dxBarButEmpEventInOut, &QAction::triggered, this, &TFMain::dxBarButEmpEventInOutClick);
    // The muster action from createMusterCommand starts disabled and follows the connection's
    // state.
    addButton(createAttendanceCommand());
    addButton(createMusterCommand());

    // Read by Open_Card: when unchecked, it neither switches the event tab nor reruns the event
    // filter.
    cxCheckBoxEmp_Events = named(new QCheckBox(QStringLiteral("События сотрудника"), bar), "cxCheckBoxEmp_Events");
    cxCheckBoxEmp_Events->setToolTip(QStringLiteral("При навигации показывать события сотрудника"));
    line->addWidget(cxCheckBoxEmp_Events);
}

void TFMain::createStatusBar()
{
    dxStatusBar1 = named(new QStatusBar(this), "dxStatusBar1");
    setStatusBar(dxStatusBar1);
    statusTextPanel = named(new QLabel(dxStatusBar1), "statusTextPanel");
    statusProgressPanel = named(new QProgressBar(dxStatusBar1), "statusProgressPanel");
    statusProgressPanel->setMaximumWidth(160);
    statusLamp = named(new app::StatusLamp(dxStatusBar1), "statusLamp");
    dxStatusBar1->addWidget(statusTextPanel, 1);
    dxStatusBar1->addPermanentWidget(statusProgressPanel);
    dxStatusBar1->addPermanentWidget(statusLamp);
    // Hands the status-bar label to app::StatusText.
    app::StatusText::setLabel(statusTextPanel);
}

int TFMain::cardMinimumWidth() const
{
    // The width the card's boxes and buttons need, taken from the panel's minimum size hint.
    return PanelDataEmp->minimumSizeHint().width();
}

void TFMain::fitCardPanes()
{
    // The width left for the panes after the two handles; for example, 1000 minus 2×5 gives 990.
    const int available = cardSplitter->width() - 2 * cardSplitter->handleWidth();
    // The stored side widths and both minimums go to fitPanes, whose result is applied to the
    // splitter below.
    const mainwindow::PaneWidths panes =
        mainwindow::fitPanes(available, m_photoPaneWidth, m_eventPaneWidth, cardMinimumWidth(), kSidePaneMinimum);
    // With scroll bars off, this minimum keeps the fields from being cut off when the splitter
    // narrows.
    cardFieldsScroll->setMinimumWidth(cardMinimumWidth());
    cardSplitter->setSizes({panes.photo, panes.card, panes.events});
}

int TFMain::widthShowingAllPanes() const
{
    // The margins are the window width outside the splitter; qMax drops a negative value. For
    // example, 200 + 500 + 345 + 10 + 20 gives 1075.
    const int margins = width() - cardSplitter->width();
    return m_photoPaneWidth + cardMinimumWidth() + m_eventPaneWidth + 2 * cardSplitter->handleWidth() +
           qMax(0, margins);
}

void TFMain::restorePaneSizes()
{
    // The card region is never lower than the card's boxes and buttons need.
    cardFieldsScroll->setMinimumHeight(PanelDataEmp->minimumSizeHint().height());
    // The widths are fitted first and the heights set after.
    fitCardPanes();
    // Takes the larger of the splitter's height and the window height minus the status bar, since
    // the splitter can be smaller before the layout has settled.
    const int total = qMax(mainSplitter->height(), height() - dxStatusBar1->sizeHint().height());
    // The card region gets its stored height and the rest goes to the lower region, with at least
    // 50 pixels; 700 − 300 − 5 gives 395.
    mainSplitter->setSizes({m_cardRegionHeight, qMax(50, total - m_cardRegionHeight - mainSplitter->handleWidth())});
}
