#pragma once

#include "search/SearchCriteria.h"

#include <QDate>
#include <QStringList>

namespace db {
class Query;
}

namespace attendance {

// The attendance sheet as one statement: the employees an employee-mode search with these criteria
// finds, each with one row per calendar day of [from, to] on which they passed a named device: the
// day's first event and its device, its last event and its device, and the number of events. An
// employee without such a day comes once, with the day fields null, so the sheet knows every employee.
// Ordered as the search orders its employees, then by day.
//
// Answer fields: EmployeeID, FullName, TableNumber, EmpGroup, EmpPosition, LogDay, FirstTime,
// FirstDevice, LastTime, LastDevice, EventCount.
class AttendanceStatement
{
public:
    // The lines for these criteria; an events-mode search's criteria count as employee mode.
    static QStringList statementLines(const search::SearchCriteria &criteria);

    // Gives the query the statement and binds the search's parameters and the day range (whole days).
    // `today` is the date the search's age range counts from. Raises velmora::Error without a date.
    static void bindTo(db::Query &query, const search::SearchCriteria &criteria, const QDate &from, const QDate &to,
                       const QDate &today);
};

} // namespace attendance
