#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// SQL Server's date and time encodings. Date-times are plain calendar times (Qt::UTC, never
// converted).
namespace tdsd::wire {

// datetime: days since 1900-01-01 and 1/300 s ticks since midnight. Encoding rounds to the
// nearest tick as SQL Server does (.001 -> .000, .002 -> .003, .005 -> .007).
struct DateTimeTicks
{
    qint32 days = 0;
    quint32 ticks = 0;
};
DateTimeTicks toDateTimeTicks(const QDateTime &value);
QDateTime fromDateTimeTicks(qint32 days, quint32 ticks);
// smalldatetime: days since 1900-01-01 and minutes since midnight.
QDateTime fromSmallDateTime(quint16 days, quint16 minutes);

// date: days since 0001-01-01.
quint32 toDayNumber(const QDate &date);
QDate fromDayNumber(quint32 days);

// time(n): units of 10^-scale seconds since midnight.
quint64 toTimeUnits(const QTime &time, int scale);
QTime fromTimeUnits(quint64 units, int scale);

// The byte count of time(n) for a scale of 0..7.
int timeByteCount(int scale);

} // namespace tdsd::wire
