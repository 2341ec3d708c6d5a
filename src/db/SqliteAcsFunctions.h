#pragma once

#include <QString>

struct sqlite3;

namespace db {

// Unicode case-insensitive collation used by the schema's text columns. Trailing blanks do not
// count, as in SQL Server's comparisons.
inline constexpr char kAcsCollation[] = "ACS_CI";

// Registers on a SQLite connection what the statements rewritten by SqlDialect need:
//   acs_datetime2(x), acs_date(x), acs_time(x)   CAST(x AS DATETIME2 | DATE | TIME); canonical text
//                                                'YYYY-MM-DD HH:MM:SS.mmm', 'YYYY-MM-DD', 'HH:MM:SS.mmm'
//   acs_dateadd(unit, n, d), acs_datediff(unit, a, b), acs_getdate()
//   acs_nvarchar(x [, n]), acs_right(s, n), acs_concat(a, b, ...), acs_floor(x)
//   upper(s), lower(s)                           Unicode case mapping
//   like(pattern, s [, escape])                  Unicode case-insensitive, with % _ and [...] classes
//   collation ACS_CI
// All are registered deterministic: a call on constants (CAST(:S_DATE AS DATETIME2), GETDATE()) is then
// computed once per execution of a statement instead of once per row, which for GETDATE is also
// SQL Server's rule (the clock is read once per statement).
// Returns false and fills error on failure.
bool registerAcsFunctions(sqlite3 *handle, QString *error = nullptr);

} // namespace db
