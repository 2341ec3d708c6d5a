/*
 * Sets up the event list's table view and keeps it in step with the list's model. The constructor
 * swaps in the row indicator as the vertical header, makes cells read-only and fixes the first
 * column widths. detach and attach take the model away from the view while a load runs and put it
 * back with the header as it was. The header's context menu and the viewport's hint filter work on
 * the view for as long as it exists.
 */
#include "browser/EventListGrid.h"

#include "browser/EventListModel.h"
#include "browser/PersonsRowIndicator.h"

#include <QDateTime>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QStyle>
#include <QTableView>
#include <QToolTip>

namespace browser {

namespace {

// Designed widths; a column is widened where its caption or a date-time would be cut off.
constexpr int kDesignedWidth[EventListModel::ColumnCount] = {29, 81, 139, 139, 109};

} // namespace

EventListGrid::EventListGrid(QTableView *grid, EventListModel *model, QObject *parent)
    : QObject(parent)
    , m_grid(grid)
    , m_model(model)
{
    // The indicator keeps the row height the view already had, read from the header it replaces.
    auto *indicator = new PersonsRowIndicator(grid);
    indicator->setDefaultSectionSize(grid->verticalHeader()->defaultSectionSize());
    grid->setVerticalHeader(indicator);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->setTextElideMode(Qt::ElideRight);
    setModel(model);

    QHeaderView *header = grid->horizontalHeader();
    header->setHighlightSections(false);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this, &EventListGrid::showColumnMenu);
    // The margin is twice the style's header margin plus 2: with a header margin of 4 it is 12, so
    // a caption 90 pixels wide makes its column 102 rather than the designed 81.
    const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 2);
    // The date-time column is also made wide enough for the model's own text of one sample stamp,
    // so its width follows the system locale's format.
    const QString widestDateTime = model->dateTimeText(stampOf(QDate(2024, 12, 28), QTime(23, 59, 59)));
    for (int column = 0; column < EventListModel::ColumnCount; ++column) {
        int width = qMax(kDesignedWidth[column],
                         header->fontMetrics().horizontalAdvance(model->headerData(column, Qt::Horizontal).toString()) +
                             margin);
        if (column == EventListModel::DateTime)
            width = qMax(width, grid->fontMetrics().horizontalAdvance(widestDateTime) + margin);
        header->resizeSection(column, width);
    }
    // Hidden only after sizing, so a column shown again from the menu comes back at its computed
    // width.
    grid->setColumnHidden(EventListModel::Id, true);
    grid->setColumnHidden(EventListModel::Details, true);
    grid->viewport()->installEventFilter(this);
}

void EventListGrid::setModel(EventListModel *model)
{
    // The view makes a new selection model for every model it is given; the old one is ours to delete.
    QItemSelectionModel *old = m_grid->selectionModel();
    m_grid->setModel(model);
    delete old;
}

void EventListGrid::detach()
{
    if (!m_grid || !isAttached())
        return;
    // The header state (widths, order, hidden columns) is saved before the model goes, since a
    // view without a model has no sections to keep it.
    m_headerState = m_grid->horizontalHeader()->saveState();
    setModel(nullptr);
}

void EventListGrid::attach()
{
    if (!m_grid || isAttached())
        return;
    setModel(m_model);
    m_grid->horizontalHeader()->restoreState(m_headerState);
}

bool EventListGrid::isAttached() const
{
    // False also once the view has been destroyed, since m_grid is a guarded pointer.
    return m_grid && m_grid->model() == m_model;
}

QMenu *EventListGrid::createColumnMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("EventListColumnMenu"));
    // Visible columns are counted once, when the menu is built; with one left, its ticked action
    // is disabled so the operator cannot hide every column.
    int shown = 0;
    for (int column = 0; column < EventListModel::ColumnCount; ++column)
        shown += m_grid->isColumnHidden(column) ? 0 : 1;
    for (int column = 0; column < EventListModel::ColumnCount; ++column) {
        QAction *action = menu->addAction(m_model->headerData(column, Qt::Horizontal).toString());
        action->setCheckable(true);
        action->setChecked(!m_grid->isColumnHidden(column));
        action->setEnabled(!(action->isChecked() && shown == 1));
        connect(action, &QAction::toggled, this, [this, column](bool on) {
            // The view may be gone by the time an action toggles.
            if (m_grid)
                m_grid->setColumnHidden(column, !on);
        });
    }
    return menu;
}

void EventListGrid::showColumnMenu(const QPoint &pos)
{
    QMenu *menu = createColumnMenu(m_grid);
    // The menu deletes itself once closed, so each right click builds a fresh one with the current
    // ticks.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_grid->horizontalHeader()->mapToGlobal(pos));
}

bool EventListGrid::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: while the grid is being destroyed its viewport still sends events, and the
    // grid must not be asked anything then.
    if (event->type() == QEvent::ToolTip && m_grid && watched == m_grid->viewport()) {
        // A cell shows its hint only when it is too narrow for its text.
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = m_grid->indexAt(help->pos());
        if (index.isValid()) {
            const int margin = m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1;
            // Room is the cell width less the focus margin on both sides: with a cell 100 pixels
            // wide and a margin of 3, text up to 94 pixels wide shows no hint.
            const int room = m_grid->visualRect(index).width() - 2 * margin;
            if (m_grid->fontMetrics().horizontalAdvance(index.data().toString()) <= room) {
                QToolTip::hideText();
                // Handled here, the event never reaches the view; otherwise it goes on and the
                // view shows the model's ToolTipRole text.
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace browser
