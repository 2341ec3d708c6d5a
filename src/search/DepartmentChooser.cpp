/*
 * Builds a pop-up frame with an OK button and a filter box above a checkable department table,
 * which views the list through a filter proxy. prepare reads the names once and clears the check
 * marks and the filter before each opening, and popupUnder then places and shows the frame. Typing
 * refilters the rows as it goes. The context menu's checkable action sets or clears the check on
 * every selected row. OK hides the frame and emits the checked names in the "|A|B|" form.
 */
#include "search/DepartmentChooser.h"

#include "db/Query.h"
#include "search/DepartmentList.h"
#include "search/LookupStatements.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

namespace search {

namespace {

// Shows a cell's whole text as a hint only when the cell is too narrow for it.
class ClippedTextHint : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Answers only tooltip requests and hands every other help event to the base delegate;
    // returning true in both tooltip branches keeps the view from showing its own tooltip.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        // Compares the width the delegate would like for the text with the cell's actual width; an
        // empty text never gets a hint, and hideText removes a hint left over from an earlier
        // cell.
        if (!text.isEmpty() && sizeHint(option, index).width() > option.rect.width())
            QToolTip::showText(event->globalPos(), text, view);
        else
            QToolTip::hideText();
        return true;
    }
};

} // namespace

DepartmentChooser::DepartmentChooser(QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("PanelGridPodrazd"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    // The size is fixed before showing because popupUnder reads width() and height() to keep the
    // frame on screen.
    setFixedSize(331, 350);

    Panel5 = new QWidget(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    cxButOk = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), Panel5);
    cxButOk->setObjectName(QStringLiteral("cxButOk"));
    cxButShearch = new QLineEdit(Panel5);
    cxButShearch->setObjectName(QStringLiteral("cxButShearch"));
    cxButShearch->setFixedWidth(210);
    cxButShearch->setPlaceholderText(QStringLiteral("Введите текст для поиска"));
    cxButShearch->setAccessibleName(QStringLiteral("Поиск подразделения"));
    cxButShearchClear = cxButShearch->addAction(style()->standardIcon(QStyle::SP_LineEditClearButton),
                                                QLineEdit::TrailingPosition);
    cxButShearchClear->setToolTip(QStringLiteral("Очистить поле"));
    auto *top = new QHBoxLayout(Panel5);
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(cxButOk);
    top->addStretch(1);
    top->addWidget(cxButShearch);

    cxGrid1TablPodrazdelenia = new DepartmentList(this);
    cxGrid1TablPodrazdelenia->setObjectName(QStringLiteral("cxGrid1TablPodrazdelenia"));
    cxGrid1Filter = new DepartmentFilter(this);
    // The view shows the proxy, so its row numbers differ from the list's while a filter is active
    // and must be mapped through mapToSource.
    cxGrid1Filter->setSourceModel(cxGrid1TablPodrazdelenia);
    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setAccessibleName(QStringLiteral("Подразделения"));
    cxGrid1->setModel(cxGrid1Filter);
    // The delegate is parented to the view, so it is deleted with the view.
    cxGrid1->setItemDelegate(new ClippedTextHint(cxGrid1));
    cxGrid1->horizontalHeader()->hide();
    // A zero minimum lets the column widths below apply even where the style's default minimum
    // section size is larger.
    cxGrid1->horizontalHeader()->setMinimumSectionSize(0);
    cxGrid1->setColumnWidth(DepartmentList::ColCheck, 40);
    cxGrid1->setColumnWidth(DepartmentList::ColName, 271);
    cxGrid1->horizontalHeader()->setSectionResizeMode(DepartmentList::ColCheck, QHeaderView::Fixed);
    cxGrid1->horizontalHeader()->setSectionResizeMode(DepartmentList::ColName, QHeaderView::Stretch);
    cxGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    cxGrid1->verticalHeader()->setDefaultSectionSize(cxGrid1->fontMetrics().height() + 6);
    cxGrid1->verticalHeader()->setFixedWidth(12); // the row indicator
    cxGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With no edit triggers a name cannot be edited; a click on the check box still changes the
    // check through the model's setData.
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setWordWrap(false);
    // The view only emits customContextMenuRequested with this policy, and cxGrid1ContextPopup
    // handles that signal.
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);

    auto *footer = new QFrame(this); // the list's empty footer band
    footer->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    footer->setFixedHeight(18);

    PopupMenuGrid = new QMenu(this);
    PopupMenuGrid->setObjectName(QStringLiteral("PopupMenuGrid"));
    NFlagok = PopupMenuGrid->addAction(QStringLiteral("Флажок"));
    NFlagok->setObjectName(QStringLiteral("NFlagok"));
    // A checkable action has already toggled its state when triggered fires, and NFlagokClick
    // applies that new state.
    NFlagok->setCheckable(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(Panel5);
    layout->addWidget(cxGrid1, 1);
    layout->addWidget(footer);

    connect(cxButOk, &QPushButton::clicked, this, &DepartmentChooser::cxButOkClick);
    connect(cxButShearch, &QLineEdit::textChanged, this, &DepartmentChooser::cxButShearchPropertiesChange);
    connect(cxButShearchClear, &QAction::triggered, this, &DepartmentChooser::cxButShearchPropertiesButtonClick);
    connect(NFlagok, &QAction::triggered, this, &DepartmentChooser::NFlagokClick);
    connect(cxGrid1, &QWidget::customContextMenuRequested, this, &DepartmentChooser::cxGrid1ContextPopup);
}

void DepartmentChooser::prepare(db::Connection &connection)
{
    // Repainting stays off while the rows are loaded and reset; the scope guard turns it back on
    // even when the query throws.
    cxGrid1->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] { cxGrid1->setUpdatesEnabled(true); });
    // The names are read only while the list is empty, so a query that returns no rows is run
    // again at the next opening.
    if (cxGrid1TablPodrazdelenia->isEmpty()) {
        db::Query query(connection);
        query.setSql(departmentListLines());
        query.open();
        QStringList names;
        while (query.next())
            names << query.string(QStringLiteral("NAME"));
        cxGrid1TablPodrazdelenia->setNames(names);
    }
    cxGrid1TablPodrazdelenia->clearChecks();
    cxButShearch->clear();
    // The filter is set directly because clearing an already empty box emits no textChanged.
    cxGrid1Filter->setText(QString());
    cxGrid1->clearSelection();
}

void DepartmentChooser::popupUnder(QWidget *anchor)
{
    // Starts at the anchor's bottom-left corner in global coordinates.
    QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
    if (const QScreen *screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // Keeps the right edge on the screen: for an area from 0 to 1919 and a width of 331, x is
        // held between 0 and 1589; qMax keeps the upper bound no lower than the left edge when the
        // frame is wider than the area.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - width() + 1)));
        // When the frame would go past the bottom of the screen, it opens above the anchor
        // instead, but never above the top of the area.
        if (at.y() + height() > area.bottom() + 1)
            at.setY(qMax(area.top(), anchor->mapToGlobal(QPoint(0, 0)).y() - height()));
    }
    move(at);
    show();
    cxGrid1->setFocus();
}

void DepartmentChooser::cxButOkClick()
{
    // The list is read first, then the frame is hidden, so a receiver of accepted sees the chooser
    // already closed.
    const QString list = cxGrid1TablPodrazdelenia->checkedList();
    hide();
    Q_EMIT accepted(list);
}

void DepartmentChooser::cxButShearchPropertiesChange()
{
    cxGrid1Filter->setText(cxButShearch->text());
}

void DepartmentChooser::cxButShearchPropertiesButtonClick()
{
    cxButShearch->clear();
    // Clearing a box that is already empty emits no textChanged, so the filter is reset here as
    // well.
    cxGrid1Filter->setText(QString());
}

void DepartmentChooser::NFlagokClick()
{
    const bool checked = NFlagok->isChecked();
    // selectedRows returns proxy indexes, and each one is mapped to its list row before being
    // checked or unchecked.
    for (const QModelIndex &row : cxGrid1->selectionModel()->selectedRows())
        cxGrid1TablPodrazdelenia->setChecked(cxGrid1Filter->mapToSource(row).row(), checked);
}

void DepartmentChooser::cxGrid1ContextPopup(const QPoint &pos)
{
    // The menu opens only over a row; the position is in viewport coordinates, so it is mapped
    // from the viewport.
    if (cxGrid1->indexAt(pos).isValid())
        PopupMenuGrid->popup(cxGrid1->viewport()->mapToGlobal(pos));
}

} // namespace search
