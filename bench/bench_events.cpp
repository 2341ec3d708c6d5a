// Measures the event list on an ACS database file: a year of the busiest employee's events loaded
// into the list with its grid attached, as "ОК" loads them, and SQLite's plan of the list's statement.
#include "app/DateBox.h"
#include "browser/EventHistory.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Query.h"
#include "QueryPlan.h"

#include <algorithm>
#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableView>
#include <QTextStream>

namespace {

// Shared by measure and main; Qt::endl flushes each line.
QTextStream out(stdout);

// The field from the answer's first row, or an empty string when there is no row.
QString firstValue(db::Connection &connection, const QString &sql, const QString &field)
{
    db::Query query(connection);
    query.setSql({sql});
    query.open();
    return query.next() ? query.string(field) : QString();
}

} // namespace

namespace {

// Each file gets its own connection and widgets, so several files can be measured in one run.
void measure(const QString &file)
{
    db::Connection connection;
    connection.setConnectionString(db::sqliteConnectionString(file));
    connection.open();

    // The employee with the most events. Ties in the count have no set order.
    const QString busiest = firstValue(
        connection,
        QStringLiteral("SELECT TOP 1 EmployeeID, COUNT(*) AS Events FROM Log WHERE EmployeeID IS NOT NULL GROUP BY "
                       "EmployeeID ORDER BY Events DESC"),
        QStringLiteral("EmployeeID"));
    // Only the date part of the latest event's time is parsed.
    const QDate last = QDate::fromString(
        firstValue(connection, QStringLiteral("SELECT MAX(DateTime) AS Last FROM Log"), QStringLiteral("Last"))
            .left(10),
        QStringLiteral("yyyy-MM-dd"));
    // A year ending on the last day, inclusive: last 2024-05-31 gives first 2023-06-01, 366 days
    // with the leap day.
    const QDate first = last.addYears(-1).addDays(1);

    // These widgets are attached to the list but never shown. The grid's size is fixed, so every
    // run lays out the same area.
    QTableView grid;
    app::DateBox from;
    app::DateBox to;
    from.setDate(first);
    to.setDate(last);
    QPushButton ok;
    grid.resize(345, 400);
    browser::EventHistory events(connection);
    events.attach(&grid, &from, &to, &ok);
    events.setEmployee(busiest);

    QList<qint64> times;
    // 11 runs with the first dropped leaves 10 times. times[5] is then the upper of the middle
    // pair.
    for (int run = 0; run < 11; ++run) {
        QElapsedTimer timer;
        timer.start();
        events.Open_Report();
        if (run > 0) // the first run warms the file cache
            times << timer.nsecsElapsed();
    }
    std::sort(times.begin(), times.end());
    out << "== event list: a year of the busiest employee's events, " << first.toString(Qt::ISODate) << " to "
        << last.toString(Qt::ISODate) << ", on " << file << Qt::endl
        << events.rows().size() << " events listed: median " << QString::number(times[times.size() / 2] / 1e6, 'f', 2)
        << " ms, slowest " << QString::number(times.last() / 1e6, 'f', 2) << " ms" << Qt::endl
        << "plan:" << Qt::endl;
    // The plan of the list's own statement, printed after the timings.
    bench::printQueryPlan(out, connection, browser::EventHistory::statement());
}

} // namespace

// Measures each database file given, one after another.
int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        out << "usage: bench_events DATABASE.sqlite..." << Qt::endl;
        return 2;
    }
    for (int i = 1; i < argc; ++i)
        measure(QString::fromLocal8Bit(argv[i]));
    return 0;
}
