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
    QMessageBox box(icon, message.title, message.text, QMessageBox::Ok, QApplication::activeWindow());
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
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

void Messages::error(const QString &title, const QString &text)
{
    show({MessageIcon::Error, title, text, false});
}

void Messages::warning(const QString &title, const QString &text)
{
    show({MessageIcon::Warning, title, text, false});
}

void Messages::information(const QString &title, const QString &text)
{
    show({MessageIcon::Information, title, text, false});
}

void Messages::standardError(const QString &text)
{
    show({MessageIcon::Error, kStandardErrorTitle, text, false});
}

void Messages::databaseError(const QString &text)
{
    show({MessageIcon::Error, kDatabaseErrorTitle, text, true});
}

void Messages::setPresenter(Presenter fn)
{
    presenter() = std::move(fn);
}

} // namespace app
