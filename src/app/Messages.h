#pragma once

#include <QString>
#include <functional>

namespace app {

enum class MessageIcon { Information, Warning, Error };

// One message box as the user sees it. `database` marks the database layer's error dialog.
struct Message
{
    MessageIcon icon = MessageIcon::Information;
    QString title;
    QString text;
    bool database = false;
};

// The program's message boxes. Every box goes through here, so tests install a presenter
// that records the message instead of opening a blocking dialog.
class Messages
{
public:
    static void error(const QString &title, const QString &text);
    static void warning(const QString &title, const QString &text);
    static void information(const QString &title, const QString &text);

    // The general error display for errors no action caught.
    static void standardError(const QString &text);
    static void databaseError(const QString &text);

    static void show(const Message &message);

    using Presenter = std::function<void(const Message &)>;
    // An empty presenter restores the real dialogs.
    static void setPresenter(Presenter presenter);
};

// Title of the standard error message and of the database error dialog.
extern const QString kStandardErrorTitle;
extern const QString kDatabaseErrorTitle;

} // namespace app
