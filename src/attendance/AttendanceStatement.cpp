#include "attendance/AttendanceStatement.h"

#include "app/Error.h"
#include "db/Query.h"
#include "search/SearchStatement.h"

namespace attendance {

namespace {

search::SearchCriteria employeeMode(search::SearchCriteria criteria)
{
    criteria.events = false;
    return criteria;
}

QString dayBound(const QDate &date, const char *time, const char *which)
{
    if (!date.isValid())
        throw velmora::Error(QStringLiteral("Не задана дата %1 периода.").arg(QString::fromUtf8(which)));
    return date.toString(QStringLiteral("yyyy-MM-dd ")) + QLatin1String(time);
}

// The search's employees: its joins and its own criteria line, so both statements find exactly the
// people the search finds.
QStringList employeeSource(const search::SearchCriteria &criteria)
{
    return {
        QStringLiteral("FROM Employee e1 "),
        QStringLiteral("INNER JOIN EmployeeGroup eg1 ON e1.EmployeeGroupID = eg1._id "),
        QStringLiteral("LEFT JOIN EmployeePosition ep1 ON e1.EmployeePositionID = ep1._id "),
        QStringLiteral("WHERE (e1.IsRemoved = :IsRemoved)"),
        search::SearchStatement::criteriaLine(employeeMode(criteria)),
    };
}

void bindSearch(db::Query &query, const QStringList &lines, const search::SearchCriteria &criteria,
                const QDate &today)
{
    // The search's own parameters, so the people are exactly those the search finds.
    const search::SearchStatement search(employeeMode(criteria), today);
    query.close();
    query.clearParams();
    query.setSql(lines);
    for (const search::SearchParameter &p : search.parameters())
        query.setParam(p.name, p.value);
}

} // namespace

QStringList AttendanceStatement::employeeLines(const search::SearchCriteria &criteria)
{
    return QStringList{
               QStringLiteral("SELECT e1._id AS EmployeeID, e1.FullName, e1.TableNumber, eg1.Name AS EmpGroup, "
                              "ep1.Name AS EmpPosition "),
           }
           + employeeSource(criteria)
           + QStringList{QStringLiteral("ORDER BY eg1.Name, e1.LastName, e1.FirstName, e1.SecondName, e1._id")};
}

QStringList AttendanceStatement::dayLines(const search::SearchCriteria &criteria)
{
    // One pass over the search's employees' events at named devices in the (EmployeeID, DateTime,
    // DriverID) index gives each day's first and last time and its count with plain aggregates; then
    // one seek each in the same index finds the event at the first and at the last moment and its
    // device. Of events at the same moment the smallest id counts as first and the largest as last.
    // Window functions over the events would give the devices in the same pass, but sorting or
    // buffering every event costs several times more than the two seeks a day.
    // Engine-neutral hints for SQLite's planner, which give the same answers on SQL Server:
    // - a moment is matched as ">= t AND <= t", so that the seek goes by employee and time and not
    //   through the time-only index, which would need a lookup in the table for every candidate;
    // - the device check inside the per-day seeks is EXISTS, as an IN list there would be rebuilt for
    //   every day.
    // The answer is not ordered: the reader files each day under its employee, which saves sorting
    // every day row by the employees' order.
    return QStringList{QStringLiteral("WITH emp AS ("), QStringLiteral("SELECT e1._id ")} + employeeSource(criteria)
           + QStringList{
               QStringLiteral("), days AS ("),
               QStringLiteral("SELECT l1.EmployeeID, MIN(l1.DateTime) AS FirstTime, MAX(l1.DateTime) AS LastTime, "
                              "COUNT(*) AS EventCount "),
               QStringLiteral("FROM Log l1 "),
               QStringLiteral("WHERE (l1.EmployeeID IN (SELECT _id FROM emp)) AND "),
               QStringLiteral(
                   "(l1.DriverID IN (SELECT p0._idResource FROM Property p0 WHERE p0.PropertyName = 'Name')) AND "),
               QStringLiteral("(l1.DateTime BETWEEN CAST(:S_DATE AS DATETIME2) AND CAST(:PO_DATE AS DATETIME2)) "),
               QStringLiteral("GROUP BY l1.EmployeeID, CAST(l1.DateTime AS DATE)"),
               QStringLiteral("), edges AS ("),
               QStringLiteral("SELECT d.*, "),
               QStringLiteral("(SELECT TOP 1 lf.DriverID FROM Log lf WHERE lf.EmployeeID = d.EmployeeID AND "),
               QStringLiteral("lf.DateTime >= d.FirstTime AND lf.DateTime <= d.FirstTime AND "),
               QStringLiteral("EXISTS (SELECT 1 FROM Property pn WHERE pn._idResource = lf.DriverID AND "
                              "pn.PropertyName = 'Name') ORDER BY lf._id) AS FirstDriver, "),
               QStringLiteral("(SELECT TOP 1 ll.DriverID FROM Log ll WHERE ll.EmployeeID = d.EmployeeID AND "),
               QStringLiteral("ll.DateTime >= d.LastTime AND ll.DateTime <= d.LastTime AND "),
               QStringLiteral("EXISTS (SELECT 1 FROM Property pn WHERE pn._idResource = ll.DriverID AND "
                              "pn.PropertyName = 'Name') ORDER BY ll._id DESC) AS LastDriver "),
               QStringLiteral("FROM days d"),
               QStringLiteral(")"),
               QStringLiteral("SELECT edges.EmployeeID, edges.FirstTime, pf.Value AS FirstDevice, edges.LastTime, "
                              "pl.Value AS LastDevice, edges.EventCount "),
               QStringLiteral("FROM edges "),
               QStringLiteral("LEFT JOIN Property pf ON pf._idResource = edges.FirstDriver AND pf.PropertyName = "
                              "'Name' "),
               QStringLiteral("LEFT JOIN Property pl ON pl._idResource = edges.LastDriver AND pl.PropertyName = "
                              "'Name'"),
           };
}

void AttendanceStatement::bindEmployees(db::Query &query, const search::SearchCriteria &criteria, const QDate &today)
{
    bindSearch(query, employeeLines(criteria), criteria, today);
}

void AttendanceStatement::bindDays(db::Query &query, const search::SearchCriteria &criteria, const QDate &from,
                                   const QDate &to, const QDate &today)
{
    const QString start = dayBound(from, "00:00:00", "начала");
    const QString end = dayBound(to, "23:59:59", "конца");
    bindSearch(query, dayLines(criteria), criteria, today);
    query.setParam(QStringLiteral("S_DATE"), start);
    query.setParam(QStringLiteral("PO_DATE"), end);
}

AttendanceSheet AttendanceStatement::read(db::Connection &connection, const search::SearchCriteria &criteria,
                                          const QDate &from, const QDate &to, const QDate &today)
{
    db::Query days(connection);
    bindDays(days, criteria, from, to, today); // checks the dates before anything runs
    AttendanceSheet sheet(from, to);
    {
        // Read and closed before the days run: an ODBC connection serves one open answer at a time.
        db::Query employees(connection);
        bindEmployees(employees, criteria, today);
        employees.open();
        sheet.readEmployees(employees);
    }
    days.open();
    sheet.readDays(days);
    return sheet;
}

} // namespace attendance
