#include "app/ActivityTracker.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace app {

ActivityTracker::ActivityTracker(std::function<void()> onActivity, QObject *parent)
    : QObject(parent)
    , m_onActivity(std::move(onActivity))
{
    QCoreApplication::instance()->installEventFilter(this);
}

ActivityTracker::~ActivityTracker()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool ActivityTracker::isActivity(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return static_cast<const QMouseEvent *>(event)->button() == Qt::LeftButton;
    case QEvent::Wheel:
    case QEvent::KeyPress:
        return true;
    default:
        return false;
    }
}

bool ActivityTracker::eventFilter(QObject *watched, QEvent *event)
{
    // Runs for every event of the program: a type comparison and, for input, one clock read.
    if (isActivity(event) && watched->isWidgetType())
        m_onActivity();
    return false;
}

} // namespace app
