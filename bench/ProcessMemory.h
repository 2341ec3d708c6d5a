#pragma once

// Memory of the benchmark's own process, from Linux's /proc (0 where it is not available).

#include <QByteArray>
#include <QFile>

namespace bench {

// A "Vm…:" field of /proc/self/status, in bytes.
inline qint64 statusField(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(qsizetype(qstrlen(name))).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

inline qint64 residentBytes()
{
    return statusField("VmRSS:");
}

inline qint64 peakResidentBytes()
{
    return statusField("VmHWM:");
}

// Starts a new peak from the current resident size (clear_refs 5).
inline void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

} // namespace bench
