#pragma once

#include "ResultSink.h"

#include <functional>
#include <optional>
#include <QStringList>

namespace tdsd {

class PacketWriter;
class SessionInbox;

// The answer to one request as TDS tokens: the engine's results stream out as packets fill, every
// DONE but the last carries DONE_MORE, statements inside an RPC end with DONEINPROC and the RPC
// with DONEPROC, and an ATTENTION that arrives meanwhile stops the rows and is acknowledged by a
// final DONE with DONE_ATTN.
class TdsAnswer final : public ResultSink
{
public:
    // `drop` is called when the drop-after-rows fault cuts the connection.
    TdsAnswer(PacketWriter &writer, SessionInbox &inbox, std::optional<qint64> dropAfterRows,
              std::function<void()> drop);

    // Statements that follow belong to this RPC, until endProcedure() writes its DONEPROC.
    void beginProcedure(const RpcCall &call);
    void endProcedure();
    // Ends the answer's message: the final DONE (DONE_ATTN after a cancel), EOM.
    void finish();
    // The answer cannot go on: cancelled, dropped, or the client is gone.
    bool stopped() const;
    // What the answer was, for the capture: result sets, rows, errors, or how it was cut short.
    QString summary() const;

    void columns(const QList<Column> &columns) override;
    bool row(const QList<SqlValue> &values) override;
    void statementDone(std::optional<qint64> rowCount, bool failed = false) override;
    void error(const ServerError &error) override;
    void info(int number, const QString &message) override;
    void databaseChanged(const QString &oldName, const QString &newName) override;
    void returnValue(const RpcParam &param) override;
    void returnStatus(int status) override;

private:
    struct Done
    {
        quint8 token;
        quint16 status;
        quint16 command;
        quint64 rowCount;
    };

    // Before any token: the DONE held back is not the last, so it goes out with DONE_MORE.
    void beginToken();
    void holdDone(const Done &done);
    void flushHeld(bool more);
    void sendFull();
    // Nothing more is written once the answer stopped or the client cancelled it.
    bool writable();

    PacketWriter &m_writer;
    SessionInbox &m_inbox;
    std::optional<qint64> m_dropAfterRows;
    std::function<void()> m_drop;
    std::optional<Done> m_held;
    QList<Column> m_columns;
    const RpcCall *m_call = nullptr;
    qint64 m_rowsSent = 0;
    int m_resultSets = 0;
    QStringList m_errors;
    bool m_resultSinceDone = false;
    bool m_errorSinceDone = false;
    bool m_procedureFailed = false;
    bool m_cancelled = false;
    bool m_dropped = false;
};

} // namespace tdsd
