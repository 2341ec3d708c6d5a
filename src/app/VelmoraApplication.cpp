/*
 * Sets the application's identity and wraps each event delivery in a try block, so an exception
 * thrown from a handler becomes a message instead of leaving the event loop. The event then counts
 * as not handled.
 */
#include "app/VelmoraApplication.h"

#include "app/Error.h"
#include "app/Messages.h"

VelmoraApplication::VelmoraApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Velmora"));
    setOrganizationName(QStringLiteral("Velmora"));
    setApplicationVersion(QStringLiteral("2.1.0"));
}

void VelmoraApplication::showUncaught(const std::exception &e)
{
    // Only the program's own error type, flagged as a database error, gets the database dialog.
    const auto *error = dynamic_cast<const velmora::Error *>(&e);
    if (error && error->isDatabaseError())
        app::Messages::databaseError(error->message());
    else
        app::Messages::standardError(velmora::messageOf(e));
}

bool VelmoraApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        showUncaught(e);
    } catch (...) {
        app::Messages::standardError(QStringLiteral("Неизвестная ошибка"));
    }
    return false;
}
