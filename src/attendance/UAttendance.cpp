/*
 * Builds and drives the attendance window: a filter panel with the dates, the build button, the
 * absence toggle and the export menu, then tabs holding the grid over AttendanceModel and the
 * presence chart, then a totals line. cxButOKClick reads the statement into the model, and the
 * model's displayedRowsChanged refreshes both the totals and the chart. The header's filter row
 * and column menu only change what the model and grid show. The chart is built in updateChart, and
 * only while its tab is current, from the model's sheet plus the passes read through the
 * EventHistory statement. m_sheetChanging and m_chartEmployee keep the chart to one rebuild per
 * employee and sheet.
 */
#include "attendance/UAttendance.h"

#include "app/Clock.h"
#include "app/DateBox.h"
#include "app/Messages.h"
#include "app/Named.h"
#include "app/Settings.h"
#include "app/ViewOverlay.h"
#include "app/WaitText.h"
#include "attendance/AttendanceExportSource.h"
#include "attendance/AttendanceModel.h"
#include "attendance/AttendanceStatement.h"
#include "attendance/PresenceChartView.h"
#include "browser/EventHistory.h"
#include "browser/PersonsFilterHeader.h"
#include "browser/PersonsRowIndicator.h"
#include "db/Query.h"
#include "reports/ExportButton.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTabWidget>
#include <QVBoxLayout>

// A QPointer, so it reads null again once the window, deleted on close, is gone.
QPointer<TFAttendance> FAttendance;

using attendance::AttendanceModel;

namespace {

const QString kCaption = QStringLiteral("Первый вход и последний выход");
const QString kTitle = QStringLiteral("Табель!");

// Designed widths; a caption that needs more (with room for the sort mark) widens its column.
constexpr int kWidths[AttendanceModel::ColumnCount] = {178, 80, 105, 100, 110, 75, 135, 75, 135, 75, 60};

using app::named;

} // namespace

TFAttendance::TFAttendance(db::Connection &connection, Exporter exporter, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_connection(connection)
    , m_exporter(std::move(exporter))
    , m_passes(new browser::EventHistory(connection, this))
{
    setObjectName(QStringLiteral("FAttendance"));
    // Closing destroys the window, and with it m_passes and the model, both parented to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    // The panel and the tabs must exist before the dates are set and the totals shown, since those
    // lines use cxDateS, cxDatePo and cxLabTotals.
    layout->addWidget(createFilterPanel());
    layout->addWidget(createTabs(), 1);
    cxLabTotals = named(new QLabel(this), "cxLabTotals");
    cxLabTotals->setIndent(4);
    layout->addWidget(cxLabTotals);

    const QDate today = app::Clock::now().date();
    cxDateS->setDate(today);
    cxDatePo->setDate(today);
    // The model is still empty here, so the label shows the empty model's totals rather than
    // staying blank.
    updateTotals();
    // Runs after the layout is complete, so the saved geometry is applied over the defaults set
    // above.
    app::Read_Whtl_Form(this);
}

TFAttendance::~TFAttendance() = default;

QWidget *TFAttendance::createFilterPanel()
{
    PanelFiltr = named(new QWidget(this), "PanelFiltr");
    auto *bar = new QHBoxLayout(PanelFiltr);
    bar->setContentsMargins(4, 2, 4, 2);
    // The buddy lets the label point to its date box, both for a mnemonic and for assistive
    // technology.
    const auto caption = [this](const QString &text, QWidget *buddy) {
        auto *label = new QLabel(text, PanelFiltr);
        label->setBuddy(buddy);
        return label;
    };
    const auto dateEditor = [this](const char *name) {
        auto *editor = named(new app::DateBox(PanelFiltr), name);
        editor->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        return editor;
    };
    cxDateS = dateEditor("cxDateS");
    cxDatePo = dateEditor("cxDatePo");
    bar->addWidget(caption(QStringLiteral("c"), cxDateS));
    bar->addWidget(cxDateS);
    bar->addWidget(caption(QStringLiteral("по"), cxDatePo));
    bar->addWidget(cxDatePo);

    cxButOK = named(new QPushButton(QStringLiteral("ОК"), PanelFiltr), "cxButOK");
    cxButOK->setDefault(true);
    bar->addWidget(cxButOK);
    connect(cxButOK, &QPushButton::clicked, this, &TFAttendance::cxButOKClick);

    cxCheckNoEvents = named(new QCheckBox(QStringLiteral("Дни без событий"), PanelFiltr), "cxCheckNoEvents");
    cxCheckNoEvents->setToolTip(QStringLiteral("Показать рабочие дни (пн–пт), в которые у сотрудника нет событий"));
    bar->addSpacing(12);
    bar->addWidget(cxCheckNoEvents);
    connect(cxCheckNoEvents, &QCheckBox::toggled, this, &TFAttendance::cxCheckNoEventsClick);
    bar->addStretch(1);

    // Whether an exporter exists is passed on, so a window built without one offers no export.
    const reports::ExportButton exportButton = reports::createExportButton(PanelFiltr, bool(m_exporter));
    cxButExport = exportButton.cxButExport;
    PopupMenu1 = exportButton.PopupMenu1;
    Excel1 = exportButton.Excel1;
    HTML1 = exportButton.HTML1;
    ExcelXlsx1 = exportButton.ExcelXlsx1;
    cxButExport->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    // The menu's triggered signal carries the chosen action, whose data holds the kind that
    // cxButExportClick reads.
    connect(PopupMenu1, &QMenu::triggered, this, &TFAttendance::cxButExportClick);
    bar->addWidget(cxButExport);
    return PanelFiltr;
}

QWidget *TFAttendance::createGrid()
{
    auto *frame = new app::ViewFrame(this);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    cxGridAttendance = named(new QTableView(frame), "cxGridAttendance");
    frameLayout->addWidget(cxGridAttendance);
    FDQAttendance = named(new AttendanceModel(this), "FDQAttendance");
    cxGridAttendanceHeader = named(new browser::PersonsFilterHeader(cxGridAttendance), "cxGridAttendanceHeader");
    cxGridAttendance->setHorizontalHeader(cxGridAttendanceHeader);
    cxGridAttendance->setVerticalHeader(new browser::PersonsRowIndicator(cxGridAttendance));
    cxGridAttendance->setModel(FDQAttendance);
    cxGridAttendance->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridAttendance->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridAttendance->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGridAttendance->setWordWrap(false);
    cxGridAttendance->setCornerButtonEnabled(false);
    // Row height is the font's height plus 6 px, so rows follow the font in use rather than a
    // fixed size.
    cxGridAttendance->verticalHeader()->setDefaultSectionSize(cxGridAttendance->fontMetrics().height() + 6);

    // One filter editor per column, all enabled; each one is then named by its column index and
    // given an accessible name from the long caption.
    cxGridAttendanceHeader->createEditors(std::vector<bool>(AttendanceModel::ColumnCount, true));
    for (int c = 0; c < AttendanceModel::ColumnCount; ++c) {
        QLineEdit *editor = cxGridAttendanceHeader->editor(c);
        editor->setObjectName(QStringLiteral("cxGridAttendanceFilter%1").arg(c));
        editor->setAccessibleName(
            QStringLiteral("Фильтр: %1").arg(AttendanceModel::longCaption(AttendanceModel::Column(c))));
    }
    cxGridAttendanceHeader->setFiltersShown(true);
    cxGridAttendanceHeader->setSectionsMovable(true);
    cxGridAttendanceHeader->setSectionsClickable(true);
    cxGridAttendanceHeader->setHighlightSections(false);
    // A section of -1 marks no column as sorted at first, so rows keep the model's order until a
    // header is clicked.
    cxGridAttendanceHeader->setSortIndicator(-1, Qt::AscendingOrder);
    cxGridAttendanceHeader->setSortIndicatorShown(true);
    cxGridAttendance->setSortingEnabled(true);
    const QFontMetrics metrics(cxGridAttendanceHeader->font());
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, cxGridAttendanceHeader);
    const int sortMark = style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, cxGridAttendanceHeader);
    // A column gets the larger of its designed width and its caption's width plus four header
    // margins and the sort mark. For example, a 120 px caption with margin 4 and mark 8 needs 144,
    // so a designed 105 becomes 144 while 178 stays.
    for (int c = 0; c < AttendanceModel::ColumnCount; ++c) {
        const int captionWidth =
            metrics.horizontalAdvance(AttendanceModel::caption(AttendanceModel::Column(c))) + 4 * margin + sortMark;
        cxGridAttendance->setColumnWidth(c, std::max(kWidths[c], captionWidth));
    }

    connect(cxGridAttendanceHeader, &browser::PersonsFilterHeader::filtersEdited, this,
            &TFAttendance::applyFilterTexts);
    connect(cxGridAttendanceHeader, &browser::PersonsFilterHeader::valueListRequested, this,
            [this](int, const QPoint &at) { showColumnMenu(at); });
    // The editors sit over the sections, so a horizontal scroll must move them too.
    connect(cxGridAttendance->horizontalScrollBar(), &QScrollBar::valueChanged, cxGridAttendanceHeader,
            &browser::PersonsFilterHeader::placeEditors);
    connect(FDQAttendance, &AttendanceModel::displayedRowsChanged, this, &TFAttendance::updateTotals);
    // A reset lays the header's sections out anew (hidden ones included) after the editors were placed.
    connect(FDQAttendance, &QAbstractItemModel::modelReset, cxGridAttendanceHeader,
            &browser::PersonsFilterHeader::placeEditors, Qt::QueuedConnection);
    return frame;
}

QWidget *TFAttendance::createTabs()
{
    cxTabs = named(new QTabWidget(this), "cxTabs");
    // No frame around the pages: the table keeps the window's whole width.
    cxTabs->setDocumentMode(true);
    cxTabTable = named(createGrid(), "cxTabTable");
    cxTabs->addTab(cxTabTable, QStringLiteral("Таблица"));
    cxTabChart = named(new QScrollArea(cxTabs), "cxTabChart");
    cxTabChart->setWidgetResizable(true);
    cxTabChart->setFrameShape(QFrame::NoFrame);
    cxChart = named(new attendance::PresenceChartView(cxTabChart), "cxChart");
    cxChart->setAccessibleName(QStringLiteral("График присутствия"));
    cxTabChart->setWidget(cxChart);
    cxTabs->addTab(cxTabChart, QStringLiteral("График"));
    cxTabs->setCurrentWidget(cxTabTable);

    // Three triggers feed the chart: showing the tab, moving the current row, and the model
    // changing its displayed rows. updateChart itself drops the calls it has no use for.
    connect(cxTabs, &QTabWidget::currentChanged, this, &TFAttendance::updateChart);
    connect(cxGridAttendance->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFAttendance::updateChart);
    connect(FDQAttendance, &AttendanceModel::displayedRowsChanged, this, &TFAttendance::updateChart);
    return cxTabs;
}

void TFAttendance::Open_Form(const search::SearchCriteria &aCriteria, const QDate &aDateS, const QDate &aDatePo)
{
    setWindowTitle(kCaption);
    m_criteria = aCriteria;
    cxDateS->setDate(aDateS);
    cxDatePo->setDate(aDatePo);
    cxButOKClick();
}

void TFAttendance::cxButOKClick()
{
    const QDate from = cxDateS->date();
    const QDate to = cxDatePo->date();
    const QDate today = app::Clock::now().date();
    // Raised before clear() because clearing and refilling the model emit displayedRowsChanged,
    // and updateChart must not build a chart from the old sheet or a half-built one.
    m_sheetChanging = true;
    // Cleared first, so a failed read leaves an empty table rather than the previous sheet.
    FDQAttendance->clear();
    app::runAction(
        this, kTitle, QStringLiteral("Ждите, идет построение табеля..."),
        [&] {
            // today is read once and given to both the statement and the model, so both treat the
            // same day as current.
            FDQAttendance->setSheet(attendance::AttendanceStatement::read(m_connection, m_criteria, from, to, today),
                                    today);
        },
        app::Repaint::Yes);
    m_sheetChanging = false;
    // A new sheet may put a different employee at the same index, so the remembered one is
    // forgotten and the next updateChart rebuilds.
    m_chartEmployee.reset();
    updateChart();
}

void TFAttendance::cxCheckNoEventsClick()
{
    // The wait text is held for the call; the absence rows come from the sheet already read.
    app::WaitText wait(QStringLiteral("Ждите, идет открытие таблицы..."));
    FDQAttendance->setAbsencesShown(cxCheckNoEvents->isChecked());
}

void TFAttendance::applyFilterTexts()
{
    // Every column's filter is set anew from the header on each edit, so an editor that was
    // emptied clears its filter too.
    for (int c = 0; c < AttendanceModel::ColumnCount; ++c)
        FDQAttendance->setColumnFilter(AttendanceModel::Column(c), cxGridAttendanceHeader->filterText(c));
}

int TFAttendance::focusedEmployee() const
{
    const QModelIndex current = cxGridAttendance->currentIndex();
    // With no current index, the first row's employee is charted. An empty table gives -1, since
    // row 0 is not below rowCount 0, and -1 draws an empty chart.
    const int row = current.isValid() ? current.row() : 0;
    return row < FDQAttendance->rowCount() ? FDQAttendance->employeeOf(row) : -1;
}

void TFAttendance::updateChart()
{
    // Runs on the operator's moves only, never while another statement's answer is open.
    if (m_sheetChanging || cxTabs->currentWidget() != cxTabChart)
        return;
    const int employee = focusedEmployee();
    // An empty m_chartEmployee equals no int, so after a new sheet even -1 is drawn anew. Moving
    // between rows of the same employee changes nothing.
    if (m_chartEmployee == employee)
        return;
    // Stored before the read, so a failed read is not retried until the employee or the sheet
    // changes.
    m_chartEmployee = employee;
    attendance::PresenceChart chart;
    if (employee >= 0) {
        const attendance::AttendanceSheet &sheet = FDQAttendance->sheet();
        const attendance::AttendanceEmployee &person = sheet.employees()[std::size_t(employee)];
        // The lines come from the sheet before the passes are added, since setDays clears any
        // passes added before it.
        chart.setDays(person.fullName, sheet.from(), sheet.to(),
                      sheet.employeeRows(employee, true, FDQAttendance->today()));
        // One statement for the employee's whole period, read to its end and closed.
        const bool read =
            app::runAction(this, QStringLiteral("График!"), QStringLiteral("Ждите, идет чтение проходов..."), [&] {
                m_passes->load(person.id, sheet.from(), sheet.to());
                for (const browser::EventRow &pass : m_passes->rows()) {
                    chart.addPass(browser::stampDate(pass.dateTime), browser::stampTime(pass.dateTime));
                }
                m_passes->close();
            });
        // A failed read clears what the chart gathered, so no part of the period is drawn as if it
        // had no passes.
        if (!read)
            chart.clear();
    }
    // An empty chart replaces the old one too, so the view does not keep showing a previous
    // employee.
    cxChart->setChart(std::move(chart));
}

void TFAttendance::updateTotals()
{
    const AttendanceModel::Totals totals = FDQAttendance->totals();
    cxLabTotals->setText(QStringLiteral("Сотрудников: %1    Дней с событиями: %2    На объекте: %3")
                             .arg(totals.employees)
                             .arg(totals.days)
                             .arg(attendance::hoursMinutes(totals.minutes)));
}

void TFAttendance::cxButExportClick(QAction *item)
{
    if (!m_exporter || !item)
        return;
    // An action without data converts to 0, which the exporter then receives as the kind.
    const auto kind = quint8(item->data().toUInt());
    // The document takes the name of the file it goes to; the exporter knows it.
    m_exporter(kind, attendance::AttendanceExportSource(*cxGridAttendance, *FDQAttendance));
}

void TFAttendance::showColumnMenu(const QPoint &globalPosition)
{
    QMenu menu(this);
    // Walking the visual positions lists the columns in their on-screen order after moves, while
    // the actions act on logical indexes.
    for (int visual = 0; visual < cxGridAttendanceHeader->count(); ++visual) {
        const int column = cxGridAttendanceHeader->logicalIndex(visual);
        QAction *action = menu.addAction(AttendanceModel::longCaption(AttendanceModel::Column(column)));
        action->setCheckable(true);
        action->setChecked(!cxGridAttendanceHeader->isSectionHidden(column));
        connect(action, &QAction::toggled, this, [this, column](bool shown) {
            cxGridAttendance->setColumnHidden(column, !shown);
            // Hiding or showing a column shifts the sections after it, so the filter editors are
            // placed again.
            cxGridAttendanceHeader->placeEditors();
        });
    }
    // The menu lives on the stack, and its actions with it; exec blocks until the menu closes.
    menu.exec(globalPosition);
}

void TFAttendance::closeEvent(QCloseEvent *event)
{
    // Closing is never refused: a settings file that cannot be written is reported, and the window goes.
    const QString failure = app::catchError([this] { app::Write_Whtl_Form(this); });
    if (!failure.isEmpty())
        app::Messages::standardError(failure, this);
    event->accept();
}
