/*
 * Splits minutes into whole hours and a zero-padded remainder: 125 gives "2:05".
 */
#include "reports/HoursMinutes.h"

namespace reports {

QString hoursMinutes(qint64 minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace reports
