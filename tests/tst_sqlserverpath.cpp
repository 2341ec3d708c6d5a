// ctest-label: db
// Every statement the program sends, run on the ACS database file directly and over the SQL Server
// path (Qt's ODBC plugin, unixODBC, FreeTDS and velmora-tdsd serving the same file). The answers must
// be the same as the program reads them, value by value, and so must what the operator is shown: the
// result table's cells, the card, the event list, the companions, the attendance sheet and the report.
#include "attendance/AttendanceModel.h"
#include "attendance/AttendanceStatement.h"
#include "browser/CardListModel.h"
#include "browser/CardPicture.h"
#include "browser/CardRecordById.h"
#include "browser/CardStatements.h"
#include "browser/EmployeeCard.h"
#include "browser/EventHistory.h"
#include "browser/LookupBox.h"
#include "browser/PersonsTable.h"
#include "companions/CompanionHeader.h"
#include "companions/CompanionModel.h"
#include "companions/CompanionStatement.h"
#include "companions/DeviceListStatement.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Query.h"
#include "gallery/PhotoStatement.h"
#include "muster/MusterStatement.h"
#include "reports/EmployeeReport.h"
#include "search/LookupStatements.h"
#include "search/SearchStatement.h"
#include "support/AcsFixture.h"
#include "support/ProgramStatements.h"
#include "support/TdsServer.h"
#include "support/TestEnvironment.h"

#include <QHash>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <optional>
#include <stdexcept>

using search::SearchCriteria;

namespace {

// The fixture's day, a 29 February. Event, companion and history ranges run from the day before it
// to the day after.
const QDate kToday(2024, 2, 29);

// Appends the tail to a fixed GUID prefix: guid("0E001") gives
// "{00000000-0000-0000-0000-00000000E001}".
QString guid(const char *tail)
{
    return QStringLiteral("{00000000-0000-0000-0000-0000000%1}").arg(QLatin1String(tail));
}

const QString kIvanov = guid("0E001");
const QString kSivtseva = guid("0E002");
const QString kPetrov = guid("0E003");
const QString kKuznetsova = guid("0E004");
const QString kONeil = guid("0E006");
const QString kYolkin = guid("0E008");
// The eight employees whose cards, reports, galleries and companion headers are compared; the
// named ones are also used alone.
const QStringList kEmployees{kIvanov, kSivtseva, kPetrov, kKuznetsova, guid("0E005"), kONeil, guid("0E007"), kYolkin};

// SQL Server's datetime keeps 1/300 s: a stored millisecond may come back up to 1.67 ms away.
constexpr qint64 kDateTimeRounding = 2;

// A date, a time or a date-time as milliseconds, in any shape an engine may give it; empty for
// anything else. The embedded database keeps them as canonical text.
std::optional<qint64> moment(const QVariant &value)
{
    // Optional date, optional space or T, then an optional time with up to seven fraction digits.
    // Because every part is optional, strings such as "" or " " match too.
    static const QRegularExpression text(
        QStringLiteral("^(?:(\\d{4})-(\\d{2})-(\\d{2}))?[ T]?(?:(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,7}))?)?$"));
    // Milliseconds in a day. A date counts as its Julian day times this, so moments of every shape
    // land on one scale.
    constexpr qint64 day = 86'400'000;
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // The date and time fields are used as they read, with no time-zone conversion.
        return dt.date().toJulianDay() * day + dt.time().msecsSinceStartOfDay();
    }
    case QMetaType::QDate:
        return value.toDate().toJulianDay() * day;
    case QMetaType::QTime:
        // A bare time counts from midnight only, so it equals the time part of a string that has
        // no date.
        return value.toTime().msecsSinceStartOfDay();
    case QMetaType::QString: {
        const QRegularExpressionMatch m = text.match(value.toString());
        // Strings shorter than eight characters, the length of "HH:MM:SS", are not moments even
        // when the all-optional pattern matches them.
        if (!m.hasMatch() || value.toString().size() < 8)
            return std::nullopt;
        qint64 ms = 0;
        if (m.hasCaptured(1))
            ms = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).toJulianDay() * day;
        if (m.hasCaptured(4)) {
            ms += (m.captured(4).toInt() * 3600 + m.captured(5).toInt() * 60 + m.captured(6).toInt()) * 1000;
            // The fraction is padded and then cut to three digits: "5" gives 500 ms and "1234567"
            // gives 123 ms.
            ms += (m.captured(7) + QStringLiteral("00")).left(3).toInt();
        }
        return ms;
    }
    default:
        return std::nullopt;
    }
}

QString describe(const QVariant &value)
{
    // Text for failure messages: NULL, or the type name and the value. Byte arrays show their size
    // and first 16 bytes in hex, so a photo stays one short line.
    if (value.isNull())
        return QStringLiteral("NULL");
    const QString text = value.typeId() == QMetaType::QByteArray
                             ? QStringLiteral("%1 bytes %2")
                                   .arg(value.toByteArray().size())
                                   .arg(QString::fromLatin1(value.toByteArray().left(16).toHex()))
                             : value.toString();
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(value.typeName()), text);
}

QString both(const QVariant &file, const QVariant &server)
{
    return describe(file) + QStringLiteral(" / ") + describe(server);
}

// Why the program would read two values differently; empty when it reads them the same.
QString difference(const QVariant &file, const QVariant &server, qint64 tolerance = kDateTimeRounding)
{
    // Two NULLs agree and one NULL alone disagrees. Otherwise the types must match, moments may
    // differ by the tolerance, and everything else must compare equal as QVariants. Example:
    // "…30.123" and "…30.124" are 1 ms apart, within the default 2, so no difference is reported.
    if (file.isNull() || server.isNull())
        return file.isNull() == server.isNull() ? QString() : both(file, server);
    // A type change counts as a difference even where the values themselves might compare equal,
    // as an int 1 and a string "1" could.
    if (file.typeId() != server.typeId())
        return both(file, server);
    const std::optional<qint64> a = moment(file);
    const std::optional<qint64> b = moment(server);
    if (a && b)
        return std::abs(*a - *b) <= tolerance ? QString() : both(file, server);
    return file == server ? QString() : both(file, server);
}

// A row's text for putting equal rows side by side: date-times on datetime's 1/300 s grid, so the
// same instant sorts alike on both sides.
QString sortKey(const QVariantList &row)
{
    QStringList parts;
    for (const QVariant &value : row) {
        // A moment becomes its count of 1/300 s ticks, milliseconds times 0.3 rounded: 30 123 ms
        // and 30 124 ms give 9036.9 and 9037.2, both 9037. The server's rounding therefore cannot
        // separate rows; other values use their description.
        if (const std::optional<qint64> ms = moment(value))
            parts << QString::number(qRound64(*ms * 0.3));
        else
            parts << describe(value);
    }
    // U+001F, a control character, separates the parts.
    return parts.join(QChar(0x1F));
}

// One read of a statement: its field names, its rows of raw values, and the exception text if
// binding, opening or reading threw.
struct Answer
{
    QStringList fields;
    QList<QVariantList> rows;
    QString error;
};

// A statement as the program sends it: its lines and values bound by the program's own code.
struct Statement
{
    QString name;
    // Sets the statement's lines and parameters on a query. It runs once for each side, so every
    // lambda captures what it needs by value.
    std::function<void(db::Query &)> bind;
    // The fields the statement orders by, as read; rows that agree on them may come in either order.
    // "*": every field. Empty: no order.
    QStringList orderedBy;
    // Fields that read the server's clock (GETDATE()), which the two reads ask a moment apart.
    QStringList now;
};

// How far apart the two reads of one statement may ask the clock.
constexpr qint64 kNowTolerance = 10'000;
// The employee mode's date and time columns are the server's date and time.
const QStringList kSearchNow{QStringLiteral("LogData"), QStringLiteral("LogTime")};

// Event mode is ordered by event date and time. Employee mode is ordered by group and names, and
// there its LogData and LogTime are the server's now, compared with kNowTolerance (10 s).
Statement searchStatement(const QString &name, const SearchCriteria &criteria)
{
    const QStringList order = criteria.events ? QStringList{"LogData", "LogTime"}
                                              : QStringList{"EmpGroup", "LastName", "FirstName", "SecondName"};
    return {name, [criteria](db::Query &q) { search::SearchStatement(criteria, kToday).bindTo(q); }, order,
            criteria.events ? QStringList() : kSearchNow};
}

// A fixed text with named parameters; with no orderedBy, its rows are compared as one collection.
Statement plain(const QString &name, const QStringList &lines, const QList<std::pair<QString, QVariant>> &params,
                const QStringList &orderedBy = {})
{
    return {name,
            [lines, params](db::Query &q) {
                q.setSql(lines);
                for (const auto &[param, value] : params)
                    q.setParam(param, value);
            },
            orderedBy,
            {}};
}

// Whole days, from 00:00:00 on the first day to 23:59:59 on the last.
SearchCriteria eventsBetween(const QDate &from, const QDate &to)
{
    SearchCriteria c;
    c.events = true;
    c.eventFrom = from;
    c.eventFromTime = QStringLiteral("00:00:00");
    c.eventTo = to;
    c.eventToTime = QStringLiteral("23:59:59");
    return c;
}

// The search's criteria one by one and all together, in the given mode.
QList<std::pair<QString, SearchCriteria>> searchCriteria(const SearchCriteria &mode)
{
    // The values include a quote and the LIKE characters %, _ and [, so both engines must read
    // them alike.
    const QList<std::pair<const char *, std::function<void(SearchCriteria &)>>> each{
        {"removed", [](SearchCriteria &c) { c.removed = true; }},
        {"last name part",
         [](SearchCriteria &c) {
             c.lastName = "ив";
             c.substring = true;
         }},
        {"last name", [](SearchCriteria &c) { c.lastName = "иванов"; }},
        {"quoted last name", [](SearchCriteria &c) { c.lastName = "о'нил"; }},
        {"first name part",
         [](SearchCriteria &c) {
             c.firstName = "АН";
             c.substring = true;
         }},
        {"first name", [](SearchCriteria &c) { c.firstName = "Анна"; }},
        {"patronymic part",
         [](SearchCriteria &c) {
             c.secondName = "ич";
             c.substring = true;
         }},
        {"patronymic", [](SearchCriteria &c) { c.secondName = "иванович"; }},
        {"department list",
         [](SearchCriteria &c) { c.department = "|Цех [1]|склад 50%|Отдел_кадров|Бюро «Ромашка» 'ё'|"; }},
        {"department name", [](SearchCriteria &c) { c.department = "отдел_кадров"; }},
        {"position part",
         [](SearchCriteria &c) {
             c.position = "[стар";
             c.substring = true;
         }},
        {"position", [](SearchCriteria &c) { c.position = "инженер"; }},
        {"table number", [](SearchCriteria &c) { c.tableNumber = "10_6%"; }},
        {"men", [](SearchCriteria &c) { c.genderIndex = 1; }},
        {"women", [](SearchCriteria &c) { c.genderIndex = 2; }},
        {"ages 24 to 36",
         [](SearchCriteria &c) {
             c.ageOn = true;
             c.ageFrom = 24;
             c.ageTo = 36;
         }},
        {"age 60",
         [](SearchCriteria &c) {
             c.ageOn = true;
             c.ageFrom = 60;
             c.ageTo = 60;
         }},
    };
    // The result has 19 cases: the mode alone, each of the 17 criteria added to its own copy of
    // the mode, and "several".
    QList<std::pair<QString, SearchCriteria>> list{{QStringLiteral("no criterion"), mode}};
    for (const auto &[tag, set] : each) {
        SearchCriteria one = mode;
        set(one);
        list.append({QString::fromUtf8(tag), one});
    }
    // A name part, men only and a department list, all together.
    SearchCriteria several = mode;
    several.lastName = "в";
    several.substring = true;
    several.genderIndex = 1;
    several.department = "|Цех [1]|Отдел_кадров|Завод|";
    list.append({QStringLiteral("several"), several});
    return list;
}

// 19 employee-mode cases, 19 event-mode cases over three days, and one one-day event search: 39 in
// all.
QList<std::pair<QString, SearchCriteria>> bothModes()
{
    QList<std::pair<QString, SearchCriteria>> list;
    for (const auto &[tag, c] : searchCriteria(SearchCriteria{}))
        list.append({QStringLiteral("employees, ") + tag, c});
    for (const auto &[tag, c] : searchCriteria(eventsBetween(kToday.addDays(-1), kToday.addDays(1))))
        list.append({QStringLiteral("events, ") + tag, c});
    list.append({QStringLiteral("events, one day"), eventsBetween(kToday, kToday)});
    return list;
}

// kIvanov's companions over three days, with before and after taken as seconds, as the case tags
// read. A device filter is set only when a device is given.
companions::CompanionCriteria companionCriteria(int before, int after, const QString &device = {})
{
    companions::CompanionCriteria c;
    c.employeeId = kIvanov;
    c.from = kToday.addDays(-1);
    c.to = kToday.addDays(1);
    c.before = before;
    c.after = after;
    c.oneDevice = !device.isEmpty();
    c.device = device;
    return c;
}

// The list's order fixes each statement's index, which sameAnswers_data stores as its only data
// column.
QList<Statement> programStatements()
{
    QList<Statement> list;
    for (const auto &[tag, criteria] : bothModes())
        list << searchStatement(QStringLiteral("search, ") + tag, criteria);

    // Each lookup list is ordered by its one name field.
    list << plain("last names", search::lastNameListLines(), {}, {"LastName"})
         << plain("positions", search::positionListLines(), {}, {"Name"})
         << plain("departments", search::departmentListLines(), {}, {"NAME"});

    const browser::CardStatements &card = browser::cardStatements();
    for (const QString &id : kEmployees) {
        list << plain("cards of " + id, card.acsKeys, {{"_id", id}}, {"KeysType"})
             << plain("phones of " + id, card.tlfs, {{"_id", id}}, {"*"})
             << plain("access levels of " + id, card.employeeAccess, {{"EmployeeID", id}})
             << Statement{"card record of " + id,
                          [id](db::Query &q) {
                              q.setSql(browser::CardRecordById::statementLines());
                              q.setParam(QStringLiteral("EmployeeID"), id);
                          },
                          {},
                          kSearchNow}
             << plain("report on " + id, reports::EmployeeReport::statement(), {{"ID", id}})
             << plain("gallery photo of " + id, gallery::photoStatement(), {{"PERSONAL_ID", id}})
             << plain("companion header of " + id, companions::CompanionHeader::statementLines(), {{"_id", id}})
             << plain("event history of " + id, browser::EventHistory::statement(),
                      {{"EmployeeID", id},
                       {"S_DATE", browser::EventHistory::dayStart(kToday.addDays(-1))},
                       {"PO_DATE", browser::EventHistory::dayEnd(kToday.addDays(1))}},
                      {"DateTime"});
        // Both photo types, 0 and 1, for every employee.
        for (const int type : {0, 1})
            list << plain(QStringLiteral("photo %1 of %2").arg(type).arg(id), card.photo,
                          {{"_id", id}, {"ImageType", type}});
    }
    // Access levels of four departments.
    for (const char *group : {"0A000", "0A001", "0A003", "0A006"})
        list << plain(QStringLiteral("access levels of department ") + QLatin1String(group), card.groupAccess,
                      {{"EmployeeGroupID", guid(group)}});

    const QList<std::pair<QString, companions::CompanionCriteria>> companionCases{
        {"5 s before, 3 after", companionCriteria(5, 3)},
        {"3 s either side at one device", companionCriteria(3, 3, QStringLiteral("проходная 1"))},
        {"a minute either side", companionCriteria(60, 60)},
        {"at a device with wildcards", companionCriteria(60, 60, QStringLiteral("Калитка_5%"))},
    };
    // Companion answers are ordered by DateTime; rows with the same DateTime may come in either
    // order.
    for (const auto &[tag, c] : companionCases)
        list << Statement{"companions, " + tag,
                          [c](db::Query &q) { companions::CompanionStatement::bindTo(q, c); },
                          {"DateTime"},
                          {}};
    list << plain("devices", companions::DeviceListStatement::statementLines(), {}, {"Value"});

    // Attendance statements for every employee-mode case. The employee list is ordered by group
    // and full name, and the day rows are compared as one collection.
    for (const auto &[tag, criteria] : searchCriteria(SearchCriteria{})) {
        list << Statement{"attendance employees, " + tag,
                          [criteria](db::Query &q) {
                              attendance::AttendanceStatement::bindEmployees(q, criteria, kToday);
                          },
                          {"EmpGroup", "FullName"},
                          {}}
             << Statement{"attendance days, " + tag,
                          [criteria](db::Query &q) {
                              attendance::AttendanceStatement::bindDays(q, criteria, kToday.addDays(-1),
                                                                        kToday.addDays(1), kToday);
                          },
                          {},
                          {}};
    }

    // Who is on site: D001 and D003 entries, D002 an exit, over the fixture's two days.
    const QString d = QStringLiteral("{00000000-0000-0000-0000-00000000D00%1}");
    // d.arg(1) and d.arg(3) are the entries. The statement runs once with D002 as the exit and
    // once with no exit at all.
    for (const auto &[tag, exits] : {std::pair{"muster", QStringList{d.arg(2)}}, {"muster, no exit", QStringList{}}}) {
        list << Statement{QString::fromUtf8(tag),
                          [d, exits](db::Query &q) {
                              muster::MusterStatement({d.arg(1), d.arg(3)}, exits,
                                                      QDateTime(kToday.addDays(-1), QTime(0, 0)),
                                                      QDateTime(kToday, QTime(23, 59, 59)))
                                  .bindTo(q);
                          },
                          {"EmpGroup", "LastName", "FirstName", "SecondName"},
                          {}};
    }
    return list;
}

// A realistic value for each parameter name the program's statements use.
QVariant parameterValue(const QString &name)
{
    static const QHash<QString, QVariant> values{
        {"ISREMOVED", false},
        {"FAM", QStringLiteral("ив")},
        {"NAME", QStringLiteral("ан")},
        {"OTCH", QStringLiteral("ич")},
        {"PODRAZD", QStringLiteral("|Цех [1]|Склад 50%|")},
        {"DOLZHNOST", QStringLiteral("инженер")},
        {"TABNUM", QStringLiteral("1001")},
        {"BIRTH_S", QDateTime(QDate(1988, 2, 29), QTime(0, 0))},
        {"BIRTH_PO", QDateTime(QDate(2000, 2, 29), QTime(0, 0))},
        {"S_DATE", QStringLiteral("2024-02-28 00:00:00")},
        {"PO_DATE", QStringLiteral("2024-03-01 23:59:59")},
        {"DATES", QStringLiteral("2024-02-28 00:00:00")},
        {"SINCE", QDateTime(QDate(2024, 8, 23), QTime(0, 0))},
        {"UNTIL", QDateTime(QDate(2024, 8, 24), QTime(23, 59, 59))},
        {"ENTRY0", QStringLiteral("{00000000-0000-0000-0000-00000000D001}")},
        {"ENTRY1", QStringLiteral("{00000000-0000-0000-0000-00000000D003}")},
        {"EXIT0", QStringLiteral("{00000000-0000-0000-0000-00000000D002}")},
        {"DATEPO", QStringLiteral("2024-03-01 23:59:59")},
        {"EMPLOYEEID", kIvanov},
        {"_ID", kIvanov},
        {"ID", kIvanov},
        {"PERSONAL_ID", kIvanov},
        {"IMAGETYPE", 0},
        {"EMPLOYEEGROUPID", guid("0A000")},
        {"TURNIKET", QStringLiteral("Проходная 1")},
    };
    // Names are looked up in upper case, so :EmployeeID, :_id and :ID all get kIvanov. A name
    // missing from the table yields an invalid QVariant.
    return values.value(name.toUpper());
}

// Every statement in every shape the program's builders give (support/ProgramStatements), each
// parameter bound to a realistic value by its name; their order is left open.
QList<Statement> everyShape()
{
    // Here each shape's parameters are found by parsing its text, not bound by the program's own
    // code as in programStatements.
    QList<Statement> list;
    for (const statements::Named &named : statements::all()) {
        list << Statement{QStringLiteral("shape: ") + named.name,
                          [lines = named.lines](db::Query &q) {
                              q.setSql(lines);
                              for (const QString &name : db::Query::parameterNames(lines.join(u'\n'))) {
                                  const QVariant value = parameterValue(name);
                                  // The exception leaves bind; read catches it into the answer's
                                  // error, and sameAnswers then fails on the file side with this
                                  // text.
                                  if (!value.isValid())
                                      throw std::runtime_error("no value for :" + name.toStdString());
                                  q.setParam(name, value);
                              }
                          },
                          {},
                          kSearchNow};
    }
    return list;
}

// Compares two answers as the statement orders them: row by row, rows that agree on the order
// fields as a collection. Returns the first difference.
QString compareAnswers(const Answer &file, const Answer &server, const Statement &statement)
{
    // An error on either side is reported first, then field names, then row counts; only then are
    // values compared.
    if (!file.error.isEmpty() || !server.error.isEmpty())
        return QStringLiteral("failed: \"%1\" / \"%2\"").arg(file.error, server.error);
    // Fields are looked up without regard to case: SQL Server names them as the statement spells
    // them, SQLite as the table does.
    if (file.fields.join(u',').compare(server.fields.join(u','), Qt::CaseInsensitive) != 0)
        return QStringLiteral("fields %1 / %2").arg(file.fields.join(u','), server.fields.join(u','));
    if (file.rows.size() != server.rows.size())
        return QStringLiteral("%1 rows / %2 rows").arg(file.rows.size()).arg(server.rows.size());
    QList<int> orderColumns;
    // Each order field is resolved to its column by an exact, case-insensitive name match, and "*"
    // adds every column. A name that is not found adds -1, whose value is an invalid QVariant in
    // every row, so it never splits a group.
    for (const QString &field : statement.orderedBy) {
        if (field == u"*") {
            for (int i = 0; i < file.fields.size(); ++i)
                orderColumns << i;
        } else {
            orderColumns << int(
                file.fields.indexOf(QRegularExpression(QStringLiteral("^%1$").arg(QRegularExpression::escape(field)),
                                                       QRegularExpression::CaseInsensitiveOption)));
        }
    }
    const auto orderKey = [&](const QVariantList &row) {
        QVariantList key;
        for (const int column : orderColumns)
            key << row.value(column);
        return sortKey(key);
    };
    // With no order columns the whole answer is one group, so its rows may come in any order.
    const bool ordered = !orderColumns.isEmpty();
    qsizetype begin = 0;
    // Groups are runs of consecutive file rows with equal order keys, and the server's rows at the
    // same positions must hold the same set. Example: two events at one DateTime form a group of
    // two, and their order on either side does not matter.
    while (begin < file.rows.size()) {
        qsizetype end = ordered ? begin + 1 : file.rows.size();
        while (ordered && end < file.rows.size() && orderKey(file.rows[end]) == orderKey(file.rows[begin]))
            ++end;
        QList<QVariantList> a = file.rows.mid(begin, end - begin);
        QList<QVariantList> b = server.rows.mid(begin, end - begin);
        const auto bySortKey = [](const QVariantList &x, const QVariantList &y) { return sortKey(x) < sortKey(y); };
        // Both halves of a group are sorted by their whole-row key, so equal rows line up.
        std::sort(a.begin(), a.end(), bySortKey);
        std::sort(b.begin(), b.end(), bySortKey);
        for (qsizetype r = 0; r < a.size(); ++r) {
            for (qsizetype c = 0; c < file.fields.size(); ++c) {
                const QString why = difference(
                    a[r][c], b[r][c], statement.now.contains(file.fields[c]) ? kNowTolerance : kDateTimeRounding);
                if (!why.isEmpty())
                    return QStringLiteral("row %1, %2: %3").arg(begin + r).arg(file.fields[c], why);
            }
        }
        begin = end;
    }
    return {};
}

// The model as its view shows it, cell by cell.
QList<QStringList> shown(const QAbstractItemModel &model)
{
    // Row 0 holds the headers, so model row r ends up at index r + 1.
    QList<QStringList> rows;
    QStringList header;
    for (int c = 0; c < model.columnCount(); ++c)
        header << model.headerData(c, Qt::Horizontal).toString();
    rows << header;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model.columnCount(); ++c)
            row << model.index(r, c).data().toString();
        rows << row;
    }
    return rows;
}

} // namespace

// Lets SearchCriteria be a QTest data column in sameResultTable_data.
Q_DECLARE_METATYPE(SearchCriteria)

// One database file, read directly and through velmora-tdsd serving it.
struct Paths
{
    // file opens the SQLite file itself, while overServer reaches the same file through server.
    std::unique_ptr<TdsServer> server;
    std::unique_ptr<db::Connection> file;
    std::unique_ptr<db::Connection> overServer;
};

class TestSqlServerPath : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void sameAnswers_data();
    void sameAnswers();
    void sameAnswersOnALatin1Server_data() { sameAnswers_data(); }
    void sameAnswersOnALatin1Server();
    void sameResultTable_data();
    void sameResultTable();
    void sameCard_data();
    void sameCard();
    void sameCompanions();
    void sameAttendance();
    void sameReport();

private:
    void open(Paths &paths, const QString &file, const QStringList &serverArguments = {});
    static Answer read(db::Connection &connection, const Statement &statement);
    // Runs `show` over both paths to the file on datetime's grid and compares what it gives.
    template <typename Shown> void compareShown(const std::function<Shown(db::Connection &)> &show);

    std::unique_ptr<TestEnvironment> m_env;
    // The fixture as written, for the answers value by value.
    Paths m_exact;
    // The fixture with its date-times on datetime's 1/300 s grid, as a server keeps them, for what
    // the operator is shown: a .999 the server rounds into the next second would show another second.
    Paths m_onGrid;
    // The exact fixture on a server whose default collation is Latin1: a plain '...' literal loses
    // its Cyrillic letters there, which only N'...' keeps.
    Paths m_latin1;
    // Built in initTestCase, which QTest runs before any _data function, so the data functions can
    // index into it.
    QList<Statement> m_statements;
};

namespace {

// The table and column pairs of date-time values that onDateTimeGrid rewrites.
const char *const kDateTimeColumns[][2] = {
    {"Log", "DateTime"},
    {"Employee", "CreationDateTime"},
    {"Employee", "ModificationDateTime"},
    {"AcsKeys", "StartDate"},
    {"AcsKeys", "EndDate"},
    {"AcsKey2EmployeeAssignment", "AssignmentModificationDateTime"},
    {"EmployeeAcsAccessLevel", "ENDDATE"},
    {"EmployeeGroupAcsAccessLevel", "ENDDATE"},
};

// Each date-time's milliseconds moved down onto datetime's grid of 1/300 s.
QString onDateTimeGrid()
{
    QString sql;
    for (const auto &[table, column] : kDateTimeColumns) {
        // Only text 23 characters long, "YYYY-MM-DD HH:MM:SS.mmm", is changed: its first 20
        // characters are kept and its three millisecond digits replaced. Milliseconds times 3,
        // divided by 10 in integers, gives the whole ticks below; times 10.0/3 and rounded gives
        // milliseconds again. Example: .999 gives 299 ticks and .997, and .123 gives 36 ticks and
        // .120. %03d keeps 7 ms as "007".
        sql += QStringLiteral("UPDATE %1 SET %2 = substr(%2, 1, 20) || printf('%03d', CAST(round((CAST(substr(%2, 21, "
                              "3) AS INTEGER) * 3 / 10) * 10.0 / 3) AS INTEGER)) WHERE length(%2) = 23;\n")
                   .arg(QLatin1String(table), QLatin1String(column));
    }
    return sql;
}

// The day's and the day before's events again on the real today and yesterday: the device list
// offers the devices of those two days by the server's clock, which no test can set.
QString recentEvents()
{
    const QDate today = QDate::currentDate();
    QString sql;
    for (const auto &[from, to, shift] :
         {std::tuple{kToday, today, 100}, {kToday.addDays(-1), today.addDays(-1), 200}}) {
        // Rows of kToday are copied onto the real today with _id raised by 100, and rows of the
        // day before onto the real yesterday with _id raised by 200. substr from 11 keeps the time
        // with its leading space.
        sql +=
            QStringLiteral("INSERT INTO Log (_id, DateTime, Message, Details, EmployeeID, DriverID) SELECT _id + %1, "
                           "'%2' || substr(DateTime, 11), Message, Details, EmployeeID, DriverID FROM Log "
                           "WHERE DateTime LIKE '%3%';\n")
                .arg(shift)
                .arg(to.toString(Qt::ISODate), from.toString(Qt::ISODate));
    }
    return sql;
}

} // namespace

void TestSqlServerPath::initTestCase()
{
    // The program's clock stays the system's: the server's GETDATE() reads the same.
    m_env = std::make_unique<TestEnvironment>();
    const QString folder = m_env->folder();
    // Both fixtures run the same scripts. The grid fixture runs the rewrite last, so the copied
    // recent events are moved onto the grid too.
    const QStringList scripts{QStringLiteral("sqlserverpath.sql"), recentEvents()};
    open(m_exact, createAcsFixture(folder + QStringLiteral("/exact.sqlite"), scripts));
    open(m_onGrid, createAcsFixture(folder + QStringLiteral("/grid.sqlite"), scripts + QStringList{onDateTimeGrid()}));
    // A third server serves exact.sqlite again, under the Latin1 collation.
    open(m_latin1, folder + QStringLiteral("/exact.sqlite"),
         {QStringLiteral("--collation"), QStringLiteral("Latin1_General_CI_AS")});
    m_statements = programStatements() + everyShape();
}

void TestSqlServerPath::open(Paths &paths, const QString &file, const QStringList &serverArguments)
{
    // The direct connection opens first. If the server fails to start, QVERIFY2 returns from this
    // helper before overServer is created.
    paths.file = std::make_unique<db::Connection>();
    paths.file->setConnectionString(db::sqliteConnectionString(file));
    paths.file->open();

    TdsServer::Options options;
    options.databaseFile = file;
    options.extraArguments = serverArguments;
    paths.server = std::make_unique<TdsServer>(options);
    QString problem;
    QVERIFY2(paths.server->start(&problem), qPrintable(problem));
    paths.overServer = std::make_unique<db::Connection>();
    paths.overServer->setConnectionString(paths.server->connectionString());
    paths.overServer->open();
}

Answer TestSqlServerPath::read(db::Connection &connection, const Statement &statement)
{
    // Every exception from bind, open or next ends up in error. Rows read before it stay in the
    // answer, but compareAnswers checks the error first.
    Answer answer;
    db::Query query(connection);
    try {
        statement.bind(query);
        query.open();
        answer.fields = query.fieldNames();
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < answer.fields.size(); ++i)
                row << query.value(i);
            answer.rows << row;
        }
    } catch (const std::exception &e) {
        answer.error = QString::fromUtf8(e.what());
    }
    return answer;
}

void TestSqlServerPath::sameAnswers_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < m_statements.size(); ++i)
        QTest::newRow(qPrintable(m_statements[i].name)) << i;
}

void TestSqlServerPath::sameAnswers()
{
    QFETCH(int, index);
    const Statement &statement = m_statements[index];
    const Answer file = read(*m_exact.file, statement);
    const Answer server = read(*m_exact.overServer, statement);
    // The file side must read without error. The server's error output is added only when the
    // server side itself failed.
    QVERIFY2(file.error.isEmpty(), qPrintable(file.error));
    const QString why = compareAnswers(file, server, statement);
    QVERIFY2(why.isEmpty(), qPrintable(server.error.isEmpty() ? why : why + u'\n' + m_exact.server->errorOutput()));
}

void TestSqlServerPath::sameAnswersOnALatin1Server()
{
    QFETCH(int, index);
    const Statement &statement = m_statements[index];
    const Answer file = read(*m_exact.file, statement);
    // The exact file read directly, compared with the same file read over the Latin1 server.
    const Answer server = read(*m_latin1.overServer, statement);
    QVERIFY2(file.error.isEmpty(), qPrintable(file.error));
    const QString why = compareAnswers(file, server, statement);
    QVERIFY2(why.isEmpty(), qPrintable(server.error.isEmpty() ? why : why + u'\n' + m_latin1.server->errorOutput()));
}

template <typename Shown> void TestSqlServerPath::compareShown(const std::function<Shown(db::Connection &)> &show)
{
    // Side 0 reads the grid fixture directly and side 1 reads it over the server. A throw on
    // either side fails the test and returns from here.
    Shown shown[2];
    db::Connection *connections[2] = {m_onGrid.file.get(), m_onGrid.overServer.get()};
    for (int side = 0; side < 2; ++side) {
        try {
            shown[side] = show(*connections[side]);
        } catch (const std::exception &e) {
            QFAIL(qPrintable(QStringLiteral("side %1: %2").arg(side).arg(QString::fromUtf8(e.what()))));
        }
    }
    // The server side is the actual value and the file side the expected one.
    QCOMPARE(shown[1], shown[0]);
}

void TestSqlServerPath::sameResultTable_data()
{
    QTest::addColumn<SearchCriteria>("criteria");
    for (const auto &[tag, criteria] : bothModes())
        QTest::newRow(qPrintable(tag)) << criteria;
}

// The result table's cells as the operator reads them. In employee mode the event date and time are
// the server's now, which the two loads read a moment apart.
void TestSqlServerPath::sameResultTable()
{
    QFETCH(SearchCriteria, criteria);
    using browser::PersonsColumn;
    browser::PersonsTable tables[2];
    db::Connection *connections[2] = {m_onGrid.file.get(), m_onGrid.overServer.get()};
    for (int side = 0; side < 2; ++side) {
        db::Query query(*connections[side]);
        search::SearchStatement(criteria, kToday).bindTo(query);
        try {
            query.open();
            tables[side].load(query);
        } catch (const std::exception &e) {
            QFAIL(qPrintable(QStringLiteral("side %1: %2").arg(side).arg(QString::fromUtf8(e.what()))));
        }
    }
    const browser::PersonsTable &file = tables[0];
    const browser::PersonsTable &server = tables[1];
    QCOMPARE(server.recordCount(), file.recordCount());
    for (int record = 0; record < file.recordCount(); ++record) {
        for (int c = 0; c < browser::kPersonsColumnCount; ++c) {
            const auto column = PersonsColumn(c);
            const QString a = file.displayText(record, column);
            const QString b = server.displayText(record, column);
            // Employee-mode Data and Time are the server's now, so they are compared by value with
            // ten seconds' leeway; every other cell is compared by its display text.
            const bool now = !criteria.events && (column == PersonsColumn::Data || column == PersonsColumn::Time);
            const QString why =
                now ? difference(file.value(record, column), server.value(record, column), kNowTolerance)
                    : (a == b ? QString() : QStringLiteral("\"%1\" / \"%2\"").arg(a, b));
            QVERIFY2(
                why.isEmpty(),
                qPrintable(
                    QStringLiteral("record %1, %2: %3").arg(record).arg(browser::columnInfo(column).caption, why)));
        }
    }
}

void TestSqlServerPath::sameCard_data()
{
    QTest::addColumn<QString>("employee");
    for (const QString &id : kEmployees)
        QTest::newRow(qPrintable(id)) << id;
}

// The card of each employee as the operator sees it: its boxes, its three lists, its picture, and
// then its event list, on the connection the card's queries still use.
void TestSqlServerPath::sameCard()
{
    QFETCH(QString, employee);
    struct Card
    {
        QStringList boxes;
        QList<QList<QStringList>> lists;
        QByteArray picture[2];
        QList<QStringList> events;
        bool operator==(const Card &) const = default;
    };
    // A record missing on one side returns an empty card there. A record missing on both sides
    // therefore compares equal, and missing on one side only differs.
    compareShown<Card>([&](db::Connection &connection) {
        Card shownCard;
        const std::optional<browser::CardRecord> record = browser::CardRecordById::load(connection, employee);
        if (!record)
            return shownCard;
        browser::EmployeeCard card(connection, nullptr);
        card.fill(*record);
        for (QLineEdit *box : card.dataPanel()->findChildren<QLineEdit *>())
            shownCard.boxes << box->objectName() + u'=' + box->text();
        for (const browser::LookupBox *box :
             {card.cxExtLookBoxTlfs, card.cxExtLookBoxCards, card.cxExtLookBoxAcsAccess})
            shownCard.boxes << box->objectName() + u'=' + box->text();
        shownCard.lists = {shown(*card.DataTlfs), shown(*card.DataAcsKeys), shown(*card.DataAcsAccess)};
        shownCard.picture[0] = card.cxDBImage1->bytes();
        // The second picture is read after switching the photo tab to index 1.
        card.cxTabControlFotosChange(1);
        shownCard.picture[1] = card.cxDBImage1->bytes();

        // The event list is read on the same connection the card used.
        browser::EventHistory history(connection);
        history.load(employee, kToday.addDays(-1), kToday.addDays(1));
        shownCard.events = shown(*history.DataReport);
        return shownCard;
    });
}

void TestSqlServerPath::sameCompanions()
{
    using companions::CompanionModel;
    for (const auto &c : {companionCriteria(5, 3), companionCriteria(60, 60, QStringLiteral("Проходная 1"))}) {
        compareShown<QList<QStringList>>([&](db::Connection &connection) {
            db::Query query(connection);
            companions::CompanionStatement::bindTo(query, c);
            query.open();
            CompanionModel model;
            model.setEmployeeId(kIvanov);
            model.load(query);
            QList<QStringList> rows = shown(model);
            for (int row = 0; row < model.rowCount(); ++row)
                rows[row + 1] << QString::number(model.isOwnRow(row)) << model.employeePass(row);
            return rows;
        });
    }
    for (const QString &id : kEmployees) {
        compareShown<QString>(
            [&](db::Connection &connection) { return companions::CompanionHeader::load(connection, id); });
    }
    compareShown<QStringList>(
        [](db::Connection &connection) { return companions::DeviceListStatement::load(connection); });
}

void TestSqlServerPath::sameAttendance()
{
    for (const auto &[tag, criteria] : searchCriteria(SearchCriteria{})) {
        compareShown<QStringList>([&](db::Connection &connection) {
            // Runs from two days before kToday to the day after, one day wider than the ranges
            // used elsewhere.
            const attendance::AttendanceSheet sheet = attendance::AttendanceStatement::read(
                connection, criteria, kToday.addDays(-2), kToday.addDays(1), kToday);
            QStringList lines;
            for (const attendance::AttendanceEmployee &e : sheet.employees())
                lines << QStringList{e.id, e.fullName, e.tableNumber, e.department, e.position}.join(u'|');
            for (const attendance::AttendanceDay &day : sheet.rows(true, kToday)) {
                lines << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                             .arg(day.employee)
                             .arg(day.date.toString(Qt::ISODate), day.first.toString(u"HH:mm:ss.zzz"), day.firstDevice,
                                  day.last.toString(u"HH:mm:ss.zzz"), day.lastDevice)
                             .arg(day.events)
                             .arg(day.minutesOnSite());
            }
            // And as the attendance window shows it.
            attendance::AttendanceModel model;
            model.setSheet(sheet, kToday);
            for (const QStringList &row : shown(model))
                lines << row.join(u'|');
            return lines;
        });
    }
}

void TestSqlServerPath::sameReport()
{
    for (const QString &id : kEmployees) {
        compareShown<QList<QVariantList>>([&](db::Connection &connection) {
            reports::EmployeeReport report;
            report.loadEmployee(connection, id);
            QList<QVariantList> rows;
            const reports::ReportMemoryDataSet &data = report.frxDBDataset1();
            for (int row = 0; row < data.rowCount(); ++row) {
                QVariantList values;
                // Values are taken in employeeFields order, so each row lines up field by field on
                // both sides.
                for (const QString &field : reports::EmployeeReport::employeeFields())
                    values << data.value(row, field);
                rows << values;
            }
            return rows;
        });
    }
}

QTEST_MAIN(TestSqlServerPath)
#include "tst_sqlserverpath.moc"
