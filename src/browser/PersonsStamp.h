#pragma once

#include <cstdint>
#include <limits>
#include <QDateTime>
#include <QVariant>

namespace browser {

// A date-time of the result table as one integer: milliseconds since 30 December 1899 00:00, the zero
// date-time of the ACS client. A time of day alone lies on that zero date; a date alone at its midnight.
// No time zone: the database's wall-clock values are kept as they are.
using Stamp = qint64;

constexpr Stamp kZeroStamp = 0;
constexpr Stamp kNoStamp = std::numeric_limits<Stamp>::min(); // a missing value where the column keeps nulls
constexpr qint64 kMsPerDay = 86'400'000;

// Reads a date-time, a date or a time of day as the engines give them: Qt date and time values, or the
// embedded database's text ("yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd", "HH:mm:ss.zzz", ISO forms).
// A null becomes kNoStamp; a value that is none of these raises velmora::Error.
Stamp toStamp(const QVariant &value);

QDate stampDate(Stamp stamp);
QTime stampTime(Stamp stamp);
QDateTime stampDateTime(Stamp stamp);
Stamp stampOf(const QDate &date, const QTime &time = QTime(0, 0));

} // namespace browser
