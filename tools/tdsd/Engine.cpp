/*
 * Runs a session's T-SQL batches on a read-only SQLite connection. open() checks the file, opens
 * it, registers the program's SQL functions and reads sqlite_master once; it must succeed before
 * any batch runs, or each statement answers error 4060. runBatch() splits the text and sends each
 * statement through runStatement, which routes it by its classified kind. Queries go to runQuery,
 * USE and SET NOCOUNT act on the state in Private, and writes and unknown words are refused with
 * SQL Server's error numbers.
 */
#include "EnginePrivate.h"

#include "EngineErrors.h"
#include "StatementKind.h"
#include "StatementSplitter.h"

#include "db/SqliteAcsFunctions.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <sqlite3.h>

namespace tdsd {

namespace {

// Session ids are handed out process-wide from 51 upward, one per Engine, so concurrent sessions
// report different @@SPID values; relaxed ordering suffices because only distinct values matter.
QAtomicInt nextSpid(51);

} // namespace

// Every refusal in the engine goes through here, so a refused statement still ends with its own
// DONE and the rest of the batch can run.
void refuse(ResultSink &sink, const ServerError &error)
{
    sink.error(error);
    sink.statementDone(std::nullopt, true);
}

Engine::Engine(const Options &options)
    : d(std::make_unique<Private>())
{
    d->options = options;
    d->spid = nextSpid.fetchAndAddRelaxed(1);
}

Engine::~Engine()
{
    if (d->handle)
        sqlite3_close_v2(d->handle);
}

bool Engine::open(QString *error)
{
    // All failure paths report through this lambda, which also closes and clears a half-opened
    // handle, so later statements see no connection and answer 4060.
    const auto failed = [&](const QString &message) {
        if (error)
            *error = message;
        if (d->handle)
            sqlite3_close_v2(d->handle);
        d->handle = nullptr;
        return false;
    };
    // A missing path or a directory is reported by name here, before SQLite is asked to open it.
    if (!QFileInfo(d->options.databaseFile).isFile())
        return failed(QStringLiteral("The database file %1 does not exist.").arg(d->options.databaseFile));
    // SQLite takes a UTF-8 path; the absolute form makes the open independent of the working
    // directory.
    const QByteArray path = QFileInfo(d->options.databaseFile).absoluteFilePath().toUtf8();
    // one session thread uses the connection (interrupt() is safe from another): no locking per call
    if (sqlite3_open_v2(path.constData(), &d->handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        // sqlite3_errmsg is read while building the argument, before failed() closes the handle,
        // so the message is still SQLite's own.
        return failed(QStringLiteral("Cannot open %1: %2")
                          .arg(d->options.databaseFile, QString::fromUtf8(sqlite3_errmsg(d->handle))));
    }
    QString problem;
    // The functions are registered once per connection, so every statement later prepared on this
    // handle can use them; a registration failure closes the handle.
    if (!db::registerAcsFunctions(d->handle, &problem))
        return failed(problem);
    // a file that is no database fails here and not at the first client's query
    if (sqlite3_exec(d->handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return failed(QStringLiteral("Cannot read %1: %2")
                          .arg(d->options.databaseFile, QString::fromUtf8(sqlite3_errmsg(d->handle))));
    }
    return true;
}

QString Engine::databaseName() const
{
    return d->options.databaseName;
}

void Engine::interrupt()
{
    if (d->handle)
        sqlite3_interrupt(d->handle);
}

void Engine::runBatch(const QString &sql, ResultSink &sink)
{
    // A plain batch has no declared parameters and no values, so an @variable it uses fails in the
    // query step with error 137.
    d->runStatements(sql, {}, {}, sink);
}

Outcome Engine::Private::runStatements(const QString &text, const QList<DeclaredParameter> &declared,
                                       const QList<SqlValue> &values, ResultSink &sink)
{
    // One context serves the whole batch; only countRows is refreshed per statement, so a SET
    // NOCOUNT earlier in the same batch applies to the statements after it.
    QueryContext context{handle, identity(), declared, values};
    Outcome outcome = Outcome::Done;
    for (const QString &statement : splitBatch(text)) {
        context.countRows = !noCount;
        const Outcome one = runStatement(statement, context, sink);
        // Stopped (an interrupt or a sink that refused a row) ends the batch at once; Failed does
        // not, but is kept as the batch's outcome. Example: Done, Failed, Done give Failed; Done,
        // Stopped leave any third statement unrun and give Stopped.
        if (one == Outcome::Stopped)
            return one;
        if (one == Outcome::Failed)
            outcome = one;
    }
    return outcome;
}

Outcome Engine::Private::runStatement(const QString &statement, const QueryContext &context, ResultSink &sink)
{
    // With no open connection every statement answers error 4060 at class 11, the error of a login
    // whose database could not be opened.
    if (!handle) {
        refuse(sink, serverError(4060,
                                 QStringLiteral("Cannot open database \"%1\" requested by the login. The login "
                                                "failed.")
                                     .arg(options.databaseName),
                                 11));
        return Outcome::Failed;
    }
    Outcome called = Outcome::Done;
    // batchProcedureCall gets the first look at the text; when it takes the statement its outcome
    // is returned unchanged and no classification happens.
    if (batchProcedureCall(statement, sink, &called))
        return called;
    const StatementKind kind = classifyStatement(statement);
    switch (kind.kind) {
    case StatementKind::Query:
        return runQuery(statement, context, sink);
    case StatementKind::Option:
        // Only NOCOUNT changes state; other SET options are accepted and ignored. Example: in "SET
        // NOCOUNT ON; SELECT 1" the loop in runStatements reads noCount before the SELECT, so its
        // DONE carries no row count.
        if (kind.option == u"NOCOUNT ON" || kind.option == u"NOCOUNT OFF")
            noCount = kind.option.endsWith(u"ON");
        sink.statementDone(std::nullopt);
        return Outcome::Done;
    // Transaction statements succeed without effect, since the connection is read only.
    case StatementKind::Transaction:
        sink.statementDone(std::nullopt);
        return Outcome::Done;
    case StatementKind::Use:
        return use(kind.database, sink);
    case StatementKind::Write:
        // writeRefusal chooses the message from the statement kind, the database name and whether
        // the login asked for read-only intent.
        refuse(sink, writeRefusal(kind, options.databaseName, options.readOnlyIntent));
        return Outcome::Failed;
    case StatementKind::Unsupported:
        // what the program and its drivers never send; an honest refusal rather than a wrong answer
        refuse(sink, serverError(50000, QStringLiteral("velmora-tdsd does not run %1 statements; it answers SELECT "
                                                       "queries, SET options, USE and transaction statements.")
                                            .arg(kind.word.toUpper())));
        return Outcome::Failed;
    case StatementKind::Other:
        break;
    }
    // SQL Server takes a batch's first word for a procedure to run
    refuse(sink, serverError(2812, QStringLiteral("Could not find stored procedure '%1'.").arg(kind.word.left(128))));
    return Outcome::Failed;
}

Outcome Engine::Private::use(const QString &database, ResultSink &sink)
{
    // USE succeeds only for the one database this session serves, compared without case; any other
    // name is error 911. On success the sink gets the database change, then info 5701, then DONE.
    if (database.compare(options.databaseName, Qt::CaseInsensitive) != 0) {
        refuse(sink, serverError(911, QStringLiteral("Database '%1' does not exist. Make sure that the name is entered "
                                                     "correctly.")
                                          .arg(database)));
        return Outcome::Failed;
    }
    sink.databaseChanged(options.databaseName, options.databaseName);
    sink.info(5701, QStringLiteral("Changed database context to '%1'.").arg(options.databaseName));
    sink.statementDone(std::nullopt);
    return Outcome::Done;
}

QString Engine::statementText(const RpcCall &call) const
{
    // Each procedure's statement text sits at a fixed parameter position: 0 for sp_executesql, 2
    // for sp_prepare and sp_prepexec (after the handle and the declarations), 1 for a cursor open.
    // Procedures without text fall through to the procedure name.
    switch (procedureOf(call)) {
    case Procedure::ExecuteSql:
        return textOf(call.params, 0);
    case Procedure::Prepare:
    case Procedure::PrepExec:
        return textOf(call.params, 2);
    case Procedure::Execute: {
        const std::optional<qint64> id = integerOf(call.params, 0);
        // An unknown handle gives a default Prepared and so empty text, as does a first parameter
        // that is no integer.
        return id ? d->prepared.value(int(*id)).statement : QString();
    }
    case Procedure::CursorOpen:
        return textOf(call.params, 1);
    case Procedure::Unprepare:
    case Procedure::CursorClose:
    case Procedure::TypeInfo:
    case Procedure::Other:
        break;
    }
    return call.procName;
}

} // namespace tdsd
