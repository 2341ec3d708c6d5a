/*
 * Serves the current date and time from an installable function, or from the system clock while
 * none is installed.
 */
#include "app/Clock.h"

namespace app {

namespace {
std::function<QDateTime()> &source()
{
    static std::function<QDateTime()> fn;
    return fn;
}
} // namespace

QDateTime Clock::now()
{
    const auto &fn = source();
    return fn ? fn() : QDateTime::currentDateTime();
}

void Clock::setSource(std::function<QDateTime()> fn)
{
    source() = std::move(fn);
}

} // namespace app
