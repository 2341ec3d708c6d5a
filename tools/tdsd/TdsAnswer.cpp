/*
 * Writes the results of one request as TDS tokens into the packet writer's buffer, sending full
 * packets after each token. A DONE outside an RPC is held back instead of written, because only
 * the next token shows whether it needs DONE_MORE: beginToken flushes it with that bit, and finish
 * flushes it without, or drops it for a DONE_ATTN after a cancel. Every result method first checks
 * writable(), which also turns a pending ATTENTION into a cancel, so nothing is written after a
 * cancel, a drop or a lost client.
 */
#include "TdsAnswer.h"

#include "PacketWriter.h"
#include "SessionInbox.h"
#include "TdsProtocol.h"
#include "TdsTokens.h"

namespace tdsd {

using namespace tds;

TdsAnswer::TdsAnswer(PacketWriter &writer, SessionInbox &inbox, std::optional<qint64> dropAfterRows,
                     std::function<void()> drop)
    : m_writer(writer)
    , m_inbox(inbox)
    , m_dropAfterRows(dropAfterRows)
    , m_drop(std::move(drop))
{}

bool TdsAnswer::stopped() const
{
    return m_cancelled || m_dropped || m_writer.broken();
}

bool TdsAnswer::writable()
{
    // The attention is only peeked at here; finish() calls takeAttention before it writes the
    // DONE_ATTN.
    if (!stopped() && m_inbox.attentionPending())
        m_cancelled = true;
    return !stopped();
}

QString TdsAnswer::summary() const
{
    if (m_dropped)
        return QStringLiteral("dropped the connection after %1 rows").arg(m_rowsSent);
    if (m_writer.broken())
        return QStringLiteral("the client went away");
    QString text = m_cancelled ? QStringLiteral("cancelled by ATTENTION after %1 rows").arg(m_rowsSent)
                               : QStringLiteral("%1 result sets, %2 rows").arg(m_resultSets).arg(m_rowsSent);
    for (const QString &error : m_errors)
        text += QStringLiteral("; ") + error;
    return text;
}

void TdsAnswer::sendFull()
{
    m_writer.sendFullPackets();
}

void TdsAnswer::flushHeld(bool more)
{
    if (!m_held)
        return;
    const Done done = *m_held;
    m_held.reset();
    // The held status goes out unchanged, plus DONE_MORE when another token follows it.
    token::done(m_writer.buffer(), done.token, static_cast<quint16>(done.status | (more ? DoneMore : 0)), done.command,
                done.rowCount);
}

void TdsAnswer::beginToken()
{
    flushHeld(true);
}

void TdsAnswer::holdDone(const Done &done)
{
    // A DONE already held is written first with DONE_MORE, since this one comes after it; the new
    // one waits in m_held and the per-DONE flags restart.
    flushHeld(true);
    m_held = done;
    m_resultSinceDone = false;
    m_errorSinceDone = false;
    sendFull();
}

void TdsAnswer::beginProcedure(const RpcCall &call)
{
    m_call = &call;
    m_procedureFailed = false;
}

void TdsAnswer::endProcedure()
{
    if (writable()) {
        // A failed statement in the call, or an error since its last DONE, gives the DONEPROC
        // DONE_ERROR instead of DONE_FINAL.
        const bool failed = m_procedureFailed || m_errorSinceDone;
        holdDone({DoneProcToken, static_cast<quint16>(failed ? DoneError : DoneFinal), kCmdExecute, 0});
    }
    m_call = nullptr;
}

void TdsAnswer::finish()
{
    if (m_dropped || m_writer.broken())
        return;
    // An attention that came in after the last row is still this answer's to acknowledge.
    if (m_inbox.takeAttention())
        m_cancelled = true;
    if (m_cancelled) {
        m_held.reset(); // the client discards everything up to the acknowledgement
        token::done(m_writer.buffer(), DoneToken, DoneAttention, 0, 0);
    } else if (m_held) {
        flushHeld(false);
    } else {
        // Nothing was held, as for a request that ran no statement, so a lone DONE ends the
        // message, with DONE_ERROR if an error came after the last DONE.
        token::done(m_writer.buffer(), DoneToken, m_errorSinceDone ? DoneError : DoneFinal, 0, 0);
    }
    m_writer.endMessage();
}

void TdsAnswer::columns(const QList<Column> &columns)
{
    if (!writable())
        return;
    beginToken();
    m_columns = columns;
    m_resultSinceDone = true;
    ++m_resultSets;
    token::columns(m_writer.buffer(), columns);
    sendFull();
}

bool TdsAnswer::row(const QList<SqlValue> &values)
{
    if (!writable())
        return false;
    // With a limit of 3, rows one to three are written and the fourth call drops: the data
    // buffered so far goes out with sendPartial, the callback cuts the connection, and false tells
    // the engine to stop.
    if (m_dropAfterRows && m_rowsSent >= *m_dropAfterRows) {
        m_dropped = true;
        m_writer.sendPartial();
        m_drop();
        return false;
    }
    token::row(m_writer.buffer(), m_columns, values);
    ++m_rowsSent;
    sendFull();
    // False once the client is gone, so the engine can stop producing rows.
    return !m_writer.broken();
}

void TdsAnswer::statementDone(std::optional<qint64> rowCount, bool failed)
{
    if (!writable())
        return;
    quint16 status = DoneFinal;
    if (rowCount)
        status |= DoneCount;
    if (failed || m_errorSinceDone)
        status |= DoneError;
    if (failed)
        m_procedureFailed = true;
    // The command is SELECT only when a result set was sent since the last DONE; a negative row
    // count is written as 0.
    const quint16 command = m_resultSinceDone ? kCmdSelect : 0;
    const quint64 count = rowCount ? static_cast<quint64>(std::max<qint64>(0, *rowCount)) : 0;
    // Inside an RPC the DONEINPROC is written at once instead of held, since DONE_MORE is already
    // known.
    if (m_call) {
        // Inside a procedure more always follows: at least its DONEPROC.
        beginToken();
        token::done(m_writer.buffer(), DoneInProcToken, static_cast<quint16>(status | DoneMore), command, count);
        m_resultSinceDone = false;
        m_errorSinceDone = false;
        sendFull();
    } else {
        holdDone({DoneToken, status, command, count});
    }
}

void TdsAnswer::error(const ServerError &error)
{
    if (!writable())
        return;
    beginToken();
    m_errorSinceDone = true;
    // An error during an RPC also fails its DONEPROC.
    m_procedureFailed = m_procedureFailed || m_call;
    m_errors << QStringLiteral("ERROR %1: %2").arg(error.number).arg(error.message);
    token::error(m_writer.buffer(), error);
    sendFull();
}

void TdsAnswer::info(int number, const QString &message)
{
    if (!writable())
        return;
    beginToken();
    token::info(m_writer.buffer(), number, 1, message);
    sendFull();
}

void TdsAnswer::databaseChanged(const QString &oldName, const QString &newName)
{
    if (!writable())
        return;
    beginToken();
    token::envChange(m_writer.buffer(), EnvDatabase, newName, oldName);
    sendFull();
}

void TdsAnswer::returnValue(const RpcParam &param)
{
    if (!writable())
        return;
    beginToken();
    quint16 ordinal = 0;
    if (m_call) {
        for (qsizetype i = 0; i < m_call->params.size(); ++i) {
            // The ordinal is the index of the call's parameter with the same name, compared
            // without case; no match, or no RPC in progress, gives 0.
            if (m_call->params[i].name.compare(param.name, Qt::CaseInsensitive) == 0) {
                ordinal = static_cast<quint16>(i);
                break;
            }
        }
    }
    token::returnValue(m_writer.buffer(), ordinal, param);
    sendFull();
}

void TdsAnswer::returnStatus(int status)
{
    if (!writable())
        return;
    beginToken();
    token::returnStatus(m_writer.buffer(), status);
    sendFull();
}

} // namespace tdsd
