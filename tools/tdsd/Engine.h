#pragma once

#include "ResultSink.h"

#include <memory>
#include <QHash>
#include <QString>

struct sqlite3;

namespace tdsd {

// The SQL side of one client session: runs the T-SQL that SQL Server clients send (batches and
// the sp_executesql / sp_prepare family) on the ACS database file through the program's own dialect
// and SQLite functions, read only, and answers in SQL Server's types per column.
class Engine
{
public:
    struct Options
    {
        QString databaseFile;
        QString databaseName = QStringLiteral("KovantisDB");
        QString login;
        bool readOnlyIntent = false;
    };

    explicit Engine(const Options &options);
    ~Engine();

    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    // Opens the database file read only; false with a message when it cannot.
    bool open(QString *error);
    QString databaseName() const;

    // A SQL batch: every statement of it in turn.
    void runBatch(const QString &sql, ResultSink &sink);
    // A procedure call (sp_executesql, sp_prepare, sp_execute, sp_prepexec, sp_unprepare, ...).
    void runRpc(const RpcCall &call, ResultSink &sink);

    // The statement text of a request, for the fault filter: the batch, or the statement an RPC
    // runs (sp_executesql's and sp_prepexec's text, sp_execute's prepared text).
    QString statementText(const RpcCall &call) const;

    // Stops the statement running now, from any thread (an ATTENTION during a long query): it ends as
    // if ResultSink::row had returned false, with nothing more sent.
    void interrupt();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tdsd
