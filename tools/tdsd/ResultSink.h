#pragma once

#include "SqlValue.h"

#include <QList>
#include <optional>

namespace tdsd {

// Where the engine puts the answer of a request; the session turns it into TDS tokens.
// For one statement: columns(), row()..., statementDone(count). A failed statement:
// error(), then statementDone() with no count and the error flag.
class ResultSink
{
public:
    virtual ~ResultSink() = default;

    // A result set begins (COLMETADATA).
    virtual void columns(const QList<Column> &columns) = 0;
    // One row, values in the columns' types (NULL as std::monostate). Returns false when the
    // answer must stop: the client cancelled it, went away, or a fault drops it. The engine then
    // stops stepping and returns without sending more.
    virtual bool row(const QList<SqlValue> &values) = 0;
    // The end of one statement of the request (DONE, DONEINPROC within a procedure call):
    // rowCount for a SELECT or a statement that counts, none for SET and the like.
    virtual void statementDone(std::optional<qint64> rowCount, bool failed = false) = 0;
    virtual void error(const ServerError &error) = 0;
    // An informational message (INFO token), as for USE.
    virtual void info(int number, const QString &message) = 0;
    // The database changed (USE): an ENVCHANGE token.
    virtual void databaseChanged(const QString &oldName, const QString &newName) = 0;
    // Procedure calls: an output parameter's value (RETURNVALUE) and the return status.
    virtual void returnValue(const RpcParam &param) = 0;
    virtual void returnStatus(int status) = 0;
};

} // namespace tdsd
