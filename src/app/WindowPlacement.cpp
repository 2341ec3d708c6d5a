/*
 * Clamps window rectangles into a screen's available area, both for centring a dialog on its
 * parent's window and for fitting a given width.
 */
#include "app/WindowPlacement.h"

#include <QScreen>
#include <QWidget>

namespace app {

void centreOnParent(QWidget *dialog)
{
    const QWidget *parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!parent)
        return;
    QRect frame = dialog->frameGeometry();
    frame.moveCenter(parent->frameGeometry().center());
    if (const QScreen *screen = parent->screen()) {
        const QRect available = screen->availableGeometry();
        // qMax keeps the upper bound at or above the lower one, so a frame larger than the area is
        // pinned to the area's left or top edge.
        frame.moveLeft(qBound(available.left(), frame.left(), qMax(available.left(), available.right() - frame.width())));
        frame.moveTop(qBound(available.top(), frame.top(), qMax(available.top(), available.bottom() - frame.height())));
    }
    dialog->move(frame.topLeft());
}

QRect fitWidthOnScreen(const QRect &geometry, int width, const QRect &available)
{
    QRect fitted = geometry;
    fitted.setWidth(qMin(width, available.width()));
    // QRect::right is left + width - 1, hence the +1. For example, an area spanning 0..1919 with a
    // width of 800 allows a left edge of at most 1120.
    fitted.moveLeft(qBound(available.left(), fitted.left(), available.right() + 1 - fitted.width()));
    return fitted;
}

} // namespace app

