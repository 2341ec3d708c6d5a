#pragma once

#include "attendance/AttendanceSheet.h"
#include "search/SearchCriteria.h"

#include <QDate>
#include <QStringList>

namespace db {
class Connection;
class Query;
}

namespace attendance {

// The attendance sheet in two statements over the employees an employee-mode search with the same
// criteria finds (an events-mode search's criteria count as employee mode):
// - the employees, ordered as the search orders them;
//   fields EmployeeID, FullName, TableNumber, EmpGroup, EmpPosition;
// - the log grouped by employee and calendar day of [from, to], for the days on which they passed a
//   named device: the day's first event and its device, its last event and its device, and the number
//   of events; in no particular order;
//   fields EmployeeID, FirstTime, FirstDevice, LastTime, LastDevice, EventCount.
// `today` is the date the search's age range counts from.
class AttendanceStatement
{
public:
    static QStringList employeeLines(const search::SearchCriteria &criteria);
    static QStringList dayLines(const search::SearchCriteria &criteria);

    // Give the query its statement and bind the search's parameters (and the day range, whole days).
    // bindDays raises velmora::Error without a date.
    static void bindEmployees(db::Query &query, const search::SearchCriteria &criteria, const QDate &today);
    static void bindDays(db::Query &query, const search::SearchCriteria &criteria, const QDate &from, const QDate &to,
                         const QDate &today);

    // Runs both and reads the sheet. Errors propagate.
    static AttendanceSheet read(db::Connection &connection, const search::SearchCriteria &criteria, const QDate &from,
                                const QDate &to, const QDate &today);
};

} // namespace attendance
