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
    if (view.size() < 10 || view[4] != u'-' || view[7] != u'-')
        return {};
    Stamp stamp{QDate(digits(view, 0, 4), digits(view, 5, 2), digits(view, 8, 2)), QTime(0, 0)};
    if (view.size() >= 19 && view[13] == u':' && view[16] == u':') {
        const int ms = view.size() >= 23 && view[19] == u'.' ? digits(view, 20, 3) : 0;
        stamp.time = QTime(digits(view, 11, 2), digits(view, 14, 2), digits(view, 17, 2), ms);
    }
    return stamp;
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
    // Device names repeat on every row: one copy of each.
    QHash<QString, QString> names;
    const auto name = [&names](const QVariant &value) {
        const QString text = value.toString();
        const auto known = names.constFind(text);
        return known != names.constEnd() ? *known : *names.insert(text, text);
    };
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
        row.date = toStamp(date).date;
        row.first = toStamp(answer.value(firstTime)).time;
        row.firstDevice = name(answer.value(firstDevice));
        row.last = toStamp(answer.value(lastTime)).time;
        row.lastDevice = name(answer.value(lastDevice));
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
