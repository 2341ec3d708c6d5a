#include "attendance/AttendanceSheet.h"

#include "db/Query.h"

#include <algorithm>
#include <QDateTime>

namespace attendance {

namespace {

// SQL Server gives dates and date-times as such, the embedded database as canonical text.
QDateTime toDateTime(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    for (const char *format : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime parsed = QDateTime::fromString(text, QLatin1String(format));
        if (parsed.isValid())
            return parsed;
    }
    return {};
}

bool isWorkDay(const QDate &date)
{
    return date.dayOfWeek() <= 5;
}

} // namespace

int AttendanceDay::minutesOnSite() const
{
    if (isAbsence() || !first.isValid() || !last.isValid())
        return 0;
    // Both times lie on the same calendar day, so the clock times' difference is the time on site.
    return std::max(0, first.secsTo(last)) / 60;
}

QString hoursMinutes(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

AttendanceSheet AttendanceSheet::load(db::Query &answer, const QDate &from, const QDate &to)
{
    AttendanceSheet sheet(from, to);
    const auto field = [&answer](const char *name) { return answer.fieldIndex(QLatin1String(name)); };
    const int id = field("EmployeeID");
    const int fullName = field("FullName");
    const int tableNumber = field("TableNumber");
    const int department = field("EmpGroup");
    const int position = field("EmpPosition");
    const int day = field("LogDay");
    const int firstTime = field("FirstTime");
    const int firstDevice = field("FirstDevice");
    const int lastTime = field("LastTime");
    const int lastDevice = field("LastDevice");
    const int count = field("EventCount");
    while (answer.next()) {
        const QString employeeId = answer.value(id).toString();
        if (sheet.m_employees.empty() || sheet.m_employees.back().id != employeeId) {
            sheet.addEmployee({employeeId, answer.value(fullName).toString(), answer.value(tableNumber).toString(),
                               answer.value(department).toString(), answer.value(position).toString()});
        }
        const QVariant date = answer.value(day);
        if (date.isNull())
            continue; // an employee without a day with events
        AttendanceDay row;
        row.employee = int(sheet.m_employees.size()) - 1;
        row.date = toDateTime(date).date();
        row.first = toDateTime(answer.value(firstTime)).time();
        row.firstDevice = answer.value(firstDevice).toString();
        row.last = toDateTime(answer.value(lastTime)).time();
        row.lastDevice = answer.value(lastDevice).toString();
        row.events = answer.value(count).toInt();
        sheet.addDay(std::move(row));
    }
    return sheet;
}

std::vector<AttendanceDay> AttendanceSheet::rows(bool absences, const QDate &today) const
{
    if (!absences)
        return m_days;
    std::vector<AttendanceDay> rows;
    const QDate lastDay = std::min(m_to, today);
    auto next = m_days.begin();
    for (int employee = 0; employee < int(m_employees.size()); ++employee) {
        QDate date = m_from;
        const auto addAbsencesBefore = [&](const QDate &end) {
            for (; date.isValid() && date <= lastDay && date < end; date = date.addDays(1)) {
                if (isWorkDay(date))
                    rows.push_back({employee, date, {}, {}, {}, {}, 0});
            }
        };
        for (; next != m_days.end() && next->employee == employee; ++next) {
            addAbsencesBefore(next->date);
            rows.push_back(*next);
            date = next->date.addDays(1);
        }
        addAbsencesBefore(lastDay.addDays(1));
    }
    return rows;
}

} // namespace attendance
