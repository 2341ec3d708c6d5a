#pragma once

#include <QString>

namespace db {

// The fields of a connection as the connect dialog and the settings give them.
struct ConnectionParams {
    QString server, database, userName, password;
    QString driverId = QStringLiteral("MSSQL"); // "MSSQL" or "SQLite"

    bool operator==(const ConnectionParams &) const = default;
};

// "Server=%s;Database=%s;User_Name=%s;Password=%s;DriverID=%s". A value that holds ';', '{', '}', '='
// or a blank at either end is written in braces with '}' doubled, so no value can add or change an
// attribute; parseConnectionString gives the fields back exactly.
QString buildConnectionString(const ConnectionParams &params);
// The connection string of an ACS database file on the embedded SQLite engine.
QString sqliteConnectionString(const QString &file);

// Reads such a string: keys without regard to case, unknown keys ignored, a missing DriverID means
// MSSQL. Throws db::DbError when a braced value is not closed.
ConnectionParams parseConnectionString(const QString &text);

// The ODBC connection string for QODBC (QSqlDatabase::setDatabaseName) and the named ODBC driver
// (an empty name means defaultOdbcDriver()): DRIVER, SERVER (FreeTDS: host\instance, or host with PORT),
// DATABASE, UID, PWD, for FreeTDS also TDS_Version=7.4 and ClientCharset=UTF-8, and
// ApplicationIntent=ReadOnly. Login and password travel in the string, quoted for that driver, because
// QODBC appends QSqlDatabase's user name and password unquoted. Throws db::DbError with a Russian
// message naming the field when a value cannot reach the driver unchanged.
QString odbcConnectionString(const ConnectionParams &params, const QString &odbcDriver);

// "FreeTDS" on Linux, "ODBC Driver 17 for SQL Server" on Windows.
QString defaultOdbcDriver();

} // namespace db
