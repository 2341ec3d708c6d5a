#pragma once

#include <QString>

namespace db {

// The driver's messages about the last call on an ODBC handle (SQL_HANDLE_STMT, SQL_HANDLE_DBC, ...),
// joined by spaces as Qt's ODBC driver joins them: "[FreeTDS][SQL Server]Timeout expired". Empty when
// the driver has none.
QString odbcDiagnostics(short handleType, void *handle);

} // namespace db
