// ctest-label: core
// The search statement built from the dialog's criteria: its lines, criteria line and parameters.
#include "app/Error.h"
#include "search/BirthBounds.h"
#include "search/SearchStatement.h"

#include <QTest>

using search::BirthBounds;
using search::SearchCriteria;
using search::SearchParameter;
using search::SearchStatement;

// Registering SearchCriteria as a metatype lets it be a QTest data column and come back out
// through QFETCH.
Q_DECLARE_METATYPE(SearchCriteria)

namespace {

// A fixed "today" makes the birth bounds reproducible: on 2024-08-24, ages 10 to 60 give births
// from 1964-08-24 to 2014-08-24.
const QDate kToday(2024, 8, 24);

// Birth bounds are compared as QDateTime values at 00:00, so expected bounds are built the same
// way.
QDateTime midnight(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0));
}

// IsRemoved is the first parameter of every expected list; its default of false matches a default
// SearchCriteria.
SearchParameter removed(bool value = false)
{
    return {QStringLiteral("IsRemoved"), value};
}

// Builds a named text parameter, taking the name from a Latin-1 literal.
SearchParameter text(const char *name, const QString &value)
{
    return {QLatin1String(name), value};
}

// Lines 1 to 8 and 10 to 13 of both modes.
QStringList head(const QString &modeLine)
{
    return {
        "SELECT e1._id, e1.LastName, e1.FirstName, e1.SecondName, e1.FullName, e1.ResidentialAddress, ",
        "e1.PassportDateOfBirth, e1.TableNumber, e1.Comment, e1.IsAccessLevelsInherited, e1.IsWorkSchedulesInherited, ",
        "e1.CreationDateTime, e1.ModificationDateTime, e1.IsLocked, e1.EmployeeGroupID, ",
        "eg1.Name as EmpGroup, eg1.PARENTID, ",
        "eg1.IsAccessLevelsInherited AS IsGROUPAccessLevelsInherited, eg1.IsWorkSchedulesInherited as "
        "IsGROUPWorkSchedulesInherited, ",
        "ep1.Name as EmpPosition, eg2.Name as GroupName, ",
        "(DATEDIFF(YEAR, e1.PassportDateOfBirth, GETDATE()) - CASE WHEN DATEDIFF(DAY, e1.PassportDateOfBirth, "
        "DATEADD(YEAR, -DATEDIFF(YEAR, e1.PassportDateOfBirth, GETDATE()), GETDATE())) < 0 THEN 1 ELSE 0 END) AS Vozrast, ",
        "case RIGHT(ltrim(rtrim(e1.SecondName)), 1) when N'а' then N'Ж' when N'ч' then N'М' else N'?' end AS PAUL, ",
        modeLine,
        "FROM Employee e1 ",
        "INNER JOIN EmployeeGroup eg1 ON e1.EmployeeGroupID = eg1._id ",
        "LEFT JOIN EmployeeGroup eg2 ON eg1.ParentID = eg2._ID ",
        "LEFT JOIN EmployeePosition ep1 ON e1.EmployeePositionID = ep1._id ",
    };
}

} // namespace

// Each private slot is a QTest case; each _data slot supplies rows to the slot of the same name.
class TestSearchStatement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void criteria_data();
    void criteria();
    void employeeModeStatement();
    void eventsModeStatement();
    void eventsWithoutDateFails();
    void birthBounds_data();
    void birthBounds();
    void wholeMonths_data();
    void wholeMonths();
};

// Columns are the criteria, the expected criteria line (the statement's second-to-last line) and
// the expected parameters in their exact order.
void TestSearchStatement::criteria_data()
{
    QTest::addColumn<SearchCriteria>("criteria");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QList<SearchParameter>>("parameters");

    SearchCriteria c;
    // Default criteria add no clause at all, only the IsRemoved parameter set to false.
    QTest::newRow("no criterion") << c << QString() << QList<SearchParameter>{removed()};
    c.removed = true;
    // The removed flag changes only the IsRemoved value, never the criteria line.
    QTest::newRow("removed") << c << QString() << QList<SearchParameter>{removed(true)};

    // Table of the text criteria, so that one loop builds rows for every field instead of
    // repeating them by hand.
    struct Text
    {
        const char *tag;
        // Pointer to member that selects which SearchCriteria string the row fills.
        QString SearchCriteria::*field;
        const char *parameter;
        QString like;
        QString equal;
    };
    // like is the clause expected with substring on, equal the one with it off.
    const Text texts[] = {
        {"last name", &SearchCriteria::lastName, "FAM", "(upper(e1.LastName) LIKE upper('%'+:FAM+'%'))",
         "(e1.LastName = :FAM)"},
        {"first name", &SearchCriteria::firstName, "NAME", "(upper(e1.FirstName) LIKE upper('%'+:NAME+'%'))",
         "(e1.FirstName = :NAME)"},
        {"patronymic", &SearchCriteria::secondName, "OTCH", "(upper(e1.SecondName) LIKE upper('%'+:OTCH+'%'))",
         "(e1.SecondName = :OTCH)"},
        {"position", &SearchCriteria::position, "DOLZHNOST", "(upper(ep1.Name) LIKE upper('%'+:DOLZHNOST+'%'))",
         "(ep1.Name = :DOLZHNOST)"},
        // The table number is always compared whole.
        {"table number", &SearchCriteria::tableNumber, "TABNUM", "(e1.TableNumber = :TABNUM)",
         "(e1.TableNumber = :TABNUM)"},
    };
    // Five fields times substring on and off gives ten rows. Each expects " AND " plus one clause,
    // and parameters of IsRemoved followed by the field's own parameter holding "ив".
    for (const Text &t : texts) {
        for (const bool substring : {true, false}) {
            SearchCriteria one;
            // Writes the value through the member pointer into the chosen field only.
            one.*t.field = QStringLiteral("ив");
            one.substring = substring;
            QTest::addRow("%s, substring %s", t.tag, substring ? "on" : "off")
                << one << " AND " + (substring ? t.like : t.equal)
                << QList<SearchParameter>{removed(), text(t.parameter, QStringLiteral("ив"))};
        }
    }

    // The department value is a pipe-delimited list. The clause escapes [, % and _ in the group
    // name with brackets so SQL Server LIKE takes them literally, and wraps the name in pipes so
    // it matches only a whole entry. Example: the name "Цех [1]" becomes the pattern '%|Цех
    // [[]1]|%', which matches "|Цех [1]|Склад_%|".
    const QString list = "(:PODRAZD LIKE '%|'+REPLACE(REPLACE(REPLACE(eg1.Name, '[', '[[]'), '%', '[%]'), '_', "
                         "'[_]')+'|%')";
    const auto department = [](const QString &value, bool substring) {
        SearchCriteria one;
        one.department = value;
        one.substring = substring;
        return one;
    };
    // The parameter carries the list unchanged; the escaping happens only on the column side.
    QTest::newRow("department list") << department("|Цех [1]|Склад_%|", false) << " AND " + list
                                     << QList<SearchParameter>{removed(), text("PODRAZD", "|Цех [1]|Склад_%|")};
    // The substring flag has no effect on the list clause.
    QTest::newRow("department list, substring on")
        << department("|A|", true) << " AND " + list << QList<SearchParameter>{removed(), text("PODRAZD", "|A|")};
    // A lone "|" still counts as a list and uses the list clause.
    QTest::newRow("nothing checked") << department("|", false) << " AND " + list
                                     << QList<SearchParameter>{removed(), text("PODRAZD", "|")};
    // A value that does not start with a pipe is a single department compared by equality, even
    // with substring on.
    QTest::newRow("one department, substring on ignored")
        << department("Цех [1]", true) << QString(" AND (eg1.Name = :PODRAZD)")
        << QList<SearchParameter>{removed(), text("PODRAZD", "Цех [1]")};

    const auto gender = [](int index) {
        SearchCriteria one;
        one.genderIndex = index;
        return one;
    };
    // The case expression maps a patronymic ending in 'а' to 2 and one ending in 'ч' to 1. Any
    // other ending maps to the chosen index itself, so unknown endings pass for either gender.
    QTest::newRow("men") << gender(1)
                         << " AND (case RIGHT(ltrim(rtrim(e1.SecondName)), 1) when N'а' then 2 when N'ч' then 1 else 1 "
                            "end = 1)"
                         << QList<SearchParameter>{removed()};
    QTest::newRow("women") << gender(2)
                           << " AND (case RIGHT(ltrim(rtrim(e1.SecondName)), 1) when N'а' then 2 when N'ч' then 1 else "
                              "2 end = 2)"
                           << QList<SearchParameter>{removed()};
    // Index 0 and index -1 both add no clause and no parameter.
    QTest::newRow("all genders") << gender(0) << QString() << QList<SearchParameter>{removed()};
    QTest::newRow("gender shown as Все") << gender(-1) << QString() << QList<SearchParameter>{removed()};

    // The age clause excludes rows with no birth date, then bounds the date between BIRTH_S and
    // BIRTH_PO.
    const QString age = " AND ((e1.PassportDateOfBirth IS NOT NULL) AND (e1.PassportDateOfBirth >= :BIRTH_S) AND "
                        "(e1.PassportDateOfBirth <= :BIRTH_PO))";
    SearchCriteria ages;
    ages.ageOn = true;
    // With only ageOn set, the default age limits give the same dates as ages 10 to 60.
    QTest::newRow("ages 10 to 60") << ages << age
                                   << QList<SearchParameter>{removed(), {"BIRTH_S", midnight(1964, 8, 24)},
                                                             {"BIRTH_PO", midnight(2014, 8, 24)}};
    // BIRTH_S comes from ageTo and BIRTH_PO from ageFrom, and they are not swapped: 30 and 20 give
    // BIRTH_S 2004 and BIRTH_PO 1994.
    ages.ageFrom = 30;
    ages.ageTo = 20;
    QTest::newRow("ages 30 to 20") << ages << age
                                   << QList<SearchParameter>{removed(), {"BIRTH_S", midnight(2004, 8, 24)},
                                                             {"BIRTH_PO", midnight(1994, 8, 24)}};
    // Age limits without ageOn add nothing.
    SearchCriteria agesOff;
    agesOff.ageFrom = 20;
    QTest::newRow("ages off") << agesOff << QString() << QList<SearchParameter>{removed()};

    // S_DATE and PO_DATE are text: the date as yyyy-MM-dd, a space, then the time text exactly as
    // given.
    SearchCriteria events;
    events.events = true;
    events.eventFrom = QDate(2024, 3, 1);
    events.eventFromTime = "0:00:00";
    events.eventTo = QDate(2024, 3, 3);
    events.eventToTime = "23:59:59";
    QTest::newRow("events") << events
                            << " AND (l1.DateTime BETWEEN CAST(:S_DATE AS DATETIME2) AND  CAST(:PO_DATE AS DATETIME2))"
                            << QList<SearchParameter>{removed(), text("S_DATE", "2024-03-01 0:00:00"),
                                                      text("PO_DATE", "2024-03-03 23:59:59")};
    // An empty end time leaves the trailing space, giving "2024-03-03 ".
    events.eventToTime.clear();
    QTest::newRow("events, end time emptied")
        << events << " AND (l1.DateTime BETWEEN CAST(:S_DATE AS DATETIME2) AND  CAST(:PO_DATE AS DATETIME2))"
        << QList<SearchParameter>{removed(), text("S_DATE", "2024-03-01 0:00:00"), text("PO_DATE", "2024-03-03 ")};

    // With every criterion set, the clauses come in a fixed order: names, department, position,
    // table number, gender, age, events. The parameters follow the same order, with IsRemoved
    // first.
    SearchCriteria all = events;
    all.eventToTime = "23:59:59";
    all.lastName = "Ив";
    all.firstName = "Ив";
    all.secondName = "Ив";
    all.department = "|Цех|";
    all.position = "Инж";
    all.tableNumber = "1001";
    all.substring = true;
    all.removed = true;
    all.genderIndex = 2;
    all.ageOn = true;
    QTest::newRow("every criterion, in order")
        << all
        << " AND (upper(e1.LastName) LIKE upper('%'+:FAM+'%')) AND (upper(e1.FirstName) LIKE upper('%'+:NAME+'%')) "
           "AND (upper(e1.SecondName) LIKE upper('%'+:OTCH+'%')) AND "
               + list
               + " AND (upper(ep1.Name) LIKE upper('%'+:DOLZHNOST+'%')) AND (e1.TableNumber = :TABNUM) AND (case "
                 "RIGHT(ltrim(rtrim(e1.SecondName)), 1) when N'а' then 2 when N'ч' then 1 else 2 end = 2)"
               + age
               + " AND (l1.DateTime BETWEEN CAST(:S_DATE AS DATETIME2) AND  CAST(:PO_DATE AS DATETIME2))"
        << QList<SearchParameter>{removed(true),
                                  text("FAM", "Ив"),
                                  text("NAME", "Ив"),
                                  text("OTCH", "Ив"),
                                  text("PODRAZD", "|Цех|"),
                                  text("DOLZHNOST", "Инж"),
                                  text("TABNUM", "1001"),
                                  {"BIRTH_S", midnight(1964, 8, 24)},
                                  {"BIRTH_PO", midnight(2014, 8, 24)},
                                  text("S_DATE", "2024-03-01 0:00:00"),
                                  text("PO_DATE", "2024-03-03 23:59:59")};
}

// Checks that the instance line, the static line and the second-to-last statement line all agree,
// and that the parameters match in order.
void TestSearchStatement::criteria()
{
    QFETCH(SearchCriteria, criteria);
    QFETCH(QString, line);
    QFETCH(QList<SearchParameter>, parameters);
    const SearchStatement statement(criteria, kToday);
    QCOMPARE(statement.criteriaLine(), line);
    QCOMPARE(SearchStatement::criteriaLine(criteria), line);
    // The criteria line sits just before the final ORDER BY line in both modes.
    QCOMPARE(statement.lines().at(statement.lines().size() - 2), line);
    QCOMPARE(statement.parameters(), parameters);
    // Birth bounds go in as date-times: a date would reach the database as text that sorts wrongly.
    for (const SearchParameter &p : statement.parameters()) {
        // The prefix check covers both BIRTH_S and BIRTH_PO.
        if (p.name.startsWith(u"BIRTH"))
            QCOMPARE(p.value.typeId(), QMetaType::QDateTime);
    }
}

// In employee mode the log columns are filled with the current date and time and empty strings,
// and there is no Log join. The WHERE line holds only IsRemoved, and results are ordered by group
// and then by names.
void TestSearchStatement::employeeModeStatement()
{
    SearchCriteria c;
    QStringList expected = head("cast(GETDATE() as DATE) AS LogData, cast(GETDATE() as time) AS LogTime, cast('' as "
                                "nvarchar) AS Message, cast('' as nvarchar) AS Details, cast('' as nvarchar) AS "
                                "Turniket ");
    expected << "WHERE (e1.IsRemoved = :IsRemoved)" << QString()
             << " ORDER BY eg1.Name, e1.LastName, e1.FirstName, e1.SecondName";
    QCOMPARE(SearchStatement(c, kToday).lines(), expected);
    // The static statementLines gives the same lines as an instance built with a date.
    QCOMPARE(SearchStatement::statementLines(c), expected);

    c.tableNumber = "7";
    // Adding a criterion changes only the second-to-last line.
    expected[expected.size() - 2] = " AND (e1.TableNumber = :TABNUM)";
    QCOMPARE(SearchStatement::statementLines(c), expected);
}

// Events mode joins Log and Property, keeps only the 'Name' property, puts the event range in the
// criteria line and orders by log time.
void TestSearchStatement::eventsModeStatement()
{
    SearchCriteria c;
    c.events = true;
    // A range that starts and ends on the same day is accepted.
    c.eventFrom = c.eventTo = kToday;
    c.eventFromTime = "00:00:00";
    c.eventToTime = "23:59:59";
    QStringList expected = head("cast(l1.DateTime as DATE) AS LogData, cast(l1.DateTime as time) AS LogTime, "
                                "l1.Message, l1.Details, p1.Value AS Turniket ");
    expected << "inner join Log l1 on e1._id = l1.EmployeeID "
             << "inner join Property p1 on l1.DriverID = p1._idResource "
             << "WHERE (p1.PropertyName = 'Name') AND (e1.IsRemoved = :IsRemoved) "
             << " AND (l1.DateTime BETWEEN CAST(:S_DATE AS DATETIME2) AND  CAST(:PO_DATE AS DATETIME2))"
             << " ORDER BY l1.DateTime";
    QCOMPARE(SearchStatement(c, kToday).lines(), expected);
}

void TestSearchStatement::eventsWithoutDateFails()
{
    SearchCriteria c;
    c.events = true;
    c.eventTo = kToday;
    // With events on and no start date, the constructor throws velmora::Error.
    QVERIFY_THROWS_EXCEPTION(velmora::Error, SearchStatement(c, kToday));
    c.events = false; // the dates of a switched-off range do not matter
    // The single parameter left is IsRemoved.
    QCOMPARE(SearchStatement(c, kToday).parameters().size(), 1);
}

void TestSearchStatement::birthBounds_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QDate>("birthFrom");
    QTest::addColumn<QDate>("birthTo");

    QTest::newRow("10 to 60") << kToday << 10 << 60 << QDate(1964, 8, 24) << QDate(2014, 8, 24);
    // 29 February 2024 moved back 1 or 3 years lands in common years and becomes 28 February.
    QTest::newRow("29 February into common years") << QDate(2024, 2, 29) << 1 << 3 << QDate(2021, 2, 28)
                                                   << QDate(2023, 2, 28);
    // Moved back 4 or 120 years it lands in 2020 and 1904, both leap years, so the 29th is kept.
    QTest::newRow("29 February into a leap year") << QDate(2024, 2, 29) << 4 << 120 << QDate(1904, 2, 29)
                                                  << QDate(2020, 2, 29);
    // As in the criteria rows, BirthBounds does not reorder from and to.
    QTest::newRow("from greater than to") << kToday << 30 << 20 << QDate(2004, 8, 24) << QDate(1994, 8, 24);
}

void TestSearchStatement::birthBounds()
{
    QFETCH(QDate, today);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QDate, birthFrom);
    QFETCH(QDate, birthTo);
    // forAges returns both bounds as QDateTime at midnight.
    const BirthBounds bounds = BirthBounds::forAges(from, to, today);
    QCOMPARE(bounds.from, QDateTime(birthFrom, QTime(0, 0)));
    QCOMPARE(bounds.to, QDateTime(birthTo, QTime(0, 0)));
}

void TestSearchStatement::wholeMonths_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("months");
    QTest::addColumn<QDate>("moved");

    // Moving into a shorter month clamps to its last day: 31 March becomes 28 February, or 29
    // February in a leap year.
    QTest::newRow("31 March back one month") << QDate(2023, 3, 31) << -1 << QDate(2023, 2, 28);
    QTest::newRow("31 March back one month, leap year") << QDate(2024, 3, 31) << -1 << QDate(2024, 2, 29);
    // Moving back across a year boundary also clamps: 31 January minus two months is 30 November.
    QTest::newRow("31 January back two months") << QDate(2024, 1, 31) << -2 << QDate(2023, 11, 30);
    QTest::newRow("31 December back twelve months") << QDate(2024, 12, 31) << -12 << QDate(2023, 12, 31);
    // 30 November plus three months reaches February 2024 and clamps to the 29th.
    QTest::newRow("forward across a year") << QDate(2023, 11, 30) << 3 << QDate(2024, 2, 29);
    QTest::newRow("no move") << QDate(2024, 2, 29) << 0 << QDate(2024, 2, 29);
}

void TestSearchStatement::wholeMonths()
{
    QFETCH(QDate, date);
    QFETCH(int, months);
    QFETCH(QDate, moved);
    QCOMPARE(BirthBounds::addWholeMonths(date, months), moved);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSearchStatement)
#include "tst_searchstatement.moc"
