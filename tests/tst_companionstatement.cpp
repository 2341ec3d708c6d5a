// ctest-label: db
// The companion window's statements on a fixture site with passes at the edges of the seconds
// windows, across midnight and across a day's last second: who is listed, the header text, and that
// the statements as rewritten for speed select exactly the rows of the statements as first written.
#include "companions/CompanionHeader.h"
#include "companions/CompanionStatement.h"
#include "companions/DeviceListStatement.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Query.h"
#include "db/SqlDialect.h"
#include "support/AcsFixture.h"
#include "support/ProgramStatements.h"
#include "support/TestEnvironment.h"

#include <QSqlDriver>
#include <QTest>

#include <algorithm>
#include <sqlite3.h>

using companions::CompanionCriteria;
using companions::CompanionStatement;

namespace {

// Builds a braced GUID whose last group is seven zeros followed by the tail, so a five-character
// tail such as "0E201" fills the twelve-character group and fixture employees can be named by
// their tails alone.
QString guid(const char *tail)
{
    return QStringLiteral("{00000000-0000-0000-0000-0000000%1}").arg(QLatin1String(tail));
}

// The employee whose windows every criteria built here search from, and the first one looked up in
// the header test.
const QString kOrlov = guid("0E201");
const QString kBelova = QStringLiteral("Белова Анна Петровна");
const QString kZuev = QStringLiteral("Зуев Игорь Ильич");
const QString kOrlovName = QStringLiteral("Орлов Олег Олегович");
// The columns each row is copied into, in this order; listsWhoPassedWithin reads index 1 as
// DateTime and index 5 as FullName, so reordering this list changes what those indexes mean.
const QStringList kFields{QStringLiteral("EmployeeID"), QStringLiteral("DateTime"),  QStringLiteral("Message"),
                          QStringLiteral("Details"),    QStringLiteral("fTurniket"), QStringLiteral("FullName"),
                          QStringLiteral("fGroup"),     QStringLiteral("fPosition")};

// Always searches from kOrlov; oneDevice is derived from whether a device is given, so an empty
// device means any device and the flag and the name can never disagree.
CompanionCriteria criteria(int before, int after, const QDate &from, const QDate &to, const QString &device = {})
{
    CompanionCriteria c;
    c.employeeId = kOrlov;
    c.from = from;
    c.to = to;
    c.before = before;
    c.after = after;
    c.oneDevice = !device.isEmpty();
    c.device = device;
    return c;
}

} // namespace

class TestCompanionStatement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void listsWhoPassedWithin_data();
    void listsWhoPassedWithin();
    void sameRowsAsFirstWritten_data();
    void sameRowsAsFirstWritten();
    void secondCountsWrittenAsDigits();
    void parametersBound();
    void deviceListSameAsByEachDate_data();
    void deviceListSameAsByEachDate();
    void header();
    void plansStartFromTheEmployeesEvents();

private:
    QList<QVariantList> rows(db::Query &query);
    QList<QVariantList> rewritten(const CompanionCriteria &c);
    QStringList plan(const QStringList &lines);

    // Declared before m_connection, so the connection is destroyed first, while the environment
    // whose folder holds the database file still exists.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<db::Connection> m_connection;
};

void TestCompanionStatement::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    // The fixture is built with the companions.sql script in the environment's folder, and the
    // returned path is the file the single shared connection opens.
    const QString file =
        createAcsFixture(m_env->folder() + QStringLiteral("/acs.sqlite"), {QStringLiteral("companions.sql")});
    m_connection = std::make_unique<db::Connection>();
    m_connection->setConnectionString(db::sqliteConnectionString(file));
    m_connection->open();
}

// Opens the query and copies every row's kFields in order, so rows from different statements can
// be compared position by position.
QList<QVariantList> TestCompanionStatement::rows(db::Query &query)
{
    query.open();
    QList<QVariantList> result;
    while (query.next()) {
        QVariantList row;
        for (const QString &field : kFields) {
            const QVariant value = query.value(field);
            // A null of any type becomes an invalid QVariant, so a typed null from one statement
            // and an untyped null from the other compare equal.
            row << (value.isNull() ? QVariant() : value);
        }
        result << row;
    }
    return result;
}

// Runs the statement exactly as CompanionStatement::bindTo prepares it on a fresh query, with its
// SQL and its parameters.
QList<QVariantList> TestCompanionStatement::rewritten(const CompanionCriteria &c)
{
    db::Query query(*m_connection);
    CompanionStatement::bindTo(query, c);
    return rows(query);
}

void TestCompanionStatement::listsWhoPassedWithin_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("expected");

    // The from date of every row; only to and the windows vary. A pass is listed once per window
    // of the employee it falls in: with 5 s before and 3 s after, 12:00:02 is 2 s after 12:00:00
    // and 2 s before 12:00:04, so it appears twice, and 12:00:00 itself appears twice because it
    // lies 4 s before 12:00:04.
    const QDate day(2024, 8, 24);
    // Орлов passes at 10:00:00, 12:00:00, 12:00:04 and 23:59:58.5 on the day, and at 23:59:58 the
    // evening before; each of his passes is listed once for each of his windows it lies in.
    QTest::newRow("5 s before, 3 s after")
        << 5 << 3 << day << QString()
        << QStringList{"00:00:00.000 Белова", "09:59:55.000 Белова", "09:59:56.000 Белова", "10:00:00.000 Орлов",
                       "10:00:03.000 Зуев",   "12:00:00.000 Орлов",  "12:00:00.000 Орлов",  "12:00:02.000 Белова",
                       "12:00:02.000 Белова", "12:00:04.000 Орлов",  "23:59:53.500 Белова", "23:59:58.500 Орлов"};
    // The day ends at 23:59:59 whole: 23:59:59.5 and the next day's pass come with the next day.
    QTest::newRow("to the next day") << 5 << 3 << day.addDays(1) << QString()
                                     << QStringList{"00:00:00.000 Белова", "09:59:55.000 Белова", "09:59:56.000 Белова",
                                                    "10:00:00.000 Орлов",  "10:00:03.000 Зуев",   "12:00:00.000 Орлов",
                                                    "12:00:00.000 Орлов",  "12:00:02.000 Белова", "12:00:02.000 Белова",
                                                    "12:00:04.000 Орлов",  "23:59:53.500 Белова", "23:59:58.500 Орлов",
                                                    "23:59:59.500 Зуев",   "00:00:01.500 Зуев"};
    // The windows shift: 09:59:55 and 09:59:56 drop out because they are more than 3 s before
    // 10:00:00, while 10:00:04 comes in at 4 s after it; 12:00:04 now appears twice because it
    // lies 4 s after 12:00:00, and 23:59:53.5 drops out at 5 s before 23:59:58.5.
    QTest::newRow("3 s before, 5 s after")
        << 3 << 5 << day << QString()
        << QStringList{"00:00:00.000 Белова", "10:00:00.000 Орлов", "10:00:03.000 Зуев",   "10:00:03.001 Зуев",
                       "10:00:04.000 Зуев",   "12:00:00.000 Орлов", "12:00:02.000 Белова", "12:00:02.000 Белова",
                       "12:00:04.000 Орлов",  "12:00:04.000 Орлов", "23:59:58.500 Орлов"};
    // Only the other person's pass must be at the device: Орлов's pass at Турникет 2 still opens a
    // window, so Белова at 12:00:02 stays twice.
    QTest::newRow("one device") << 5 << 3 << day << QStringLiteral("турникет 1")
                                << QStringList{"00:00:00.000 Белова", "09:59:56.000 Белова", "10:00:00.000 Орлов",
                                               "10:00:03.000 Зуев",   "12:00:00.000 Орлов",  "12:00:00.000 Орлов",
                                               "12:00:02.000 Белова", "12:00:02.000 Белова", "23:59:53.500 Белова",
                                               "23:59:58.500 Орлов"};
}

// The lists are compared in order, so the statement must return its rows sorted by time; identical
// entries such as the two 12:00:02 rows make the order of ties irrelevant.
void TestCompanionStatement::listsWhoPassedWithin()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QDate, to);
    QFETCH(QString, device);
    QFETCH(QStringList, expected);
    QStringList found;
    for (const QVariantList &row : rewritten(criteria(before, after, QDate(2024, 8, 24), to, device)))
        found << row[1].toString().mid(11) + u' ' + row[5].toString().section(u' ', 0, 0);
    QCOMPARE(found, expected);
}

// The cross product gives 6 window pairs times 4 date ranges times 3 device choices, 72 rows,
// including device names in both capitalised and lower-case forms, so any case handling must be
// the same in both statements.
void TestCompanionStatement::sameRowsAsFirstWritten_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("device");

    const QDate day(2024, 8, 24);
    // The pair 3 and 86400 opens an after window of a whole day, and 30 and 3 a wide before
    // window, so overlaps between windows and across the range's ends are exercised.
    for (const auto &[before, after] : {std::pair{5, 3}, {3, 5}, {3, 3}, {4, 4}, {30, 3}, {3, 86400}}) {
        for (const auto &[from, to] :
             {std::pair{day, day}, {day.addDays(-1), day}, {day, day.addDays(1)}, {day.addDays(-2), day.addDays(2)}}) {
            for (const QString &device : {QString(), QStringLiteral("Турникет 1"), QStringLiteral("турникет 2")}) {
                QTest::addRow("-%d +%d s, %s to %s, %s", before, after, qPrintable(from.toString(Qt::ISODate)),
                              qPrintable(to.toString(Qt::ISODate)),
                              device.isEmpty() ? "any device" : qPrintable(device))
                    << before << after << from << to << device;
            }
        }
    }
}

// The rows of the statement as first written, with the employee's event bounded by expressions of the
// other event, and of the statement as sent, compared as collections: rows with the same date and time
// may come in either order.
void TestCompanionStatement::sameRowsAsFirstWritten()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, device);

    // One criteria value feeds both statements, so the device and its flag are the same on both
    // sides.
    const CompanionCriteria c = criteria(before, after, from, to, device);
    db::Query first(*m_connection);
    // companionSearch takes its counts as after, then before, unlike criteria and statementLines,
    // which take before first; swapping them here would compare mirrored windows.
    first.setSql(statements::companionSearch(after, before, c.oneDevice));
    first.setParam(QStringLiteral("EmployeeID"), kOrlov);
    // The range bounds are text with whole-second ends, the same values parametersBound shows
    // bindTo setting.
    first.setParam(QStringLiteral("DateS"), from.toString(Qt::ISODate) + QStringLiteral(" 00:00:00"));
    first.setParam(QStringLiteral("DatePo"), to.toString(Qt::ISODate) + QStringLiteral(" 23:59:59"));
    if (c.oneDevice)
        first.setParam(QStringLiteral("Turniket"), device);
    QList<QVariantList> expected = rows(first);
    QList<QVariantList> found = rewritten(c);
    // Without this check, both statements returning nothing would still compare equal and the test
    // would pass vacuously.
    QVERIFY(!expected.isEmpty());

    // Date-time text in this fixed-width form sorts the same as the times themselves; only the
    // rewritten statement is required to be sorted.
    const auto byTime = [](const QVariantList &a, const QVariantList &b) { return a[1].toString() < b[1].toString(); };
    QVERIFY(std::is_sorted(found.cbegin(), found.cend(), byTime));
    // Each row becomes one string with nulls marked distinctly from empty text; sorting these keys
    // removes the row order while still counting duplicates, so a pass listed twice on one side
    // and once on the other fails.
    const auto key = [](const QVariantList &row) {
        QStringList texts;
        for (const QVariant &v : row)
            texts << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        return texts.join(u'|');
    };
    QStringList expectedKeys;
    QStringList foundKeys;
    for (const QVariantList &row : std::as_const(expected))
        expectedKeys << key(row);
    for (const QVariantList &row : std::as_const(found))
        foundKeys << key(row);
    std::sort(expectedKeys.begin(), expectedKeys.end());
    std::sort(foundKeys.begin(), foundKeys.end());
    QCOMPARE(foundKeys, expectedKeys);
}

void TestCompanionStatement::secondCountsWrittenAsDigits()
{
    // The counts are written into the SQL text itself, not bound, which is why their exact form in
    // the text is checked.
    const QString text = CompanionStatement::statementLines(5, 30, false).join(u'\n');
    QVERIFY(
        text.contains(QLatin1String("l1.DateTime between DateAdd(ss,-5,l2.DateTime) and DateAdd(ss,30,l2.DateTime)")));
    QVERIFY(!text.contains(QLatin1String(":Turniket")));
    // A count below the minimum becomes the minimum: no sign of its own can reach the text.
    const QString small = CompanionStatement::statementLines(-7, 1, true).join(u'\n');
    QVERIFY(small.contains(QLatin1String("DateAdd(ss,-3,l2.DateTime) and DateAdd(ss,3,l2.DateTime)")));
    QVERIFY(!small.contains(QLatin1String("--")));
    QVERIFY(small.contains(QLatin1String("(p1.Value = :Turniket)")));
    // With one device the statement names exactly these four parameters, in this order.
    QCOMPARE(db::Query::parameterNames(small), (QStringList{"EmployeeID", "DateS", "DatePo", "Turniket"}));
}

// From and to become text bounds at 00:00:00 of the first day and 23:59:59 of the last, and the
// device is bound by name.
void TestCompanionStatement::parametersBound()
{
    db::Query query(*m_connection);
    CompanionStatement::bindTo(query, criteria(5, 3, QDate(2024, 8, 1), QDate(2024, 8, 24), QStringLiteral("Ворота")));
    QCOMPARE(query.param(QStringLiteral("EmployeeID")).toString(), kOrlov);
    QCOMPARE(query.param(QStringLiteral("DateS")).toString(), QStringLiteral("2024-08-01 00:00:00"));
    QCOMPARE(query.param(QStringLiteral("DatePo")).toString(), QStringLiteral("2024-08-24 23:59:59"));
    QCOMPARE(query.param(QStringLiteral("Turniket")).toString(), QStringLiteral("Ворота"));

    // The same query bound again for every device leaves no device parameter behind.
    CompanionStatement::bindTo(query, criteria(5, 3, QDate(2024, 8, 1), QDate(2024, 8, 24)));
    // Rebinding the same query without a device removes both the parameter and its place in the
    // text, so bindTo replaces the SQL as well as the values.
    QVERIFY(!query.param(QStringLiteral("Turniket")).isValid());
    QVERIFY(!query.text().contains(QLatin1String(":Turniket")));
}

// The expected names are given in alphabetical order, so both statements must return them sorted;
// the "now" of each row picks which days' events count.
void TestCompanionStatement::deviceListSameAsByEachDate_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QStringList>("expected");

    // Both ends of 24 August give the same list, so the time of day within a day does not change
    // which devices appear.
    QTest::newRow("at midnight") << QDateTime(QDate(2024, 8, 24), QTime(0, 0))
                                 << QStringList{"Калитка", "Турникет 1", "Турникет 2"};
    QTest::newRow("in the last millisecond")
        << QDateTime(QDate(2024, 8, 24), QTime(23, 59, 59, 999)) << QStringList{"Калитка", "Турникет 1", "Турникет 2"};
    QTest::newRow("next day") << QDateTime(QDate(2024, 8, 25), QTime(12, 0))
                              << QStringList{"Турникет 1", "Турникет 2", "Шлагбаум"};
    QTest::newRow("two days on") << QDateTime(QDate(2024, 8, 26), QTime(0, 0, 0, 1))
                                 << QStringList{"Дверь склада", "Турникет 1", "Шлагбаум"};
    QTest::newRow("first day") << QDateTime(QDate(2024, 8, 23), QTime(8, 0))
                               << QStringList{"Ворота", "Калитка", "Турникет 2"};
    // A clock far from every fixture event must give an empty list rather than an error.
    QTest::newRow("nothing recent") << QDateTime(QDate(2024, 9, 1), QTime(8, 0)) << QStringList();
}

void TestCompanionStatement::deviceListSameAsByEachDate()
{
    QFETCH(QDateTime, now);
    QFETCH(QStringList, expected);
    // Set before either statement runs, since both device lists depend on the environment's clock.
    m_env->setNow(now);
    db::Query byDate(*m_connection);
    byDate.setSql(statements::companionDevices());
    byDate.open();
    QStringList first;
    while (byDate.next())
        first << byDate.string(QStringLiteral("Value"));

    // The rewritten list must match both the expected names and the rows of the statement as first
    // written, read from its Value column.
    QCOMPARE(companions::DeviceListStatement::load(*m_connection), expected);
    QCOMPARE(first, expected);
}

void TestCompanionStatement::header()
{
    using companions::CompanionHeader;
    // The header is the full name followed by group and position in parentheses, joined by " . ".
    QCOMPARE(CompanionHeader::load(*m_connection, kOrlov), QStringLiteral("Орлов Олег Олегович (Охрана . Охранник)"));
    // A missing position leaves nothing after " . " rather than dropping the separator.
    QCOMPARE(CompanionHeader::load(*m_connection, guid("0E202")), QStringLiteral("Белова Анна Петровна (Склад . )"));
    QCOMPARE(CompanionHeader::load(*m_connection, guid("0E204")), QStringLiteral("Лунин Глеб Глебович ( . )"));
    // An unknown ID and an empty ID both give the bare separators rather than an error.
    QCOMPARE(CompanionHeader::load(*m_connection, guid("0EEEE")), QStringLiteral(" ( . )"));
    QCOMPARE(CompanionHeader::load(*m_connection, QString()), QStringLiteral(" ( . )"));
}

QStringList TestCompanionStatement::plan(const QStringList &lines)
{
    // Qt's SQLite driver hands out its sqlite3 pointer through a QVariant holding a sqlite3**,
    // which data() reaches; the plan is then prepared directly on that handle.
    auto *handle = *static_cast<sqlite3 **>(m_connection->database().driver()->handle().data());
    // The statement lines are converted by SqlDialect::toSqlite first, so the plan is for the SQL
    // that actually runs on this fixture.
    const QByteArray sql = "EXPLAIN QUERY PLAN " + db::SqlDialect::toSqlite(lines.join(u'\n')).toUtf8();
    sqlite3_stmt *statement = nullptr;
    // A prepare failure returns the error text as the only step, so the size check below fails and
    // prints the message.
    if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
        return {QString::fromUtf8(sqlite3_errmsg(handle))};
    QStringList steps;
    while (sqlite3_step(statement) == SQLITE_ROW)
        steps << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 3)));
    sqlite3_finalize(statement);
    return steps;
}

// SQLite cannot tell a few seconds from a range of days: without the join order kept, it starts from
// every event of the days, or from every department's employees, and the search takes seconds.
void TestCompanionStatement::plansStartFromTheEmployeesEvents()
{
    for (const bool oneDevice : {false, true}) {
        const QStringList steps = plan(CompanionStatement::statementLines(3, 3, oneDevice));
        // At least three steps must exist before steps[0] and steps[1] are read; on failure the
        // whole plan is printed.
        QVERIFY2(steps.size() > 2, qPrintable(steps.join(u'\n')));
        // The employee's events must be the outer loop, found by EmployeeID through a covering
        // index, so the search starts from a few rows.
        QCOMPARE(steps[0], QStringLiteral("SEARCH l2 USING COVERING INDEX Log_Employee_DateTime (EmployeeID=?)"));
        // Each other event is then found by a DateTime range around the employee's event, not by
        // scanning the days.
        QCOMPARE(steps[1], QStringLiteral("SEARCH l1 USING INDEX Log_DateTime (DateTime>? AND DateTime<?)"));
        QVERIFY2(!steps.join(u'\n').contains(QLatin1String("SCAN")), qPrintable(steps.join(u'\n')));
    }
    // The device list seeks the days' events and scans only the devices gathered from them.
    const QString devices = plan(companions::DeviceListStatement::statementLines()).join(u'\n');
    // The device list must seek by DateTime and must not scan the whole Log table.
    QVERIFY2(devices.contains(QLatin1String("SEARCH Log USING INDEX Log_DateTime (DateTime>? AND DateTime<?)")) &&
                 !devices.contains(QLatin1String("SCAN Log")),
             qPrintable(devices));
}

QTEST_MAIN(TestCompanionStatement)
#include "tst_companionstatement.moc"
