#pragma once

#include "EngineProbes.h"
#include "ResultSink.h"
#include "StatementParameters.h"

#include <QList>

struct sqlite3;

namespace tdsd {

// What a query runs with: the connection, who asks, and the values of its declared parameters (in
// the declarations' order).
struct QueryContext
{
    sqlite3 *handle = nullptr;
    ServerIdentity identity;
    QList<DeclaredParameter> declared;
    QList<SqlValue> values;
    bool countRows = true; // SET NOCOUNT OFF: a SELECT's DONE carries its row count
};

enum class Outcome {
    Done,    // answered to its end
    Failed,  // an error was reported; the request goes on
    Stopped, // the sink refused a row or the statement was interrupted: nothing more is sent
};

// Runs one SELECT: its server probes replaced, @variables bound, translated by the program's dialect,
// and streamed row by row to the sink with every column in SQL Server's type.
Outcome runQuery(const QString &tsql, const QueryContext &context, ResultSink &sink);

// The columns the query would answer with, as SQL Server's sp_prepare returns them for a one-statement
// batch: the column descriptions and a DONE without rows. The statement is compiled, not run; its
// errors are reported as running it would report them.
Outcome describeQuery(const QString &tsql, const QueryContext &context, ResultSink &sink);

} // namespace tdsd
