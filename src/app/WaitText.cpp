/*
 * Keeps the status-bar label behind a guarded pointer and uses it for scoped wait texts. WaitText
 * counts live instances, shows its text and an optional hourglass, and undoes both in its
 * destructor. runAction runs an action inside one and turns its errors into text with catchError.
 * It shows the message only after that scope has closed.
 */
#include "app/WaitText.h"

#include "app/Error.h"
#include "app/Messages.h"

#include <QApplication>
#include <QLabel>

namespace app {

namespace {
QPointer<QLabel> &statusLabel()
{
    // QPointer turns null when the label is destroyed, so set then does nothing and text returns
    // an empty string.
    static QPointer<QLabel> label;
    return label;
}
} // namespace

void StatusText::setLabel(QLabel *label)
{
    statusLabel() = label;
}

void StatusText::set(const QString &text)
{
    if (QLabel *label = statusLabel())
        label->setText(text);
}

QString StatusText::text()
{
    const QLabel *label = statusLabel();
    return label ? label->text() : QString();
}

int WaitText::s_active = 0;

bool WaitText::anyActive()
{
    return s_active > 0;
}

WaitText::WaitText(const QString &text, Repaint repaint, Hourglass hourglass)
    : m_hourglass(hourglass == Hourglass::Yes)
{
    ++s_active;
    StatusText::set(text);
    if (repaint == Repaint::Yes)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (m_hourglass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitText::~WaitText()
{
    --s_active;
    StatusText::set(QString());
    if (m_hourglass)
        QApplication::restoreOverrideCursor();
}

QString catchError(const std::function<void()> &action)
{
    try {
        action();
        // Success gives a null string, and every failure gives non-empty text, which lets
        // runAction test isNull.
        return {};
    } catch (const std::exception &e) {
        const QString message = velmora::messageOf(e);
        return message.isEmpty() ? QStringLiteral("Неизвестная ошибка") : message;
    } catch (...) {
        return QStringLiteral("Неизвестная ошибка");
    }
}

bool runAction(QWidget *window, const QString &title, const QString &waitText, const std::function<void()> &action,
               Repaint repaint, Hourglass hourglass)
{
    QString failure;
    {
        WaitText wait(waitText, repaint, hourglass);
        failure = catchError(action);
    }
    if (failure.isNull())
        return true;
    Messages::error(title, failure, window);
    return false;
}

} // namespace app
