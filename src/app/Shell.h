#pragma once

#include <QUrl>
#include <functional>

namespace app {

// Hands a file or a web address to the operating system's "open" action.
class Shell
{
public:
    static bool open(const QUrl &url);
    // An empty function restores the desktop services.
    static void setOpener(std::function<bool(const QUrl &)> opener);
};

} // namespace app
