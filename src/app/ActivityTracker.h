#pragma once

#include <functional>
#include <QObject>
#include <QPointer>

class QWidget;

namespace app {

// Watches the input of every window of the program: a left click, a wheel turn or a key press
// counts as activity. Mouse moves, other buttons and key releases do not. A press of Enter is
// also handed on, once per key press, to whoever gives the key its program-wide meaning.
class ActivityTracker : public QObject
{
    Q_OBJECT
public:
    // `receiver` is the widget the key press was sent to: the focus widget.
    using EnterHandler = std::function<void(QWidget *receiver)>;

    ActivityTracker(std::function<void()> onActivity, EnterHandler onEnter, QObject *parent = nullptr);
    ~ActivityTracker() override;

    static bool isActivity(const QEvent *event);
    static bool isEnterPress(const QEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // True when this is the same key press travelling on from a child to its parents.
    bool isPropagation(const QObject *watched, const QEvent *event) const;

    std::function<void()> m_onActivity;
    EnterHandler m_onEnter;
    // The Enter press last handed on, and where it went first.
    const QEvent *m_enterEvent = nullptr;
    QPointer<QObject> m_enterReceiver;
};

} // namespace app
