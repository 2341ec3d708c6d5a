#pragma once

#include <QString>

namespace tdsd {

// What SQL Server clients write that the program's dialect does not translate, made plain T-SQL the
// dialect takes: the default schema and this database in object names ([dbo].[Log], KovantisDB.dbo.Log,
// KovantisDB..Log become Log; the embedded database has one schema), COUNT_BIG(...) as COUNT(...)
// (SQLite counts in 64 bits anyway), TOP (n) as TOP n, and table hints WITH (NOLOCK) ... go. The column types are
// decided on the text before this.
QString forProgramDialect(const QString &tsql, const QString &databaseName);

} // namespace tdsd
