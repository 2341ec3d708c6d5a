/*
 * Opens a URL through an installable function, or through QDesktopServices while none is
 * installed, and returns whether it succeeded.
 */
#include "app/Shell.h"

#include <QDesktopServices>

namespace app {

namespace {
std::function<bool(const QUrl &)> &opener()
{
    static std::function<bool(const QUrl &)> fn;
    return fn;
}
} // namespace

bool Shell::open(const QUrl &url)
{
    const auto &fn = opener();
    return fn ? fn(url) : QDesktopServices::openUrl(url);
}

void Shell::setOpener(std::function<bool(const QUrl &)> fn)
{
    opener() = std::move(fn);
}

} // namespace app
