#include "companions/DeviceListStatement.h"

#include "db/Query.h"

namespace companions {

QStringList DeviceListStatement::statementLines()
{
    return {QStringLiteral(
        "select distinct p1.Value, p1._idResource from Log l1 inner join Property p1 on l1.DriverID = p1._idResource "
        "and p1.PropertyName = 'Name' where l1.DateTime >= CAST(DATEADD(day, -1, CAST(getdate() AS DATE)) AS "
        "DATETIME2) AND l1.DateTime < CAST(DATEADD(day, 1, CAST(getdate() AS DATE)) AS DATETIME2) order by p1.Value")};
}

QStringList DeviceListStatement::load(db::Connection &connection)
{
    db::Query query(connection);
    query.setSql(statementLines());
    query.open();
    QStringList names;
    while (query.next())
        names << query.string(QStringLiteral("Value"));
    return names;
}

} // namespace companions
