/*
 * Turns TDS logins and client requests into readable text and appends it to an optional capture
 * file. describeLogin and describeRequest build the text, and Capture::record writes one line per
 * call, prefixed with the session's spid, under a mutex. If open is given an empty path, no file
 * is opened and record does nothing. Values are shown roughly as SQL literals, and long binaries
 * are cut short.
 */
#include "Capture.h"

#include "TdsLogin.h"
#include "TdsRequest.h"

namespace tdsd {

namespace {

constexpr qsizetype kShownBytes = 32;

QString procedureName(const RpcCall &call)
{
    static const char *const names[] = {nullptr,
                                        "sp_cursor",
                                        "sp_cursoropen",
                                        "sp_cursorprepare",
                                        "sp_cursorexecute",
                                        "sp_cursorprepexec",
                                        "sp_cursorunprepare",
                                        "sp_cursorfetch",
                                        "sp_cursoroption",
                                        "sp_cursorclose",
                                        "sp_executesql",
                                        "sp_prepare",
                                        "sp_execute",
                                        "sp_prepexec",
                                        "sp_prepexecrpc",
                                        "sp_unprepare"};
    // Id 0 means the call named its procedure; otherwise ids 1 to 15 index the table, so id 10
    // shows as "sp_executesql (id 10)" and any other id shows as "?".
    if (call.procId == 0)
        return call.procName;
    const bool known = call.procId > 0 && call.procId < static_cast<int>(std::size(names));
    return QStringLiteral("%1 (id %2)")
        .arg(known ? QString::fromLatin1(names[call.procId]) : QStringLiteral("?"))
        .arg(call.procId);
}

QString describeValue(const SqlValue &value)
{
    if (isNull(value))
        return QStringLiteral("NULL");
    if (const auto *flag = std::get_if<bool>(&value))
        return *flag ? QStringLiteral("1") : QStringLiteral("0");
    if (const auto *number = std::get_if<qint64>(&value))
        return QString::number(*number);
    // Seventeen significant digits are enough to give back the exact double.
    if (const auto *real = std::get_if<double>(&value))
        return QString::number(*real, 'g', 17);
    // Quotes are doubled as in a SQL literal: O'Neil becomes N'O''Neil'.
    if (const auto *text = std::get_if<QString>(&value))
        return QStringLiteral("N'%1'").arg(QString(*text).replace(QLatin1Char('\''), QStringLiteral("''")));
    if (const auto *bytes = std::get_if<QByteArray>(&value)) {
        const QString shown = QStringLiteral("0x") + QString::fromLatin1(bytes->left(kShownBytes).toHex().toUpper());
        // Only the first 32 bytes are shown in hex; longer values add "..." and their full length.
        return bytes->size() > kShownBytes ? QStringLiteral("%1... (%2 bytes)").arg(shown).arg(bytes->size()) : shown;
    }
    if (const auto *uuid = std::get_if<QUuid>(&value))
        return uuid->toString(QUuid::WithBraces).toUpper();
    if (const auto *date = std::get_if<QDate>(&value))
        return date->toString(Qt::ISODate);
    if (const auto *time = std::get_if<QTime>(&value))
        return time->toString(Qt::ISODateWithMs);
    if (const auto *dateTime = std::get_if<QDateTime>(&value))
        return dateTime->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return QStringLiteral("?");
}

} // namespace

bool Capture::open(const QString &path, QString *error)
{
    if (path.isEmpty())
        return true;
    m_file.setFileName(path);
    // Append mode keeps earlier captures in the file, and each run adds to the end.
    if (!m_file.open(QIODevice::Append | QIODevice::Text)) {
        *error = QStringLiteral("cannot open the capture file %1: %2").arg(path, m_file.errorString());
        return false;
    }
    return true;
}

void Capture::record(quint16 spid, const QString &text)
{
    const std::lock_guard lock(m_mutex);
    if (!m_file.isOpen())
        return;
    m_file.write(QStringLiteral("[%1] %2\n").arg(spid).arg(text).toUtf8());
    // Flushing every line keeps the file up to date even if the process stops abruptly.
    m_file.flush();
}

QString describeLogin(const LoginRequest &login)
{
    // The TDS version is printed as eight hex digits with leading zeros, and an empty database is
    // shown as "(default)".
    return QStringLiteral("LOGIN7 tds=0x%1 user=%2 database=%3 app=%4 library=%5 packet=%6 readOnlyIntent=%7")
        .arg(login.tdsVersion, 8, 16, QLatin1Char('0'))
        .arg(login.userName, login.database.isEmpty() ? QStringLiteral("(default)") : login.database, login.appName,
             login.libraryName)
        .arg(login.packetSize)
        .arg(login.readOnlyIntent ? 1 : 0);
}

QString describeRequest(const ClientRequest &request)
{
    // A batch is one line of text, and an RPC request gives one header line per call followed by
    // one indented line per parameter.
    if (request.kind == ClientRequest::Kind::Batch)
        return QStringLiteral("SQLBatch: %1").arg(request.batchText);
    QStringList lines;
    for (const RpcRequest &rpc : request.rpcs) {
        lines << QStringLiteral("RPC %1%2")
                     .arg(procedureName(rpc.call), rpc.execute ? QString() : QStringLiteral(" (not executed)"));
        for (qsizetype i = 0; i < rpc.call.params.size(); ++i) {
            const RpcParam &param = rpc.call.params[i];
            lines << QStringLiteral("    %1 %2%3 = %4")
                         .arg(param.name.isEmpty() ? QStringLiteral("(unnamed)") : param.name, rpc.wireTypes.value(i),
                              param.output ? QStringLiteral(" OUTPUT") : QString(), describeValue(param.value));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace tdsd
