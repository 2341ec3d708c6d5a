/*
 * Sends every message box through one presenter function, which is empty by default. While it is
 * empty, show builds a modal QMessageBox. The error, warning, information, standard-error and
 * database-error helpers differ only in icon, title and the database flag, and each passes the
 * top-level window of its parent.
 */
#include "app/Messages.h"

#include <QApplication>
#include <QMessageBox>

namespace app {

const QString kStandardErrorTitle = QStringLiteral("Velmora");
const QString kDatabaseErrorTitle = QStringLiteral("Ошибка базы данных");

namespace {
Messages::Presenter &presenter()
{
    static Messages::Presenter fn;
    return fn;
}

void showDialog(const Message &message)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    // Maps the program's three icons to QMessageBox icons; Error becomes Critical.
    switch (message.icon) {
    case MessageIcon::Information:
        icon = QMessageBox::Information;
        break;
    case MessageIcon::Warning:
        icon = QMessageBox::Warning;
        break;
    case MessageIcon::Error:
        icon = QMessageBox::Critical;
        break;
    }
    // A QPointer turns null when its window is destroyed; then the active window, possibly none,
    // becomes the parent.
    QWidget *parent = message.parent ? message.parent.data() : QApplication::activeWindow();
    QMessageBox box(icon, message.title, message.text, QMessageBox::Ok, parent);
    // Selectable text lets the user copy an error message.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    // exec blocks until the user closes the box.
    box.exec();
}

QWidget *windowOf(QWidget *widget)
{
    // A child widget is replaced by its top-level window, and null stays null.
    return widget ? widget->window() : nullptr;
}
} // namespace

void Messages::show(const Message &message)
{
    const auto &fn = presenter();
    if (fn)
        fn(message);
    else
        showDialog(message);
}

void Messages::error(const QString &title, const QString &text, QWidget *parent)
{
    show({MessageIcon::Error, title, text, false, windowOf(parent)});
}

void Messages::warning(const QString &title, const QString &text, QWidget *parent)
{
    show({MessageIcon::Warning, title, text, false, windowOf(parent)});
}

void Messages::information(const QString &title, const QString &text, QWidget *parent)
{
    show({MessageIcon::Information, title, text, false, windowOf(parent)});
}

void Messages::standardError(const QString &text, QWidget *parent)
{
    show({MessageIcon::Error, kStandardErrorTitle, text, false, windowOf(parent)});
}

void Messages::databaseError(const QString &text, QWidget *parent)
{
    // Only this helper sets the database flag, which marks the database error dialog.
    show({MessageIcon::Error, kDatabaseErrorTitle, text, true, windowOf(parent)});
}

void Messages::setPresenter(Presenter fn)
{
    presenter() = std::move(fn);
}

} // namespace app
