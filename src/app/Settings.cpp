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
    const int width = ini.readInteger(section, QStringLiteral("Width"), 800);
    const int height = ini.readInteger(section, QStringLiteral("Height"), 600);
    const int top = ini.readInteger(section, QStringLiteral("Top"), 100);
    const int left = ini.readInteger(section, QStringLiteral("Left"), 200);
    const int state = ini.readInteger(section, QStringLiteral("InitMax"), StateNormal);

    window->resize(width, height);
    window->move(reachablePosition(QRect(left, top, width, height)));
    // A window closed minimised opens maximised; codes the format does not define open normal.
    if (state == StateMinimized || state == StateMaximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    else
        window->setWindowState(window->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
}

} // namespace app
