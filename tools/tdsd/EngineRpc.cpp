/*
 * Turns TDS RPC calls into work. A call is recognized by its numeric procedure id or by its name.
 * It is then sent to a handler for sp_executesql, sp_prepare, sp_prepexec, sp_execute,
 * sp_unprepare, sp_cursoropen, sp_cursorclose or the type-info procedures, and any other procedure
 * is refused as a write. Handlers read their parameters by position through textOf and integerOf,
 * match declared parameters to values with valuesOf, run the text with runStatements, and then
 * send a return status and the output parameters, unless the sink stopped the answer. Prepared
 * statements live in the prepared map under handles taken from nextHandle, so sp_execute and
 * sp_unprepare need a handle that an earlier sp_prepare or sp_prepexec returned.
 * batchProcedureCall sends a batch statement that names one of these procedures with literal
 * arguments down the same path.
 */
#include "EnginePrivate.h"

#include "EngineErrors.h"
#include "EngineTypeInfo.h"
#include "StatementKind.h"
#include "StatementSplitter.h"
#include "StatementTokens.h"

namespace tdsd {

// Known numeric ids are checked first; any other id falls through to the name. For example
// "[sys].[SP_ExecuteSQL]" is lowercased, its brackets are dropped and only the part after the last
// dot is kept, giving "sp_executesql".
Procedure procedureOf(const RpcCall &call)
{
    switch (call.procId) {
    case 10:
        return Procedure::ExecuteSql;
    case 11:
        return Procedure::Prepare;
    case 12:
        return Procedure::Execute;
    case 13:
        return Procedure::PrepExec;
    case 15:
        return Procedure::Unprepare;
    case 2:
        return Procedure::CursorOpen;
    case 9:
        return Procedure::CursorClose;
    default:
        break;
    }
    // by name: [sys].[sp_executesql], master..sp_prepare, dbo.sp_execute ...
    QString name = call.procName.toLower();
    name.remove(u'[').remove(u']');
    name = name.section(u'.', -1);
    if (name == u"sp_executesql")
        return Procedure::ExecuteSql;
    if (name == u"sp_prepare")
        return Procedure::Prepare;
    if (name == u"sp_execute")
        return Procedure::Execute;
    if (name == u"sp_prepexec")
        return Procedure::PrepExec;
    if (name == u"sp_unprepare")
        return Procedure::Unprepare;
    if (name == u"sp_cursoropen")
        return Procedure::CursorOpen;
    if (name == u"sp_cursorclose")
        return Procedure::CursorClose;
    // The type-info names are checked last, and isTypeInfoProcedure normalizes them again in the
    // same way.
    if (isTypeInfoProcedure(name))
        return Procedure::TypeInfo;
    return Procedure::Other;
}

// An index past the end, or a value that is neither text nor bytes (a number, for instance), gives
// an empty string. Bytes are decoded as UTF-8.
QString textOf(const QList<RpcParam> &params, qsizetype i)
{
    if (i >= params.size())
        return {};
    const SqlValue &value = params[i].value;
    if (const auto *text = std::get_if<QString>(&value))
        return *text;
    if (const auto *bytes = std::get_if<QByteArray>(&value))
        return QString::fromUtf8(*bytes);
    return {};
}

// Only an integer value counts: a text parameter "5" gives no value, just as a missing parameter
// does.
std::optional<qint64> integerOf(const QList<RpcParam> &params, qsizetype i)
{
    if (i >= params.size())
        return std::nullopt;
    if (const auto *number = std::get_if<qint64>(&params[i].value))
        return *number;
    return std::nullopt;
}

namespace {

// Passes an answer on and notes how it ended, for a procedure run from a batch.
class RecordingOutcome : public ResultSink
{
public:
    explicit RecordingOutcome(ResultSink &sink)
        : m_sink(sink)
    {}
    // Stopped wins over Failed, so an answer that reported an error and then had a row refused
    // reads as Stopped.
    Outcome outcome() const { return m_stopped ? Outcome::Stopped : m_failed ? Outcome::Failed : Outcome::Done; }

    void columns(const QList<Column> &columns) override { m_sink.columns(columns); }
    // The refusal is kept so that outcome() can report it after the call returns. The row's own
    // result is still passed back so the producer stops sending.
    bool row(const QList<SqlValue> &values) override
    {
        m_stopped = !m_sink.row(values);
        return !m_stopped;
    }
    void statementDone(std::optional<qint64> rowCount, bool failed) override { m_sink.statementDone(rowCount, failed); }
    // Any error passed through marks the run as failed, even if the answer then went on to its
    // end.
    void error(const ServerError &error) override
    {
        m_failed = true;
        m_sink.error(error);
    }
    void info(int number, const QString &message) override { m_sink.info(number, message); }
    void databaseChanged(const QString &oldName, const QString &newName) override
    {
        m_sink.databaseChanged(oldName, newName);
    }
    void returnValue(const RpcParam &param) override { m_sink.returnValue(param); }
    void returnStatus(int status) override { m_sink.returnStatus(status); }

private:
    // The wrapped sink is held by reference, so it must outlive this recorder; batchProcedureCall
    // keeps both on its stack.
    ResultSink &m_sink;
    bool m_stopped = false;
    bool m_failed = false;
};

} // namespace

void Engine::runRpc(const RpcCall &call, ResultSink &sink)
{
    d->runProcedure(call, sink);
}

// Each handler sends its own return status. Only unrecognized procedures reach the code below the
// switch.
void Engine::Private::runProcedure(const RpcCall &call, ResultSink &sink)
{
    switch (procedureOf(call)) {
    case Procedure::ExecuteSql:
        return executeSql(call, sink);
    case Procedure::Prepare:
        return prepare(call, false, sink);
    case Procedure::PrepExec:
        return prepare(call, true, sink);
    case Procedure::Execute:
        return execute(call, sink);
    case Procedure::Unprepare:
        return unprepare(call, sink);
    case Procedure::CursorOpen:
        return cursorOpen(call, sink);
    case Procedure::CursorClose:
        // only the cursors of statements without rows are ever "open" (handle 0): nothing to close
        sink.returnStatus(0);
        return;
    case Procedure::TypeInfo:
        return typeInfo(call, sink);
    case Procedure::Other:
        break;
    }
    // Every other procedure could change the database: the login may not run it.
    StatementKind kind;
    kind.kind = StatementKind::Write;
    kind.permission = QStringLiteral("EXECUTE");
    // The object is the last dotted part of the name, with brackets removed after the split, or
    // the numeric id when the call has no name. For example "dbo.[UpdateTotals]" gives
    // "UpdateTotals" in schema dbo, and "sp_addlogin" gives schema sys.
    kind.object = call.procName.isEmpty() ? QString::number(call.procId) : call.procName.section(u'.', -1);
    kind.object.remove(u'[').remove(u']');
    kind.schema = kind.object.startsWith(QLatin1String("sp_"), Qt::CaseInsensitive) ? QStringLiteral("sys")
                                                                                    : QStringLiteral("dbo");
    refuse(sink, writeRefusal(kind, options.databaseName, options.readOnlyIntent));
    // The refusal is followed by status 1, as for the other failed procedures.
    sink.returnStatus(1);
}

// sp_cursoropen (@cursor OUTPUT, @stmt, @scrollopt OUTPUT, @ccopt OUTPUT, @rowcount OUTPUT): FreeTDS opens
// a server cursor for a statement run on a scrollable ODBC statement, as Qt's ODBC driver does with its
// SET QUOTED_IDENTIFIER ON at connect. A statement without rows runs and no cursor stays open (handle
// 0); a query is refused as SQL Server refuses a cursor it cannot open, since the program reads forward
// only.
void Engine::Private::cursorOpen(const RpcCall &call, ResultSink &sink)
{
    // Parameter 1 is @stmt. Parameter 0 is the cursor handle, which is only answered in the loop
    // below.
    const QString statement = textOf(call.params, 1);
    // Every statement is classified before any of them runs, so a batch that mixes a write with a
    // query runs nothing.
    for (const QString &one : splitBatch(statement)) {
        if (classifyStatement(one).kind == StatementKind::Query) {
            refuse(sink, serverError(16937, QStringLiteral("A server cursor cannot be opened on the given statement "
                                                           "or statements. Use a default result set or client "
                                                           "cursor.")));
            sink.returnStatus(1);
            return;
        }
    }
    // The statement runs with no declared parameters and no values.
    const Outcome outcome = runStatements(statement, {}, {}, sink);
    // When the sink stopped, neither a status nor an output value is sent.
    if (outcome == Outcome::Stopped)
        return;
    sink.returnStatus(outcome == Outcome::Done ? 0 : 1);
    // Each output parameter is echoed. @cursor (index 0) and @rowcount (index 4) are set to 0,
    // while @scrollopt and @ccopt come back as the client sent them.
    for (qsizetype i = 0; i < call.params.size(); ++i) {
        if (!call.params[i].output)
            continue;
        RpcParam out = call.params[i];
        if (i == 0 || i == 4)
            out.value = qint64(0); // no cursor, no rows
        sink.returnValue(out);
    }
}

void Engine::Private::typeInfo(const RpcCall &call, ResultSink &sink)
{
    std::optional<qint64> dataType;
    std::optional<qint64> version;
    // Parameters are matched by name without regard to case or, when unnamed, by position: 0 is
    // the data type and 1 the ODBC version. A value that is not an integer counts as absent.
    for (qsizetype i = 0; i < call.params.size(); ++i) {
        const QString name = call.params[i].name.toLower();
        const std::optional<qint64> value = integerOf(call.params, i);
        if (name == u"@odbcver" || (name.isEmpty() && i == 1))
            version = value;
        else if (name == u"@data_type" || (name.isEmpty() && i == 0))
            dataType = value;
    }
    answerTypeInfo(dataType, version, sink);
    sink.returnStatus(0);
}

// A procedure called in a batch, "sp_datatype_info_100 11" or "EXEC sp_executesql N'...', N'@P1 int', 5":
// run as the same RPC would. False for anything else.
bool Engine::Private::batchProcedureCall(const QString &statement, ResultSink &sink, Outcome *outcome)
{
    // The accepted form is an optional EXEC or EXECUTE, then a dotted name, then literal
    // arguments. For example "EXEC sys.sp_executesql N'...'" gives the name "sys.sp_executesql".
    const QList<StatementToken> tokens = statementTokens(statement);
    qsizetype i = 0;
    if (i < tokens.size() && (tokens[i].is("EXEC") || tokens[i].is("EXECUTE")))
        ++i;
    if (i >= tokens.size() || !tokens[i].isName())
        return false;
    QString name = tokens[i].name();
    while (i + 2 < tokens.size() && tokens[i + 1].isSymbol(u'.') && tokens[i + 2].isName()) {
        i += 2;
        name += u'.' + tokens[i].name();
    }
    RpcCall call;
    call.procName = name;
    const Procedure procedure = procedureOf(call);
    // The cursor procedures and unknown procedures are left to the ordinary batch path.
    if (procedure == Procedure::Other || procedure == Procedure::CursorOpen || procedure == Procedure::CursorClose)
        return false;
    QList<ProcedureArgument> arguments;
    // The argument text starts at the first token after the name, or is empty when the name ends
    // the statement.
    const qsizetype argumentsAt = i + 1 < tokens.size() ? tokens[i + 1].begin : statement.size();
    // Any argument that is not a literal (a variable, an expression) makes the whole statement an
    // ordinary batch statement.
    if (!literalArguments(statement.mid(argumentsAt), &arguments))
        return false;
    for (const ProcedureArgument &a : std::as_const(arguments)) {
        RpcParam param;
        param.name = a.name;
        // Only integer literals become BigInt. Text, fractional numbers, NULL and DEFAULT are all
        // typed NVarChar.
        param.type = std::holds_alternative<qint64>(a.value) ? SqlType::BigInt : SqlType::NVarChar;
        param.value = a.value;
        call.params.append(param);
    }
    // The recorder lets the batch learn whether the procedure finished, failed or stopped. The
    // caller's outcome pointer is written only on this path, where the function returns true.
    RecordingOutcome recorder(sink);
    runProcedure(call, recorder);
    *outcome = recorder.outcome();
    return true;
}

// The values of the declared parameters from the RPC's parameters from index first on: by name when
// named, else by position.
bool Engine::Private::valuesOf(const QList<DeclaredParameter> &declared, const QString &declarations,
                               const QString &statement, const QList<RpcParam> &params, qsizetype first,
                               QList<SqlValue> *values, ResultSink &sink)
{
    QList<bool> given(declared.size(), false);
    // Values are placed in declaration order. For example, with "@a int, @b int", the arguments 5
    // and @b = 7 give [5, 7].
    values->resize(declared.size());
    for (qsizetype i = first; i < params.size(); ++i) {
        qsizetype at = i - first;
        // A named argument goes to the declaration of the same name, compared without regard to
        // case. An unnamed one uses its own position counted from first, not the next free slot.
        if (!params[i].name.isEmpty()) {
            at = -1;
            for (qsizetype j = 0; j < declared.size() && at < 0; ++j) {
                if (declared[j].name.compare(params[i].name, Qt::CaseInsensitive) == 0)
                    at = j;
            }
            if (at < 0) {
                refuse(sink, serverError(8145, QStringLiteral("%1 is not a parameter for procedure sp_executesql.")
                                                   .arg(params[i].name)));
                return false;
            }
        } else if (at >= declared.size()) {
            refuse(sink, serverError(8144, QStringLiteral("Procedure or function has too many arguments specified.")));
            return false;
        }
        (*values)[at] = params[i].value;
        given[at] = true;
    }
    // Every declared parameter needs a value, since declarations carry no defaults here. The error
    // quotes the declarations and the first 100 characters of the statement.
    for (qsizetype j = 0; j < declared.size(); ++j) {
        if (!given[j]) {
            refuse(sink, serverError(8178, QStringLiteral("The parameterized query '(%1)%2' expects the parameter "
                                                          "'%3', which was not supplied.")
                                               .arg(declarations, statement.left(100), declared[j].name)));
            return false;
        }
    }
    return true;
}

// Output parameters of the statement come back as sent: no statement the server runs assigns them.
void Engine::Private::returnOutputs(const QList<RpcParam> &params, qsizetype first, ResultSink &sink)
{
    for (qsizetype i = first; i < params.size(); ++i) {
        if (params[i].output)
            sink.returnValue(params[i]);
    }
}

void Engine::Private::executeSql(const RpcCall &call, ResultSink &sink)
{
    // Parameter 0 is the statement, 1 the declarations, and the values start at index 2.
    const QString statement = textOf(call.params, 0);
    const QString declarations = textOf(call.params, 1);
    QList<DeclaredParameter> declared;
    QString problem;
    if (!parseParameterDeclarations(declarations, &declared, &problem)) {
        refuse(sink, serverError(102, problem, 15));
        sink.returnStatus(1);
        return;
    }
    QList<SqlValue> values;
    if (!valuesOf(declared, declarations, statement, call.params, 2, &values, sink)) {
        sink.returnStatus(1);
        return;
    }
    // The statement runs only after the declarations parsed and every value was matched.
    const Outcome outcome = runStatements(statement, declared, values, sink);
    if (outcome == Outcome::Stopped)
        return;
    sink.returnStatus(outcome == Outcome::Done ? 0 : 1);
    returnOutputs(call.params, 2, sink);
}

// sp_prepare (@handle OUTPUT, @params, @stmt, @options) and sp_prepexec (@handle OUTPUT, @params, @stmt,
// values...): the handle comes back as the first parameter's value.
void Engine::Private::prepare(const RpcCall &call, bool execute, ResultSink &sink)
{
    Prepared entry;
    entry.declarations = textOf(call.params, 1);
    // As with sp_executesql, parameter 1 holds the declarations and parameter 2 the statement. For
    // sp_prepexec the values follow from index 3.
    entry.statement = textOf(call.params, 2);
    QString problem;
    if (!parseParameterDeclarations(entry.declarations, &entry.parameters, &problem)) {
        refuse(sink, serverError(102, problem, 15));
        sink.returnStatus(1);
        return;
    }
    QList<SqlValue> values;
    if (execute && !valuesOf(entry.parameters, entry.declarations, entry.statement, call.params, 3, &values, sink)) {
        sink.returnStatus(1);
        return;
    }
    Outcome outcome = Outcome::Done;
    if (execute) {
        outcome = runStatements(entry.statement, entry.parameters, values, sink);
    } else if (const QStringList statements = splitBatch(entry.statement);
               statements.size() == 1 && classifyStatement(statements[0]).kind == StatementKind::Query) {
        // SQL Server compiles the statement now and describes its columns (FreeTDS's SQLDescribeCol after
        // SQLPrepare reads them); a statement that does not compile gets no handle
        outcome = describeQuery(statements[0], QueryContext{handle, identity(), entry.parameters, {}}, sink);
        // A query that fails to compile is refused without storing an entry, while a failed
        // sp_prepexec run still keeps its handle and answers status 1.
        if (outcome == Outcome::Failed) {
            sink.returnStatus(1);
            return;
        }
    }
    if (outcome == Outcome::Stopped)
        return;
    // Handles only increase and are never reused, so a handle freed by sp_unprepare cannot point
    // to a later statement.
    const int id = nextHandle++;
    prepared.insert(id, entry);
    sink.returnStatus(outcome == Outcome::Done ? 0 : 1);
    RpcParam handleParam;
    // The output value keeps the client's first parameter name, or "@handle" when none was sent,
    // as an int of length 4.
    handleParam.name = call.params.isEmpty() ? QStringLiteral("@handle") : call.params[0].name;
    handleParam.type = SqlType::Int;
    handleParam.length = 4;
    handleParam.output = true;
    handleParam.value = qint64(id);
    sink.returnValue(handleParam);
    if (execute)
        returnOutputs(call.params, 3, sink);
}

// The handle is parameter 0 and must be an integer. A missing or non-integer handle is reported as
// "NULL". On failure the error and status 1 are already sent, so callers only return. The returned
// pointer points into the map and holds only until the map changes.
const Engine::Private::Prepared *Engine::Private::preparedOf(const RpcCall &call, ResultSink &sink)
{
    const std::optional<qint64> id = integerOf(call.params, 0);
    const auto found = id ? prepared.constFind(int(*id)) : prepared.cend();
    if (found == prepared.cend()) {
        refuse(sink, serverError(8179, QStringLiteral("Could not find prepared statement with handle %1.")
                                           .arg(id ? QString::number(*id) : QStringLiteral("NULL"))));
        sink.returnStatus(1);
        return nullptr;
    }
    return &*found;
}

void Engine::Private::execute(const RpcCall &call, ResultSink &sink)
{
    const Prepared *entry = preparedOf(call, sink);
    if (!entry)
        return;
    const Prepared copy = *entry; // the statement may not outlive a later sp_unprepare
    QList<SqlValue> values;
    // The values start at parameter 1, right after the handle.
    if (!valuesOf(copy.parameters, copy.declarations, copy.statement, call.params, 1, &values, sink)) {
        sink.returnStatus(1);
        return;
    }
    const Outcome outcome = runStatements(copy.statement, copy.parameters, values, sink);
    if (outcome == Outcome::Stopped)
        return;
    sink.returnStatus(outcome == Outcome::Done ? 0 : 1);
    returnOutputs(call.params, 1, sink);
}

void Engine::Private::unprepare(const RpcCall &call, ResultSink &sink)
{
    if (!preparedOf(call, sink))
        return;
    // preparedOf succeeding means parameter 0 held an integer, so the optional has a value here.
    prepared.remove(int(*integerOf(call.params, 0)));
    sink.returnStatus(0);
}

} // namespace tdsd
