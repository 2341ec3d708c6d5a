#include "app/ActivityTracker.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace app {

ActivityTracker::ActivityTracker(std::function<void()> onActivity, EnterHandler onEnter, QObject *parent)
    : QObject(parent)
    , m_onActivity(std::move(onActivity))
    , m_onEnter(std::move(onEnter))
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

bool ActivityTracker::isEnterPress(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool ActivityTracker::isPropagation(const QObject *watched, const QEvent *event) const
{
    if (event != m_enterEvent || !m_enterReceiver)
        return false;
    for (const QObject *child = m_enterReceiver.data(); child; child = child->parent()) {
        if (child->parent() == watched)
            return true;
    }
    return false;
}

bool ActivityTracker::eventFilter(QObject *watched, QEvent *event)
{
    // Runs for every event of the program: a type comparison and, for input, one clock read.
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyRelease) {
        // A new press after a release is a new key press even if it reuses the old one's address.
        m_enterEvent = nullptr;
        m_enterReceiver = nullptr;
        return false;
    }
    if (!isActivity(event) || !watched->isWidgetType())
        return false;
    m_onActivity();
    // An Enter press a widget ignores travels on to its parents; it still means one press.
    if (isEnterPress(event) && m_onEnter && !isPropagation(watched, event)) {
        m_enterEvent = event;
        m_enterReceiver = watched;
        m_onEnter(static_cast<QWidget *>(watched));
    }
    // Nothing is swallowed: every event goes on to its window as usual.
    return false;
}

} // namespace app
