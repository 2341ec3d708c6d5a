#pragma once

#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

class QLabel;

namespace app {

// The first panel of the main window's status bar. The main window registers its label;
// without one (a window tested alone) the text goes nowhere.
class StatusText
{
public:
    static void setLabel(QLabel *label);
    static void set(const QString &text);
    static QString text();
};

enum class Repaint { No, Yes };
enum class Hourglass { Yes, No };

// The wait-text protocol of long actions: while this object lives the status bar shows the
// wait text and the cursor is the hourglass; on destruction, on every path, both are restored.
class WaitText
{
public:
    explicit WaitText(const QString &text, Repaint repaint = Repaint::No, Hourglass hourglass = Hourglass::Yes);
    ~WaitText();

    WaitText(const WaitText &) = delete;
    WaitText &operator=(const WaitText &) = delete;

    // True while some long action is under way (its events processed for repainting meanwhile):
    // work that a timer starts waits for the next tick instead.
    static bool anyActive();

private:
    bool m_hourglass;
    static int s_active;
};

// Runs an action under its wait text and reports any error after the status text and the
// cursor are restored: a message box over `window` (the window the action belongs to) with the
// error's own message, the error icon and `title`. Returns true when the action ended normally.
bool runAction(QWidget *window, const QString &title, const QString &waitText, const std::function<void()> &action,
               Repaint repaint = Repaint::No, Hourglass hourglass = Hourglass::Yes);

// Runs `action` and returns the message of the error it raised, or an empty text.
QString catchError(const std::function<void()> &action);

} // namespace app
