// Measures the attendance sheet on ACS database files: every employee of the site over its last N days
// (60 by default; "all" for the whole site), and those of one department, as "ОК" builds it — the
// statement, reading its answer, the table's rows — and then the absences, a sort and a filter. Prints SQLite's query
// plan of the statement as sent and the process memory.
#include "app/Clock.h"
#include "attendance/AttendanceModel.h"
#include "attendance/AttendanceSheet.h"
#include "attendance/AttendanceStatement.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Query.h"
#include "ProcessMemory.h"
#include "QueryPlan.h"
#include "search/SearchCriteria.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Shared by report and main; each Qt::endl also flushes, so every figure appears as soon as it is
// measured.
QTextStream out(stdout);

// Prints one aligned row: the name left-aligned in 44 columns, the milliseconds right-aligned in
// 10 with one decimal, then the count in 10 columns and its unit. For example, 12345678 ns prints
// as "12.3 ms".
void report(const QString &name, qint64 nsecs, qint64 rows, const char *unit)
{
    out << qSetFieldWidth(44) << Qt::left << name << qSetFieldWidth(10) << Qt::right
        << QString::number(nsecs / 1e6, 'f', 1) << qSetFieldWidth(0) << " ms" << qSetFieldWidth(10) << rows
        << qSetFieldWidth(0) << ' ' << unit << Qt::endl;
}

// The aggregate is spliced into the SQL as a function name ("max" or "min"). Only the first 10
// characters of the answer are parsed as an ISO date, so "2024-05-31 18:02:11" gives 2024-05-31.
QDate dayOf(db::Connection &connection, const char *aggregate)
{
    db::Query query(connection);
    query.setSql({QStringLiteral("SELECT %1(DateTime) AS Day FROM Log").arg(QLatin1String(aggregate))});
    query.open();
    query.next();
    return QDate::fromString(query.string(QStringLiteral("Day")).left(10), Qt::ISODate);
}

// Wall time of a single call in nanoseconds, with no repeats. One run of each phase is the figure.
template <typename Work> qint64 timed(Work work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    // Exits with 2 when no database file is given.
    if (argc < 2) {
        out << "usage: bench_attendance ACS-DATABASE-FILE [DAYS|all]" << Qt::endl;
        return 2;
    }
    const QFileInfo file(QString::fromLocal8Bit(argv[1]));
    // The span stays a byte string so "all" can be told apart from a day count. Without a second
    // argument it is 60 days.
    const QByteArray span = argc > 2 ? QByteArray(argv[2]) : QByteArray("60");
    db::Connection connection;
    connection.setConnectionString(db::sqliteConnectionString(file.absoluteFilePath()));
    connection.open();

    const QDate lastDay = dayOf(connection, "max");
    // The span ends on the log's last day and counts it. With lastDay 2024-05-31 and span "60",
    // from is addDays(-59) = 2024-04-02, and the header shows 60 days.
    const QDate from = span == "all" ? dayOf(connection, "min") : lastDay.addDays(1 - span.toInt());
    // app::Clock now reports 23:00 of the log's last day. Whatever reads it sees that day as the
    // present, not the real date.
    app::Clock::setSource([lastDay] { return QDateTime(lastDay, QTime(23, 0)); });
    out << "== attendance sheet: " << file.fileName() << ", every employee, " << from.toString(Qt::ISODate) << " to "
        << lastDay.toString(Qt::ISODate) << " (" << from.daysTo(lastDay) + 1 << " days)" << Qt::endl;
    out << "plan of the day statement:" << Qt::endl;
    // The plan is printed for empty criteria, the every-employee case.
    bench::printQueryPlan(out, connection, attendance::AttendanceStatement::dayLines({}));

    // Each call builds its own sheet, model and queries, so runs share only the connection. The
    // peak is reset before the resident size is taken, so the memory line covers this run alone.
    const auto measure = [&](const search::SearchCriteria &criteria, const QString &label) {
        bench::resetPeak();
        const qint64 before = bench::residentBytes();
        attendance::AttendanceSheet sheet(from, lastDay);
        attendance::AttendanceModel model;
        db::Query employees(connection);
        // Binding, opening and reading the employees are timed together as one phase.
        const qint64 employeeStatement = timed([&] {
            attendance::AttendanceStatement::bindEmployees(employees, criteria, lastDay);
            employees.open();
            sheet.readEmployees(employees);
        });
        // The employees' statement is closed before the days' one is bound, so only one result is
        // open at a time.
        employees.close();
        db::Query days(connection);
        // Only binding and opening are timed here. That is why its row reports 0 rows and reading
        // comes separately.
        const qint64 dayStatement = timed([&] {
            attendance::AttendanceStatement::bindDays(days, criteria, from, lastDay, lastDay);
            days.open();
        });
        const qint64 read = timed([&] { sheet.readDays(days); });
        days.close();
        // Building the table rows from the filled sheet, against the same last day.
        const qint64 rows = timed([&] { model.setSheet(sheet, lastDay); });
        out << label << ":" << Qt::endl;
        report(QStringLiteral("  employees, read"), employeeStatement, qint64(sheet.employees().size()), "employees");
        report(QStringLiteral("  day statement (first row)"), dayStatement, 0, "");
        report(QStringLiteral("  reading the days"), read, qint64(sheet.days().size()), "days");
        report(QStringLiteral("  table rows"), rows, model.rowCount(), "rows");
        // The sum of the four phases above.
        report(QStringLiteral("  \"ОК\" in all"), employeeStatement + dayStatement + read + rows, model.rowCount(),
               "rows");
        // These steps run in order on the same model. Each sort and the filter therefore act on
        // the rows with absences already shown, and each reports the row count left after it.
        qint64 nsecs = timed([&] { model.setAbsencesShown(true); });
        report(QStringLiteral("  \"Дни без событий\" on"), nsecs, model.rowCount(), "rows");
        nsecs = timed([&] { model.sort(attendance::AttendanceModel::FirstTime, Qt::DescendingOrder); });
        report(QStringLiteral("  sort by \"Первое событие\""), nsecs, model.rowCount(), "rows");
        nsecs = timed([&] { model.sort(attendance::AttendanceModel::FullName, Qt::AscendingOrder); });
        report(QStringLiteral("  sort by \"ФИО\""), nsecs, model.rowCount(), "rows");
        nsecs = timed(
            [&] { model.setColumnFilter(attendance::AttendanceModel::FirstDevice, QStringLiteral("проходная")); });
        report(QStringLiteral("  filter \"Где\" = \"проходная\""), nsecs, model.rowCount(), "rows");
        // Peak minus the starting resident size, in whole MiB; 157286400 bytes print as 150.
        out << "  memory: " << (bench::peakResidentBytes() - before) / (1024 * 1024) << " MiB above the start's "
            << before / (1024 * 1024) << " MiB" << Qt::endl;
    };
    // The second run reads from a warm page cache.
    measure({}, QStringLiteral("every employee, run 1"));
    // Identical to run 1, so any difference between them comes from the cache.
    measure({}, QStringLiteral("every employee, run 2"));
    // A search of one department: the sheet of a few employees on the same log.
    search::SearchCriteria department;
    {
        db::Query query(connection);
        // MIN picks the alphabetically first group not marked removed, so every run measures the
        // same department.
        query.setSql({QStringLiteral("SELECT MIN(eg.Name) AS Name FROM EmployeeGroup eg WHERE eg.IsRemoved = 0")});
        query.open();
        query.next();
        department.department = query.string(QStringLiteral("Name"));
    }
    // The department's name goes into the label.
    measure(department, QStringLiteral("department \"%1\"").arg(department.department));
    return 0;
}
