/*
 * Assembles the employee search as a list of SQL lines together with the named parameter values
 * those lines use. statementLines sets the column list, the joins and the WHERE line for plain or
 * events mode, then adds criteriaLine's clauses and the ORDER BY line. The constructor keeps those
 * lines, takes the criteria line back out of them, and binds IsRemoved followed by each criterion
 * that takes part. bindTo later gives both to a query, clearing its old parameters first.
 */
#include "search/SearchStatement.h"

#include "app/Error.h"
#include "db/EmployeeExpressions.h"
#include "db/Query.h"
#include "search/BirthBounds.h"

namespace search {

namespace {

namespace employee_expressions = db::employee_expressions;

const QString kAnd = QStringLiteral(" AND ");
const QString kBirthDate = QStringLiteral("e1.PassportDateOfBirth");
const QString kPatronymic = QStringLiteral("e1.SecondName");

// An invalid date throws, naming the start or end in the message; otherwise 24 August 2024 with
// "00:00:00" gives "2024-08-24 00:00:00", which the statement casts to DATETIME2.
QString rangeText(const QDate &date, const QString &time, const char *which)
{
    if (!date.isValid())
        throw velmora::Error(QStringLiteral("Не задана дата %1 периода событий.").arg(QString::fromUtf8(which)));
    return date.toString(QStringLiteral("yyyy-MM-dd ")) + time;
}

} // namespace

QString SearchStatement::criteriaLine(const SearchCriteria &criteria)
{
    QString line;
    // Each clause is followed by " AND "; the last one is chopped off at the end.
    const auto add = [&line](const QString &clause) { line += clause + kAnd; };

    if (!criteria.lastName.isEmpty()) {
        // In substring mode both sides are uppercased and the value is wrapped in % on the server,
        // so a typed % or _ keeps its LIKE meaning.
        add(criteria.substring ? QStringLiteral("(upper(e1.LastName) LIKE upper('%'+:FAM+'%'))")
                               : QStringLiteral("(e1.LastName = :FAM)"));
    }
    if (!criteria.firstName.isEmpty()) {
        add(criteria.substring ? QStringLiteral("(upper(e1.FirstName) LIKE upper('%'+:NAME+'%'))")
                               : QStringLiteral("(e1.FirstName = :NAME)"));
    }
    if (!criteria.secondName.isEmpty()) {
        add(criteria.substring ? QStringLiteral("(upper(e1.SecondName) LIKE upper('%'+:OTCH+'%'))")
                               : QStringLiteral("(e1.SecondName = :OTCH)"));
    }
    if (!criteria.department.isEmpty()) {
        // Each department name becomes a LIKE pattern: its [, % and _ stand for themselves.
        add(criteria.department.contains(u'|')
                ? QStringLiteral("(:PODRAZD LIKE '%|'+REPLACE(REPLACE(REPLACE(eg1.Name, '[', '[[]'), '%', '[%]'), "
                                 "'_', '[_]')+'|%')")
                : QStringLiteral("(eg1.Name = :PODRAZD)"));
    }
    if (!criteria.position.isEmpty()) {
        add(criteria.substring ? QStringLiteral("(upper(ep1.Name) LIKE upper('%'+:DOLZHNOST+'%'))")
                               : QStringLiteral("(ep1.Name = :DOLZHNOST)"));
    }
    if (!criteria.tableNumber.isEmpty())
        add(QStringLiteral("(e1.TableNumber = :TABNUM)"));
    // Only item indexes 1 and 2 add a clause; any other index leaves gender out.
    if (criteria.genderIndex == 1) {
        add(u'(' + employee_expressions::genderNumber(kPatronymic, 1) + QStringLiteral(" = 1)"));
    } else if (criteria.genderIndex == 2) {
        add(u'(' + employee_expressions::genderNumber(kPatronymic, 2) + QStringLiteral(" = 2)"));
    }
    if (criteria.ageOn) {
        // Both bounds are inclusive, and employees with no birth date are left out.
        add(QStringLiteral("((e1.PassportDateOfBirth IS NOT NULL) AND (e1.PassportDateOfBirth >= :BIRTH_S) AND "
                           "(e1.PassportDateOfBirth <= :BIRTH_PO))"));
    }
    if (criteria.events)
        add(QStringLiteral("(l1.DateTime BETWEEN CAST(:S_DATE AS DATETIME2) AND  CAST(:PO_DATE AS DATETIME2))"));

    // With no criteria, the line is empty and the WHERE line stands alone.
    if (line.isEmpty())
        return line;
    line.chop(kAnd.size());
    // The leading " AND " lets the line follow the WHERE line directly: one table number gives "
    // AND (e1.TableNumber = :TABNUM)".
    return kAnd + line;
}

QStringList SearchStatement::statementLines(const SearchCriteria &criteria)
{
    const bool events = criteria.events;
    // Plain mode fills the five event columns with the current date and time and empty strings, so
    // both modes return the same column names.
    QStringList lines{
        QStringLiteral("SELECT e1._id, e1.LastName, e1.FirstName, e1.SecondName, e1.FullName, e1.ResidentialAddress, "),
        QStringLiteral("e1.PassportDateOfBirth, e1.TableNumber, e1.Comment, e1.IsAccessLevelsInherited, "
                       "e1.IsWorkSchedulesInherited, "),
        QStringLiteral("e1.CreationDateTime, e1.ModificationDateTime, e1.IsLocked, e1.EmployeeGroupID, "),
        QStringLiteral("eg1.Name as EmpGroup, eg1.PARENTID, "),
        QStringLiteral("eg1.IsAccessLevelsInherited AS IsGROUPAccessLevelsInherited, eg1.IsWorkSchedulesInherited as "
                       "IsGROUPWorkSchedulesInherited, "),
        QStringLiteral("ep1.Name as EmpPosition, eg2.Name as GroupName, "),
        employee_expressions::ageInYears(kBirthDate) + QStringLiteral(" AS Vozrast, "),
        employee_expressions::genderLetter(kPatronymic) + QStringLiteral(" AS PAUL, "),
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
        // Inner joins give one row per log entry and drop employees with no entries; the property
        // join is restricted to the 'Name' property.
        lines << QStringLiteral("inner join Log l1 on e1._id = l1.EmployeeID ")
              << QStringLiteral("inner join Property p1 on l1.DriverID = p1._idResource ")
              << QStringLiteral("WHERE (p1.PropertyName = 'Name') AND (e1.IsRemoved = :IsRemoved) ");
    } else {
        lines << QStringLiteral("WHERE (e1.IsRemoved = :IsRemoved)");
    }
    // The criteria line is always added, even when empty, so it is always the second-to-last line,
    // which the constructor relies on.
    lines << criteriaLine(criteria);
    lines << (events ? QStringLiteral(" ORDER BY l1.DateTime")
                     : QStringLiteral(" ORDER BY eg1.Name, e1.LastName, e1.FirstName, e1.SecondName"));
    return lines;
}

SearchStatement::SearchStatement(const SearchCriteria &criteria, const QDate &today)
    : m_lines(statementLines(criteria))
    , m_criteriaLine(m_lines.at(m_lines.size() - 2))
{
    const auto bind = [this](const char *name, const QVariant &value) {
        m_parameters.append({QString::fromLatin1(name), value});
    };
    // IsRemoved is always bound, since both WHERE forms use it.
    bind("IsRemoved", criteria.removed);
    // Each text is paired with its parameter name and bound only when it is not empty, just as
    // criteriaLine adds its clause only then.
    const std::pair<const QString *, const char *> texts[] = {
        {&criteria.lastName, "FAM"},         {&criteria.firstName, "NAME"},  {&criteria.secondName, "OTCH"},
        {&criteria.department, "PODRAZD"},   {&criteria.position, "DOLZHNOST"}, {&criteria.tableNumber, "TABNUM"},
    };
    for (const auto &[text, name] : texts) {
        if (!text->isEmpty())
            bind(name, *text);
    }
    if (criteria.ageOn) {
        // Birth bounds count from the given date, not from the server's clock.
        const BirthBounds bounds = BirthBounds::forAges(criteria.ageFrom, criteria.ageTo, today);
        bind("BIRTH_S", bounds.from);
        bind("BIRTH_PO", bounds.to);
    }
    if (criteria.events) {
        // rangeText throws on a missing date, so no statement is built for an events search
        // without both dates.
        bind("S_DATE", rangeText(criteria.eventFrom, criteria.eventFromTime, "начала"));
        bind("PO_DATE", rangeText(criteria.eventTo, criteria.eventToTime, "окончания"));
    }
}

void SearchStatement::bindTo(db::Query &query) const
{
    // The old parameters are cleared after setting the SQL, so none left from an earlier statement
    // stays bound.
    query.setSql(m_lines);
    query.clearParams();
    for (const SearchParameter &p : m_parameters)
        query.setParam(p.name, p.value);
}

} // namespace search
