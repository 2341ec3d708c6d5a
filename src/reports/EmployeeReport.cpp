/*
 * Fills the two in-memory datasets of an employee's card report. loadEmployee reads one employee
 * through statement(), keeping the columns of employeeFields in that order and normalizing the
 * birth date and the age. addEvent appends the events one row at a time in the order of
 * eventFields. data() hands both datasets out under the names the report layout refers to.
 */
#include "reports/EmployeeReport.h"

#include "db/EmployeeExpressions.h"
#include "db/Query.h"

#include <cmath>

namespace reports {

namespace {

// The embedded database keeps dates as text; the server gives dates or date-times.
QVariant dateValue(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const QString text = value.toString().trimmed();
    // Only the first 10 characters are read: "1985-03-07 00:00:00" becomes the date 1985-03-07.
    // Text that does not parse is returned as it came.
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    return date.isValid() ? QVariant(date) : value;
}

// The age is a whole number of years, which the server may give as a decimal.
QVariant wholeNumber(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // 42.0 becomes 42, while 42.5, non-numbers and magnitudes over 1e15 are returned unchanged.
    if (value.isNull() || !ok || number != std::floor(number) || std::abs(number) > 1e15)
        return value;
    return qlonglong(number);
}

} // namespace

const QString EmployeeReport::kEmployeeDataSet = QStringLiteral("frxDBDataset1");
const QString EmployeeReport::kEventsDataSet = QStringLiteral("frxDBDataset2");

// Both datasets start empty with their field lists.
EmployeeReport::EmployeeReport()
    : m_employee(employeeFields())
    , m_events(eventFields())
{
}

const QStringList &EmployeeReport::statement()
{
    // The statement takes one parameter, :ID. The gender letter and the age come from shared
    // expressions, under the names PAUL and Vozrast.
    static const QStringList lines{
        QStringLiteral("SELECT e1.*, eg1.Name as EmpGroup, eg1.PARENTID, "),
        QStringLiteral("eg1.IsAccessLevelsInherited AS IsGROUPAccessLevelsInherited, eg1.IsWorkSchedulesInherited as "
                       "IsGROUPWorkSchedulesInherited, "),
        QStringLiteral("ep1.Name as EmpPosition, eg2.Name +'/'+eg1.Name as GroupName, "),
        db::employee_expressions::genderLetter(QStringLiteral("e1.SecondName")) + QStringLiteral(" AS PAUL, "),
        db::employee_expressions::ageInYears(QStringLiteral("e1.PassportDateOfBirth")) + QStringLiteral(" AS Vozrast,  "),
        QStringLiteral("ph1.Photo "),
        QStringLiteral("FROM Employee e1 "),
        QStringLiteral("LEFT JOIN EmployeeGroup eg1 ON e1.EmployeeGroupID = eg1._id "),
        QStringLiteral("LEFT JOIN EmployeeGroup eg2 ON eg1.ParentID = eg2._ID "),
        QStringLiteral("LEFT JOIN EmployeePosition ep1 ON e1.EmployeePositionID = ep1._id "),
        QStringLiteral("LEFT JOIN EmployeePhoto ph1 on e1._id = ph1.EmployeeID and ph1.EmployeeImageType = 0 "),
        QStringLiteral("WHERE E1._ID = :ID"),
    };
    return lines;
}

const QStringList &EmployeeReport::employeeFields()
{
    static const QStringList fields{
        QStringLiteral("FirstName"),   QStringLiteral("SecondName"),          QStringLiteral("LastName"),
        QStringLiteral("TableNumber"), QStringLiteral("ResidentialAddress"),  QStringLiteral("EmpGroup"),
        QStringLiteral("EmpPosition"), QStringLiteral("GroupName"),           QStringLiteral("PAUL"),
        QStringLiteral("PassportDateOfBirth"), QStringLiteral("Photo"),       QStringLiteral("Vozrast"),
    };
    return fields;
}

const QStringList &EmployeeReport::eventFields()
{
    static const QStringList fields{QStringLiteral("_id"), QStringLiteral("DateTime"), QStringLiteral("Message"),
                                    QStringLiteral("Details"), QStringLiteral("Value")};
    return fields;
}

void EmployeeReport::loadEmployee(db::Connection &connection, const QString &empId)
{
    // Each call starts from an empty dataset, so rows of an earlier employee are dropped.
    m_employee = ReportMemoryDataSet(employeeFields());
    db::Query FDQOtchet1(connection);
    FDQOtchet1.setSql(statement());
    FDQOtchet1.setParam(QStringLiteral("ID"), empId);
    FDQOtchet1.open();
    const QStringList &fields = employeeFields();
    QList<int> columns;
    for (const QString &field : fields)
        columns << FDQOtchet1.fieldIndex(field);
    // Both names are in employeeFields, so these positions are valid indexes into each row.
    const int birth = int(fields.indexOf(QStringLiteral("PassportDateOfBirth")));
    const int age = int(fields.indexOf(QStringLiteral("Vozrast")));
    while (FDQOtchet1.next()) {
        QVariantList row;
        row.reserve(fields.size());
        for (const int column : columns)
            row << FDQOtchet1.value(column);
        row[birth] = dateValue(row[birth]);
        row[age] = wholeNumber(row[age]);
        m_employee.addRow(row);
    }
}

void EmployeeReport::addEvent(qint64 id, const QDateTime &dateTime, const QString &message, const QString &details,
                              const QString &device)
{
    // An invalid date-time is stored as null. By the order of eventFields, the device text goes
    // under Value.
    m_events.addRow({id, dateTime.isValid() ? QVariant(dateTime) : QVariant(), message, details, device});
}

ReportData EmployeeReport::data() const
{
    // The datasets are handed out as pointers to members, so the result is only usable while this
    // object lives.
    return {{kEmployeeDataSet, &m_employee}, {kEventsDataSet, &m_events}};
}

} // namespace reports
