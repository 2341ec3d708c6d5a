/*
 * Wraps items into lines like text. One routine, arrange, both measures and places: heightForWidth
 * runs it without applying, and setGeometry runs it with applying. Items are owned by the layout
 * and deleted with it.
 */
#include "app/FlowLayout.h"

#include <QWidget>

namespace app {

FlowLayout::FlowLayout(QWidget *parent, int spacing)
    : QLayout(parent)
{
    setSpacing(spacing);
    setContentsMargins(2, 2, 2, 2);
}

FlowLayout::~FlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop after every item is deleted.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // QList::value gives null for an index out of range, which is what QLayout expects from
    // itemAt.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    // The layout never asks for more room than its lines need in either direction.
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    // A dry run with zero height: only the returned height matters here.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    // Minimum is the largest single item plus margins, so the layout may narrow until each line
    // holds one item.
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One line holding everything.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // Spacing is added after every item, the last included, so the hint is one spacing wider
        // than the items need.
        width += item->sizeHint().width() + spacing();
        height = qMax(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    QList<QLayoutItem *> line;
    const auto placeLine = [&] {
        // Items of one line share its height and are centred in it.
        for (QLayoutItem *item : line) {
            const QSize size = item->sizeHint();
            const QRect cell = item->geometry();
            if (apply)
                item->setGeometry(QRect(QPoint(cell.x(), y + (lineHeight - size.height()) / 2), size));
        }
        line.clear();
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        // Wrapping needs an item already on the line, so an item wider than the area sits alone on
        // its own line. For example, with an area from x=2 to right=99, 40-wide items and spacing
        // 4, the first goes at 2 and the second at 46, ending at 86. The third would end at 130,
        // past 100, so it wraps.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            placeLine();
            x = area.x();
            y += lineHeight + spacing();
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), size));
        line << item;
        x += size.width() + spacing();
        lineHeight = qMax(lineHeight, size.height());
    }
    placeLine();
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}

} // namespace app
