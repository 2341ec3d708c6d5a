/*
 * Turns an age range into inclusive birth-date bounds by stepping today back whole years as
 * months, so 29 February 2024 minus ten years gives 28 February 2014.
 */
#include "search/BirthBounds.h"

namespace search {

QDate BirthBounds::addWholeMonths(const QDate &date, int months)
{
    if (!date.isValid())
        return {};
    // Counting months from year zero carries months into years: 24 August 2024 minus 720 gives
    // 24288+7-720=23575, so year 1964 and month 8.
    const int total = date.year() * 12 + (date.month() - 1) + months;
    const int year = total / 12;
    const int month = total % 12 + 1;
    const int lastDay = QDate(year, month, 1).daysInMonth();
    return QDate(year, month, qMin(date.day(), lastDay));
}

BirthBounds BirthBounds::forAges(int ageFrom, int ageTo, const QDate &today)
{
    const QTime midnight(0, 0);
    return {QDateTime(addWholeMonths(today, -12 * ageTo), midnight),
            QDateTime(addWholeMonths(today, -12 * ageFrom), midnight)};
}

} // namespace search
