#pragma once

#include <QList>
#include <QStringList>

namespace browser {

// The statements of the employee card, as the lines sent to the server.
struct CardStatements
{
    QStringList acsKeys;        // the employee's cards, parameter :_id
    QStringList tlfs;           // the employee's phones, parameter :_id
    QStringList photo;          // one picture, parameters :ImageType and :_id
    QStringList groupAccess;    // a department's access levels, parameter :EmployeeGroupID
    QStringList employeeAccess; // the employee's own access levels, parameter :EmployeeID

    QList<QStringList> all() const { return {acsKeys, tlfs, photo, groupAccess, employeeAccess}; }
};

const CardStatements &cardStatements();

} // namespace browser
