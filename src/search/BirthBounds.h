#pragma once

#include <QDate>
#include <QDateTime>

namespace search {

// The birth dates of an age range, both ends included: with ages 10 to 60 on 24 August 2024 a
// birth date from 24 August 1964 to 24 August 2014. Bound as date-times with a zero time, since
// the database stores birth dates as date-times.
struct BirthBounds
{
    QDateTime from; // BIRTH_S: today moved back by `ageTo` years
    QDateTime to;   // BIRTH_PO: today moved back by `ageFrom` years

    static BirthBounds forAges(int ageFrom, int ageTo, const QDate &today);

    // Moves a date by whole months, keeping the day of the month; a day the target month lacks
    // (29 February into a common year, 31 into a 30-day month) becomes its last day.
    static QDate addWholeMonths(const QDate &date, int months);
};

} // namespace search
