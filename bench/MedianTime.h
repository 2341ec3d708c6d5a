#pragma once

// The median time of a benchmark's repeated work, so one slow run (a cold cache, another process)
// does not make the figure.

#include <QElapsedTimer>
#include <QList>

#include <algorithm>
#include <functional>

namespace bench {

struct MedianRun
{
    qint64 nsecs = 0; // the median run's time
    qint64 rows = 0;  // what the last run returned
};

// Runs `work` `repeat` times (at least once); `work` returns the number of rows it handled.
inline MedianRun medianRun(int repeat, const std::function<qint64()> &work)
{
    QList<qint64> times;
    MedianRun result;
    for (int i = 0; i < std::max(repeat, 1); ++i) {
        QElapsedTimer timer;
        timer.start();
        result.rows = work();
        times << timer.nsecsElapsed();
    }
    std::sort(times.begin(), times.end());
    result.nsecs = times[times.size() / 2];
    return result;
}

} // namespace bench
