// Measures "На объекте" on an ACS database file: every named device whose name says «вход» or
// «выход» marked so, the list at the last day's 16:00 for the 24 hours before it and for the week
// before it, the statement and reading its answer (median of 5), and the named devices for the
// directions dialog. Prints SQLite's query plan of the statement as sent.
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Query.h"
#include "MedianTime.h"
#include "muster/DeviceDirections.h"
#include "muster/MusterStatement.h"
#include "QueryPlan.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace {

QTextStream out(stdout);

void report(const QString &name, const bench::MedianRun &run, const char *unit)
{
    out << qSetFieldWidth(44) << Qt::left << name << qSetFieldWidth(10) << Qt::right
        << QString::number(run.nsecs / 1e6, 'f', 1) << qSetFieldWidth(0) << " ms" << qSetFieldWidth(10) << run.rows
        << qSetFieldWidth(0) << ' ' << unit << Qt::endl;
}

QDate lastDayOf(db::Connection &connection)
{
    db::Query query(connection);
    query.setSql({QStringLiteral("SELECT max(DateTime) AS Day FROM Log")});
    query.open();
    query.next();
    return QDate::fromString(query.string(QStringLiteral("Day")).left(10), Qt::ISODate);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        out << "usage: bench_muster ACS-DATABASE-FILE" << Qt::endl;
        return 2;
    }
    const QFileInfo file(QString::fromLocal8Bit(argv[1]));
    db::Connection connection;
    connection.setConnectionString(db::sqliteConnectionString(file.absoluteFilePath()));
    connection.open();

    QList<muster::NamedDevice> devices;
    report(QStringLiteral("named devices of the log"), bench::medianRun(3, [&] {
               devices = muster::loadNamedDevices(connection);
               return qint64(devices.size());
           }),
           "devices");
    QStringList entries;
    QStringList exits;
    for (const muster::NamedDevice &device : std::as_const(devices)) {
        const muster::Direction direction = muster::proposedDirection(device.name);
        if (direction == muster::Direction::Entry)
            entries << device.id;
        else if (direction == muster::Direction::Exit)
            exits << device.id;
    }
    const QDateTime now(lastDayOf(connection), QTime(16, 0));
    out << "== на объекте: " << file.fileName() << ", " << entries.size() << " entry and " << exits.size()
        << " exit devices, now " << now.toString(Qt::ISODate) << Qt::endl;
    out << "plan of the statement:" << Qt::endl;
    bench::printQueryPlan(out, connection, muster::MusterStatement(entries, exits, now, now).lines());

    for (const auto &[label, hours] : {std::pair{"the last 24 hours", 24}, {"the last week", 24 * 7}}) {
        const muster::MusterStatement statement(entries, exits, now.addSecs(-3600 * hours), now);
        report(QStringLiteral("on site, %1").arg(QLatin1String(label)),
               bench::medianRun(5, [&] { return qint64(statement.read(connection).size()); }), "people");
    }
    return 0;
}
