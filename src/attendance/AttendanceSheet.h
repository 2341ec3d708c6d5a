#pragma once

#include "reports/HoursMinutes.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <vector>

namespace db {
class Query;
}

namespace attendance {

struct AttendanceEmployee
{
    QString id;
    QString fullName;
    QString tableNumber;
    QString department;
    QString position;
};

// One employee's calendar day: the first and last event with their devices and the event count, or,
// for a work day without any event, an absence (count 0, times invalid).
struct AttendanceDay
{
    int employee = -1; // index into AttendanceSheet::employees()
    QDate date;
    QTime first;
    QString firstDevice;
    QTime last;
    QString lastDevice;
    int events = 0;

    bool isAbsence() const { return events == 0; }
    // Last minus first, in whole minutes (seconds dropped); 0 for an absence.
    int minutesOnSite() const;
};

// The attendance sheet for a day range: every employee of the search, in the search's order, and
// their days with events.
class AttendanceSheet
{
public:
    AttendanceSheet() = default;
    AttendanceSheet(const QDate &from, const QDate &to)
        : m_from(from)
        , m_to(to)
    {}

    // Read every row the opened answer of the employee statement, then that of the day statement,
    // still has (see AttendanceStatement). A day of an employee the sheet does not hold is left out.
    // An error propagates.
    void readEmployees(db::Query &answer);
    void readDays(db::Query &answer);

    void addEmployee(AttendanceEmployee employee) { m_employees.push_back(std::move(employee)); }

    const std::vector<AttendanceEmployee> &employees() const { return m_employees; }
    const std::vector<AttendanceDay> &days() const { return m_days; }
    QDate from() const { return m_from; }
    QDate to() const { return m_to; }

    // The days with events, and with `absences` also an absence for every Monday to Friday of the
    // range up to `today` on which an employee has none; by employee, then date.
    std::vector<AttendanceDay> rows(bool absences, const QDate &today) const;
    // The same for one employee (an index into employees()).
    std::vector<AttendanceDay> employeeRows(int employee, bool absences, const QDate &today) const;

private:
    void appendRows(int employee, bool absences, const QDate &today, std::vector<AttendanceDay> &rows) const;

    QDate m_from;
    QDate m_to;
    std::vector<AttendanceEmployee> m_employees;
    std::vector<AttendanceDay> m_days; // by employee, then date
};

// Time on site as "h:mm", as the table shows it and the exported page writes it.
using reports::hoursMinutes;

} // namespace attendance
