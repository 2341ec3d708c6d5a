/*
 * Supplies the gallery's photo query as a one-statement list for db::Query::setSql.
 */
#include "gallery/PhotoStatement.h"

namespace gallery {

QStringList photoStatement()
{
    return {QStringLiteral(
        "SELECT _ID, PHOTO FROM EmployeePhoto  WHERE EmployeeImageType = 0 and EmployeeID = :PERSONAL_ID")};
}

} // namespace gallery
