#include "app/ViewOverlayAccessible.h"

#include "app/ViewOverlay.h"

#include <QAccessibleWidget>

namespace app {

namespace {

// The frame or overlay an overlay belongs to: the nearest one around it.
QWidget *holderOf(const QWidget *overlay)
{
    for (QWidget *up = overlay->parentWidget(); up; up = up->parentWidget()) {
        if (qobject_cast<ViewFrame *>(up) || qobject_cast<ViewOverlay *>(up))
            return up;
    }
    return nullptr;
}

// An overlay's parent is the frame it belongs to, not the view it lies over, which lists only its
// cells and headers.
class OverlayAccessible : public QAccessibleWidget
{
public:
    explicit OverlayAccessible(QWidget *overlay)
        : QAccessibleWidget(overlay, QAccessible::Grouping)
    {}

    QAccessibleInterface *parent() const override
    {
        QWidget *holder = holderOf(widget());
        return qobject_cast<ViewFrame *>(holder) ? QAccessible::queryAccessibleInterface(holder)
                                                 : QAccessibleWidget::parent();
    }
};

// A frame lists its children as Qt does, each followed by the overlays it holds.
class FrameAccessible : public QAccessibleWidget
{
public:
    explicit FrameAccessible(QWidget *frame)
        : QAccessibleWidget(frame)
    {}

    int childCount() const override { return int(children().size()); }
    QAccessibleInterface *child(int index) const override { return children().value(index); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return int(children().indexOf(const_cast<QAccessibleInterface *>(child)));
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        // The overlays lie over their views.
        for (ViewOverlay *overlay : overlays(widget())) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(overlay);
            if (!iface->state().invisible && iface->rect().contains(x, y))
                return iface;
        }
        return QAccessibleWidget::childAt(x, y);
    }

private:
    // The overlays `holder` holds itself: not those of a frame or an overlay inside it.
    QList<ViewOverlay *> overlays(const QWidget *holder) const
    {
        QList<ViewOverlay *> found = holder->findChildren<ViewOverlay *>();
        const QWidget *frame = widget();
        found.removeIf([frame](const ViewOverlay *overlay) { return holderOf(overlay) != frame; });
        return found;
    }

    QList<QAccessibleInterface *> children() const
    {
        QList<QAccessibleInterface *> list;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface *child = QAccessibleWidget::child(i);
            list << child;
            if (child && child->object() && child->object()->isWidgetType()) {
                for (ViewOverlay *overlay : overlays(static_cast<QWidget *>(child->object())))
                    list << QAccessible::queryAccessibleInterface(overlay);
            }
        }
        return list;
    }
};

QAccessibleInterface *overlayInterface(const QString &className, QObject *object)
{
    // Asked along the object's class chain, most derived first: a subclass gets these as well.
    if (className == QLatin1String(ViewOverlay::staticMetaObject.className()))
        return new OverlayAccessible(static_cast<QWidget *>(object));
    if (className == QLatin1String(ViewFrame::staticMetaObject.className()))
        return new FrameAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

void installViewOverlayAccessibility()
{
    QAccessible::installFactory(overlayInterface);
}

} // namespace app
