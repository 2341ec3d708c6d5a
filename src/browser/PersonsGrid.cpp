/*
 * A table view that owns the loaded PersonsTable and shows it through a PersonsView model. Around
 * the table it has a filter header, a row indicator, a column-chooser button in the corner and a
 * footer with the count of displayed rows. Filter edits, value-list requests and chooser toggles
 * pass from the header and overlays into the model. The model's row-count and reset signals update
 * the footer and restore the focused record. Rows are the filtered, sorted display positions and
 * records are indices into the table; the helpers translate between them with range checks. The
 * overlays are placed again after each layout, resize, horizontal scroll, section resize or
 * section move.
 */
#include "browser/PersonsGrid.h"

#include "app/ViewOverlay.h"
#include "browser/PersonsColumnChooser.h"
#include "browser/PersonsFilterHeader.h"
#include "browser/PersonsRowIndicator.h"
#include "browser/PersonsValueList.h"
#include "browser/PersonsView.h"

#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

namespace browser {

namespace {

const QString kFooterName = QStringLiteral("Число строк: %1");
const QString kFooterDescription = QStringLiteral("Количество отображаемых строк таблицы");
const QString kFilterName = QStringLiteral("Фильтр: %1");

} // namespace

PersonsGrid::PersonsGrid(QWidget *parent)
    : QTableView(parent)
    , m_table(std::make_unique<PersonsTable>())
    , m_view(new PersonsView(*m_table, this))
    , m_header(new PersonsFilterHeader(this))
    , m_footer(new app::ViewOverlay(this))
    , m_footerCount(new QLabel(m_footer))
{
    setObjectName(QStringLiteral("cxGrid1TabPersons"));
    setHorizontalHeader(m_header);
    setVerticalHeader(new PersonsRowIndicator(this));
    setModel(m_view);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    // Rows are the font height plus 6 pixels high, the same height the footer gets below.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    std::vector<bool> filtered(std::size_t(kPersonsColumnCount), true);
    filtered[std::size_t(PersonsColumn::Num)] = false; // its text numbers the rows the filters leave
    m_header->createEditors(filtered);
    for (int i = 0; i < kPersonsColumnCount; ++i) {
        const ColumnInfo &info = columnInfo(i);
        if (QLineEdit *editor = m_header->editor(i)) {
            // An editor's name is its column's component name plus "Filter": for example,
            // cxGrid1TabPersonsColLastName becomes cxGrid1TabPersonsColLastNameFilter.
            editor->setObjectName(QLatin1String(info.name) + QLatin1String("Filter"));
            editor->setAccessibleName(kFilterName.arg(info.caption));
        }
        // Only the columns flagged visibleAtStart stay shown at first: №, LastName, FirstName,
        // SecondName, EmpGroup and EmpPosition.
        setColumnHidden(i, !info.visibleAtStart);
    }
    m_header->setSectionsMovable(true);
    m_header->setSectionsClickable(true);
    m_header->setHighlightSections(false);
    // A sort indicator section of -1 puts no sort mark on any section at the start.
    m_header->setSortIndicator(-1, Qt::AscendingOrder);
    m_header->setSortIndicatorShown(true);
    // The designed widths, widened where a caption (with room for the sort mark) would be cut off.
    const QFontMetrics captionMetrics(m_header->font());
    const int margin = m_header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_header);
    const int sortMark = m_header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, m_header);
    for (int i = 0; i < kPersonsColumnCount; ++i) {
        const ColumnInfo &info = columnInfo(i);
        const int designed = info.width > 0 ? info.width : m_header->defaultSectionSize();
        // A caption needs its text width plus four header margins plus the sort mark. For example,
        // a 100-pixel caption with a margin of 4 and a mark of 16 needs 132 pixels, so a designed
        // width of 109 is widened to 132.
        const int caption = captionMetrics.horizontalAdvance(info.caption) + 4 * margin + sortMark;
        setColumnWidth(i, qMax(designed, caption));
    }
    setSortingEnabled(true);

    m_corner = new app::ViewOverlay(this);
    m_corner->setObjectName(QStringLiteral("personsCorner"));
    // m_chooser is set only here; placeOverlays returns early until then, because layout calls
    // made during construction reach it sooner.
    m_chooser = new PersonsColumnChooser(*this, m_corner);

    m_footer->setObjectName(QStringLiteral("personsFooter"));
    m_footer->setAutoFillBackground(true);
    m_footer->setBackgroundRole(QPalette::Button);
    m_footerCount->setObjectName(QStringLiteral("personsFooterCount"));
    m_footerCount->setAccessibleDescription(kFooterDescription);
    m_footerCount->setIndent(4);
    // The footer is as high as a row; updateGeometries reserves this height as the bottom viewport
    // margin.
    m_footerHeight = fontMetrics().height() + 6;

    connect(m_header, &PersonsFilterHeader::filtersEdited, this, &PersonsGrid::applyFilterTexts);
    // A header's logical index is used directly as a PersonsColumn value throughout this class.
    connect(m_header, &PersonsFilterHeader::valueListRequested, this,
            [this](int logical, const QPoint &at) { openValueList(PersonsColumn(logical), at); });
    connect(m_header, &QHeaderView::sectionResized, this, &PersonsGrid::placeOverlays);
    connect(m_header, &QHeaderView::sectionMoved, this, &PersonsGrid::placeOverlays);
    // Scrolling sideways emits none of the section signals, so the editors and the footer count
    // are moved here.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        m_header->placeEditors();
        placeOverlays();
    });
    connect(m_view, &PersonsView::displayedRowsChanged, this, &PersonsGrid::updateFooter);
    // Filters and loads rebuild the rows: the focused record keeps the focus while it is displayed.
    connect(m_view, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_recordBeforeReset = focusedRecord(); });
    connect(m_view, &QAbstractItemModel::modelReset, this, [this] {
        // rowOfRecord gives -1 when the record is no longer displayed, and then the focus is left
        // as the reset left it.
        const int row = m_recordBeforeReset < 0 ? -1 : m_view->rowOfRecord(m_recordBeforeReset);
        m_recordBeforeReset = -1;
        if (row >= 0)
            focusRow(row);
    });
    // The footer starts at 0 before any load.
    updateFooter(0);
    updateGeometries();
}

PersonsGrid::~PersonsGrid()
{
    // The view refers to the table: let it go first.
    setModel(nullptr);
    // m_table is a member, so it is destroyed before the QWidget base deletes its children;
    // without this line the view would outlive the table it reads.
    delete m_view;
}

void PersonsGrid::clearRecords()
{
    // Painting is suspended while the model clears; recordsCleared is emitted only after the clear
    // is done.
    setUpdatesEnabled(false);
    m_view->clearRecords();
    setUpdatesEnabled(true);
    Q_EMIT recordsCleared();
}

int PersonsGrid::loadRecords(db::Query &answer, const PersonsTable::Progress &progress)
{
    // recordsCleared is emitted before loading starts, and the filter row stays hidden until the
    // load ends.
    Q_EMIT recordsCleared();
    setFilterRowShown(false);
    setUpdatesEnabled(false);
    const auto endLoad = [this] {
        setUpdatesEnabled(true);
        setFilterRowShown(true);
        Q_EMIT recordsLoaded();
    };
    int loaded = 0;
    // endLoad runs on both paths. If the load throws, painting is still enabled again, the filter
    // row comes back and recordsLoaded is emitted before the exception propagates.
    try {
        loaded = m_view->loadRecords(answer, progress);
    } catch (...) {
        endLoad();
        throw;
    }
    endLoad();
    return loaded;
}

int PersonsGrid::recordCount() const
{
    return m_table->recordCount();
}

int PersonsGrid::displayedRowCount() const
{
    return m_view->rowCount();
}

void PersonsGrid::focusRow(int row)
{
    // A row out of range, including -1, clears the selection instead of focusing a row.
    if (row < 0 || row >= displayedRowCount()) {
        selectionModel()->clear();
        return;
    }
    // Keeps the current column if there is one. Otherwise it takes the leftmost column that is not
    // hidden, in visual order, and falls back to column 0 when every column is hidden.
    int column = currentIndex().isValid() ? currentIndex().column() : -1;
    for (int visual = 0; column < 0 && visual < m_header->count(); ++visual) {
        if (!m_header->isSectionHidden(m_header->logicalIndex(visual)))
            column = m_header->logicalIndex(visual);
    }
    const QModelIndex index = m_view->index(row, qMax(column, 0));
    // With single selection, this replaces any selection by the whole row and makes the index
    // current.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

int PersonsGrid::focusedRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

bool PersonsGrid::focusRecord(int record)
{
    const int row = m_view->rowOfRecord(record);
    if (row < 0)
        return false;
    focusRow(row);
    return true;
}

bool PersonsGrid::focusNext()
{
    const int row = focusedRow();
    // Returns false when no row has the focus or the focus is on the last row; the focus stays
    // where it is.
    if (row < 0 || row + 1 >= displayedRowCount())
        return false;
    focusRow(row + 1);
    return true;
}

bool PersonsGrid::focusPrevious()
{
    const int row = focusedRow();
    if (row <= 0)
        return false;
    focusRow(row - 1);
    return true;
}

bool PersonsGrid::isFirstRow() const
{
    return focusedRow() == 0;
}

bool PersonsGrid::isLastRow() const
{
    const int row = focusedRow();
    // With no focused row, focusedRow is -1, so an empty table has no last row.
    return row >= 0 && row == displayedRowCount() - 1;
}

int PersonsGrid::recordOfRow(int row) const
{
    // Any row out of range, including -1 for no focus, maps to record -1.
    return row >= 0 && row < displayedRowCount() ? m_view->recordOfRow(row) : -1;
}

int PersonsGrid::focusedRecord() const
{
    return recordOfRow(focusedRow());
}

QVariant PersonsGrid::cellValue(int record, PersonsColumn column) const
{
    // record is a table index, not a displayed row. Out of range, the result is a null QVariant.
    return record >= 0 && record < recordCount() ? m_table->value(record, column) : QVariant();
}

QString PersonsGrid::cellText(int record, PersonsColumn column) const
{
    return record >= 0 && record < recordCount() ? m_table->displayText(record, column) : QString();
}

void PersonsGrid::setEventColumnsShown(bool shown)
{
    // Remembered so that offeredColumns lists the event columns only in events mode.
    m_eventColumnsOffered = shown;
    for (int i = 0; i < kPersonsColumnCount; ++i) {
        if (isEventColumn(PersonsColumn(i)))
            setColumnShown(PersonsColumn(i), shown);
    }
}

void PersonsGrid::setColumnShown(PersonsColumn column, bool shown)
{
    setColumnHidden(int(column), !shown);
    // The model is told the column's shown state as well, so a hidden column is no longer
    // searched.
    m_view->setColumnSearched(column, shown);
    m_header->placeEditors();
    placeOverlays();
}

bool PersonsGrid::isColumnShown(PersonsColumn column) const
{
    return !isColumnHidden(int(column));
}

QList<PersonsColumn> PersonsGrid::offeredColumns() const
{
    QList<PersonsColumn> offered;
    // Follows visual order, so the chooser lists columns left to right as they stand now. A column
    // without a caption is never offered.
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const auto column = PersonsColumn(m_header->logicalIndex(visual));
        const ColumnInfo &info = columnInfo(column);
        if (!info.caption.isEmpty() && (info.inChooser || (isEventColumn(column) && m_eventColumnsOffered)))
            offered << column;
    }
    return offered;
}

void PersonsGrid::setFilterRowShown(bool shown)
{
    m_header->setFiltersShown(shown);
    // The header's height changes with the strip, so the view lays itself out again, as the header
    // requires.
    updateGeometries();
}

bool PersonsGrid::isFilterRowShown() const
{
    return m_header->filtersShown();
}

void PersonsGrid::setQuickFilter(const QString &text)
{
    m_view->setQuickFilter(text);
}

QList<PersonsColumn> PersonsGrid::visibleColumns() const
{
    QList<PersonsColumn> columns;
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (!m_header->isSectionHidden(logical))
            columns << PersonsColumn(logical);
    }
    return columns;
}

void PersonsGrid::forEachDisplayedRow(const std::function<void(int row, int record)> &visit) const
{
    const int rows = displayedRowCount();
    // Visits rows in display order, each with the record it shows.
    for (int row = 0; row < rows; ++row)
        visit(row, m_view->recordOfRow(row));
}

void PersonsGrid::openValueList(PersonsColumn column, const QPoint &globalPosition)
{
    // "№" stores no values, so it has no value list.
    if (column == PersonsColumn::Num)
        return;
    auto *list = new PersonsValueList(*m_view, column, this);
    list->move(globalPosition);
    list->show();
}

void PersonsGrid::applyFilterTexts()
{
    // Every column that has an editor is sent to the model, even when its text is unchanged or
    // empty, so clearing an editor also clears that column's filter.
    for (int i = 0; i < kPersonsColumnCount; ++i) {
        if (m_header->editor(i))
            m_view->setColumnFilter(PersonsColumn(i), m_header->filterText(i));
    }
}

void PersonsGrid::notifyOperatorFocus(const QModelIndex &target)
{
    // Emits only for a real row change, and before the current index moves, so listeners still see
    // the old row as current.
    if (target.isValid() && target.row() != focusedRow())
        Q_EMIT aboutToFocusRow(target.row());
}

QModelIndex PersonsGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Only the keyboard (and the first focus by Tab) moves the cursor through here.
    const QModelIndex target = QTableView::moveCursor(cursorAction, modifiers);
    notifyOperatorFocus(target);
    return target;
}

void PersonsGrid::mousePressEvent(QMouseEvent *event)
{
    notifyOperatorFocus(indexAt(event->position().toPoint()));
    QTableView::mousePressEvent(event);
}

void PersonsGrid::mouseMoveEvent(QMouseEvent *event)
{
    // During a drag selection the current row follows the mouse, so each new row is announced as
    // it is reached.
    if (state() == DragSelectingState && (event->buttons() & Qt::LeftButton))
        notifyOperatorFocus(indexAt(event->position().toPoint()));
    QTableView::mouseMoveEvent(event);
}

void PersonsGrid::keyboardSearch(const QString &)
{
    // Typing letters does not jump between rows: every focus change of the operator is a cursor move.
}

bool PersonsGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // A cell shows its hint only when it is too narrow for its text.
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            // The room for text is the cell's width less a focus-frame margin plus one pixel on
            // each side.
            const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
            const int room = visualRect(index).width() - 2 * margin;
            // If the text fits, any tip already shown is hidden and the event is consumed, so the
            // base class shows no tip.
            if (fontMetrics().horizontalAdvance(index.data().toString()) <= room) {
                QToolTip::hideText();
                return true;
            }
        }
    }
    return QTableView::viewportEvent(event);
}

void PersonsGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // QTableView keeps room for the headers only: add the footer's row under the viewport. Setting it
    // re-enters through the viewport's resize; there the margin is already in place and nothing changes.
    const QMargins margins = viewportMargins();
    if (margins.bottom() != m_footerHeight)
        setViewportMargins(margins.left(), margins.top(), margins.right(), m_footerHeight);
    placeOverlays();
}

void PersonsGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    placeOverlays();
}

void PersonsGrid::placeOverlays()
{
    if (!m_chooser) // still constructing
        return;
    // The chooser covers the corner where the row indicator meets the headers.
    const QRect area = viewport()->geometry();
    // The corner runs from the frame to the viewport's left edge, which is the width of the row
    // indicator. It reaches down to the header's bottom but no further than the viewport's top. A
    // header of zero height gives a corner of zero height.
    m_corner->setGeometry(frameWidth(), frameWidth(), qMax(area.left() - frameWidth(), 0),
                          m_header->height() > 0 ? qMin(m_header->height(), area.top() - frameWidth()) : 0);
    m_chooser->setGeometry(m_corner->rect());
    // Raised so that it stays above the headers it overlaps.
    m_corner->raise();

    // The footer runs under the viewport; its count stands under "Фамилия".
    m_footer->setGeometry(frameWidth(), area.bottom() + 1, area.right() + 1 - frameWidth(), m_footerHeight);
    const int lastName = int(PersonsColumn::LastName);
    const bool shown = !isColumnHidden(lastName);
    if (shown) {
        // columnViewportPosition already includes horizontal scrolling, so the count moves with
        // the LastName column. When that column is hidden, the count is hidden too.
        const int x = area.left() + columnViewportPosition(lastName);
        m_footerCount->setGeometry(x, 0, columnWidth(lastName), m_footer->height());
    }
    m_footerCount->setVisible(shown);
}

void PersonsGrid::updateFooter(int count)
{
    m_footerCount->setText(QString::number(count));
    // The accessible name holds the count in a sentence: for example, 12 gives "Число строк: 12".
    m_footerCount->setAccessibleName(kFooterName.arg(count));
}

} // namespace browser
