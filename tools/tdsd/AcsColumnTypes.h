#pragma once

#include "SqlValue.h"

#include <optional>
#include <QList>
#include <QString>

namespace tdsd {

// One column of the ACS tables as SQL Server declares it.
struct AcsColumn
{
    const char *table;
    const char *column;
    SqlType type;
    int length; // characters for nvarchar, kMaxLength for (max); 0 where the type has none
    bool nullable;
};

// Every column of the ACS tables (tools/acsdemo/schema.sql), in SQL Server's types.
const QList<AcsColumn> &acsColumns();

// The SQL Server type of a table's column, found case-insensitively as SQL Server's default
// collation finds names; none for a name outside the ACS tables.
std::optional<Column> acsColumnType(const QString &table, const QString &column);

} // namespace tdsd
