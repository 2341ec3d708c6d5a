/*
 * Holds a fixed table of the ACS tables' columns with their SQL Server types, lengths and
 * nullability, and looks a column up by table and column name. The lookup ignores case and builds
 * a hash over the table on its first call. The short type aliases keep the table readable.
 */
#include "AcsColumnTypes.h"

#include <QHash>

namespace tdsd {

namespace {

constexpr SqlType Guid = SqlType::UniqueIdentifier;
constexpr SqlType Text = SqlType::NVarChar;
constexpr SqlType Stamp = SqlType::DateTime;
constexpr SqlType Flag = SqlType::Bit;
constexpr SqlType Code = SqlType::Int;

// The ACS's own columns: keys NOT NULL as in the schema, the rest nullable as the program expects.
const QList<AcsColumn> kColumns = {
    {"EmployeeGroup", "_id", Guid, 0, false},
    {"EmployeeGroup", "Name", Text, 200, true},
    {"EmployeeGroup", "ParentID", Guid, 0, true},
    {"EmployeeGroup", "IsRemoved", Flag, 0, true},
    {"EmployeeGroup", "IsAccessLevelsInherited", Flag, 0, true},
    {"EmployeeGroup", "IsWorkSchedulesInherited", Flag, 0, true},

    {"EmployeePosition", "_id", Guid, 0, false},
    {"EmployeePosition", "Name", Text, 200, true},
    {"EmployeePosition", "IsRemoved", Flag, 0, true},

    {"Employee", "_id", Guid, 0, false},
    {"Employee", "LastName", Text, 100, true},
    {"Employee", "FirstName", Text, 100, true},
    {"Employee", "SecondName", Text, 100, true},
    {"Employee", "FullName", Text, 300, true},
    {"Employee", "ResidentialAddress", Text, 500, true},
    {"Employee", "PassportDateOfBirth", Stamp, 0, true},
    {"Employee", "TableNumber", Text, 50, true},
    {"Employee", "Comment", Text, kMaxLength, true},
    {"Employee", "CreationDateTime", Stamp, 0, true},
    {"Employee", "ModificationDateTime", Stamp, 0, true},
    {"Employee", "IsLocked", Flag, 0, true},
    {"Employee", "IsRemoved", Flag, 0, true},
    {"Employee", "EmployeeGroupID", Guid, 0, true},
    {"Employee", "EmployeePositionID", Guid, 0, true},
    {"Employee", "IsAccessLevelsInherited", Flag, 0, true},
    {"Employee", "IsWorkSchedulesInherited", Flag, 0, true},

    {"EmployeePhoto", "_ID", Guid, 0, false},
    {"EmployeePhoto", "EmployeeID", Guid, 0, true},
    {"EmployeePhoto", "Photo", SqlType::VarBinary, kMaxLength, true},
    {"EmployeePhoto", "EmployeeImageType", Code, 0, true},

    {"Log", "_id", SqlType::BigInt, 0, false},
    {"Log", "DateTime", Stamp, 0, true},
    {"Log", "Message", Text, 500, true},
    {"Log", "Details", Text, 1000, true},
    {"Log", "EmployeeID", Guid, 0, true},
    {"Log", "DriverID", Guid, 0, true},

    {"Property", "_idResource", Guid, 0, false},
    {"Property", "PropertyName", Text, 128, false},
    {"Property", "Value", Text, 1000, true},

    {"PhoneNumbers", "EmployeeId", Guid, 0, true},
    {"PhoneNumbers", "CountryCode", Text, 10, true},
    {"PhoneNumbers", "CityCode", Text, 10, true},
    {"PhoneNumbers", "Number", Text, 50, true},
    {"PhoneNumbers", "Description", Text, 200, true},
    {"PhoneNumbers", "PhoneOrder", Code, 0, true},

    {"CardType", "_id", Guid, 0, false},
    {"CardType", "Name", Text, 200, true},

    {"AcsKeys", "KeyNumber", SqlType::BigInt, 0, false},
    {"AcsKeys", "StartDate", Stamp, 0, true},
    {"AcsKeys", "EndDate", Stamp, 0, true},
    {"AcsKeys", "CardTypeID", Guid, 0, true},

    {"AcsKey2EmployeeAssignment", "EmployeeId", Guid, 0, true},
    {"AcsKey2EmployeeAssignment", "AcsKeyId", SqlType::BigInt, 0, true},
    {"AcsKey2EmployeeAssignment", "AssignmentModificationType", Code, 0, true},
    {"AcsKey2EmployeeAssignment", "AssignmentModificationDateTime", Stamp, 0, true},

    {"AcsAccessLevel", "_ID", Guid, 0, false},
    {"AcsAccessLevel", "NAME", Text, 200, true},
    {"AcsAccessLevel", "DESCRIPTION", Text, 1000, true},

    {"EmployeeAcsAccessLevel", "EmployeeID", Guid, 0, true},
    {"EmployeeAcsAccessLevel", "AcsAccessLevelID", Guid, 0, true},
    {"EmployeeAcsAccessLevel", "ENDDATE", Stamp, 0, true},

    {"EmployeeGroupAcsAccessLevel", "EmployeeGroupID", Guid, 0, true},
    {"EmployeeGroupAcsAccessLevel", "AcsAccessLevelID", Guid, 0, true},
    {"EmployeeGroupAcsAccessLevel", "ENDDATE", Stamp, 0, true},
};

QString key(const QString &table, const QString &column)
{
    // Lowercases both parts so that spellings differing only in case meet: "Employee" and "_ID"
    // give "employee._id".
    return table.toLower() + u'.' + column.toLower();
}

} // namespace

const QList<AcsColumn> &acsColumns()
{
    return kColumns;
}

std::optional<Column> acsColumnType(const QString &table, const QString &column)
{
    // The hash is built once, on the first call, and C++ makes that initialisation thread-safe;
    // its pointers stay valid because kColumns is a const global that is never changed.
    static const QHash<QString, const AcsColumn *> byName = [] {
        QHash<QString, const AcsColumn *> names;
        for (const AcsColumn &c : kColumns)
            names.insert(key(QString::fromLatin1(c.table), QString::fromLatin1(c.column)), &c);
        return names;
    }();
    // A missing key makes QHash::value return a null pointer, which becomes nullopt.
    const AcsColumn *found = byName.value(key(table, column));
    if (!found)
        return std::nullopt;
    // The Column keeps the caller's spelling of the column name, not the spelling in the table.
    return Column{column, found->type, found->length, found->nullable};
}

} // namespace tdsd
