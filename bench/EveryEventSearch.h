#pragma once

// The events-mode search with no criterion over every day a database holds: the answer the result
// table's benchmarks load.

#include "search/SearchStatement.h"

#include <QDate>

namespace bench {

inline search::SearchStatement everyEventSearch()
{
    search::SearchCriteria criteria;
    criteria.events = true;
    criteria.eventFrom = QDate(1900, 1, 1);
    criteria.eventFromTime = QStringLiteral("00:00:00");
    criteria.eventTo = QDate(2999, 12, 31);
    criteria.eventToTime = QStringLiteral("23:59:59");
    return search::SearchStatement(criteria, QDate::currentDate());
}

} // namespace bench
