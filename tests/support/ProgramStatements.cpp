#include "support/ProgramStatements.h"

#include "attendance/AttendanceStatement.h"
#include "browser/CardRecordById.h"
#include "browser/CardStatements.h"
#include "browser/EventHistory.h"
#include "companions/CompanionHeader.h"
#include "companions/CompanionStatement.h"
#include "companions/DeviceListStatement.h"
#include "gallery/PhotoStatement.h"
#include "reports/EmployeeReport.h"
#include "search/SearchStatement.h"

#include <functional>

namespace statements {

QStringList employeeSearch(bool events, const QStringList &clauses)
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

QString lastNamePart()
{
    return QStringLiteral("(upper(e1.LastName) LIKE upper('%'+:FAM+'%'))");
}

QString lastNameEqual()
{
    return QStringLiteral("(e1.LastName = :FAM)");
}

QString departmentList()
{
    return QStringLiteral("(:PODRAZD LIKE '%|'+eg1.Name+'|%')");
}

QString departmentName()
{
    return QStringLiteral("(eg1.Name = :PODRAZD)");
}

QString positionPart()
{
    return QStringLiteral("(upper(ep1.Name) LIKE upper('%'+:DOLZHNOST+'%'))");
}

QString tableNumber()
{
    return QStringLiteral("(e1.TableNumber = :TABNUM)");
}

QString gender(int kept)
{
    return QStringLiteral("(case RIGHT(ltrim(rtrim(e1.SecondName)), 1) when 'а' then 2 when 'ч' then 1 else %1 end "
                          "= %1)")
        .arg(kept);
}

QString birthRange()
{
    return QStringLiteral("((e1.PassportDateOfBirth IS NOT NULL) AND (e1.PassportDateOfBirth >= :BIRTH_S) "
                          "AND (e1.PassportDateOfBirth <= :BIRTH_PO))");
}

QString eventRange()
{
    return QStringLiteral("(l1.DateTime BETWEEN CAST(:S_DATE AS DATETIME2) AND  CAST(:PO_DATE AS DATETIME2))");
}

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
    if (oneDevice)
        lines << QStringLiteral(" AND (p1.Value = :Turniket) ");
    lines << QStringLiteral("order by l1.DateTime ");
    return lines;
}

QStringList lastNames()
{
    return {QStringLiteral("SELECT DISTINCT LastName FROM Employee WHERE IsRemoved = 0 ORDER BY LastName")};
}

QStringList positions()
{
    return {QStringLiteral("SELECT DISTINCT Name FROM EmployeePosition WHERE IsRemoved = 0 ORDER BY Name")};
}

QStringList departments()
{
    return {QStringLiteral("SELECT DISTINCT NAME FROM EmployeeGroup WHERE IsRemoved = 0 ORDER BY NAME")};
}

QStringList cardKeys()
{
    return {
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
}

QStringList phones()
{
    return {
        QStringLiteral("SELECT Description, [CountryCode]+'('+[CityCode]+')'+[Number] as Tlf from [PhoneNumbers] "),
        QStringLiteral("WHERE EmployeeId = :_id ORDER BY [PhoneOrder] "),
    };
}

QStringList photo()
{
    return {QStringLiteral(
        "SELECT EmployeeID, Photo FROM EmployeePhoto WHERE EmployeeImageType = :ImageType and EmployeeID = :_id")};
}

QStringList groupAccessLevels()
{
    return {
        QStringLiteral("SELECT A.ENDDATE, AL1.NAME, AL1.DESCRIPTION FROM EmployeeGroupAcsAccessLevel A "),
        QStringLiteral("INNER JOIN AcsAccessLevel AL1 ON A.AcsAccessLevelID = AL1._ID "),
        QStringLiteral("WHERE A.EmployeeGroupID = :EmployeeGroupID "),
    };
}

QStringList employeeAccessLevels()
{
    return {
        QStringLiteral("SELECT A.ENDDATE, AL1.NAME, AL1.DESCRIPTION FROM EmployeeAcsAccessLevel A "),
        QStringLiteral("INNER JOIN AcsAccessLevel AL1 ON A.AcsAccessLevelID = AL1._ID "),
        QStringLiteral("WHERE A.EmployeeID = :EmployeeID "),
    };
}

QStringList eventHistory()
{
    return browser::EventHistory::statement();
}

QStringList companionHeader()
{
    return {
        QStringLiteral("select eg.Name as GroupName, ep.Name as PositionName, e.FullName, e.IsLocked from Employee e "),
        QStringLiteral("left join EmployeeGroup eg on e.EmployeeGroupID = eg._id "),
        QStringLiteral("left join EmployeePosition ep on e.EmployeePositionID = ep._id "),
        QStringLiteral("where e._id = :_id"),
    };
}

QStringList companionDevices()
{
    return {QStringLiteral(
        "select distinct p1.Value, p1._idResource from Log l1 inner join Property p1 on l1.DriverID = p1._idResource "
        "and p1.PropertyName = 'Name' where CAST(l1.DateTime AS DATE) BETWEEN CAST(DATEADD(day, -1, getdate()) AS "
        "DATE) AND CAST(getdate() AS DATE) order by p1.Value")};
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
    for (const bool events : {false, true}) {
        SearchCriteria base;
        base.events = events;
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

QList<QStringList> companionShapes()
{
    using companions::CompanionStatement;
    return {CompanionStatement::statementLines(5, 3, false), CompanionStatement::statementLines(3, 3, true),
            CompanionStatement::statementLines(60, 60, true), companions::CompanionHeader::statementLines(),
            companions::DeviceListStatement::statementLines()};
}

QList<QStringList> cardShapes()
{
    return browser::cardStatements().all() +
           QList<QStringList>{browser::EventHistory::statement(), browser::CardRecordById::statementLines()};
}

QList<QStringList> reportShapes()
{
    return {reports::EmployeeReport::statement()};
}

QList<QStringList> attendanceShapes()
{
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

QList<QStringList> otherShapes()
{
    return {lastNames(), positions(), departments(), galleryPhoto()};
}

// Where the statements of each part of the program come from, each in every shape its code builds.
// A builder in src adds its line here, and the texts above it replaces go.
struct Source
{
    const char *part;
    QList<QStringList> (*shapes)();
};

const Source kSources[] = {
    {"search", &searchShapes},
    {"companions", &companionShapes},
    {"card", &cardShapes},
    {"attendance", &attendanceShapes},
    {"report", &reportShapes},
    {"lists and gallery", &otherShapes},
};

} // namespace

QList<Named> all()
{
    QList<Named> named;
    for (const Source &source : kSources) {
        int n = 0;
        for (const QStringList &lines : source.shapes())
            named.append({QStringLiteral("%1 %2").arg(QLatin1String(source.part)).arg(++n), lines});
    }
    return named;
}

} // namespace statements
