// Measures the companion window's statements on an ACS database file: the companion search over the
// busiest employee for 1, 7 and 60 days with windows of 3 and 30 seconds, the tab "Частые спутники"
// over a year (the search read into the window's rows, then grouped by person), and the device list.
// Prints SQLite's query plan of each, and, for comparison, the time of the join as it was first
// written (the employee's event bounded by expressions of every other event) and of the device
// list's per-event date conversion.
#include "app/Clock.h"
#include "companions/CompanionModel.h"
#include "companions/CompanionStatement.h"
#include "companions/DeviceListStatement.h"
#include "companions/FrequentCompanions.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Query.h"
#include "MedianTime.h"
#include "QueryPlan.h"

#include <algorithm>
#include <functional>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

namespace {

QTextStream out(stdout);

// Runs `work` `repeat` times and prints the median time of one run.
void measure(const QString &name, int repeat, const std::function<qint64()> &work)
{
    const bench::MedianRun run = bench::medianRun(repeat, work);
    out << qSetFieldWidth(52) << Qt::left << name << qSetFieldWidth(10) << Qt::right
        << QString::number(run.nsecs / 1e6, 'f', 1) << qSetFieldWidth(0) << " ms" << qSetFieldWidth(9) << run.rows
        << qSetFieldWidth(0) << " rows" << Qt::endl;
}

qint64 readAll(db::Query &query)
{
    query.open();
    const int time = query.fieldIndex(QStringLiteral("DateTime"));
    qint64 rows = 0;
    while (query.next()) {
        query.value(time);
        ++rows;
    }
    query.close();
    return rows;
}

// The join as first written, for comparison: the employee's event (l2) bounded by expressions of
// every other event (l1), in no forced order.
QStringList firstWritten(int before, int after)
{
    QStringList lines = companions::CompanionStatement::statementLines(before, after, false);
    lines[0].replace(QLatin1String("from Log l2 "), QLatin1String("from Log l1 "));
    lines[1] = QStringLiteral("inner join Log l2 on l2.DateTime between DateAdd(ss,-%1,l1.DateTime) and "
                              "DateAdd(ss,%2,l1.DateTime) ")
                   .arg(after)
                   .arg(before);
    lines.removeAll(QStringLiteral("OPTION (FORCE ORDER)"));
    return lines;
}

QStringList devicesByDate()
{
    return {QStringLiteral(
        "select distinct p1.Value, p1._idResource from Log l1 inner join Property p1 on l1.DriverID = p1._idResource "
        "and p1.PropertyName = 'Name' where CAST(l1.DateTime AS DATE) BETWEEN CAST(DATEADD(day, -1, getdate()) AS "
        "DATE) AND CAST(getdate() AS DATE) order by p1.Value")};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        out << "usage: bench_companions ACS-DATABASE-FILE [--first-written]" << Qt::endl;
        return 2;
    }
    const QFileInfo file(QString::fromLocal8Bit(argv[1]));
    const bool firstWrittenToo = argc > 2 && QByteArray(argv[2]) == "--first-written";
    db::Connection connection;
    connection.setConnectionString(db::sqliteConnectionString(file.absoluteFilePath()));
    connection.open();

    QString busiest;
    QDate lastDay;
    qint64 events = 0;
    {
        db::Query query(connection);
        query.setSql({QStringLiteral("SELECT EmployeeID, count(*) AS Events FROM Log WHERE EmployeeID IS NOT NULL "
                                     "GROUP BY EmployeeID ORDER BY count(*) DESC, EmployeeID")});
        query.open();
        query.next();
        busiest = query.string(QStringLiteral("EmployeeID"));
        events = query.value(QStringLiteral("Events")).toLongLong();
        query.setSql({QStringLiteral("SELECT max(DateTime) AS Last, count(*) AS Total FROM Log")});
        query.open();
        query.next();
        lastDay = QDate::fromString(query.string(QStringLiteral("Last")).left(10), Qt::ISODate);
        out << "== companions: " << file.fileName() << ", " << query.value(QStringLiteral("Total")).toLongLong()
            << " events to " << lastDay.toString(Qt::ISODate) << "; busiest employee " << busiest << ", " << events
            << " events" << Qt::endl;
    }
    // The device list reads the server's clock: the site's last day is "today".
    app::Clock::setSource([lastDay] { return QDateTime(lastDay, QTime(12, 0)); });

    out << "plan of the companion search, one device:" << Qt::endl;
    bench::printQueryPlan(out, connection, companions::CompanionStatement::statementLines(3, 3, true));
    out << "plan of the companion search, every device:" << Qt::endl;
    bench::printQueryPlan(out, connection, companions::CompanionStatement::statementLines(3, 3, false));
    out << "plan of the device list:" << Qt::endl;
    bench::printQueryPlan(out, connection, companions::DeviceListStatement::statementLines());
    if (firstWrittenToo) {
        out << "plan of the join as first written:" << Qt::endl;
        bench::printQueryPlan(out, connection, firstWritten(3, 3));
        out << "plan of the device list by each event's date:" << Qt::endl;
        bench::printQueryPlan(out, connection, devicesByDate());
    }
    db::Query query(connection);
    for (const int days : {1, 7, 60}) {
        for (const int seconds : {3, 30}) {
            companions::CompanionCriteria criteria;
            criteria.employeeId = busiest;
            criteria.from = lastDay.addDays(1 - days);
            criteria.to = lastDay;
            criteria.before = criteria.after = seconds;
            companions::CompanionStatement::bindTo(query, criteria);
            measure(QStringLiteral("companion search, %1 days, ±%2 s").arg(days).arg(seconds), days == 60 ? 3 : 7,
                    [&] { return readAll(query); });
            if (firstWrittenToo && seconds == 3 && days != 7) {
                query.setSql(firstWritten(seconds, seconds));
                measure(QStringLiteral("  as first written"), 1, [&] { return readAll(query); });
            }
        }
    }
    // The tab "Частые спутники" over a year (or as much of it as the site has): what "ОК" does.
    for (const int seconds : {3, 30}) {
        companions::CompanionCriteria criteria;
        criteria.employeeId = busiest;
        criteria.from = lastDay.addDays(-364);
        criteria.to = lastDay;
        criteria.before = criteria.after = seconds;
        companions::CompanionModel rows;
        std::vector<companions::FrequentCompanion> people;
        const auto searchRows = [&] {
            companions::CompanionStatement::bindTo(query, criteria);
            query.open();
            rows.load(query);
            query.close();
            return qint64(rows.rowCount());
        };
        const auto group = [&] {
            people = companions::FrequentCompanions::of(rows, busiest);
            return qint64(people.size());
        };
        measure(QStringLiteral("frequent companions, 365 days, ±%1 s: search").arg(seconds), 3, searchRows);
        measure(QStringLiteral("  grouping (people)"), 3, group);
        measure(QStringLiteral("  search and grouping"), 3, [&] {
            const qint64 found = searchRows();
            group();
            return found;
        });
        for (std::size_t i = 0; i < std::min<std::size_t>(3, people.size()); ++i) {
            out << "  " << people[i].fullName << ": " << people[i].timesTogether << " times on " << people[i].days
                << " days" << Qt::endl;
        }
    }
    // The device list has no DateTime field: its rows are counted.
    const auto deviceRows = [&](const QStringList &lines) {
        query.close();
        query.clearParams();
        query.setSql(lines);
        query.open();
        qint64 rows = 0;
        while (query.next())
            ++rows;
        query.close();
        return rows;
    };
    measure(QStringLiteral("device list"), 7,
            [&] { return deviceRows(companions::DeviceListStatement::statementLines()); });
    measure(QStringLiteral("  by each event's date"), 3, [&] { return deviceRows(devicesByDate()); });

    return 0;
}
