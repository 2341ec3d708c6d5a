/*
 * Converts between Qt dates and times and the counts SQL Server stores for datetime,
 * smalldatetime, date and time(n); decoded times are capped at the last millisecond of the day
 * where rounding could reach midnight.
 */
#include "TdsDateTime.h"

#include <algorithm>

namespace tdsd::wire {

namespace {

constexpr qint64 kTicksPerDay = 300LL * 86400;
constexpr qint64 kMsPerDay = 86400LL * 1000;

const QDate &datetimeEpoch()
{
    static const QDate epoch(1900, 1, 1);
    return epoch;
}

const QDate &dateEpoch()
{
    static const QDate epoch(1, 1, 1);
    return epoch;
}

quint64 powerOfTen(int exponent)
{
    quint64 value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

} // namespace

DateTimeTicks toDateTimeTicks(const QDateTime &value)
{
    const qint64 ms = value.time().msecsSinceStartOfDay();
    qint64 days = datetimeEpoch().daysTo(value.date());
    // Rounds to the nearest 1/300 s: 2 ms gives (600 + 500) / 1000 = 1 tick, and 23:59:59.999
    // gives 25920000, a full day, so it becomes tick 0 of the next day.
    qint64 ticks = (ms * 300 + 500) / 1000;
    if (ticks >= kTicksPerDay) {
        ticks -= kTicksPerDay;
        ++days;
    }
    return {static_cast<qint32>(days), static_cast<quint32>(ticks)};
}

QDateTime fromDateTimeTicks(qint32 days, quint32 ticks)
{
    // Reading back rounds to the nearest millisecond, 1 tick to (1000 + 150) / 300 = 3 ms, and
    // caps at 23:59:59.999.
    const qint64 ms = std::min<qint64>((static_cast<qint64>(ticks) * 1000 + 150) / 300, kMsPerDay - 1);
    return QDateTime(datetimeEpoch().addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::UTC);
}

QDateTime fromSmallDateTime(quint16 days, quint16 minutes)
{
    const int ms = std::min<int>(minutes, 24 * 60 - 1) * 60 * 1000;
    return QDateTime(datetimeEpoch().addDays(days), QTime::fromMSecsSinceStartOfDay(ms), Qt::UTC);
}

quint32 toDayNumber(const QDate &date)
{
    // Dates before 0001-01-01 become day 0.
    return static_cast<quint32>(std::max<qint64>(0, dateEpoch().daysTo(date)));
}

QDate fromDayNumber(quint32 days)
{
    return dateEpoch().addDays(days);
}

quint64 toTimeUnits(const QTime &time, int scale)
{
    const quint64 ms = static_cast<quint64>(std::max(0, time.msecsSinceStartOfDay()));
    // At scale 7, 1500 ms gives 15,000,000 units; at scale 0 it gives 1 unit, truncated.
    return scale >= 3 ? ms * powerOfTen(scale - 3) : ms / powerOfTen(3 - scale);
}

QTime fromTimeUnits(quint64 units, int scale)
{
    const quint64 perMs = scale >= 3 ? powerOfTen(scale - 3) : 1;
    // Units finer than a millisecond round to the nearest one; the result is capped below
    // midnight.
    quint64 ms = scale >= 3 ? (units + perMs / 2) / perMs : units * powerOfTen(3 - scale);
    ms = std::min<quint64>(ms, kMsPerDay - 1);
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

int timeByteCount(int scale)
{
    return scale <= 2 ? 3 : scale <= 4 ? 4 : 5;
}

} // namespace tdsd::wire
