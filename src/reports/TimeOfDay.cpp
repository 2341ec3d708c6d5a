/*
 * Gives a cell's time alone when the cell holds a valid QTime, or a valid date-time or date on day
 * zero; a date gives midnight. Any other type or any other day gives none.
 */
#include "reports/TimeOfDay.h"

#include <QDateTime>
#include <QVariant>

namespace reports {

namespace {

const QDate kZeroDate(1899, 12, 30);

} // namespace

std::optional<QTime> timeOfDay(const QVariant &cell)
{
    switch (cell.typeId()) {
    case QMetaType::QTime:
        if (const QTime time = cell.toTime(); time.isValid())
            return time;
        break;
    case QMetaType::QDateTime:
        if (const QDateTime dateTime = cell.toDateTime(); dateTime.isValid() && dateTime.date() == kZeroDate)
            return dateTime.time();
        break;
    case QMetaType::QDate:
        if (cell.toDate() == kZeroDate)
            return QTime(0, 0);
        break;
    default:
        break;
    }
    return std::nullopt;
}

} // namespace reports
