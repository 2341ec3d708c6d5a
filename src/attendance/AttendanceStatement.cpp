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
    // The first and last device are those of the day's first and last event (by time, then by event
    // id for events of the same moment), not the extremes of the device names. The employees are
    // numbered once in the search's order, so the answer is sorted by a number, not by their texts;
    // the log is read only for them (a seek per employee rather than the whole range).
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
        QStringLiteral("), ev AS ("),
        QStringLiteral("SELECT l1._id, l1.EmployeeID, l1.DateTime, CAST(l1.DateTime AS DATE) AS LogDay, p1.Value AS "
                       "Device "),
        QStringLiteral("FROM Log l1 INNER JOIN Property p1 ON l1.DriverID = p1._idResource "),
        QStringLiteral("WHERE (p1.PropertyName = 'Name') AND (l1.EmployeeID IN (SELECT _id FROM emp)) AND "),
        QStringLiteral("(l1.DateTime BETWEEN CAST(:S_DATE AS DATETIME2) AND CAST(:PO_DATE AS DATETIME2))"),
        QStringLiteral("), ranked AS ("),
        QStringLiteral("SELECT EmployeeID, LogDay, DateTime, Device, "),
        QStringLiteral("ROW_NUMBER() OVER (PARTITION BY EmployeeID, LogDay ORDER BY DateTime, _id) AS FromFirst, "),
        QStringLiteral("ROW_NUMBER() OVER (PARTITION BY EmployeeID, LogDay ORDER BY DateTime DESC, _id DESC) AS "
                       "FromLast "),
        QStringLiteral("FROM ev"),
        QStringLiteral("), days AS ("),
        QStringLiteral("SELECT EmployeeID, LogDay, MIN(DateTime) AS FirstTime, "
                       "MAX(CASE WHEN FromFirst = 1 THEN Device END) AS FirstDevice, "),
        QStringLiteral("MAX(DateTime) AS LastTime, MAX(CASE WHEN FromLast = 1 THEN Device END) AS LastDevice, "
                       "COUNT(*) AS EventCount "),
        QStringLiteral("FROM ranked GROUP BY EmployeeID, LogDay"),
        QStringLiteral(")"),
        QStringLiteral("SELECT emp._id AS EmployeeID, emp.FullName, emp.TableNumber, emp.EmpGroup, emp.EmpPosition, "),
        QStringLiteral("days.LogDay, days.FirstTime, days.FirstDevice, days.LastTime, days.LastDevice, "
                       "days.EventCount "),
        QStringLiteral("FROM emp LEFT JOIN days ON days.EmployeeID = emp._id "),
        QStringLiteral("ORDER BY emp.EmpOrder, days.LogDay"),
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
