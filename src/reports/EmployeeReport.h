#pragma once

#include "reports/ReportDataSet.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace reports {

// The two datasets of the employee report, under the names its templates use: the employee
// (frxDBDataset1, one row per type-0 photo, at least one) and the employee's pass events
// (frxDBDataset2, oldest first).
class EmployeeReport
{
public:
    EmployeeReport();

    static const QString kEmployeeDataSet; // "frxDBDataset1"
    static const QString kEventsDataSet;   // "frxDBDataset2"

    // FDQOtchet1, the employee's statement as sent to the server: parameter :ID, the employee id.
    static const QStringList &statement();
    // The twelve fields of the employee dataset; whatever else the statement returns is left out.
    static const QStringList &employeeFields();
    // _id, DateTime, Message, Details, Value.
    static const QStringList &eventFields();

    // Runs the employee's statement and fills the employee dataset with its rows, replacing what it
    // held. Database errors propagate (db::DbError).
    void loadEmployee(db::Connection &connection, const QString &empId);
    // Appends one event; `device` is the name of the device that logged it.
    void addEvent(qint64 id, const QDateTime &dateTime, const QString &message, const QString &details,
                  const QString &device);

    const ReportMemoryDataSet &frxDBDataset1() const { return m_employee; }
    const ReportMemoryDataSet &frxDBDataset2() const { return m_events; }
    // Both datasets by name, for the layout; they live as long as this object.
    ReportData data() const;

private:
    ReportMemoryDataSet m_employee;
    ReportMemoryDataSet m_events;
};

} // namespace reports
