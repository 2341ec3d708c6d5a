/*
 * Builds the companion search's SQL text and binds the criteria to a query. dayBound turns each
 * chosen day into a text bound covering the whole day. statementLines assembles the statement,
 * writing the second counts as digits and adding the device condition on request. bindTo checks
 * both days first, then resets the query, sets the text and binds the parameters.
 */
#include "companions/CompanionStatement.h"

#include "app/Error.h"
#include "db/Query.h"

#include <algorithm>

namespace companions {

namespace {

// Gives text of the form yyyy-MM-dd followed by the given time, which the statement casts to
// DATETIME2. An invalid date raises velmora::Error, whose message names which end of the period is
// missing.
QString dayBound(const QDate &date, const char *time, const char *which)
{
    if (!date.isValid())
        throw velmora::Error(QStringLiteral("Не задана дата %1 периода.").arg(QString::fromUtf8(which)));
    return date.toString(QStringLiteral("yyyy-MM-dd ")) + QLatin1String(time);
}

} // namespace

QStringList CompanionStatement::statementLines(int before, int after, bool oneDevice)
{
    // Clamping here keeps a negative count, whose minus sign would turn the DateAdd round, out of
    // the text: before -5 becomes 3 and 10 stays 10.
    before = std::max(before, kMinimumSeconds);
    after = std::max(after, kMinimumSeconds);
    QStringList lines{
        QStringLiteral("select l1.EmployeeID, l1.DateTime, l1.Message, l1.Details, p1.Value as fTurniket, "
                       "e1.FullName,  eg1.Name as fGroup, ep1.Name as fPosition, l2._id as EmpLogID  from Log l2 "),
        QStringLiteral("inner join Log l1 on l1.DateTime between DateAdd(ss,-%1,l2.DateTime) and "
                       "DateAdd(ss,%2,l2.DateTime) ")
            .arg(before)
            .arg(after),
        QStringLiteral("inner join Employee e1 on l1.EmployeeID = e1._id "),
        QStringLiteral("inner join EmployeeGroup eg1 ON e1.EmployeeGroupID = eg1._id "),
        QStringLiteral("inner join Property p1 on l1.DriverID = p1._idResource "),
        QStringLiteral("LEFT JOIN EmployeePosition ep1 ON e1.EmployeePositionID = ep1._id "),
        QStringLiteral("where (p1.PropertyName = 'Name') AND "),
        QStringLiteral("(l2.EmployeeID = :EmployeeID) AND (l1.DateTime BETWEEN CAST(:DateS AS DATETIME2) AND "
                       "CAST(:DatePo AS DATETIME2))"),
    };
    // The device parameter is named in the text only when one device is chosen, matching bindTo,
    // which binds it only then.
    if (oneDevice)
        lines << QStringLiteral(" AND (p1.Value = :Turniket) ");
    lines << QStringLiteral("order by l1.DateTime ") << QStringLiteral("OPTION (FORCE ORDER)");
    return lines;
}

void CompanionStatement::bindTo(db::Query &query, const CompanionCriteria &criteria)
{
    // Both bounds are computed before the query is touched, so a missing day raises and leaves the
    // query as it was.
    const QString from = dayBound(criteria.from, "00:00:00", "начала");
    const QString to = dayBound(criteria.to, "23:59:59", "конца");
    // Closing and clearing first lets one query object be reused, so parameters of an earlier
    // statement, such as Turniket, are not carried into this one.
    query.close();
    query.clearParams();
    query.setSql(statementLines(criteria.before, criteria.after, criteria.oneDevice));
    query.setParam(QStringLiteral("EmployeeID"), criteria.employeeId);
    query.setParam(QStringLiteral("DateS"), from);
    query.setParam(QStringLiteral("DatePo"), to);
    if (criteria.oneDevice)
        query.setParam(QStringLiteral("Turniket"), criteria.device);
}

} // namespace companions
