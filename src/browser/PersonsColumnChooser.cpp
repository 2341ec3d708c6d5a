/*
 * A tool button that builds a popup check list of the columns the grid offers and shows or hides
 * each column as its item is ticked. Each item carries its column number. Toggling an item calls
 * the grid's setColumnShown at once, so the popup stays open while the operator ticks several
 * items. The popup deletes itself when it closes, and list() looks up the list inside the current
 * popup.
 */
#include "browser/PersonsColumnChooser.h"

#include "browser/PersonsGrid.h"

#include <QFrame>
#include <QListWidget>
#include <QVBoxLayout>

namespace browser {

namespace {

const QString kChooserName = QStringLiteral("Выбор столбцов");

} // namespace

PersonsColumnChooser::PersonsColumnChooser(PersonsGrid &grid, QWidget *parent)
    : QToolButton(parent)
    , m_grid(grid)
{
    setObjectName(QStringLiteral("columnChooserButton"));
    setText(QStringLiteral("⋮"));
    setToolTip(kChooserName);
    setAccessibleName(kChooserName);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, this, &PersonsColumnChooser::openList);
}

QListWidget *PersonsColumnChooser::list() const
{
    return m_popup ? m_popup->findChild<QListWidget *>() : nullptr;
}

void PersonsColumnChooser::openList()
{
    // Each opening builds a new popup, so its check states match the grid's columns as they are
    // now.
    delete m_popup;
    auto *popup = new QFrame(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::StyledPanel);
    popup->setObjectName(QStringLiteral("columnChooserPopup"));
    auto *list = new QListWidget(popup);
    list->setObjectName(QStringLiteral("columnChooserList"));
    list->setAccessibleName(kChooserName);
    for (const PersonsColumn column : m_grid.offeredColumns()) {
        auto *item = new QListWidgetItem(columnInfo(column).caption, list);
        // The column number is kept in UserRole so that the itemChanged handler can map an item
        // back to its column without relying on its caption.
        item->setData(Qt::UserRole, int(column));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(m_grid.isColumnShown(column) ? Qt::Checked : Qt::Unchecked);
    }
    // The handler is connected only after the check states above are set, so building the list
    // does not toggle any column.
    connect(list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        m_grid.setColumnShown(PersonsColumn(item->data(Qt::UserRole).toInt()), item->checkState() == Qt::Checked);
    });
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(list);
    // Widens the list to fit its widest caption, both frame edges and 24 spare pixels, so that
    // captions are not cut off.
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + 24);
    m_popup = popup;
    // A Qt::Popup is a top-level window, so it is placed in global coordinates just below the
    // button's bottom edge.
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    list->setFocus();
}

} // namespace browser
