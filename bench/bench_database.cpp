// Measures the database layer on an ACS database file: opening, reading a large result through
// db::Query, and the statements the card and the event list run for one employee.
#include "app/Paths.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Query.h"
#include "db/SqlDialect.h"
#include "MedianTime.h"
#include "ProcessMemory.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Shared by measure and main; Qt::endl flushes each line.
QTextStream out(stdout);

// Runs `work` `repeat` times and prints the median time of one run.
void measure(const QString &name, int repeat, const std::function<qint64()> &work)
{
    // Median over repeat runs. It uses wider columns than the other benchmarks and two decimals,
    // for fast statements.
    const bench::MedianRun run = bench::medianRun(repeat, work);
    out << qSetFieldWidth(44) << Qt::left << name << qSetFieldWidth(12) << Qt::right
        << QString::number(run.nsecs / 1e6, 'f', 2) << qSetFieldWidth(0) << " ms" << qSetFieldWidth(12) << run.rows
        << qSetFieldWidth(0) << " rows" << Qt::endl;
}

// Opens the query and reads each named field of every row, so the values are really fetched, not
// just stepped over. Closing at the end lets the same query run again.
qint64 readAll(db::Query &query, const QStringList &fields)
{
    query.open();
    qint64 rows = 0;
    while (query.next()) {
        for (const QString &field : fields)
            query.value(field);
        ++rows;
    }
    query.close();
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_database ACS-DATABASE-FILE\n");
        return 2;
    }
    const QFileInfo file(QString::fromLocal8Bit(argv[1]));
    // Points app::Paths at the database's own folder before any connection is made.
    app::Paths::setApplicationFolder(file.absolutePath());

    db::Connection connection;
    connection.setConnectionString(db::sqliteConnectionString(file.absoluteFilePath()));

    out << "database: " << file.fileName() << " (" << file.size() / (1024 * 1024) << " MiB)" << Qt::endl;
    // Each run closes and reopens, so all five measure a fresh open. The first run closes a
    // connection never opened yet.
    measure(QStringLiteral("open the connection"), 5, [&] {
        connection.close();
        connection.open();
        return qint64(0);
    });

    QStringList employees;
    {
        db::Query query(connection);
        query.setSql({QStringLiteral("SELECT _id FROM Employee WHERE IsRemoved = 0 ORDER BY LastName")});
        query.open();
        while (query.next())
            employees << query.string(QStringLiteral("_id"));
    }
    // The middle employee by last name: with 1000 employees, index 500. QList::value gives an
    // empty string if there are none.
    const QString busy = employees.value(employees.size() / 2);

    db::Query events(connection);
    // The bounds 2000 to 2100 cover every day, so the list holds all of that employee's events.
    events.setSql({QStringLiteral("SELECT l1._id, l1.DateTime, l1.Message, l1.Details, p1.Value FROM Log l1 "),
                   QStringLiteral("inner join Property p1 on l1.DriverID = p1._idResource "),
                   QStringLiteral("WHERE (p1.PropertyName = 'Name') AND (l1.EmployeeID = :EmployeeID) AND "),
                   QStringLiteral("(l1.DateTime BETWEEN CAST(:S_DATE AS DATETIME2) AND  CAST(:PO_DATE AS DATETIME2)) "),
                   QStringLiteral("ORDER BY l1.DateTime")});
    events.setParam(QStringLiteral("EmployeeID"), busy);
    events.setParam(QStringLiteral("S_DATE"), QStringLiteral("2000-01-01 00:00:00"));
    events.setParam(QStringLiteral("PO_DATE"), QStringLiteral("2100-12-31 23:59:59"));
    const QStringList eventFields{QStringLiteral("_id"), QStringLiteral("DateTime"), QStringLiteral("Message"),
                                  QStringLiteral("Details"), QStringLiteral("Value")};
    // 21 runs, so the median is the 11th fastest.
    measure(QStringLiteral("event list of one employee, all days"), 21, [&] { return readAll(events, eventFields); });

    db::Query allEvents(connection);
    allEvents.setSql({QStringLiteral("SELECT l1._id, l1.DateTime, l1.Message, l1.Details, l1.EmployeeID, p1.Value "
                                     "FROM Log l1 inner join Property p1 on l1.DriverID = p1._idResource "
                                     "WHERE p1.PropertyName = 'Name'")});
    // The same fields plus EmployeeID, over the whole log.
    measure(QStringLiteral("every event with its device, fetched"), 3,
            [&] { return readAll(allEvents, eventFields + QStringList{QStringLiteral("EmployeeID")}); });

    db::Query byName(connection);
    byName.setSql({QStringLiteral("SELECT _id, LastName, FirstName FROM Employee "
                                  "WHERE upper(LastName) LIKE upper(:NAME) AND IsRemoved = 0")});
    // Matches last names containing "ов"; upper() on both sides makes it case-insensitive.
    byName.setParam(QStringLiteral("NAME"), QStringLiteral("%ов%"));
    measure(QStringLiteral("last names LIKE '%ов%', any case"), 11, [&] {
        return readAll(byName, {QStringLiteral("_id"), QStringLiteral("LastName")});
    });

    db::Query photo(connection);
    photo.setSql({QStringLiteral(
        "SELECT EmployeeID, Photo FROM EmployeePhoto WHERE EmployeeImageType = :ImageType and EmployeeID = :_id")});
    photo.setParam(QStringLiteral("ImageType"), 0);
    // 200 employees spread evenly over the list: with 1000 it takes indexes 0, 5, 10 … 995. A
    // shorter list stops at its size.
    measure(QStringLiteral("photos of 200 employees, one by one"), 5, [&] {
        qint64 rows = 0;
        for (int i = 0; i < 200 && i < employees.size(); ++i) {
            // i·n/200 stays below n, since i never reaches n.
            photo.setParam(QStringLiteral("_id"), employees[i * employees.size() / 200]);
            rows += readAll(photo, {QStringLiteral("Photo")});
        }
        return rows;
    });

    // Rewriting for SQLite stays linear in the statement's length, whatever its parentheses.
    for (const int count : {4000, 32000}) {
        QString unclosed = QStringLiteral("SELECT ");
        for (int i = 0; i < count; ++i)
            unclosed += QStringLiteral("a(");
        measure(QStringLiteral("rewrite %1 unclosed a(").arg(count), 5,
                [&] { return qint64(db::SqlDialect::toSqlite(unclosed).size()); });
    }

    // The process's peak over the whole benchmark, in MiB with one decimal.
    out << "peak memory: " << QString::number(bench::peakResidentBytes() / 1048576.0, 'f', 1) << " MiB" << Qt::endl;
    return 0;
}
