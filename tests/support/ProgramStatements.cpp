/*
 * Gathers the SQL the program sends so tests can reach it. Single statements and single criteria
 * clauses are taken from the program's own builders, so they follow any change there. The clauses
 * are cut from the criteria line SearchStatement writes for criteria with one field set. Only the
 * companion search and the device list are kept as literal text. A table of sources expands each
 * builder into every shape it produces, and all() walks that table in order and names each shape
 * by its part and a running number.
 */
#include "support/ProgramStatements.h"

#include "attendance/AttendanceStatement.h"
#include "browser/CardRecordById.h"
#include "browser/CardStatements.h"
#include "browser/EventHistory.h"
#include "companions/CompanionHeader.h"
#include "companions/CompanionStatement.h"
#include "companions/DeviceListStatement.h"
#include "gallery/PhotoStatement.h"
#include "muster/DeviceDirections.h"
#include "muster/MusterStatement.h"
#include "reports/EmployeeReport.h"
#include "search/LookupStatements.h"
#include "search/SearchStatement.h"

#include <functional>

namespace statements {

namespace {

// One criterion's clause as the program's criteria line writes it, without the leading " AND ".
QString clauseOf(const search::SearchCriteria &criteria)
{
    // Drops as many characters as " AND " has, five. The criteria line opens with that separator,
    // so what remains is the clause alone.
    return search::SearchStatement::criteriaLine(criteria).mid(QStringLiteral(" AND ").size());
}

// Default criteria with only the text field named by the member pointer set, plus the chosen
// substring flag. The clause written then depends on that field alone:
// withText(&SearchCriteria::position, true) gives the position clause in its substring form.
search::SearchCriteria withText(QString search::SearchCriteria::*field, bool substring)
{
    search::SearchCriteria criteria;
    criteria.*field = QStringLiteral("x");
    criteria.substring = substring;
    return criteria;
}

} // namespace

// The lines depend only on the events flag. The second-to-last line is then replaced, and an empty
// clause list blanks it instead of removing it, so the line count never changes. statementLines
// must return at least two lines.
QStringList employeeSearch(bool events, const QStringList &clauses)
{
    search::SearchCriteria mode;
    mode.events = events;
    QStringList lines = search::SearchStatement::statementLines(mode);
    // The criteria line stands just before the order, where SearchStatement itself reads it.
    lines[lines.size() - 2] =
        clauses.isEmpty() ? QString() : QStringLiteral(" AND ") + clauses.join(QStringLiteral(" AND "));
    return lines;
}

QString lastNamePart()
{
    return clauseOf(withText(&search::SearchCriteria::lastName, true));
}

QString lastNameEqual()
{
    return clauseOf(withText(&search::SearchCriteria::lastName, false));
}

QString departmentList()
{
    search::SearchCriteria criteria;
    // A value wrapped in bars makes the builder write its list clause; a plain name, as in
    // departmentName, gives the single-name clause.
    criteria.department = QStringLiteral("|x|");
    return clauseOf(criteria);
}

QString departmentName()
{
    return clauseOf(withText(&search::SearchCriteria::department, false));
}

QString positionPart()
{
    return clauseOf(withText(&search::SearchCriteria::position, true));
}

QString tableNumber()
{
    return clauseOf(withText(&search::SearchCriteria::tableNumber, false));
}

QString gender(int kept)
{
    search::SearchCriteria criteria;
    // Only genderIndex differs from the defaults, so the clause is the gender clause for that
    // index.
    criteria.genderIndex = kept;
    return clauseOf(criteria);
}

QString birthRange()
{
    search::SearchCriteria criteria;
    // ageOn alone brings in the birth-date range clause. No dates are set, because only the clause
    // text with its parameters is wanted.
    criteria.ageOn = true;
    return clauseOf(criteria);
}

QString eventRange()
{
    search::SearchCriteria criteria;
    criteria.events = true;
    return clauseOf(criteria);
}

// The counts go into the text through arg: after into the negative DateAdd, before into the
// positive one. So companionSearch(5, 3, false) requires l2.DateTime to lie from 5 seconds before
// to 3 seconds after l1.DateTime.
QStringList companionSearch(int after, int before, bool oneDevice)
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
    // The device condition follows the where conditions and precedes the order line, which is
    // always last.
    if (oneDevice)
        lines << QStringLiteral(" AND (p1.Value = :Turniket) ");
    lines << QStringLiteral("order by l1.DateTime ");
    return lines;
}

QStringList companionDevices()
{
    // A single line listing named devices seen in the log from the day before the server's
    // getdate() through that day.
    return {QStringLiteral(
        "select distinct p1.Value, p1._idResource from Log l1 inner join Property p1 on l1.DriverID = p1._idResource "
        "and p1.PropertyName = 'Name' where CAST(l1.DateTime AS DATE) BETWEEN CAST(DATEADD(day, -1, getdate()) AS "
        "DATE) AND CAST(getdate() AS DATE) order by p1.Value")};
}

QStringList lastNames()
{
    return search::lastNameListLines();
}

QStringList positions()
{
    return search::positionListLines();
}

QStringList departments()
{
    return search::departmentListLines();
}

QStringList cardKeys()
{
    return browser::cardStatements().acsKeys;
}

QStringList phones()
{
    return browser::cardStatements().tlfs;
}

QStringList photo()
{
    return browser::cardStatements().photo;
}

QStringList groupAccessLevels()
{
    return browser::cardStatements().groupAccess;
}

QStringList employeeAccessLevels()
{
    return browser::cardStatements().employeeAccess;
}

QStringList eventHistory()
{
    return browser::EventHistory::statement();
}

QStringList companionHeader()
{
    return companions::CompanionHeader::statementLines();
}

QStringList report()
{
    return reports::EmployeeReport::statement();
}

QStringList galleryPhoto()
{
    return gallery::photoStatement();
}

namespace {

QList<QStringList> searchShapes()
{
    using search::SearchCriteria;
    // Each setter fills one criterion. Applied alone to a copy of base, it gives a one-criterion
    // statement. Applied in turn to every, the setters build all criteria together, and where two
    // touch one field the later one wins: every ends with department "A" and gender index 2.
    const QList<std::function<void(SearchCriteria &)>> criteria{
        [](SearchCriteria &c) { c.lastName = QStringLiteral("ив"); c.substring = true; },
        [](SearchCriteria &c) { c.lastName = QStringLiteral("Иванов"); },
        [](SearchCriteria &c) { c.firstName = QStringLiteral("Иван"); c.substring = true; },
        [](SearchCriteria &c) { c.secondName = QStringLiteral("Иванович"); },
        [](SearchCriteria &c) { c.department = QStringLiteral("|A|B|"); },
        [](SearchCriteria &c) { c.department = QStringLiteral("A"); },
        [](SearchCriteria &c) { c.position = QStringLiteral("Инженер"); c.substring = true; },
        [](SearchCriteria &c) { c.tableNumber = QStringLiteral("101"); },
        [](SearchCriteria &c) { c.genderIndex = 1; },
        [](SearchCriteria &c) { c.genderIndex = 2; },
        [](SearchCriteria &c) { c.ageOn = true; },
    };
    QList<QStringList> shapes;
    // Each mode gives the base statement, eleven single-criterion statements and one with all of
    // them: thirteen shapes per mode, twenty-six in all.
    for (const bool events : {false, true}) {
        SearchCriteria base;
        base.events = events;
        // Set in both modes, so the two modes differ only in the events flag.
        base.eventFrom = base.eventTo = QDate(2024, 8, 24);
        base.eventFromTime = QStringLiteral("00:00:00");
        base.eventToTime = QStringLiteral("23:59:59");
        shapes << search::SearchStatement::statementLines(base);
        SearchCriteria every = base;
        for (const auto &set : criteria) {
            SearchCriteria one = base;
            set(one);
            set(every);
            shapes << search::SearchStatement::statementLines(one);
        }
        shapes << search::SearchStatement::statementLines(every);
    }
    return shapes;
}

// Three companion search calls with differing counts and flags, followed by the header and
// device-list statements.
QList<QStringList> companionShapes()
{
    using companions::CompanionStatement;
    return {CompanionStatement::statementLines(5, 3, false), CompanionStatement::statementLines(3, 3, true),
            CompanionStatement::statementLines(60, 60, true), companions::CompanionHeader::statementLines(),
            companions::DeviceListStatement::statementLines()};
}

QList<QStringList> cardShapes()
{
    // Every card statement from all(), then the event history and the record-by-id statement.
    return browser::cardStatements().all() +
           QList<QStringList>{browser::EventHistory::statement(), browser::CardRecordById::statementLines()};
}

QList<QStringList> reportShapes()
{
    return {reports::EmployeeReport::statement()};
}

QList<QStringList> attendanceShapes()
{
    // Several fields are switched on, so each attendance builder is taken once with empty criteria
    // and once with these.
    search::SearchCriteria every;
    every.lastName = QStringLiteral("ив");
    every.substring = true;
    every.department = QStringLiteral("|A|B|");
    every.genderIndex = 2;
    every.ageOn = true;
    using attendance::AttendanceStatement;
    return {AttendanceStatement::employeeLines({}), AttendanceStatement::employeeLines(every),
            AttendanceStatement::dayLines({}), AttendanceStatement::dayLines(every)};
}

QList<QStringList> musterShapes()
{
    const QDateTime day(QDate(2024, 8, 24), QTime(0, 0));
    // Muster statements built first from one id and an empty second list, then from two ids and
    // one, both over the same zero-length span, followed by the named-devices statement.
    return {muster::MusterStatement({QStringLiteral("{A}")}, {}, day, day).lines(),
            muster::MusterStatement({QStringLiteral("{A}"), QStringLiteral("{B}")}, {QStringLiteral("{C}")}, day, day)
                .lines(),
            muster::namedDevicesStatement()};
}

QList<QStringList> otherShapes()
{
    return {lastNames(), positions(), departments(), galleryPhoto()};
}

// Where the statements of each part of the program come from, each in every shape its code builds.
// A builder in src adds its line here, and the texts above it replaces go.
struct Source
{
    // Label that begins the name of each of this part's statements in all().
    const char *part;
    // Returns every shape for the part; all() calls it once per run.
    QList<QStringList> (*shapes)();
};

// This order fixes the order of all()'s result.
const Source kSources[] = {
    {"search", &searchShapes},
    {"companions", &companionShapes},
    {"card", &cardShapes},
    {"attendance", &attendanceShapes},
    {"report", &reportShapes},
    {"muster", &musterShapes},
    {"lists and gallery", &otherShapes},
};

} // namespace

QList<Named> all()
{
    QList<Named> named;
    for (const Source &source : kSources) {
        int n = 0;
        // n restarts for each part, so names run "search 1" to "search 26", then "companions 1" to
        // "companions 5", and so on.
        for (const QStringList &lines : source.shapes())
            named.append({QStringLiteral("%1 %2").arg(QLatin1String(source.part)).arg(++n), lines});
    }
    return named;
}

} // namespace statements
