#pragma once

#include <QString>

namespace db {

// Turns the T-SQL the program sends to SQL Server into SQLite for the embedded ACS database, so that
// each statement is written once. It rewrites, by tokens and not by parsing:
//   'a' + x, x + N'b' (a + chain with a text operand)    'a' || x, x || 'b'
//   DATEADD(unit, n, d), DATEDIFF(unit, a, b)            acs_dateadd('unit', n, d), acs_datediff(...)
//   GETDATE()                                            acs_getdate()
//   CAST(x AS DATETIME2 | DATETIME | DATE | TIME)        acs_datetime2(x), acs_date(x), acs_time(x)
//   CAST(x AS NVARCHAR | VARCHAR [(n | MAX)])            acs_nvarchar(x, n) (n 30 when omitted)
//   CAST(x AS INT | BIGINT | BIT | FLOAT | DECIMAL ...)  CAST(x AS INTEGER | REAL)
//   RIGHT, CONCAT, FLOOR, ISNULL                         acs_right, acs_concat, acs_floor, ifnull
//   SELECT TOP n ...                                     SELECT ... LIMIT n
//   ... INNER JOIN ... OPTION (FORCE ORDER)              ... CROSS JOIN ... (SQLite keeps that order)
//   [name], N'text'                                      "name", 'text'
// The text results of RIGHT, CONCAT and CAST to a character type carry the ACS_CI collation, as
// SQL Server's carry the default case-insensitive one. The functions named acs_* are registered by
// registerAcsFunctions (SqliteAcsFunctions.h); upper, lower and LIKE keep their names and get Unicode
// versions there.
class SqlDialect
{
public:
    // Rewrites one T-SQL statement as the program writes it into SQLite; named parameters :NAME stay as they
    // are. Raises db::DbError for parentheses nested deeper than kMaxStatementDepth (SqlTokenizer.h).
    static QString toSqlite(const QString &tsql);
};

} // namespace db
