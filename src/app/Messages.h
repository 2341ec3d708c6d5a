#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace app {

enum class MessageIcon { Information, Warning, Error };

// One message box as the user sees it. `database` marks the database layer's error dialog.
// `parent` is the window that raised it, which the box stays over; without one, the active window.
struct Message
{
    MessageIcon icon = MessageIcon::Information;
    QString title;
    QString text;
    bool database = false;
    QPointer<QWidget> parent;
};

// The program's message boxes. Every box goes through here, so tests install a presenter
// that records the message instead of opening a blocking dialog.
class Messages
{
public:
    // `parent`: the window that raises the box (its top-level window is taken).
    static void error(const QString &title, const QString &text, QWidget *parent = nullptr);
    static void warning(const QString &title, const QString &text, QWidget *parent = nullptr);
    static void information(const QString &title, const QString &text, QWidget *parent = nullptr);

    // The general error display for errors no action caught.
    static void standardError(const QString &text, QWidget *parent = nullptr);
    static void databaseError(const QString &text, QWidget *parent = nullptr);

    static void show(const Message &message);

    using Presenter = std::function<void(const Message &)>;
    // An empty presenter restores the real dialogs.
    static void setPresenter(Presenter presenter);
};

// Title of the standard error message and of the database error dialog.
extern const QString kStandardErrorTitle;
extern const QString kDatabaseErrorTitle;

} // namespace app
