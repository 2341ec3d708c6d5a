#pragma once

#include <QDateTime>
#include <functional>

namespace app {

// The current date and time; tests replace it to step through time.
class Clock
{
public:
    static QDateTime now();
    // An empty function restores the system clock.
    static void setSource(std::function<QDateTime()> source);
};

} // namespace app
