/*
 * Builds and runs the single query that lists who is on site. lines assembles the SQL text with
 * one named parameter for each device. bindTo sets that text on a db::Query and binds the removal
 * flag, the period and each device id under the same generated names. read runs the query and
 * turns each row into an OnSite. bindTo throws when there is no entry device.
 */
#include "muster/MusterStatement.h"

#include "app/Error.h"
#include "db/Query.h"

namespace muster {

namespace {

// ":PREFIX0, :PREFIX1, ...": one bound parameter a device.
QString parameterList(const QString &prefix, qsizetype count)
{
    QStringList names;
    // Example: prefix ENTRY and count 2 give ":ENTRY0, :ENTRY1"; count 0 gives an empty string.
    for (qsizetype i = 0; i < count; ++i)
        names << QStringLiteral(":%1%2").arg(prefix).arg(i);
    return names.join(QStringLiteral(", "));
}

} // namespace

MusterStatement::MusterStatement(const QStringList &entryDevices, const QStringList &exitDevices,
                                 const QDateTime &since, const QDateTime &until)
    : m_entries(entryDevices)
    , m_exits(exitDevices)
    , m_since(since)
    , m_until(until)
{}

QStringList MusterStatement::lines() const
{
    const QString entries = parameterList(QStringLiteral("ENTRY"), m_entries.size());
    // Exit ids join the entry ids only when there are any, so no trailing comma is produced.
    const QString doors = m_exits.isEmpty()
                              ? entries
                              : entries + QStringLiteral(", ") + parameterList(QStringLiteral("EXIT"), m_exits.size());
    // l1 is each employee's latest pass at any entry or exit device in the period, ties broken by
    // the higher _id; the WHERE keeps it only when that device is an entry, so someone whose last
    // door was an exit drops out. The inner joins also drop employees without a group, or whose
    // entry device has no Name. l2 searches from the entry time on at any named device, so the
    // entry pass itself qualifies and LastEvent is never earlier than Entered.
    return {
        QStringLiteral("SELECT e1._id, e1.LastName, e1.FirstName, e1.SecondName, e1.TableNumber, "),
        QStringLiteral("eg1.Name AS EmpGroup, ep1.Name AS EmpPosition, "),
        QStringLiteral(
            "l1.DateTime AS Entered, p1.Value AS EntryDevice, l2.DateTime AS LastEvent, p2.Value AS LastDevice "),
        QStringLiteral("FROM Employee e1 "),
        QStringLiteral("INNER JOIN EmployeeGroup eg1 ON e1.EmployeeGroupID = eg1._id "),
        QStringLiteral("LEFT JOIN EmployeePosition ep1 ON e1.EmployeePositionID = ep1._id "),
        QStringLiteral("INNER JOIN Log l1 ON l1._id = (SELECT TOP 1 d._id FROM Log d WHERE d.EmployeeID = e1._id "
                       "AND d.DateTime >= :SINCE AND d.DateTime <= :UNTIL AND d.DriverID IN (%1) "
                       "ORDER BY d.DateTime DESC, d._id DESC) ")
            .arg(doors),
        QStringLiteral("INNER JOIN Property p1 ON p1._idResource = l1.DriverID AND p1.PropertyName = 'Name' "),
        QStringLiteral("LEFT JOIN Log l2 ON l2._id = (SELECT TOP 1 a._id FROM Log a INNER JOIN Property pa ON "
                       "pa._idResource = a.DriverID AND pa.PropertyName = 'Name' WHERE a.EmployeeID = e1._id "
                       "AND a.DateTime >= l1.DateTime AND a.DateTime <= :UNTIL ORDER BY a.DateTime DESC, a._id DESC) "),
        QStringLiteral("LEFT JOIN Property p2 ON p2._idResource = l2.DriverID AND p2.PropertyName = 'Name' "),
        QStringLiteral("WHERE (e1.IsRemoved = :IsRemoved) AND l1.DriverID IN (%1) ").arg(entries),
        QStringLiteral("ORDER BY eg1.Name, e1.LastName, e1.FirstName, e1.SecondName"),
    };
}

void MusterStatement::bindTo(db::Query &query) const
{
    // Checked before anything is set on the query, so a failing call leaves the query untouched.
    if (m_entries.isEmpty())
        throw velmora::Error(QStringLiteral("Не отмечено ни одного устройства входа."));
    query.setSql(lines());
    query.setParam(QStringLiteral("IsRemoved"), false);
    query.setParam(QStringLiteral("SINCE"), m_since);
    query.setParam(QStringLiteral("UNTIL"), m_until);
    // The names ENTRY%1 and EXIT%1 must match the ones parameterList produced in lines, index by
    // index.
    for (int i = 0; i < m_entries.size(); ++i)
        query.setParam(QStringLiteral("ENTRY%1").arg(i), m_entries[i]);
    for (int i = 0; i < m_exits.size(); ++i)
        query.setParam(QStringLiteral("EXIT%1").arg(i), m_exits[i]);
}

QList<OnSite> MusterStatement::read(db::Connection &connection) const
{
    db::Query query(connection);
    bindTo(query);
    query.open();
    QList<OnSite> people;
    while (query.next()) {
        const auto text = [&query](const char *field) { return query.string(QLatin1String(field)); };
        // simplified removes the gap an empty part leaves: "Фамилия Имя " becomes "Фамилия Имя".
        const QString name =
            QStringList{text("LastName"), text("FirstName"), text("SecondName")}.join(u' ').simplified();
        // Fields follow OnSite's declaration order: id, name, table number, department, position,
        // entry time, entry device, last event, last device.
        people << OnSite{text("_id"),         name,
                         text("TableNumber"), text("EmpGroup"),
                         text("EmpPosition"), query.value(QStringLiteral("Entered")).toDateTime(),
                         text("EntryDevice"), query.value(QStringLiteral("LastEvent")).toDateTime(),
                         text("LastDevice")};
    }
    // Already in department and name order from the statement's ORDER BY.
    return people;
}

} // namespace muster
