#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace db {
class Query;
}

namespace companions {

// The smallest window, in seconds, on either side of the employee's pass; a smaller count becomes this.
inline constexpr int kMinimumSeconds = 3;

// What the companion search asks for: every pass event that lies from `before` seconds before to
// `after` seconds after one of the employee's own, on the chosen days, at one device or at any.
struct CompanionCriteria
{
    QString employeeId;
    QDate from;
    QDate to;
    int before = kMinimumSeconds; // "до"
    int after = kMinimumSeconds;  // "после"
    bool oneDevice = false;
    QString device; // the device's name, when oneDevice
};

// The companion search statement. The two second counts are written into the text as digits (each
// at least kMinimumSeconds, so that no sign can reach the text); everything else is bound.
// EmpLogID names the employee's pass a row lies near, which the frequent companions count.
//
// The statement starts from the employee's events (l2) and bounds the other event (l1) by each of
// them, so the log is sought by date and time around the employee's few events. Bounding the
// employee's event by expressions of every other event instead selects the same pairs but pairs every
// event of the chosen days with the employee's. The join order is forced: without it SQLite, which
// cannot tell a window of seconds from a range of days, starts from the days or from the departments.
class CompanionStatement
{
public:
    static QStringList statementLines(int before, int after, bool oneDevice);

    // Gives the query the statement and binds its parameters. Raises velmora::Error without a first
    // or last day.
    static void bindTo(db::Query &query, const CompanionCriteria &criteria);
};

} // namespace companions
