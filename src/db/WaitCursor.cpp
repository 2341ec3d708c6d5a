/*
 * Sets the wait cursor while the object lives, only under a GUI application, and restores the
 * earlier cursor when it is destroyed.
 */
#include "db/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace db {

WaitCursor::WaitCursor()
    : m_active(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
{
    if (m_active)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    if (m_active)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace db
