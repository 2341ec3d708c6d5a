/*
 * Lists the names of devices with log events from yesterday's midnight up to tomorrow's by the
 * server's clock. The statement is opened on a fresh query over the given connection, and each
 * row's Value is collected in the order the server returns.
 */
#include "companions/DeviceListStatement.h"

#include "db/Query.h"

namespace companions {

QStringList DeviceListStatement::statementLines()
{
    return {QStringLiteral(
        "select distinct p1.Value, p1._idResource from (select distinct DriverID from Log where DateTime >= "
        "CAST(DATEADD(day, -1, CAST(getdate() AS DATE)) AS DATETIME2) AND DateTime < CAST(DATEADD(day, 1, "
        "CAST(getdate() AS DATE)) AS DATETIME2)) l1 inner join Property p1 on l1.DriverID = p1._idResource and "
        "p1.PropertyName = 'Name' order by p1.Value")};
}

QStringList DeviceListStatement::load(db::Connection &connection)
{
    db::Query query(connection);
    query.setSql(statementLines());
    query.open();
    QStringList names;
    // Only the name is kept; the resource id in the statement's second field is not read.
    while (query.next())
        names << query.string(QStringLiteral("Value"));
    return names;
}

} // namespace companions
