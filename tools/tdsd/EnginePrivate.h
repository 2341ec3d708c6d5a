#pragma once

#include "Engine.h"
#include "EngineQuery.h"

#include <QHash>

// The engine's state and steps, shared by its batch side (Engine.cpp) and its procedure side
// (EngineRpc.cpp).
namespace tdsd {

// The system procedures clients prepare and run statements with.
enum class Procedure { ExecuteSql, Prepare, Execute, PrepExec, Unprepare, CursorOpen, CursorClose, TypeInfo, Other };

Procedure procedureOf(const RpcCall &call);
// A procedure parameter's text (nvarchar, varchar or bytes), empty when there is none.
QString textOf(const QList<RpcParam> &params, qsizetype i);
std::optional<qint64> integerOf(const QList<RpcParam> &params, qsizetype i);

// An error that ends a statement: ERROR, then DONE with the error flag.
void refuse(ResultSink &sink, const ServerError &error);

struct Engine::Private
{
    struct Prepared
    {
        QString statement;
        QString declarations;
        QList<DeclaredParameter> parameters;
    };

    Options options;
    sqlite3 *handle = nullptr;
    QHash<int, Prepared> prepared;
    int nextHandle = 1;
    int spid = 51;
    bool noCount = false; // SET NOCOUNT ON

    ServerIdentity identity() const { return {options.databaseName, options.login, spid}; }
    Outcome runStatements(const QString &text, const QList<DeclaredParameter> &declared, const QList<SqlValue> &values,
                          ResultSink &sink);
    Outcome runStatement(const QString &statement, const QueryContext &context, ResultSink &sink);
    Outcome use(const QString &database, ResultSink &sink);

    // RPC
    void executeSql(const RpcCall &call, ResultSink &sink);
    void prepare(const RpcCall &call, bool execute, ResultSink &sink);
    void execute(const RpcCall &call, ResultSink &sink);
    void unprepare(const RpcCall &call, ResultSink &sink);
    void cursorOpen(const RpcCall &call, ResultSink &sink);
    void typeInfo(const RpcCall &call, ResultSink &sink);
    void runProcedure(const RpcCall &call, ResultSink &sink);
    bool batchProcedureCall(const QString &statement, ResultSink &sink, Outcome *outcome);
    bool valuesOf(const QList<DeclaredParameter> &declared, const QString &declarations, const QString &statement,
                  const QList<RpcParam> &params, qsizetype first, QList<SqlValue> *values, ResultSink &sink);
    void returnOutputs(const QList<RpcParam> &params, qsizetype first, ResultSink &sink);
    const Prepared *preparedOf(const RpcCall &call, ResultSink &sink);
};

} // namespace tdsd
