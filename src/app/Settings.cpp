#include "app/Settings.h"

#include "app/IniFile.h"
#include "app/Paths.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace app {

namespace {

enum WindowStateCode { StateNormal = 0, StateMinimized = 1, StateMaximized = 2 };

// The window's title bar must be reachable on some screen; otherwise it goes to the primary one.
QPoint reachablePosition(const QRect &frame)
{
    const QRect titleBar(frame.topLeft(), QSize(frame.width(), 32));
    const auto screens = QGuiApplication::screens();
    for (const QScreen *screen : screens) {
        const QRect visible = titleBar.intersected(screen->availableGeometry());
        if (visible.width() >= 64 && visible.height() >= 16)
            return frame.topLeft();
    }
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        return primary->availableGeometry().topLeft();
    return frame.topLeft();
}

// The screen a window whose frame starts at topLeft lands on: the one holding that point, else the primary.
const QScreen *screenAt(const QPoint &topLeft)
{
    if (const QScreen *screen = QGuiApplication::screenAt(topLeft))
        return screen;
    return QGuiApplication::primaryScreen();
}

int stateCode(const QWidget *window)
{
    if (window->isMinimized())
        return StateMinimized;
    if (window->isMaximized())
        return StateMaximized;
    return StateNormal;
}

} // namespace

QString Ini_ReadString(const QString &section, const QString &key, const QString &defaultValue)
{
    return IniFile(Paths::settingsFile()).readString(section, key, defaultValue);
}

void Ini_WriteString(const QString &section, const QString &key, const QString &value)
{
    IniFile ini(Paths::settingsFile());
    ini.writeString(section, key, value);
    ini.flush();
}

int Ini_ReadInteger(const QString &section, const QString &key, int defaultValue)
{
    return IniFile(Paths::settingsFile()).readInteger(section, key, defaultValue);
}

int Ini_ReadInteger(const QString &section, const QString &key, int defaultValue, int minimum, int maximum)
{
    return qBound(minimum, Ini_ReadInteger(section, key, defaultValue), maximum);
}

void Ini_WriteInteger(const QString &section, const QString &key, int value)
{
    IniFile ini(Paths::settingsFile());
    ini.writeInteger(section, key, value);
    ini.flush();
}

void Write_Whtl_Form(QWidget *window)
{
    const QString section = window->objectName();
    // A maximised or minimised window keeps the size it had before, so restoring it out of
    // that state later gives a sensible window.
    const QRect normal = stateCode(window) == StateNormal ? QRect(window->pos(), window->size())
                                                          : window->normalGeometry();
    IniFile ini(Paths::settingsFile());
    ini.writeInteger(section, QStringLiteral("Width"), normal.width());
    ini.writeInteger(section, QStringLiteral("Height"), normal.height());
    ini.writeInteger(section, QStringLiteral("Top"), normal.y());
    ini.writeInteger(section, QStringLiteral("Left"), normal.x());
    ini.writeInteger(section, QStringLiteral("InitMax"), stateCode(window));
    ini.flush();
}

void Read_Whtl_Form(QWidget *window)
{
    const QString section = window->objectName();
    const IniFile ini(Paths::settingsFile());
    // The file may have been edited by hand: values are bounded before any geometry arithmetic, so
    // that no sum overflows and no window asks for a backing store larger than a screen.
    const auto read = [&](const char *key, int defaultValue, int minimum) {
        return qBound(minimum, ini.readInteger(section, QLatin1String(key), defaultValue), QWIDGETSIZE_MAX);
    };
    QSize size(read("Width", 800, 1), read("Height", 600, 1));
    const int top = read("Top", 100, -QWIDGETSIZE_MAX);
    const int left = read("Left", 200, -QWIDGETSIZE_MAX);
    const int state = ini.readInteger(section, QStringLiteral("InitMax"), StateNormal);

    const QPoint position = reachablePosition(QRect(QPoint(left, top), size));
    if (const QScreen *screen = screenAt(position))
        size = size.boundedTo(screen->availableGeometry().size());
    window->resize(size.expandedTo(window->minimumSize()));
    window->move(position);
    // A window closed minimised opens maximised; codes the format does not define open normal.
    if (state == StateMinimized || state == StateMaximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    else
        window->setWindowState(window->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
}

} // namespace app
