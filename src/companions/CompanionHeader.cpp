/*
 * Builds the caption line over the companion list by looking up one employee with the names of
 * their group and position.
 */
#include "companions/CompanionHeader.h"

#include "db/Query.h"

namespace companions {

QStringList CompanionHeader::statementLines()
{
    // The left joins keep the employee when the group or the position is missing; those names then
    // come back null and read as empty text.
    return {
        QStringLiteral("select eg.Name as GroupName, ep.Name as PositionName, e.FullName, e.IsLocked from Employee e "),
        QStringLiteral("left join EmployeeGroup eg on e.EmployeeGroupID = eg._id "),
        QStringLiteral("left join EmployeePosition ep on e.EmployeePositionID = ep._id "),
        QStringLiteral("where e._id = :_id"),
    };
}

QString CompanionHeader::text(const QString &fullName, const QString &group, const QString &position)
{
    return fullName + QStringLiteral(" (") + group + QStringLiteral(" . ") + position + u')';
}

QString CompanionHeader::load(db::Connection &connection, const QString &employeeId)
{
    db::Query query(connection);
    query.setSql(statementLines());
    query.setParam(QStringLiteral("_id"), employeeId);
    query.open();
    // An unknown id gives " ( . )", since every part is empty.
    if (!query.next())
        return text({}, {}, {});
    return text(query.string(QStringLiteral("FullName")), query.string(QStringLiteral("GroupName")),
                query.string(QStringLiteral("PositionName")));
}

} // namespace companions
