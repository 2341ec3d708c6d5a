// ctest-label: db
// Every statement the program sends, written once in T-SQL, run unchanged on the embedded SQLite
// ACS database through the connection and query objects the program uses.
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Query.h"
#include "support/AcsFixture.h"
#include "support/TestEnvironment.h"

#include <QTest>

#include <algorithm>

namespace {

QString guid(const char *tail)
{
    return QStringLiteral("{00000000-0000-0000-0000-0000000%1}").arg(QLatin1String(tail));
}

const QString kIvanov = guid("0E001");

// The employee search: fixed lines, the mode's lines, the criteria line and the order.
QStringList searchStatement(bool events, const QStringList &clauses)
{
    QStringList lines{
        QStringLiteral("SELECT e1._id, e1.LastName, e1.FirstName, e1.SecondName, e1.FullName, e1.ResidentialAddress, "),
        QStringLiteral("e1.PassportDateOfBirth, e1.TableNumber, e1.Comment, e1.IsAccessLevelsInherited, "
                       "e1.IsWorkSchedulesInherited, "),
        QStringLiteral("e1.CreationDateTime, e1.ModificationDateTime, e1.IsLocked, e1.EmployeeGroupID, "),
        QStringLiteral("eg1.Name as EmpGroup, eg1.PARENTID, "),
        QStringLiteral("eg1.IsAccessLevelsInherited AS IsGROUPAccessLevelsInherited, eg1.IsWorkSchedulesInherited as "
                       "IsGROUPWorkSchedulesInherited, "),
        QStringLiteral("ep1.Name as EmpPosition, eg2.Name as GroupName, "),
        QStringLiteral("FLOOR(DATEDIFF(DAY, e1.PassportDateOfBirth, GETDATE()) / 365.25) AS Vozrast, "),
        QStringLiteral("case RIGHT(ltrim(rtrim(e1.SecondName)), 1) when 'а' then 'Ж' when 'ч' then 'М' else '?' end AS "
                       "PAUL, "),
        events ? QStringLiteral("cast(l1.DateTime as DATE) AS LogData, cast(l1.DateTime as time) AS LogTime, "
                                "l1.Message, l1.Details, p1.Value AS Turniket ")
               : QStringLiteral("cast(GETDATE() as DATE) AS LogData, cast(GETDATE() as time) AS LogTime, cast('' as "
                                "nvarchar) AS Message, cast('' as nvarchar) AS Details, cast('' as nvarchar) AS "
                                "Turniket "),
        QStringLiteral("FROM Employee e1 "),
        QStringLiteral("INNER JOIN EmployeeGroup eg1 ON e1.EmployeeGroupID = eg1._id "),
        QStringLiteral("LEFT JOIN EmployeeGroup eg2 ON eg1.ParentID = eg2._ID "),
        QStringLiteral("LEFT JOIN EmployeePosition ep1 ON e1.EmployeePositionID = ep1._id "),
    };
    if (events) {
        lines << QStringLiteral("inner join Log l1 on e1._id = l1.EmployeeID ")
              << QStringLiteral("inner join Property p1 on l1.DriverID = p1._idResource ")
              << QStringLiteral("WHERE (p1.PropertyName = 'Name') AND (e1.IsRemoved = :IsRemoved) ");
    } else {
        lines << QStringLiteral("WHERE (e1.IsRemoved = :IsRemoved)");
    }
    lines << (clauses.isEmpty() ? QString() : QStringLiteral(" AND ") + clauses.join(QStringLiteral(" AND ")));
    lines << (events ? QStringLiteral(" ORDER BY l1.DateTime")
                     : QStringLiteral(" ORDER BY eg1.Name, e1.LastName, e1.FirstName, e1.SecondName"));
    return lines;
}

// The companion search with its two second counts written into the text.
QStringList companionStatement(int after, int before, bool oneDevice)
{
    QStringList lines{
        QStringLiteral(
            "select l1.EmployeeID, l1.DateTime, l1.Message, l1.Details, p1.Value as fTurniket, e1.FullName,  "
            "eg1.Name as fGroup, ep1.Name as fPosition  from Log l1 "),
        QStringLiteral(
            "inner join Log l2 on l2.DateTime between DateAdd(ss,-%1,l1.DateTime) and DateAdd(ss,%2,l1.DateTime) ")
            .arg(after)
            .arg(before),
        QStringLiteral("inner join Employee e1 on l1.EmployeeID = e1._id "),
        QStringLiteral("inner join EmployeeGroup eg1 ON e1.EmployeeGroupID = eg1._id "),
        QStringLiteral("inner join Property p1 on l1.DriverID = p1._idResource "),
        QStringLiteral("LEFT JOIN EmployeePosition ep1 ON e1.EmployeePositionID = ep1._id "),
        QStringLiteral("where (p1.PropertyName = 'Name') AND "),
        QStringLiteral(
            "(l2.EmployeeID = :EmployeeID) AND (l1.DateTime BETWEEN CAST(:DateS AS DATETIME2) AND CAST(:DatePo "
            "AS DATETIME2))"),
    };
    if (oneDevice)
        lines << QStringLiteral(" AND (p1.Value = :Turniket) ");
    lines << QStringLiteral("order by l1.DateTime ");
    return lines;
}

using Params = QList<std::pair<QString, QVariant>>;

} // namespace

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
    QVariantList column(const QStringList &lines, const Params &params, const QString &field);

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<db::Connection> m_connection;
};

void TestStatements::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    const QString file =
        createAcsFixture(m_env->folder() + QStringLiteral("/acs.sqlite"), {QStringLiteral("dialect.sql")});
    m_connection = std::make_unique<db::Connection>();
    db::ConnectionParams params;
    params.server = file;
    params.driverId = QStringLiteral("SQLite");
    m_connection->setConnectionString(db::buildConnectionString(params));
    m_connection->open();
}

void TestStatements::init()
{
    m_env->setNow(QDateTime(QDate(2024, 8, 24), QTime(9, 5, 7, 123)));
}

QList<QVariantList> TestStatements::rows(const QStringList &lines, const Params &params, const QStringList &fields)
{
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
                row << (value.isNull() ? QVariant() : value); // a NULL compares as NULL whatever its type
            }
            result << row;
        }
    } catch (const std::exception &e) {
        qWarning("%s", e.what());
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
    for (const QVariant &v :
         column({QStringLiteral("SELECT DISTINCT LastName FROM Employee WHERE IsRemoved = 0 ORDER BY "
                                "LastName")},
                {}, QStringLiteral("LastName")))
        lastNames << v.toString().toUpper();
    QCOMPARE(lastNames, (QStringList{QStringLiteral("ИВАНОВ"), QStringLiteral("КИМ"), QStringLiteral("КУЗНЕЦОВА"),
                                     QStringLiteral("ПЕТРОВ"), QStringLiteral("СИВЦЕВ")}));
    QCOMPARE(column({QStringLiteral("SELECT DISTINCT Name FROM EmployeePosition WHERE IsRemoved = 0 ORDER BY Name")},
                    {}, QStringLiteral("Name")),
             (QVariantList{QStringLiteral("бухгалтер"), QStringLiteral("Инженер")}));
    QCOMPARE(column({QStringLiteral("SELECT DISTINCT NAME FROM EmployeeGroup WHERE IsRemoved = 0 ORDER BY NAME")}, {},
                    QStringLiteral("NAME")),
             (QVariantList{QStringLiteral("Бухгалтерия"), QStringLiteral("Водоканал"), QStringLiteral("Завод")}));
}

void TestStatements::employeeSearch_data()
{
    QTest::addColumn<QStringList>("clauses");
    QTest::addColumn<Params>("params");
    QTest::addColumn<QStringList>("tableNumbers");

    const QString famLike = QStringLiteral("(upper(e1.LastName) LIKE upper('%'+:FAM+'%'))");
    const QString podrazdList = QStringLiteral("(:PODRAZD LIKE '%|'+eg1.Name+'|%')");
    const auto gender = [](int kept) {
        return QStringLiteral("(case RIGHT(ltrim(rtrim(e1.SecondName)), 1) when 'а' then 2 when 'ч' then 1 else %1 end "
                              "= %1)")
            .arg(kept);
    };
    const QString age = QStringLiteral("((e1.PassportDateOfBirth IS NOT NULL) AND (e1.PassportDateOfBirth >= :BIRTH_S) "
                                       "AND (e1.PassportDateOfBirth <= :BIRTH_PO))");
    const auto birth = [](int year) { return QVariant(QDateTime(QDate(year, 8, 24), QTime(0, 0))); };
    const auto param = [](const char *name, const QVariant &value) {
        return std::pair<QString, QVariant>(QLatin1String(name), value);
    };

    // Ordered by department (Бухгалтерия, Водоканал, Завод), then by name.
    QTest::newRow("no criterion") << QStringList() << Params()
                                  << QStringList{"1007", "1004", "1002", "1001", "1003", "1006"};
    QTest::newRow("removed only") << QStringList() << Params{param("IsRemoved", true)} << QStringList{"1005"};
    QTest::newRow("last name part ignoring case")
        << QStringList{famLike} << Params{param("FAM", QStringLiteral("ив"))} << QStringList{"1007", "1002", "1001"};
    QTest::newRow("last name equal ignoring case")
        << QStringList{QStringLiteral("(e1.LastName = :FAM)")} << Params{param("FAM", QStringLiteral("иванов"))}
        << QStringList{"1007", "1001"};
    QTest::newRow("last name equal is no part") << QStringList{QStringLiteral("(e1.LastName = :FAM)")}
                                                << Params{param("FAM", QStringLiteral("ив"))} << QStringList();
    QTest::newRow("department list") << QStringList{podrazdList}
                                     << Params{param("PODRAZD", QStringLiteral("|Водоканал|завод|"))}
                                     << QStringList{"1001", "1003", "1006"};
    QTest::newRow("department list with nothing checked")
        << QStringList{podrazdList} << Params{param("PODRAZD", QStringLiteral("|"))} << QStringList();
    QTest::newRow("department by name") << QStringList{QStringLiteral("(eg1.Name = :PODRAZD)")}
                                        << Params{param("PODRAZD", QStringLiteral("ВОДОКАНАЛ"))}
                                        << QStringList{"1001", "1003"};
    QTest::newRow("position part") << QStringList{QStringLiteral("(upper(ep1.Name) LIKE upper('%'+:DOLZHNOST+'%'))")}
                                   << Params{param("DOLZHNOST", QStringLiteral("БУХ"))} << QStringList{"1002"};
    QTest::newRow("table number") << QStringList{QStringLiteral("(e1.TableNumber = :TABNUM)")}
                                  << Params{param("TABNUM", QStringLiteral("1004"))} << QStringList{"1004"};
    // Кузнецова's patronymic ends in an upper-case А after a blank; Ким's in neither letter.
    QTest::newRow("men") << QStringList{gender(1)} << Params() << QStringList{"1007", "1002", "1001", "1003", "1006"};
    QTest::newRow("women") << QStringList{gender(2)} << Params() << QStringList{"1004", "1006"};
    QTest::newRow("60th birthday today") << QStringList{age}
                                         << Params{param("BIRTH_S", birth(1964)), param("BIRTH_PO", birth(1964))}
                                         << QStringList{"1001"};
    QTest::newRow("ages 59 to 60") << QStringList{age}
                                   << Params{param("BIRTH_S", birth(1964)), param("BIRTH_PO", birth(1965))}
                                   << QStringList{"1002", "1001"};
    QTest::newRow("ages 30 to 20") << QStringList{age}
                                   << Params{param("BIRTH_S", birth(2004)), param("BIRTH_PO", birth(1994))}
                                   << QStringList();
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
    if (std::none_of(params.cbegin(), params.cend(), [](const auto &p) { return p.first == u"IsRemoved"; }))
        params << std::pair<QString, QVariant>(QStringLiteral("IsRemoved"), false);
    QStringList found;
    for (const QVariant &v : column(searchStatement(false, clauses), params, QStringLiteral("TableNumber")))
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
        rows(searchStatement(false, {QStringLiteral("(e1.TableNumber = :TABNUM)")}),
             {{QStringLiteral("IsRemoved"), false}, {QStringLiteral("TABNUM"), QStringLiteral("1001")}}, fields);
    QCOMPARE(found.size(), 1);
    const QVariantList &row = found.first();
    QCOMPARE(row[0], QVariant(QStringLiteral("1001")));
    QCOMPARE(row[1].toLongLong(), 60);
    QCOMPARE(row[2], QVariant(QStringLiteral("М")));
    QCOMPARE(row[3], QVariant(QStringLiteral("Водоканал")));
    QCOMPARE(row[4], QVariant(QStringLiteral("Завод")));
    QCOMPARE(row[5], QVariant(QStringLiteral("Инженер")));
    QCOMPARE(row[6], QVariant(QStringLiteral("2024-08-24")));
    QCOMPARE(row[7], QVariant(QStringLiteral("09:05:07.123")));
    QCOMPARE(row[8], QVariant(QStringLiteral("")));
    QCOMPARE(row[9], QVariant(kIvanov));

    // No birth date: no age; no position: NULL.
    const QList<QVariantList> petrov =
        rows(searchStatement(false, {QStringLiteral("(e1.TableNumber = :TABNUM)")}),
             {{QStringLiteral("IsRemoved"), false}, {QStringLiteral("TABNUM"), QStringLiteral("1003")}}, fields);
    QCOMPARE(petrov.size(), 1);
    QVERIFY(petrov.first()[1].isNull());
    QVERIFY(petrov.first()[5].isNull());
}

void TestStatements::eventsSearch()
{
    const QStringList fields{QStringLiteral("TableNumber"), QStringLiteral("LogData"), QStringLiteral("LogTime"),
                             QStringLiteral("Message"), QStringLiteral("Turniket")};
    const QStringList range{QStringLiteral("(l1.DateTime BETWEEN CAST(:S_DATE AS DATETIME2) AND  CAST(:PO_DATE AS "
                                           "DATETIME2))")};
    const Params params{{QStringLiteral("IsRemoved"), false},
                        {QStringLiteral("S_DATE"), QStringLiteral("2024-08-24 0:00:00")},
                        {QStringLiteral("PO_DATE"), QStringLiteral("2024-08-24 23:59:59")}};
    const QList<QVariantList> found = rows(searchStatement(true, range), params, fields);
    QStringList summary;
    for (const QVariantList &row : found)
        summary << row[0].toString() + u' ' + row[2].toString();
    // 23:59:59.500 lies after the range; the device without a name gives no row.
    QCOMPARE(summary, (QStringList{"1002 10:00:00.000", "1002 11:59:56.000", "1001 12:00:00.000", "1003 12:00:04.000",
                                   "1002 23:59:57.000", "1001 23:59:59.000"}));
    QCOMPARE(found.first()[1], QVariant(QStringLiteral("2024-08-24")));
    QCOMPARE(found.first()[3], QVariant(QStringLiteral("Выход")));
    QCOMPARE(found.first()[4], QVariant(QStringLiteral("Турникет 2")));
}

void TestStatements::cardLists()
{
    const QStringList keys{
        QStringLiteral("SELECT a1.AssignmentModificationDateTime, case when a1.AssignmentModificationType = 0 then "
                       "'Активный' when "),
        QStringLiteral("a1.AssignmentModificationType = 1 then 'Удален' when a1.AssignmentModificationType = 2 then "
                       "'Утерян' end as KeysType, "),
        QStringLiteral("k1.KeyNumber, concat(cast(k1.StartDate as nvarchar),' - '+cast(k1.EndDate as nvarchar)) as "
                       "Cardperiod, "),
        QStringLiteral("case when c1.Name is null then 'Не определен' else c1.Name end AS CardName FROM "
                       "[AcsKey2EmployeeAssignment] a1 "),
        QStringLiteral("inner join [AcsKeys] k1 on a1.AcsKeyId = k1.[KeyNumber] "),
        QStringLiteral("left join [CardType] c1 on k1.CardTypeID = c1._id "),
        QStringLiteral("WHERE a1.EmployeeId = :_id ORDER BY AssignmentModificationType "),
    };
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

    const QStringList phones{
        QStringLiteral("SELECT Description, [CountryCode]+'('+[CityCode]+')'+[Number] as Tlf from [PhoneNumbers] "),
        QStringLiteral("WHERE EmployeeId = :_id ORDER BY [PhoneOrder] "),
    };
    QCOMPARE(rows(phones, {{QStringLiteral("_id"), kIvanov}}, {QStringLiteral("Tlf"), QStringLiteral("Description")}),
             (QList<QVariantList>{{QVariant(), QStringLiteral("Без кода города")},
                                  {QStringLiteral("7(495)1234567"), QStringLiteral("Рабочий")}}));

    const QStringList photo{QStringLiteral(
        "SELECT EmployeeID, Photo FROM EmployeePhoto WHERE EmployeeImageType = :ImageType and EmployeeID = :_id")};
    QCOMPARE(
        column(photo, {{QStringLiteral("ImageType"), 1}, {QStringLiteral("_id"), kIvanov}}, QStringLiteral("Photo")),
        QVariantList{QByteArray::fromHex("89504E47")});
}

void TestStatements::accessLevels()
{
    const QStringList ofGroup{
        QStringLiteral("SELECT A.ENDDATE, AL1.NAME, AL1.DESCRIPTION FROM EmployeeGroupAcsAccessLevel A "),
        QStringLiteral("INNER JOIN AcsAccessLevel AL1 ON A.AcsAccessLevelID = AL1._ID "),
        QStringLiteral("WHERE A.EmployeeGroupID = :EmployeeGroupID "),
    };
    QStringList names;
    for (const QVariant &v :
         column(ofGroup, {{QStringLiteral("EmployeeGroupID"), guid("0A000")}}, QStringLiteral("NAME")))
        names << v.toString();
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("Главный вход"), QStringLiteral("Склад")}));

    const QStringList ofEmployee{
        QStringLiteral("SELECT A.ENDDATE, AL1.NAME, AL1.DESCRIPTION FROM EmployeeAcsAccessLevel A "),
        QStringLiteral("INNER JOIN AcsAccessLevel AL1 ON A.AcsAccessLevelID = AL1._ID "),
        QStringLiteral("WHERE A.EmployeeID = :EmployeeID "),
    };
    QCOMPARE(rows(ofEmployee, {{QStringLiteral("EmployeeID"), guid("0E002")}},
                  {QStringLiteral("ENDDATE"), QStringLiteral("NAME"), QStringLiteral("DESCRIPTION")}),
             (QList<QVariantList>{{QStringLiteral("2025-12-31 00:00:00.000"), QStringLiteral("Склад"), QVariant()}}));
}

void TestStatements::eventHistory()
{
    const QStringList history{
        QStringLiteral("SELECT l1._id, l1.DateTime, l1.Message, l1.Details, p1.Value FROM Log l1 "),
        QStringLiteral("inner join Property p1 on l1.DriverID = p1._idResource "),
        QStringLiteral("WHERE (p1.PropertyName = 'Name') AND (l1.EmployeeID = :EmployeeID) AND "),
        QStringLiteral("(l1.DateTime BETWEEN CAST(:S_DATE AS DATETIME2) AND  CAST(:PO_DATE AS DATETIME2)) "),
        QStringLiteral("ORDER BY l1.DateTime"),
    };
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
    const QStringList header{
        QStringLiteral("select eg.Name as GroupName, ep.Name as PositionName, e.FullName, e.IsLocked from Employee e "),
        QStringLiteral("left join EmployeeGroup eg on e.EmployeeGroupID = eg._id "),
        QStringLiteral("left join EmployeePosition ep on e.EmployeePositionID = ep._id "),
        QStringLiteral("where e._id = :_id"),
    };
    const QStringList fields{QStringLiteral("FullName"), QStringLiteral("GroupName"), QStringLiteral("PositionName"),
                             QStringLiteral("IsLocked")};
    QCOMPARE(rows(header, {{QStringLiteral("_id"), guid("0E002")}}, fields),
             (QList<QVariantList>{{QStringLiteral("Сивцев Андрей Павлович"), QStringLiteral("Бухгалтерия"),
                                   QStringLiteral("бухгалтер"), qlonglong(1)}}));
    QCOMPARE(rows(header, {{QStringLiteral("_id"), guid("0EEEE")}}, fields), QList<QVariantList>());

    // Devices with events dated yesterday or today by the database's clock.
    const QStringList devices{QStringLiteral(
        "select distinct p1.Value, p1._idResource from Log l1 inner join Property p1 on l1.DriverID = p1._idResource "
        "and p1.PropertyName = 'Name' where CAST(l1.DateTime AS DATE) BETWEEN CAST(DATEADD(day, -1, getdate()) AS "
        "DATE) AND CAST(getdate() AS DATE) order by p1.Value")};
    m_env->setNow(QDateTime(QDate(2024, 8, 25), QTime(0, 0, 1)));
    QCOMPARE(column(devices, {}, QStringLiteral("Value")),
             (QVariantList{QStringLiteral("Проходная 1"), QStringLiteral("Турникет 2")}));
    m_env->setNow(QDateTime(QDate(2024, 8, 26), QTime(23, 59, 59)));
    QCOMPARE(column(devices, {}, QStringLiteral("Value")), QVariantList{QStringLiteral("Проходная 1")});
}

void TestStatements::companionSearch_data()
{
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("times");

    // Иванов passes at 12:00:00, 23:59:59, 23:59:59.500 and at midnight; others 4 s before and after
    // 12:00:00 and 2 s before 23:59:59 (at another device).
    QTest::newRow("5 s before, 3 s after")
        << 3 << 5 << QString() << QStringList{"11:59:56.000", "12:00:00.000", "23:59:57.000", "23:59:57.000",
                                              "23:59:57.000", "23:59:59.000", "23:59:59.000", "23:59:59.000"};
    QTest::newRow("3 s either side") << 3 << 3 << QString()
                                     << QStringList{"12:00:00.000", "23:59:57.000", "23:59:57.000", "23:59:57.000",
                                                    "23:59:59.000", "23:59:59.000", "23:59:59.000"};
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
    Params params{{QStringLiteral("EmployeeID"), kIvanov},
                  {QStringLiteral("DateS"), QStringLiteral("2024-08-24 00:00:00")},
                  {QStringLiteral("DatePo"), QStringLiteral("2024-08-24 23:59:59")}};
    if (!device.isEmpty())
        params << std::pair<QString, QVariant>(QStringLiteral("Turniket"), device);
    QStringList found;
    for (const QVariant &v :
         column(companionStatement(after, before, !device.isEmpty()), params, QStringLiteral("DateTime")))
        found << v.toString().mid(11);
    QCOMPARE(found, times);
}

void TestStatements::reportAndGallery()
{
    const QStringList report{
        QStringLiteral("SELECT e1.*, eg1.Name as EmpGroup, eg1.PARENTID, "),
        QStringLiteral("eg1.IsAccessLevelsInherited AS IsGROUPAccessLevelsInherited, eg1.IsWorkSchedulesInherited as "
                       "IsGROUPWorkSchedulesInherited, "),
        QStringLiteral("ep1.Name as EmpPosition, eg2.Name +'/'+eg1.Name as GroupName, "),
        QStringLiteral("case RIGHT(ltrim(rtrim(e1.SecondName)), 1) when 'а' then 'Ж' when 'ч' then 'М' else '?' end AS "
                       "PAUL, "),
        QStringLiteral("FLOOR(DATEDIFF(DAY, e1.PassportDateOfBirth, GETDATE()) / 365.25) AS Vozrast,  "),
        QStringLiteral("ph1.Photo "),
        QStringLiteral("FROM Employee e1 "),
        QStringLiteral("LEFT JOIN EmployeeGroup eg1 ON e1.EmployeeGroupID = eg1._id "),
        QStringLiteral("LEFT JOIN EmployeeGroup eg2 ON eg1.ParentID = eg2._ID "),
        QStringLiteral("LEFT JOIN EmployeePosition ep1 ON e1.EmployeePositionID = ep1._id "),
        QStringLiteral("LEFT JOIN EmployeePhoto ph1 on e1._id = ph1.EmployeeID and ph1.EmployeeImageType = 0 "),
        QStringLiteral("WHERE E1._ID = :ID"),
    };
    const QStringList fields{QStringLiteral("LastName"), QStringLiteral("GroupName"), QStringLiteral("PAUL"),
                             QStringLiteral("Vozrast"), QStringLiteral("Photo")};
    QCOMPARE(rows(report, {{QStringLiteral("ID"), kIvanov}}, fields),
             (QList<QVariantList>{{QStringLiteral("Иванов"), QStringLiteral("Завод/Водоканал"), QStringLiteral("М"),
                                   qlonglong(60), QByteArray::fromHex("FFD8FFE0")}}));
    // A department at the top has no parent: the joined name is NULL, as + with a NULL gives.
    QCOMPARE(rows(report, {{QStringLiteral("ID"), guid("0E006")}}, fields),
             (QList<QVariantList>{{QStringLiteral("Ким"), QVariant(), QStringLiteral("?"), QVariant(), QVariant()}}));

    const QStringList gallery{QStringLiteral(
        "SELECT _ID, PHOTO FROM EmployeePhoto  WHERE EmployeeImageType = 0 and EmployeeID = :PERSONAL_ID")};
    QCOMPARE(column(gallery, {{QStringLiteral("PERSONAL_ID"), kIvanov}}, QStringLiteral("PHOTO")),
             QVariantList{QByteArray::fromHex("FFD8FFE0")});
}

QTEST_MAIN(TestStatements)
#include "tst_statements.moc"
