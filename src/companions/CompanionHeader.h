#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace companions {

// The line over the companion list: the employee's name, department and position.
class CompanionHeader
{
public:
    // One row for the employee id bound as :_id, or none.
    static QStringList statementLines();
    // "FullName (GroupName . PositionName)"; a null value reads as empty text.
    static QString text(const QString &fullName, const QString &group, const QString &position);
    // Runs the statement and gives the text of its first row; without a row, the separators alone.
    static QString load(db::Connection &connection, const QString &employeeId);
};

} // namespace companions
