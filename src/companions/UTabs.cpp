/*
 * Builds the companions window: a criteria panel beside two tabs, one with the events found around
 * an employee's passes and one with those events grouped into frequent companions. Open_Form
 * supplies the employee the search uses, the header text and the device list. cxButOKClick reads
 * the criteria, clears both tabs, runs the query, fills the event model and groups the frequent
 * tab from it. Export sends whichever tab is current to the exporter. Double-click or Enter on a
 * frequent companion opens that person's card, and closing writes the window's settings.
 */
#include "companions/UTabs.h"

#include "app/Clock.h"
#include "app/DateBox.h"
#include "app/Messages.h"
#include "app/Named.h"
#include "app/Settings.h"
#include "app/WaitText.h"
#include "browser/PersonsRowIndicator.h"
#include "companions/CompanionExportSource.h"
#include "companions/CompanionHeader.h"
#include "companions/CompanionModel.h"
#include "companions/CompanionRowMarking.h"
#include "companions/CompanionStatement.h"
#include "companions/DeviceListStatement.h"
#include "companions/FrequentCompanionModel.h"
#include "companions/FrequentCompanions.h"
#include "companions/FrequentExportSource.h"
#include "db/Query.h"
#include "reports/ExportButton.h"

#include <algorithm>
#include <limits>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTabWidget>
#include <QVBoxLayout>

// A QPointer reads null once the window, which deletes itself on close, is destroyed.
QPointer<TFTabs> FTabs;

using companions::CompanionModel;
using companions::FrequentCompanionModel;

namespace {

const QString kCaption = QStringLiteral("С кем зашел / вышел");
const QString kTitleQuery = QStringLiteral("Запрос на сервер!");
const QString kWaitText = QStringLiteral("Ждите, идет загрузка...");
// The criteria panel's starting width, widened to the group box's own size hint when that is
// larger.
constexpr int kCriteriaWidth = 177;
// The default width of every grid column and the base of the widths derived below.
constexpr int kColumnWidth = 120;

using app::named;

} // namespace

// Builds the widgets, lays them out and reads the saved settings; the employee is supplied later
// through Open_Form.
TFTabs::TFTabs(db::Connection &connection, Exporter exporter, CardOpener openCard, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_connection(connection)
    , m_exporter(std::move(exporter))
    , m_openCard(std::move(openCard))
{
    setObjectName(QStringLiteral("FTabs"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    cxLabInf = named(new QLabel(QStringLiteral("---"), this), "cxLabInf");
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(true);
    cxLabInf->setFont(font);
    cxLabInf->setStyleSheet(QStringLiteral("color: navy;"));
    cxLabInf->setAlignment(Qt::AlignCenter);
    cxLabInf->setWordWrap(true);
    cxLabInf->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // At least two lines high, as the header text wraps.
    cxLabInf->setMinimumHeight(cxLabInf->fontMetrics().height() * 2);
    layout->addWidget(cxLabInf);

    Splitter1 = named(new QSplitter(Qt::Horizontal, this), "Splitter1");
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(createCriteriaPanel());
    Splitter1->addWidget(createGrids());
    // Only the grids take extra width when the window grows.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // Splitter sizes are in pixels: with a hint of 150 the panel starts at 177 and the grids at 8
    // × 120 = 960.
    const int criteriaWidth = std::max(kCriteriaWidth, cxGroupBox1->minimumSizeHint().width());
    Splitter1->setSizes({criteriaWidth, 8 * kColumnWidth});
    layout->addWidget(Splitter1, 1);

    // Called last, once every editor it sets exists.
    FormCreate();
}

TFTabs::~TFTabs() = default;

// Lays the panel out in a two-column grid: captions in column 0, editors in column 1, and section
// labels, the check box, the combo box and the buttons across both.
QGroupBox *TFTabs::createCriteriaPanel()
{
    cxGroupBox1 = named(new QGroupBox(this), "cxGroupBox1");
    auto *grid = new QGridLayout(cxGroupBox1);
    grid->setContentsMargins(6, 6, 6, 6);
    int row = 0;
    // The buddy lets a click or mnemonic on the label move focus to its editor.
    const auto caption = [&](const QString &text, QWidget *buddy) {
        auto *label = new QLabel(text, cxGroupBox1);
        label->setBuddy(buddy);
        return label;
    };
    const auto dateEditor = [this](const char *name) {
        auto *editor = named(new app::DateBox(cxGroupBox1), name);
        editor->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        return editor;
    };
    const auto spinEditor = [this](const char *name) {
        auto *editor = named(new QSpinBox(cxGroupBox1), name);
        // The lower bound matches the clamp in CompanionStatement, so the box never offers a count
        // the statement would raise.
        editor->setRange(companions::kMinimumSeconds, std::numeric_limits<int>::max());
        editor->setValue(companions::kMinimumSeconds);
        // A smaller entry becomes the minimum instead of going back to the previous value.
        editor->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
        return editor;
    };

    cxDateS = dateEditor("cxDateS");
    cxDatePo = dateEditor("cxDatePo");
    grid->addWidget(new QLabel(QStringLiteral("Дата"), cxGroupBox1), row++, 0, 1, 2);
    grid->addWidget(caption(QStringLiteral("c"), cxDateS), row, 0);
    grid->addWidget(cxDateS, row++, 1);
    grid->addWidget(caption(QStringLiteral("по"), cxDatePo), row, 0);
    grid->addWidget(cxDatePo, row++, 1);

    // cxSpinPo holds the "до" count, the seconds before, and cxSpinS the "после" count, the
    // seconds after, as cxButOKClick reads them into criteria.
    cxSpinPo = spinEditor("cxSpinPo");
    cxSpinS = spinEditor("cxSpinS");
    grid->addWidget(new QLabel(QStringLiteral("Диапазон, секунды"), cxGroupBox1), row++, 0, 1, 2);
    grid->addWidget(caption(QStringLiteral("до"), cxSpinPo), row, 0);
    grid->addWidget(cxSpinPo, row++, 1);
    grid->addWidget(caption(QStringLiteral("после"), cxSpinS), row, 0);
    grid->addWidget(cxSpinS, row++, 1);

    // Checked means every device. The combo's text is still copied into the criteria, but it is
    // bound only when this box is unchecked.
    cxCheckBox1 = named(new QCheckBox(QStringLiteral("Все устройства"), cxGroupBox1), "cxCheckBox1");
    grid->addWidget(cxCheckBox1, row++, 0, 1, 2);
    cxComboBox1 = named(new QComboBox(cxGroupBox1), "cxComboBox1");
    cxComboBox1->setAccessibleName(QStringLiteral("Имя устройства"));
    cxComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cxComboBox1->setMinimumContentsLength(10);
    grid->addWidget(cxComboBox1, row++, 0, 1, 2);

    cxButOK = named(new QPushButton(QStringLiteral("ОК"), cxGroupBox1), "cxButOK");
    grid->addWidget(cxButOK, row++, 0, 1, 2);
    connect(cxButOK, &QPushButton::clicked, this, &TFTabs::cxButOKClick);

    // The menu's actions carry the export kind in their data, which cxButExportClick reads.
    const reports::ExportButton exportButton = reports::createExportButton(cxGroupBox1, bool(m_exporter));
    cxButExport = exportButton.cxButExport;
    PopupMenu1 = exportButton.PopupMenu1;
    Excel1 = exportButton.Excel1;
    HTML1 = exportButton.HTML1;
    ExcelXlsx1 = exportButton.ExcelXlsx1;
    connect(PopupMenu1, &QMenu::triggered, this, &TFTabs::cxButExportClick);
    grid->addWidget(cxButExport, row++, 0, 1, 2);

    // The row below the last control takes any spare height, keeping the controls at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    return cxGroupBox1;
}

QWidget *TFTabs::createGrids()
{
    cxTabControlOtchet = named(new QTabWidget(this), "cxTabControlOtchet");
    cxTabControlOtchet->setDocumentMode(true);
    cxTabControlOtchet->addTab(createGrid(), QStringLiteral("События"));
    cxTabControlOtchet->addTab(createFrequentGrid(), QStringLiteral("Частые спутники"));
    return cxTabControlOtchet;
}

QWidget *TFTabs::createGrid()
{
    cxGrid2 = named(new QWidget(this), "cxGrid2");
    auto *layout = new QVBoxLayout(cxGrid2);
    layout->setContentsMargins(0, 0, 0, 0);
    cxGridDBTabOtchet1 = named(new QTableView(cxGrid2), "cxGridDBTabOtchet1");
    FDQOtchet1 = named(new CompanionModel(this), "FDQOtchet1");
    cxGridDBTabOtchet1->setVerticalHeader(new browser::PersonsRowIndicator(cxGridDBTabOtchet1));
    cxGridDBTabOtchet1->setModel(FDQOtchet1);
    // Both grids use the same delegate, so a selected row looks alike in either tab.
    cxGridDBTabOtchet1->setItemDelegate(new companions::CompanionRowMarking(cxGridDBTabOtchet1));
    cxGridDBTabOtchet1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridDBTabOtchet1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridDBTabOtchet1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The row height is the font's line height plus 6 pixels of padding.
    cxGridDBTabOtchet1->verticalHeader()->setDefaultSectionSize(cxGridDBTabOtchet1->fontMetrics().height() + 6);
    QHeaderView *header = cxGridDBTabOtchet1->horizontalHeader();
    header->setDefaultSectionSize(kColumnWidth);
    header->setSectionsMovable(true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    // Each grid gets its own column menu, built afresh on every request.
    connect(header, &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint &position) { showColumnMenu(cxGridDBTabOtchet1, position); });
    cxGridDBTabOtchet1->setColumnHidden(CompanionModel::EmployeeID, true);
    // Seconds are what this window is about: the date-time column is never narrower than a date and a
    // time with seconds in the selected row's bold font.
    QFont bold = cxGridDBTabOtchet1->font();
    bold.setBold(true);
    // A sample date and time treated as the widest text. If it measures 110 pixels in bold, the
    // column gets max(120, 110 + 12) = 122.
    const QString widest = CompanionModel::dateTimeText(QDateTime(QDate(2000, 12, 28), QTime(20, 58, 58)));
    header->resizeSection(CompanionModel::DateTime,
                          std::max(kColumnWidth, QFontMetrics(bold).horizontalAdvance(widest) + 12));
    layout->addWidget(cxGridDBTabOtchet1);
    return cxGrid2;
}

QWidget *TFTabs::createFrequentGrid()
{
    cxGrid3 = named(new QWidget(this), "cxGrid3");
    auto *layout = new QVBoxLayout(cxGrid3);
    layout->setContentsMargins(0, 0, 0, 0);
    cxGridTabFrequent = named(new QTableView(cxGrid3), "cxGridTabFrequent");
    DataFrequent = named(new FrequentCompanionModel(this), "DataFrequent");
    DataFrequentSorted = named(new companions::FrequentCompanionSort(this), "DataFrequentSorted");
    // The view shows the proxy, so its rows must be mapped back to DataFrequent wherever a
    // companion is needed.
    DataFrequentSorted->setSourceModel(DataFrequent);
    cxGridTabFrequent->setVerticalHeader(new browser::PersonsRowIndicator(cxGridTabFrequent));
    cxGridTabFrequent->setModel(DataFrequentSorted);
    cxGridTabFrequent->setItemDelegate(new companions::CompanionRowMarking(cxGridTabFrequent));
    cxGridTabFrequent->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridTabFrequent->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridTabFrequent->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGridTabFrequent->verticalHeader()->setDefaultSectionSize(cxGridTabFrequent->fontMetrics().height() + 6);
    QHeaderView *header = cxGridTabFrequent->horizontalHeader();
    header->setDefaultSectionSize(kColumnWidth);
    header->setSectionsMovable(true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint &position) { showColumnMenu(cxGridTabFrequent, position); });
    // Names start at twice the default width; each search refits them to their content.
    header->resizeSection(FrequentCompanionModel::FullName, 2 * kColumnWidth);
    // The counts are narrow; their captions, with room for the sort arrow, are not cut.
    for (const auto column : {FrequentCompanionModel::TimesTogether, FrequentCompanionModel::Days}) {
        // Measured in the header's own font; the 32 pixels cover the padding and the sort arrow.
        header->resizeSection(column,
                              header->fontMetrics().horizontalAdvance(FrequentCompanionModel::caption(column)) + 32);
    }
    // First and Last take the event grid's date-time width, so times are not cut in either tab.
    for (const int column : {FrequentCompanionModel::First, FrequentCompanionModel::Last})
        header->resizeSection(column, cxGridDBTabOtchet1->horizontalHeader()->sectionSize(CompanionModel::DateTime));
    // Most passes together first; the grouping's own order settles the ties.
    cxGridTabFrequent->setSortingEnabled(true);
    // Sorting is switched on before any rows arrive, so every later reset of the model is shown
    // already sorted.
    cxGridTabFrequent->sortByColumn(FrequentCompanionModel::TimesTogether, Qt::DescendingOrder);
    connect(cxGridTabFrequent, &QTableView::doubleClicked, this, &TFTabs::cxGridTabFrequentDblClick);
    // The filter turns Enter in this grid into opening the card; see eventFilter.
    cxGridTabFrequent->installEventFilter(this);
    layout->addWidget(cxGridTabFrequent);
    return cxGrid3;
}

void TFTabs::FormCreate()
{
    // Both days default to today by app::Clock.
    const QDate today = app::Clock::now().date();
    cxDateS->setDate(today);
    cxDatePo->setDate(today);
    app::Read_Whtl_Form(this);
}

// Each opening resets the title, the employee, the header text and the device list. The days
// change only when a pass is given.
void TFTabs::Open_Form(const QString &aEmp_ID, const QDate &aDate, const QString &aTurniket)
{
    setWindowTitle(kCaption);
    m_empId = aEmp_ID;
    // Rows still shown from the last search are marked against the new employee at once.
    FDQOtchet1->setEmployeeId(aEmp_ID);
    // The days move to the given date only when a device is given as well; otherwise the current
    // days stay.
    if (!aTurniket.isEmpty() && aDate.isValid()) {
        cxDateS->setDate(aDate);
        cxDatePo->setDate(aDate);
    }
    cxLabInf->setText(companions::CompanionHeader::load(m_connection, aEmp_ID));
    const QStringList devices = companions::DeviceListStatement::load(m_connection);
    cxComboBox1->clear();
    cxComboBox1->addItems(devices);
    // -1 leaves no item chosen when no device is given.
    int device = aTurniket.isEmpty() ? -1 : cxComboBox1->findText(aTurniket);
    // The list holds the devices used yesterday and today; an older pass's device is chosen all the same.
    if (!aTurniket.isEmpty() && device < 0) {
        cxComboBox1->addItem(aTurniket);
        device = cxComboBox1->count() - 1;
    }
    cxComboBox1->setCurrentIndex(device);
    // With no device the search covers every device; with one, only that device.
    cxCheckBox1->setChecked(aTurniket.isEmpty());
}

// Runs the search for the employee set by Open_Form with the panel's criteria, then refits the
// text columns of the frequent tab.
void TFTabs::cxButOKClick()
{
    // A number still being typed counts, corrected as leaving the box would correct it.
    cxSpinPo->interpretText();
    cxSpinS->interpretText();
    companions::CompanionCriteria criteria;
    criteria.employeeId = m_empId;
    criteria.from = cxDateS->date();
    criteria.to = cxDatePo->date();
    criteria.before = cxSpinPo->value();
    criteria.after = cxSpinS->value();
    criteria.oneDevice = !cxCheckBox1->isChecked();
    criteria.device = cxComboBox1->currentText();

    // Both tabs are emptied before the query, so a failed search leaves them empty instead of
    // showing the previous results.
    FDQOtchet1->clear();
    DataFrequent->clear();
    app::runAction(
        this, kTitleQuery, kWaitText,
        [&] {
            db::Query query(m_connection);
            // bindTo raises on a missing day before anything is opened, and an error here stops
            // the lambda before either model is filled.
            companions::CompanionStatement::bindTo(query, criteria);
            query.open();
            // The query is read forward once, so the frequent tab is grouped from the model's
            // copied rows instead of from the query.
            FDQOtchet1->load(query);
            // Grouped by the same id the search was made for, so the employee's own rows are the
            // ones left out.
            DataFrequent->setCompanions(companions::FrequentCompanions::of(*FDQOtchet1, criteria.employeeId));
        },
        app::Repaint::Yes);
    // Names, departments and positions as wide as they are, within bounds that keep all seven columns
    // in a wide window; a longer text shows whole in its hint. The selected row's bold font takes a
    // little more.
    for (const auto &[column, widest] : {std::pair{FrequentCompanionModel::FullName, 2 * kColumnWidth},
                                         {FrequentCompanionModel::Group, 7 * kColumnWidth / 5},
                                         {FrequentCompanionModel::Position, 7 * kColumnWidth / 5}}) {
        cxGridTabFrequent->resizeColumnToContents(column);
        const int wanted = cxGridTabFrequent->columnWidth(column) + 12;
        // A name measuring 300 pixels wants 312 and gets 240; one measuring 80 pixels gets 120.
        cxGridTabFrequent->setColumnWidth(column, std::clamp(wanted, kColumnWidth, widest));
    }
}

void TFTabs::cxButExportClick(QAction *item)
{
    if (!m_exporter || !item)
        return;
    // The action's data holds the export kind, narrowed to a byte for the exporter.
    const auto kind = quint8(item->data().toUInt());
    // The document takes the name of the file it goes to; the exporter knows it.
    if (cxTabControlOtchet->currentWidget() == cxGrid3)
        m_exporter(kind, companions::FrequentExportSource(*cxGridTabFrequent, QString()));
    else
        m_exporter(kind, companions::CompanionExportSource(*cxGridDBTabOtchet1, *FDQOtchet1, QString()));
}

void TFTabs::cxGridTabFrequentDblClick(const QModelIndex &index)
{
    // Only indexes of the sorted view count; Enter with no current row arrives here invalid and is
    // ignored.
    if (!m_openCard || !index.isValid() || index.model() != DataFrequentSorted)
        return;
    // Sorting reorders the rows, so the proxy's row is mapped back to the model's before the
    // companion is read.
    const QString employeeId = DataFrequent->companion(DataFrequentSorted->mapToSource(index).row()).employeeId;
    app::runAction(this, kTitleQuery, kWaitText, [&] { m_openCard(employeeId); });
}

bool TFTabs::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxGridTabFrequent && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cxGridTabFrequentDblClick(cxGridTabFrequent->currentIndex());
            // Returning true keeps the view from handling Enter itself.
            return true;
        }
    }
    // Every other event goes on as usual.
    return QWidget::eventFilter(watched, event);
}

void TFTabs::showColumnMenu(QTableView *view, const QPoint &position)
{
    QHeaderView *header = view->horizontalHeader();
    QMenu menu(this);
    // Walks visual positions, so the menu lists the columns in their on-screen order after any
    // moves.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        const QString caption = view->model()->headerData(column, Qt::Horizontal).toString();
        // A column without a caption gets no entry, so it cannot be shown or hidden from this
        // menu.
        if (caption.isEmpty())
            continue;
        QAction *action = menu.addAction(caption);
        action->setCheckable(true);
        action->setChecked(!header->isSectionHidden(column));
        // The connection belongs to the action, which the menu owns and destroys when it goes out
        // of scope after exec.
        connect(action, &QAction::toggled, view, [view, column](bool shown) { view->setColumnHidden(column, !shown); });
    }
    // exec blocks until the menu closes; each toggle takes effect as soon as it is made.
    menu.exec(header->mapToGlobal(position));
}

void TFTabs::closeEvent(QCloseEvent *event)
{
    // Closing is never refused: a settings file that cannot be written is reported, and the window goes.
    const QString failure = app::catchError([this] { app::Write_Whtl_Form(this); });
    if (!failure.isEmpty())
        app::Messages::standardError(failure, this);
    event->accept();
}
