/*
 * Each function returns one SELECT as a one-item list for a query's setSql, giving distinct names
 * of records not marked removed, ordered by name.
 */
#include "search/LookupStatements.h"

namespace search {

QStringList lastNameListLines()
{
    return {QStringLiteral("SELECT DISTINCT LastName FROM Employee WHERE IsRemoved = 0 ORDER BY LastName")};
}

QStringList positionListLines()
{
    return {QStringLiteral("SELECT DISTINCT Name FROM EmployeePosition WHERE IsRemoved = 0 ORDER BY Name")};
}

QStringList departmentListLines()
{
    return {QStringLiteral("SELECT DISTINCT NAME FROM EmployeeGroup WHERE IsRemoved = 0 ORDER BY NAME")};
}

} // namespace search
