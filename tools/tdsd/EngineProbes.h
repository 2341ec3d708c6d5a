#pragma once

#include "SqlValue.h"

#include <QString>

namespace tdsd {

// What the server says about itself when a client asks.
struct ServerIdentity
{
    QString databaseName;
    QString login;
    int spid = 51;
};

// The server version the probes answer, as SERVERPROPERTY('ProductVersion') gives it.
inline constexpr char kProductVersion[] = "16.0.1000.6";

// Replaces what drivers and tools probe with literals: @@VERSION, @@SPID, @@TRANCOUNT, @@LANGUAGE,
// @@SERVERNAME, @@MAX_PRECISION and the other @@ values, SERVERPROPERTY('...'), DATABASEPROPERTYEX,
// DB_NAME(), DB_ID(), SCHEMA_NAME(), USER_NAME(), SUSER_SNAME(), HOST_NAME(), APP_NAME(), CURRENT_USER
// ... The statement then runs as any other, and its columns are typed from the literals.
// False with SQL Server's error 137 for an @@ name SQL Server does not have.
bool substituteServerValues(const QString &tsql, const ServerIdentity &identity, QString *out, ServerError *error);

} // namespace tdsd
