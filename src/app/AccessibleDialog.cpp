/*
 * Marks a widget with a dynamic property and installs an accessibility factory that gives each
 * widget carrying that property a QAccessibleWidget with the Dialog role. Every other object gets
 * nullptr, so Qt's usual interface applies to it.
 */
#include "app/AccessibleDialog.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace app {

namespace {

constexpr char kDialogProperty[] = "velmoraAccessibleDialog";

QAccessibleInterface *dialogInterface(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType() || !object->property(kDialogProperty).toBool())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Dialog);
}

} // namespace

void announceAsDialog(QWidget *window)
{
    window->setProperty(kDialogProperty, true);
    // Installing the same factory again is a no-op.
    QAccessible::installFactory(dialogInterface);
}

} // namespace app
