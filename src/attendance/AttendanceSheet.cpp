/*
 * Builds the sheet's employees and days from the two statements' answers, and from them the rows
 * the table shows. readEmployees must run before readDays, as days find their employee through the
 * employees already read. readDays leaves m_days sorted by employee, then date. rows(),
 * employeeRows() and appendRows() depend on that order for their equal_range search. With
 * absences, appendRows fills each gap between an employee's days with one absence per Monday to
 * Friday.
 */
#include "attendance/AttendanceSheet.h"

#include "db/Query.h"

#include <algorithm>
#include <QDateTime>
#include <QHash>

namespace attendance {

namespace {

struct Stamp
{
    QDate date;
    QTime time;
};

// Reads `count` decimal digits from `from` on. It gives -1 at the first non-digit, and that -1
// makes the month, day or time it feeds invalid.
int digits(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// SQL Server gives dates and date-times as such, the embedded database its canonical text
// "yyyy-MM-dd[ HH:mm:ss[.zzz]]". Read by hand: QDateTime's parser consults the time zone every call.
Stamp toStamp(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dateTime = value.toDateTime();
        return {dateTime.date(), dateTime.time()};
    }
    if (value.typeId() == QMetaType::QDate)
        return {value.toDate(), QTime(0, 0)};
    const QString text = value.toString();
    const QStringView view(text);
    // Too short, or without the dashes at 4 and 7: an invalid date and time.
    if (view.size() < 10 || view[4] != u'-' || view[7] != u'-')
        return {};
    // The fixed positions are year 0–3, month 5–6, day 8–9, hour 11–12, minute 14–15, second 17–18
    // and milliseconds 20–22. A date without a time part keeps midnight.
    Stamp stamp{QDate(digits(view, 0, 4), digits(view, 5, 2), digits(view, 8, 2)), QTime(0, 0)};
    if (view.size() >= 19 && view[13] == u':' && view[16] == u':') {
        // Milliseconds count only when a dot follows the seconds; otherwise they are 0.
        const int ms = view.size() >= 23 && view[19] == u'.' ? digits(view, 20, 3) : 0;
        stamp.time = QTime(digits(view, 11, 2), digits(view, 14, 2), digits(view, 17, 2), ms);
    }
    return stamp;
}

bool isWorkDay(const QDate &date)
{
    // dayOfWeek() runs from 1 (Monday) to 7 (Sunday), so this holds for Monday to Friday.
    return date.dayOfWeek() <= 5;
}

// Orders the days (sorted by employee) against an employee index, for equal_range.
struct ByEmployee
{
    // Both argument orders are needed, because equal_range compares the value against elements
    // from either side.
    bool operator()(const AttendanceDay &day, int employee) const { return day.employee < employee; }
    bool operator()(int employee, const AttendanceDay &day) const { return employee < day.employee; }
};

} // namespace

int AttendanceDay::minutesOnSite() const
{
    // A negative difference is clamped to 0. Integer division drops the seconds: 08:00:30 to
    // 17:45:10 is 35080 s, which gives 584 minutes.
    if (isAbsence() || !first.isValid() || !last.isValid())
        return 0;
    // Both times lie on the same calendar day, so the clock times' difference is the time on site.
    return std::max(0, first.secsTo(last)) / 60;
}

void AttendanceSheet::readEmployees(db::Query &answer)
{
    // The field positions are looked up once, not per row.
    const int id = answer.fieldIndex(QStringLiteral("EmployeeID"));
    const int fullName = answer.fieldIndex(QStringLiteral("FullName"));
    const int tableNumber = answer.fieldIndex(QStringLiteral("TableNumber"));
    const int department = answer.fieldIndex(QStringLiteral("EmpGroup"));
    const int position = answer.fieldIndex(QStringLiteral("EmpPosition"));
    // Employees are appended in the answer's order, so indices into employees() follow the
    // statement's ordering.
    while (answer.next()) {
        addEmployee({answer.value(id).toString(), answer.value(fullName).toString(),
                     answer.value(tableNumber).toString(), answer.value(department).toString(),
                     answer.value(position).toString()});
    }
}

void AttendanceSheet::readDays(db::Query &answer)
{
    const int id = answer.fieldIndex(QStringLiteral("EmployeeID"));
    const int firstTime = answer.fieldIndex(QStringLiteral("FirstTime"));
    const int firstDevice = answer.fieldIndex(QStringLiteral("FirstDevice"));
    const int lastTime = answer.fieldIndex(QStringLiteral("LastTime"));
    const int lastDevice = answer.fieldIndex(QStringLiteral("LastDevice"));
    const int count = answer.fieldIndex(QStringLiteral("EventCount"));
    // Maps an employee id to its index in m_employees, so each day row is filed by a hash lookup.
    QHash<QString, int> employeeIndex;
    employeeIndex.reserve(qsizetype(m_employees.size()));
    for (int i = 0; i < int(m_employees.size()); ++i)
        employeeIndex.insert(m_employees[std::size_t(i)].id, i);
    // Device names repeat on every row: one copy of each.
    QHash<QString, QString> names;
    const auto name = [&names](const QVariant &value) {
        const QString text = value.toString();
        const auto known = names.constFind(text);
        // Returns the stored copy, so equal device names share one QString's data.
        return known != names.constEnd() ? *known : *names.insert(text, text);
    };
    QString lastId;
    int employee = -1;
    while (answer.next()) {
        const QString employeeId = answer.value(id).toString();
        // The lookup is repeated only when the id changes from the previous row.
        if (employeeId != lastId) {
            lastId = employeeId;
            employee = employeeIndex.value(employeeId, -1);
        }
        if (employee < 0)
            continue; // not among the employees read: one who joined the search's criteria since
        const Stamp first = toStamp(answer.value(firstTime));
        AttendanceDay day;
        day.employee = employee;
        // The day takes its date from the first event; the last event's date is not read.
        day.date = first.date;
        day.first = first.time;
        day.firstDevice = name(answer.value(firstDevice));
        day.last = toStamp(answer.value(lastTime)).time;
        day.lastDevice = name(answer.value(lastDevice));
        day.events = answer.value(count).toInt();
        m_days.push_back(std::move(day));
    }
    // The answer comes in no particular order; one row per employee and day.
    std::sort(m_days.begin(), m_days.end(), [](const AttendanceDay &a, const AttendanceDay &b) {
        return a.employee != b.employee ? a.employee < b.employee : a.date < b.date;
    });
}

std::vector<AttendanceDay> AttendanceSheet::rows(bool absences, const QDate &today) const
{
    // m_days is already by employee, then date, so it is returned as it is.
    if (!absences)
        return m_days;
    std::vector<AttendanceDay> rows;
    for (int employee = 0; employee < int(m_employees.size()); ++employee)
        appendRows(employee, absences, today, rows);
    return rows;
}

std::vector<AttendanceDay> AttendanceSheet::employeeRows(int employee, bool absences, const QDate &today) const
{
    std::vector<AttendanceDay> rows;
    if (employee >= 0 && employee < int(m_employees.size()))
        appendRows(employee, absences, today, rows);
    return rows;
}

void AttendanceSheet::appendRows(int employee, bool absences, const QDate &today,
                                 std::vector<AttendanceDay> &rows) const
{
    // This needs m_days sorted by employee; it gives that employee's days, possibly none.
    const auto [begin, end] = std::equal_range(m_days.begin(), m_days.end(), employee, ByEmployee());
    if (!absences) {
        rows.insert(rows.end(), begin, end);
        return;
    }
    // Absences stop at the earlier of the range's end and today, so days still to come never count
    // as absent.
    const QDate lastDay = std::min(m_to, today);
    // `date` is the first day not yet covered. Each absence or event row moves it forward.
    QDate date = m_from;
    const auto addAbsencesBefore = [&](const QDate &until) {
        // The isValid() check stops the loop for a sheet without a range.
        for (; date.isValid() && date <= lastDay && date < until; date = date.addDays(1)) {
            if (isWorkDay(date))
                rows.push_back({employee, date, {}, {}, {}, {}, 0});
        }
    };
    for (auto day = begin; day != end; ++day) {
        addAbsencesBefore(day->date);
        rows.push_back(*day);
        // For Mon–Fri with today Wednesday and an event only on Tuesday, this gives: Monday
        // absent, Tuesday's row, then the final call adds Wednesday absent.
        date = day->date.addDays(1);
    }
    // Fills the rest up to lastDay inclusive.
    addAbsencesBefore(lastDay.addDays(1));
}

} // namespace attendance
