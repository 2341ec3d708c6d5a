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

} // namespace

QStringList AttendanceStatement::statementLines(const search::SearchCriteria &criteria)
{
    // The days come from one pass over the log with plain aggregates (first and last time, count), read
    // from the (EmployeeID, DateTime, DriverID) index for the search's employees only. Window functions
    // over the events would give the devices in the same pass, but sorting every event costs several
    // times more than finding, for each day, the event at its first and at its last moment: a seek
    // each in the same index, in the order the days come. Of events at the same moment the smallest id
    // counts as first and the largest as last; only events at a device with a name count at all.
    // Engine-neutral hints for SQLite's planner, which gives the same answers on SQL Server:
    // - a moment is matched as ">= t AND <= t", so that the seek goes by employee and time and not
    //   through the time-only index, which would need a lookup in the table for every candidate;
    // - the event is matched by "_id + 0", so that its device comes from the same index, not from a
    //   lookup in the table by id;
    // - the device check inside the per-day seeks is EXISTS, as an IN list there would be rebuilt for
    //   every day.
    return {
        QStringLiteral("WITH emp AS ("),
        QStringLiteral("SELECT e1._id, e1.FullName, e1.TableNumber, eg1.Name AS EmpGroup, ep1.Name AS EmpPosition, "),
        QStringLiteral("ROW_NUMBER() OVER (ORDER BY eg1.Name, e1.LastName, e1.FirstName, e1.SecondName, e1._id) AS "
                       "EmpOrder "),
        QStringLiteral("FROM Employee e1 "),
        QStringLiteral("INNER JOIN EmployeeGroup eg1 ON e1.EmployeeGroupID = eg1._id "),
        QStringLiteral("LEFT JOIN EmployeePosition ep1 ON e1.EmployeePositionID = ep1._id "),
        QStringLiteral("WHERE (e1.IsRemoved = :IsRemoved)"),
        search::SearchStatement::criteriaLine(employeeMode(criteria)),
        QStringLiteral("), days AS ("),
        QStringLiteral("SELECT l1.EmployeeID, CAST(l1.DateTime AS DATE) AS LogDay, MIN(l1.DateTime) AS FirstTime, "
                       "MAX(l1.DateTime) AS LastTime, COUNT(*) AS EventCount "),
        QStringLiteral("FROM Log l1 "),
        QStringLiteral("WHERE (l1.EmployeeID IN (SELECT _id FROM emp)) AND "),
        QStringLiteral("(l1.DriverID IN (SELECT p0._idResource FROM Property p0 WHERE p0.PropertyName = 'Name')) AND "),
        QStringLiteral("(l1.DateTime BETWEEN CAST(:S_DATE AS DATETIME2) AND CAST(:PO_DATE AS DATETIME2)) "),
        QStringLiteral("GROUP BY l1.EmployeeID, CAST(l1.DateTime AS DATE)"),
        QStringLiteral("), ends AS ("),
        QStringLiteral("SELECT d.*, "),
        QStringLiteral("(SELECT MIN(lf._id) FROM Log lf WHERE lf.EmployeeID = d.EmployeeID AND "),
        QStringLiteral("lf.DateTime >= d.FirstTime AND lf.DateTime <= d.FirstTime AND "),
        QStringLiteral("EXISTS (SELECT 1 FROM Property pn WHERE pn._idResource = lf.DriverID AND pn.PropertyName = "
                       "'Name')) AS FirstID, "),
        QStringLiteral("(SELECT MAX(ll._id) FROM Log ll WHERE ll.EmployeeID = d.EmployeeID AND "),
        QStringLiteral("ll.DateTime >= d.LastTime AND ll.DateTime <= d.LastTime AND "),
        QStringLiteral("EXISTS (SELECT 1 FROM Property pn WHERE pn._idResource = ll.DriverID AND pn.PropertyName = "
                       "'Name')) AS LastID "),
        QStringLiteral("FROM days d"),
        QStringLiteral("), edges AS ("),
        QStringLiteral("SELECT n.*, "),
        QStringLiteral("(SELECT lf.DriverID FROM Log lf WHERE lf.EmployeeID = n.EmployeeID AND "),
        QStringLiteral("lf.DateTime >= n.FirstTime AND lf.DateTime <= n.FirstTime AND lf._id + 0 = n.FirstID) AS "
                       "FirstDriver, "),
        QStringLiteral("(SELECT ll.DriverID FROM Log ll WHERE ll.EmployeeID = n.EmployeeID AND "),
        QStringLiteral("ll.DateTime >= n.LastTime AND ll.DateTime <= n.LastTime AND ll._id + 0 = n.LastID) AS "
                       "LastDriver "),
        QStringLiteral("FROM ends n"),
        QStringLiteral(")"),
        QStringLiteral("SELECT emp._id AS EmployeeID, emp.FullName, emp.TableNumber, emp.EmpGroup, emp.EmpPosition, "),
        QStringLiteral("edges.LogDay, edges.FirstTime, pf.Value AS FirstDevice, edges.LastTime, pl.Value AS "
                       "LastDevice, edges.EventCount "),
        QStringLiteral("FROM emp LEFT JOIN edges ON edges.EmployeeID = emp._id "),
        QStringLiteral("LEFT JOIN Property pf ON pf._idResource = edges.FirstDriver AND pf.PropertyName = 'Name' "),
        QStringLiteral("LEFT JOIN Property pl ON pl._idResource = edges.LastDriver AND pl.PropertyName = 'Name' "),
        QStringLiteral("ORDER BY emp.EmpOrder, edges.LogDay"),
    };
}

void AttendanceStatement::bindTo(db::Query &query, const search::SearchCriteria &criteria, const QDate &from,
                                 const QDate &to, const QDate &today)
{
    const QString start = dayBound(from, "00:00:00", "начала");
    const QString end = dayBound(to, "23:59:59", "конца");
    const search::SearchCriteria employees = employeeMode(criteria);
    // The search's own parameters, so the people are exactly those the search finds.
    const search::SearchStatement search(employees, today);
    query.close();
    query.clearParams();
    query.setSql(statementLines(employees));
    for (const search::SearchParameter &p : search.parameters())
        query.setParam(p.name, p.value);
    query.setParam(QStringLiteral("S_DATE"), start);
    query.setParam(QStringLiteral("PO_DATE"), end);
}

} // namespace attendance
