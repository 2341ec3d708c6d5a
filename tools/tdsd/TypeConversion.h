#pragma once

#include "SqlValue.h"

#include <optional>

struct sqlite3_stmt;

namespace tdsd {

// A result column's value of the current row in the column's SQL Server type: canonical date text as
// QDateTime/QDate/QTime (milliseconds kept), '{GUID}' text as QUuid, 0/1 as bool, integer text for
// int columns... None when the stored value has no such form; conversionError() then gives SQL
// Server's message.
std::optional<SqlValue> columnValue(sqlite3_stmt *statement, int column, const Column &type);

// SQL Server's error (245, 8169, 241, 8152 ...) for a value columnValue() refused.
ServerError conversionError(sqlite3_stmt *statement, int column, const Column &type);

// The type name as SQL Server writes it in messages: int, nvarchar, datetime ...
QString sqlTypeName(SqlType type);

} // namespace tdsd
