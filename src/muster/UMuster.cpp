/*
 * Implements the on-site window: a filter bar over a stack that holds the list page and a page
 * shown when no entry device is marked. A refresh reads the device directions from the settings
 * and builds a MusterStatement for the period from the chosen start to now. It loads the result
 * into MusterModel, which a sort-and-filter proxy feeds to the grid. Export hands the grid to the
 * injected exporter; print lays out the rows the search leaves and opens a preview. A timer
 * repeats the refresh while auto-refresh is on, and the window deletes itself on close.
 */
#include "muster/UMuster.h"

#include "app/Clock.h"
#include "app/Messages.h"
#include "app/Named.h"
#include "app/Settings.h"
#include "app/WaitText.h"
#include "muster/DeviceDirections.h"
#include "muster/MusterModel.h"
#include "muster/MusterPrint.h"
#include "reports/ItemViewSource.h"
#include "reports/ReportPreview.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using app::named;

// A QPointer, so it becomes null once the window, deleted on close, is destroyed.
QPointer<TFMuster> FMuster;

namespace {

const QString kTitle = QStringLiteral("На объекте");
// Used both to insert the pages and to switch between them, so the inserts in the constructor
// follow these indices.
constexpr int kListPage = 0;
constexpr int kNoDevicesPage = 1;

} // namespace

TFMuster::TFMuster(db::Connection &connection, Exporter exporter, OpenDirections openDirections, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_connection(connection)
    , m_exporter(std::move(exporter))
    , m_openDirections(std::move(openDirections))
{
    setObjectName(QStringLiteral("FMuster"));
    setWindowTitle(kTitle);
    setAttribute(Qt::WA_DeleteOnClose);

    auto *layout = new QVBoxLayout(this);
    // Built first: the list page connects to cxTextFilter, and the timer connection below needs
    // cxCheckAutoRefresh.
    layout->addWidget(createFilterPanel());
    cxPages = named(new QStackedWidget(this), "cxPages");
    cxPages->insertWidget(kListPage, createListPage());
    cxPages->insertWidget(kNoDevicesPage, createNoDevicesPage());
    layout->addWidget(cxPages, 1);

    TimerRefresh = named(new QTimer(this), "TimerRefresh");
    TimerRefresh->setInterval(kRefreshMilliseconds);
    connect(TimerRefresh, &QTimer::timeout, this, &TFMuster::TimerRefreshTimer);
    // The timer runs only while the box is checked, and toggling it off stops pending ticks.
    connect(cxCheckAutoRefresh, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            TimerRefresh->start();
        else
            TimerRefresh->stop();
    });
    // The size and place last left; the first time, room for every column.
    if (app::Ini_ReadString(objectName(), QStringLiteral("Width"), QString()).trimmed().isEmpty())
        resize(1100, 600);
    else
        app::Read_Whtl_Form(this);
}

TFMuster::~TFMuster() = default;

QWidget *TFMuster::createFilterPanel()
{
    auto *panel = new QWidget(this);
    auto *line = new QHBoxLayout(panel);
    line->setContentsMargins(0, 0, 0, 0);
    auto *from = new QLabel(QStringLiteral("c"), panel);
    cxDateTimeS = named(new QDateTimeEdit(panel), "cxDateTimeS");
    cxDateTimeS->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    cxDateTimeS->setCalendarPopup(true);
    cxDateTimeS->setAccessibleName(QStringLiteral("Начало периода"));
    from->setBuddy(cxDateTimeS);
    cxButRefresh = named(new QPushButton(QStringLiteral("Обновить"), panel), "cxButRefresh");
    cxCheckAutoRefresh = named(new QCheckBox(QStringLiteral("Обновлять каждые 30 с"), panel), "cxCheckAutoRefresh");
    cxTextFilter = named(new QLineEdit(panel), "cxTextFilter");
    cxTextFilter->setPlaceholderText(QStringLiteral("Поиск по всей таблице"));
    cxTextFilter->setAccessibleName(QStringLiteral("Поиск по всей таблице"));
    cxTextFilter->setClearButtonEnabled(true);
    // Wide enough for the whole placeholder plus 40 pixels for the margins and the clear button.
    cxTextFilter->setMinimumWidth(cxTextFilter->fontMetrics().horizontalAdvance(cxTextFilter->placeholderText()) + 40);
    cxButExport = named(new QPushButton(QStringLiteral("Экспорт"), panel), "cxButExport");
    PopupExport = named(new QMenu(cxButExport), "PopupExport");
    const QString kinds[] = {QStringLiteral("Excel"), QStringLiteral("HTML"), QStringLiteral("Excel 2007+")};
    // The action data 1, 2 or 3 goes to the exporter as the kind; the names array counts from 0,
    // hence kind - 1.
    for (int kind = 1; kind <= 3; ++kind)
        PopupExport->addAction(kinds[kind - 1])->setData(kind);
    cxButExport->setMenu(PopupExport);
    // Without an exporter the button stays disabled, and the handler checks again.
    cxButExport->setEnabled(bool(m_exporter));
    connect(PopupExport, &QMenu::triggered, this, &TFMuster::cxButExportClick);
    cxButPrint = named(new QPushButton(QStringLiteral("Печать"), panel), "cxButPrint");
    connect(cxButPrint, &QPushButton::clicked, this, &TFMuster::cxButPrintClick);
    connect(cxButRefresh, &QPushButton::clicked, this, &TFMuster::cxButRefreshClick);

    line->addWidget(from);
    line->addWidget(cxDateTimeS);
    line->addWidget(new QLabel(QStringLiteral("по текущий момент"), panel));
    line->addWidget(cxButRefresh);
    line->addWidget(cxCheckAutoRefresh);
    line->addStretch(1);
    line->addWidget(cxTextFilter);
    line->addWidget(cxButExport);
    line->addWidget(cxButPrint);
    return panel;
}

QWidget *TFMuster::createListPage()
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    FDQMuster = new muster::MusterModel(this);
    DataMuster = new QSortFilterProxyModel(this);
    DataMuster->setSourceModel(FDQMuster);
    // The proxy sorts by kSortRole, so times compare as values; filterKeyColumn -1 searches every
    // column, and the filter compares the display texts, so a date is found as it is shown.
    DataMuster->setSortRole(muster::MusterModel::kSortRole);
    DataMuster->setSortCaseSensitivity(Qt::CaseInsensitive);
    DataMuster->setSortLocaleAware(true);
    DataMuster->setFilterCaseSensitivity(Qt::CaseInsensitive);
    DataMuster->setFilterKeyColumn(-1);
    cxGridMuster = named(new QTableView(page), "cxGridMuster");
    cxGridMuster->setAccessibleName(kTitle);
    cxGridMuster->setModel(DataMuster);
    cxGridMuster->setSortingEnabled(true);
    // Starts sorted by department; a click on the header picks another column.
    cxGridMuster->sortByColumn(muster::MusterModel::Department, Qt::AscendingOrder);
    cxGridMuster->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridMuster->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridMuster->verticalHeader()->hide();
    cxGridMuster->setWordWrap(false);
    cxGridMuster->horizontalHeader()->setStretchLastSection(true);
    cxLabCount = named(new QLabel(page), "cxLabCount");
    column->addWidget(cxGridMuster, 1);
    column->addWidget(cxLabCount);
    connect(cxTextFilter, &QLineEdit::textChanged, DataMuster, &QSortFilterProxyModel::setFilterFixedString);
    // The count follows the proxy, so it shows the rows the search leaves, not every person
    // loaded.
    connect(DataMuster, &QAbstractItemModel::modelReset, this, &TFMuster::showCount);
    connect(DataMuster, &QAbstractItemModel::layoutChanged, this, &TFMuster::showCount);
    connect(DataMuster, &QAbstractItemModel::rowsInserted, this, &TFMuster::showCount);
    connect(DataMuster, &QAbstractItemModel::rowsRemoved, this, &TFMuster::showCount);
    showCount();
    return page;
}

QWidget *TFMuster::createNoDevicesPage()
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    cxLabNoDevices = named(new QLabel(QStringLiteral("Не отмечено ни одного устройства входа. Отметьте, какие "
                                                     "устройства ведут на объект и с объекта, в окне "
                                                     "«Направления устройств...»."),
                                      page),
                           "cxLabNoDevices");
    cxLabNoDevices->setWordWrap(true);
    cxButDirections = named(new QPushButton(QStringLiteral("Направления устройств..."), page), "cxButDirections");
    connect(cxButDirections, &QPushButton::clicked, this, [this] {
        // The callback may be empty, and then the button does nothing.
        if (m_openDirections)
            m_openDirections();
    });
    column->addStretch(1);
    column->addWidget(cxLabNoDevices);
    column->addWidget(cxButDirections, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return page;
}

void TFMuster::showCount()
{
    cxLabCount->setText(QStringLiteral("Число строк: %1").arg(DataMuster->rowCount()));
}

void TFMuster::Open_Form()
{
    // The period starts 24 hours (86 400 s) before now, and the first refresh follows at once.
    cxDateTimeS->setDateTime(app::Clock::now().addSecs(-24 * 3600));
    cxButRefreshClick();
}

void TFMuster::cxButRefreshClick()
{
    // Read anew on each refresh, so choices saved in the directions dialog apply from the next
    // refresh.
    const muster::DeviceDirections directions = muster::DeviceDirections::read();
    const QStringList entries = directions.devicesGoing(muster::Direction::Entry);
    // With no entry device bindTo would throw, so the list is cleared and the hint page shown
    // instead.
    if (entries.isEmpty()) {
        FDQMuster->clear();
        cxPages->setCurrentIndex(kNoDevicesPage);
        return;
    }
    cxPages->setCurrentIndex(kListPage);
    // Kept as the period's end for printing, so the printout names the moment the shown rows were
    // read, not when it was printed.
    m_readUntil = app::Clock::now();
    const muster::MusterStatement statement(entries, directions.devicesGoing(muster::Direction::Exit),
                                            cxDateTimeS->dateTime(), m_readUntil);
    QList<muster::OnSite> people;
    // A failure clears the list as well, so no stale rows remain on screen after an error.
    if (app::runAction(this, kTitle, QStringLiteral("Ждите, выполняется запрос..."),
                       [&] { people = statement.read(m_connection); }))
        FDQMuster->setPeople(std::move(people));
    else
        FDQMuster->clear();
    // Widths follow the new contents on every refresh, including the timer's.
    cxGridMuster->resizeColumnsToContents();
}

void TFMuster::TimerRefreshTimer()
{
    // Another of the program's statements is under way (its events processed meanwhile), or a box
    // waits for the operator (perhaps this list's own error): next tick.
    if (app::WaitText::anyActive() || QApplication::activeModalWidget() || !isVisible())
        return;
    cxButRefreshClick();
}

void TFMuster::cxButExportClick(QAction *item)
{
    if (!m_exporter || !item)
        return;
    // columnKinds makes Entered export as a date-time and every other column as text.
    const reports::ItemViewSource table(*cxGridMuster, muster::MusterModel::columnKinds(), kTitle);
    // The chosen menu item's data, 1 to 3, selects the format.
    m_exporter(quint8(item->data().toInt()), table);
}

QList<muster::OnSite> TFMuster::displayedPeople() const
{
    QList<muster::OnSite> people;
    for (int row = 0; row < DataMuster->rowCount(); ++row)
        people << FDQMuster->people().at(DataMuster->mapToSource(DataMuster->index(row, 0)).row());
    return people;
}

void TFMuster::cxButPrintClick()
{
    std::optional<reports::ReportDocument> document;
    // document is set only inside the action, so it is dereferenced only after runAction reports
    // success.
    if (app::runAction(this, QStringLiteral("Печать"), QStringLiteral("Ждите, идет подготовка отчета..."), [&] {
            document =
                muster::layOutMusterList(displayedPeople(), cxDateTimeS->dateTime(), m_readUntil, app::Clock::now());
        }))
        reports::ReportPreview::showReport(std::move(*document), this);
}

void TFMuster::closeEvent(QCloseEvent *event)
{
    // Stopped first, so no tick starts a refresh while the window closes.
    TimerRefresh->stop();
    // A failure to save the window's size and place is shown but does not keep the window open.
    const QString failure = app::catchError([this] { app::Write_Whtl_Form(this); });
    if (!failure.isEmpty())
        app::Messages::standardError(failure, this);
    event->accept();
}
