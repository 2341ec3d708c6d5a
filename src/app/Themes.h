#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

namespace app {

// The program's colour themes: one applies to every window at once.
class Themes
{
public:
    static const QString kDefaultTheme;

    // Every known theme's name, in the order the settings dialog lists them.
    static QStringList names();
    static bool contains(const QString &name);

    // Applies the named theme to the whole program and repaints every open window.
    // An unknown name gives the default theme, without a message.
    static void apply(const QString &name);
    static QString current();
};

} // namespace app
