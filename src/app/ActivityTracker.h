#pragma once

#include <QObject>
#include <functional>

namespace app {

// Watches the input of every window of the program: a left click, a wheel turn or a key press
// counts as activity. Mouse moves, other buttons and key releases do not.
class ActivityTracker : public QObject
{
    Q_OBJECT
public:
    explicit ActivityTracker(std::function<void()> onActivity, QObject *parent = nullptr);
    ~ActivityTracker() override;

    static bool isActivity(const QEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_onActivity;
};

} // namespace app
