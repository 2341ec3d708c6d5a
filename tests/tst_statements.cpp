// ctest-label: db
// Every statement the program sends, written once in T-SQL, run unchanged on the embedded SQLite
// ACS database through the connection and query objects the program uses.
#include "companions/CompanionStatement.h"
#include "companions/DeviceListStatement.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Query.h"
#include "support/AcsFixture.h"
#include "support/ProgramStatements.h"
#include "support/TestEnvironment.h"

#include <QTest>

#include <algorithm>

namespace {

// Runs the program's SQL statements against an SQLite ACS fixture and compares the returned rows
// with values fixed by that fixture. initTestCase builds the fixture file once and opens one
// connection that every test shares, and init resets the environment's clock before each test.
// Each test takes its statement lines from the program's statement builders and runs them through
// rows() or column(). Those helpers bind named parameters, read only the requested fields, turn
// NULLs into invalid variants, and turn a failing statement into one "<failed>" row, so the
// comparison fails instead of an exception leaving the slot.
QString guid(const char *tail)
{
    // The tail fills the last group, so it must be five characters to make twelve digits;
    // guid("0E001") gives {00000000-0000-0000-0000-00000000E001}.
    return QStringLiteral("{00000000-0000-0000-0000-0000000%1}").arg(QLatin1String(tail));
}

// The employee with table number 1001; employeeSearchColumns checks that its _id is this value.
const QString kIvanov = guid("0E001");

using Params = QList<std::pair<QString, QVariant>>;

} // namespace

// Qt Test calls initTestCase once, then init before each slot below, in declaration order; the
// _data slots feed rows to the slot of the same name.
class TestStatements : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void lookupLists();
    void employeeSearch_data();
    void employeeSearch();
    void employeeSearchColumns();
    void eventsSearch();
    void cardLists();
    void accessLevels();
    void eventHistory();
    void companionHeaderAndDevices();
    void companionSearch_data();
    void companionSearch();
    void reportAndGallery();

private:
    // Runs the statement and gives the named fields of every row, each as the query returns it.
    QList<QVariantList> rows(const QStringList &lines, const Params &params, const QStringList &fields);
    // Same as rows() with one field, flattened; a failed statement gives the single string
    // "<failed>".
    QVariantList column(const QStringList &lines, const Params &params, const QString &field);

    // Declared before m_connection, so it is destroyed after the connection that uses its fixture
    // file.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<db::Connection> m_connection;
};

// The fixture is built and opened once, so tests must not change its rows; each test only reads.
void TestStatements::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    const QString file =
        createAcsFixture(m_env->folder() + QStringLiteral("/acs.sqlite"), {QStringLiteral("dialect.sql")});
    m_connection = std::make_unique<db::Connection>();
    m_connection->setConnectionString(db::sqliteConnectionString(file));
    m_connection->open();
}

void TestStatements::init()
{
    // A fixed clock makes derived values stable: a birth on 1964-08-24 gives age 60, and LogData
    // and LogTime follow this moment. companionHeaderAndDevices moves the clock, so it is reset
    // here before every test.
    m_env->setNow(QDateTime(QDate(2024, 8, 24), QTime(9, 5, 7, 123)));
}

QList<QVariantList> TestStatements::rows(const QStringList &lines, const Params &params, const QStringList &fields)
{
    // A fresh query per call, so parameters from one statement never reach another.
    db::Query query(*m_connection);
    query.setSql(lines);
    for (const auto &[name, value] : params)
        query.setParam(name, value);
    QList<QVariantList> result;
    try {
        query.open();
        while (query.next()) {
            QVariantList row;
            for (const QString &field : fields) {
                const QVariant value = query.value(field);
                // Drivers may return a typed null; an invalid QVariant lets expectations write
                // QVariant() for any NULL column.
                row << (value.isNull() ? QVariant() : value); // a NULL compares as NULL whatever its type
            }
            result << row;
        }
    } catch (const std::exception &e) {
        qWarning("%s", e.what());
        // One row with one cell matches no expected list, so the comparison fails and the warning
        // shows the driver's message.
        return {{QStringLiteral("<failed>")}};
    }
    return result;
}

QVariantList TestStatements::column(const QStringList &lines, const Params &params, const QString &field)
{
    QVariantList values;
    for (const QVariantList &row : rows(lines, params, {field}))
        values << row.first();
    return values;
}

void TestStatements::lookupLists()
{
    // DISTINCT merges Иванов and ИВАНОВ, as a case-insensitive server does.
    QStringList lastNames;
    // Upper-casing makes the check independent of which spelling DISTINCT keeps.
    for (const QVariant &v : column(statements::lastNames(), {}, QStringLiteral("LastName")))
        lastNames << v.toString().toUpper();
    QCOMPARE(lastNames, (QStringList{QStringLiteral("ИВАНОВ"), QStringLiteral("КИМ"), QStringLiteral("КУЗНЕЦОВА"),
                                     QStringLiteral("ПЕТРОВ"), QStringLiteral("СИВЦЕВ")}));
    // "бухгалтер" before "Инженер" shows case-insensitive ordering: by code point, lower-case б
    // comes after upper-case И.
    QCOMPARE(column(statements::positions(), {}, QStringLiteral("Name")),
             (QVariantList{QStringLiteral("бухгалтер"), QStringLiteral("Инженер")}));
    QCOMPARE(column(statements::departments(), {}, QStringLiteral("NAME")),
             (QVariantList{QStringLiteral("Бухгалтерия"), QStringLiteral("Водоканал"), QStringLiteral("Завод")}));
}

void TestStatements::employeeSearch_data()
{
    QTest::addColumn<QStringList>("clauses");
    QTest::addColumn<Params>("params");
    QTest::addColumn<QStringList>("tableNumbers");

    const QString famLike = statements::lastNamePart();
    const QString podrazdList = statements::departmentList();
    const auto gender = &statements::gender;
    const QString age = statements::birthRange();
    // Midnight on 24 August, the date init sets as today, so birth(1964) is a birth exactly sixty
    // years ago.
    const auto birth = [](int year) { return QVariant(QDateTime(QDate(year, 8, 24), QTime(0, 0))); };
    const auto param = [](const char *name, const QVariant &value) {
        return std::pair<QString, QVariant>(QLatin1String(name), value);
    };

    // Ordered by department (Бухгалтерия, Водоканал, Завод), then by name.
    QTest::newRow("no criterion") << QStringList() << Params()
                                  << QStringList{"1007", "1004", "1002", "1001", "1003", "1006"};
    // Only this row sets IsRemoved itself; employeeSearch adds false for all others.
    QTest::newRow("removed only") << QStringList() << Params{param("IsRemoved", true)} << QStringList{"1005"};
    QTest::newRow("last name part ignoring case")
        << QStringList{famLike} << Params{param("FAM", QStringLiteral("ив"))} << QStringList{"1007", "1002", "1001"};
    QTest::newRow("last name equal ignoring case")
        << QStringList{statements::lastNameEqual()} << Params{param("FAM", QStringLiteral("иванов"))}
        << QStringList{"1007", "1001"};
    // Equality needs the whole name, so the part "ив" finds nobody.
    QTest::newRow("last name equal is no part") << QStringList{statements::lastNameEqual()}
                                                << Params{param("FAM", QStringLiteral("ив"))} << QStringList();
    // PODRAZD is a bar-delimited list of names; "завод" in lower case still matches.
    QTest::newRow("department list") << QStringList{podrazdList}
                                     << Params{param("PODRAZD", QStringLiteral("|Водоканал|завод|"))}
                                     << QStringList{"1001", "1003", "1006"};
    // A list with no names between the bars selects no employee.
    QTest::newRow("department list with nothing checked")
        << QStringList{podrazdList} << Params{param("PODRAZD", QStringLiteral("|"))} << QStringList();
    QTest::newRow("department by name") << QStringList{statements::departmentName()}
                                        << Params{param("PODRAZD", QStringLiteral("ВОДОКАНАЛ"))}
                                        << QStringList{"1001", "1003"};
    QTest::newRow("position part") << QStringList{statements::positionPart()}
                                   << Params{param("DOLZHNOST", QStringLiteral("БУХ"))} << QStringList{"1002"};
    QTest::newRow("table number") << QStringList{statements::tableNumber()}
                                  << Params{param("TABNUM", QStringLiteral("1004"))} << QStringList{"1004"};
    // Кузнецова's patronymic ends in an upper-case А after a blank; Ким's in neither letter.
    QTest::newRow("men") << QStringList{gender(1)} << Params() << QStringList{"1007", "1002", "1001", "1003", "1006"};
    QTest::newRow("women") << QStringList{gender(2)} << Params() << QStringList{"1004", "1006"};
    // Equal bounds select only employees born on that day, here 1001, who turns 60 today.
    QTest::newRow("60th birthday today") << QStringList{age}
                                         << Params{param("BIRTH_S", birth(1964)), param("BIRTH_PO", birth(1964))}
                                         << QStringList{"1001"};
    // Widening the bound by one year adds 1002.
    QTest::newRow("ages 59 to 60") << QStringList{age}
                                   << Params{param("BIRTH_S", birth(1964)), param("BIRTH_PO", birth(1965))}
                                   << QStringList{"1002", "1001"};
    // Bounds given in reverse order are not swapped, so no one matches.
    QTest::newRow("ages 30 to 20") << QStringList{age}
                                   << Params{param("BIRTH_S", birth(2004)), param("BIRTH_PO", birth(1994))}
                                   << QStringList();
    // Clauses combine so that both must hold: of the "ИВ" matches only 1007 and 1002 are in
    // Бухгалтерия.
    QTest::newRow("several criteria") << QStringList{famLike, podrazdList}
                                      << Params{param("FAM", QStringLiteral("ИВ")),
                                                param("PODRAZD", QStringLiteral("|Бухгалтерия|"))}
                                      << QStringList{"1007", "1002"};
}

void TestStatements::employeeSearch()
{
    QFETCH(QStringList, clauses);
    QFETCH(Params, params);
    QFETCH(QStringList, tableNumbers);
    // The search statement always takes IsRemoved, so rows that do not test removal search current
    // employees.
    if (std::none_of(params.cbegin(), params.cend(), [](const auto &p) { return p.first == u"IsRemoved"; }))
        params << std::pair<QString, QVariant>(QStringLiteral("IsRemoved"), false);
    QStringList found;
    // The false form returns one row per employee; eventsSearch uses the true form, which returns
    // event rows.
    for (const QVariant &v : column(statements::employeeSearch(false, clauses), params, QStringLiteral("TableNumber")))
        found << v.toString();
    QCOMPARE(found, tableNumbers);
}

void TestStatements::employeeSearchColumns()
{
    const QStringList fields{QStringLiteral("TableNumber"), QStringLiteral("Vozrast"),   QStringLiteral("PAUL"),
                             QStringLiteral("EmpGroup"),    QStringLiteral("GroupName"), QStringLiteral("EmpPosition"),
                             QStringLiteral("LogData"),     QStringLiteral("LogTime"),   QStringLiteral("Message"),
                             QStringLiteral("_id")};
    const QList<QVariantList> found =
        rows(statements::employeeSearch(false, {statements::tableNumber()}),
             {{QStringLiteral("IsRemoved"), false}, {QStringLiteral("TABNUM"), QStringLiteral("1001")}}, fields);
    QCOMPARE(found.size(), 1);
    const QVariantList &row = found.first();
    QCOMPARE(row[0], QVariant(QStringLiteral("1001")));
    // Read as an integer, since the driver's integer type may differ from int; 1964-08-24 to
    // 2024-08-24 is 60.
    QCOMPARE(row[1].toLongLong(), 60);
    QCOMPARE(row[2], QVariant(QStringLiteral("М")));
    QCOMPARE(row[3], QVariant(QStringLiteral("Водоканал")));
    QCOMPARE(row[4], QVariant(QStringLiteral("Завод")));
    QCOMPARE(row[5], QVariant(QStringLiteral("Инженер")));
    // LogData and LogTime carry the date and time set in init, and Message is an empty string
    // rather than NULL.
    QCOMPARE(row[6], QVariant(QStringLiteral("2024-08-24")));
    QCOMPARE(row[7], QVariant(QStringLiteral("09:05:07.123")));
    QCOMPARE(row[8], QVariant(QStringLiteral("")));
    QCOMPARE(row[9], QVariant(kIvanov));

    // No birth date: no age; no position: NULL.
    const QList<QVariantList> petrov =
        rows(statements::employeeSearch(false, {statements::tableNumber()}),
             {{QStringLiteral("IsRemoved"), false}, {QStringLiteral("TABNUM"), QStringLiteral("1003")}}, fields);
    QCOMPARE(petrov.size(), 1);
    // 1003 has no birth date, so the age is NULL, not zero.
    QVERIFY(petrov.first()[1].isNull());
    QVERIFY(petrov.first()[5].isNull());
}

void TestStatements::eventsSearch()
{
    const QStringList fields{QStringLiteral("TableNumber"), QStringLiteral("LogData"), QStringLiteral("LogTime"),
                             QStringLiteral("Message"), QStringLiteral("Turniket")};
    const QStringList range{statements::eventRange()};
    // Bounds are passed as text; PO_DATE ends on whole second 23:59:59.
    const Params params{{QStringLiteral("IsRemoved"), false},
                        {QStringLiteral("S_DATE"), QStringLiteral("2024-08-24 0:00:00")},
                        {QStringLiteral("PO_DATE"), QStringLiteral("2024-08-24 23:59:59")}};
    const QList<QVariantList> found = rows(statements::employeeSearch(true, range), params, fields);
    QStringList summary;
    for (const QVariantList &row : found)
        summary << row[0].toString() + u' ' + row[2].toString();
    // 23:59:59.500 lies after the range; the device without a name gives no row.
    QCOMPARE(summary, (QStringList{"1002 10:00:00.000", "1002 11:59:56.000", "1001 12:00:00.000", "1003 12:00:04.000",
                                   "1002 23:59:57.000", "1001 23:59:59.000"}));
    // The first event, 1002 at 10:00:00, is a "Выход" at "Турникет 2".
    QCOMPARE(found.first()[1], QVariant(QStringLiteral("2024-08-24")));
    QCOMPARE(found.first()[3], QVariant(QStringLiteral("Выход")));
    QCOMPARE(found.first()[4], QVariant(QStringLiteral("Турникет 2")));
}

void TestStatements::cardLists()
{
    const QStringList keys = statements::cardKeys();
    // Cardperiod takes three forms: two dates joined by " - ", a single date, or an empty string;
    // a key with no type gives NULL in KeysType.
    QCOMPARE(rows(keys, {{QStringLiteral("_id"), kIvanov}},
                  {QStringLiteral("KeysType"), QStringLiteral("KeyNumber"), QStringLiteral("Cardperiod"),
                   QStringLiteral("CardName")}),
             (QList<QVariantList>{
                 {QStringLiteral("Активный"), qlonglong(1001),
                  QStringLiteral("2024-01-01 00:00:00.000 - 2025-01-01 00:00:00.000"), QStringLiteral("Proximity")},
                 {QStringLiteral("Утерян"), qlonglong(1002), QStringLiteral("2023-01-01 00:00:00.000"),
                  QStringLiteral("Не определен")},
                 {QVariant(), qlonglong(1003), QStringLiteral(""), QStringLiteral("Proximity")},
             }));

    const QStringList phones = statements::phones();
    // A phone without a number still gives a row, with NULL in Tlf.
    QCOMPARE(rows(phones, {{QStringLiteral("_id"), kIvanov}}, {QStringLiteral("Tlf"), QStringLiteral("Description")}),
             (QList<QVariantList>{{QVariant(), QStringLiteral("Без кода города")},
                                  {QStringLiteral("7(495)1234567"), QStringLiteral("Рабочий")}}));

    const QStringList photo = statements::photo();
    // The blob comes back as a QByteArray, compared here by its first four bytes as stored in the
    // fixture.
    QCOMPARE(
        column(photo, {{QStringLiteral("ImageType"), 1}, {QStringLiteral("_id"), kIvanov}}, QStringLiteral("Photo")),
        QVariantList{QByteArray::fromHex("89504E47")});
}

void TestStatements::accessLevels()
{
    const QStringList ofGroup = statements::groupAccessLevels();
    QStringList names;
    for (const QVariant &v :
         column(ofGroup, {{QStringLiteral("EmployeeGroupID"), guid("0A000")}}, QStringLiteral("NAME")))
        names << v.toString();
    // Sorted here, so the check does not depend on the order the statement returns levels in.
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("Главный вход"), QStringLiteral("Склад")}));

    const QStringList ofEmployee = statements::employeeAccessLevels();
    // Employee 0E002 has one level, with an end date and a NULL description.
    QCOMPARE(rows(ofEmployee, {{QStringLiteral("EmployeeID"), guid("0E002")}},
                  {QStringLiteral("ENDDATE"), QStringLiteral("NAME"), QStringLiteral("DESCRIPTION")}),
             (QList<QVariantList>{{QStringLiteral("2025-12-31 00:00:00.000"), QStringLiteral("Склад"), QVariant()}}));
}

void TestStatements::eventHistory()
{
    const QStringList history = statements::eventHistory();
    const Params params{{QStringLiteral("EmployeeID"), kIvanov},
                        {QStringLiteral("S_DATE"), QStringLiteral("2024-08-23 00:00:00")},
                        {QStringLiteral("PO_DATE"), QStringLiteral("2024-08-24 23:59:59")}};
    // Log 6 is at a device without a name, log 2 at 23:59:59.500.
    QCOMPARE(rows(history, params, {QStringLiteral("_id"), QStringLiteral("DateTime"), QStringLiteral("Value")}),
             (QList<QVariantList>{
                 {qlonglong(8), QStringLiteral("2024-08-24 12:00:00.000"), QStringLiteral("Проходная 1")},
                 {qlonglong(1), QStringLiteral("2024-08-24 23:59:59.000"), QStringLiteral("Проходная 1")},
             }));
}

void TestStatements::companionHeaderAndDevices()
{
    const QStringList header = statements::companionHeader();
    const QStringList fields{QStringLiteral("FullName"), QStringLiteral("GroupName"), QStringLiteral("PositionName"),
                             QStringLiteral("IsLocked")};
    // FullName joins last name, first name and patronymic with single blanks; IsLocked comes back
    // as an integer.
    QCOMPARE(rows(header, {{QStringLiteral("_id"), guid("0E002")}}, fields),
             (QList<QVariantList>{{QStringLiteral("Сивцев Андрей Павлович"), QStringLiteral("Бухгалтерия"),
                                   QStringLiteral("бухгалтер"), qlonglong(1)}}));
    // An unknown id gives no row rather than a row of NULLs.
    QCOMPARE(rows(header, {{QStringLiteral("_id"), guid("0EEEE")}}, fields), QList<QVariantList>());

    // Devices with events dated yesterday or today by the database's clock.
    const QStringList devices = companions::DeviceListStatement::statementLines();
    // At 00:00:01 on the 25th, yesterday is the 24th, so both devices with events that day are
    // listed.
    m_env->setNow(QDateTime(QDate(2024, 8, 25), QTime(0, 0, 1)));
    QCOMPARE(column(devices, {}, QStringLiteral("Value")),
             (QVariantList{QStringLiteral("Проходная 1"), QStringLiteral("Турникет 2")}));
    // On the 26th, yesterday is the 25th; only Проходная 1 has an event then, the midnight pass.
    m_env->setNow(QDateTime(QDate(2024, 8, 26), QTime(23, 59, 59)));
    QCOMPARE(column(devices, {}, QStringLiteral("Value")), QVariantList{QStringLiteral("Проходная 1")});
}

void TestStatements::companionSearch_data()
{
    // Seconds after and before each of Иванов's passes; statementLines takes them in the order
    // before, after.
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("times");

    // Иванов passes at 12:00:00, 23:59:59, 23:59:59.500 and at midnight; others 4 s before and after
    // 12:00:00 and 2 s before 23:59:59 (at another device).
    QTest::newRow("5 s before, 3 s after")
        << 3 << 5 << QString() << QStringList{"11:59:56.000", "12:00:00.000", "23:59:57.000", "23:59:57.000",
                                              "23:59:57.000", "23:59:59.000", "23:59:59.000", "23:59:59.000"};
    // Shrinking the lead to 3 s drops the pass 4 s before 12:00:00.
    QTest::newRow("3 s either side") << 3 << 3 << QString()
                                     << QStringList{"12:00:00.000", "23:59:57.000", "23:59:57.000", "23:59:57.000",
                                                    "23:59:59.000", "23:59:59.000", "23:59:59.000"};
    // Filtering by device, named in lower case, drops the three 23:59:57 passes at the other
    // device.
    QTest::newRow("one device, named in another case")
        << 3 << 5 << QStringLiteral("проходная 1")
        << QStringList{"11:59:56.000", "12:00:00.000", "23:59:59.000", "23:59:59.000", "23:59:59.000"};
}

void TestStatements::companionSearch()
{
    QFETCH(int, after);
    QFETCH(int, before);
    QFETCH(QString, device);
    QFETCH(QStringList, times);
    // The search window covers all of 24 August up to 23:59:59.
    Params params{{QStringLiteral("EmployeeID"), kIvanov},
                  {QStringLiteral("DateS"), QStringLiteral("2024-08-24 00:00:00")},
                  {QStringLiteral("DatePo"), QStringLiteral("2024-08-24 23:59:59")}};
    // The Turniket parameter is bound only when the statement is built with its device clause, the
    // third argument below.
    if (!device.isEmpty())
        params << std::pair<QString, QVariant>(QStringLiteral("Turniket"), device);
    QStringList found;
    for (const QVariant &v : column(companions::CompanionStatement::statementLines(before, after, !device.isEmpty()),
                                    params, QStringLiteral("DateTime")))
        found << v.toString().mid(11);
    QCOMPARE(found, times);
}

void TestStatements::reportAndGallery()
{
    const QStringList report = statements::report();
    const QStringList fields{QStringLiteral("LastName"), QStringLiteral("GroupName"), QStringLiteral("PAUL"),
                             QStringLiteral("Vozrast"), QStringLiteral("Photo")};
    // GroupName joins the parent department and the employee's own with a slash; Photo is the
    // first four bytes of the fixture's image.
    QCOMPARE(rows(report, {{QStringLiteral("ID"), kIvanov}}, fields),
             (QList<QVariantList>{{QStringLiteral("Иванов"), QStringLiteral("Завод/Водоканал"), QStringLiteral("М"),
                                   qlonglong(60), QByteArray::fromHex("FFD8FFE0")}}));
    // A department at the top has no parent: the joined name is NULL, as + with a NULL gives.
    QCOMPARE(rows(report, {{QStringLiteral("ID"), guid("0E006")}}, fields),
             (QList<QVariantList>{{QStringLiteral("Ким"), QVariant(), QStringLiteral("?"), QVariant(), QVariant()}}));

    const QStringList gallery = statements::galleryPhoto();
    // The gallery returns the same image bytes as the report for this employee.
    QCOMPARE(column(gallery, {{QStringLiteral("PERSONAL_ID"), kIvanov}}, QStringLiteral("PHOTO")),
             QVariantList{QByteArray::fromHex("FFD8FFE0")});
}

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestStatements)
#include "tst_statements.moc"
