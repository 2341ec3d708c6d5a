#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
class Query;
} // namespace db

namespace muster {

// One person on site: whose last pass at an entry or exit device within the period was an entry.
struct OnSite
{
    QString employeeId;
    QString fullName; // "Фамилия Имя Отчество"
    QString tableNumber;
    QString department;
    QString position;
    QDateTime entered;
    QString entryDevice;
    QDateTime lastEvent; // the last pass at any named device since the entry
    QString lastDevice;
};

// Who is on site now, as one statement: for every employee who is not removed and has a
// department, the last pass within [since, until] at one of the entry or exit devices (a seek of
// the log by employee and time), kept when that device is an entry; then the last pass at any
// named device since. Every value is bound, the device ids one parameter each.
class MusterStatement
{
public:
    MusterStatement(const QStringList &entryDevices, const QStringList &exitDevices, const QDateTime &since,
                    const QDateTime &until);

    QStringList lines() const;
    // Gives the query the statement and binds every value.
    void bindTo(db::Query &query) const;
    // By department, then name.
    QList<OnSite> read(db::Connection &connection) const;

private:
    QStringList m_entries;
    QStringList m_exits;
    QDateTime m_since;
    QDateTime m_until;
};

} // namespace muster
