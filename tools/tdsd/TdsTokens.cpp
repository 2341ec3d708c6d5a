/*
 * Appends TDS response tokens to the caller's answer buffer, one function per token kind. ERROR,
 * INFO, ENVCHANGE and LOGINACK carry a USHORT length, which beginSized reserves and endSized
 * patches once the body is written. DONE, COLMETADATA, ROW, RETURNVALUE and RETURNSTATUS have no
 * such length. Type info and values go through wire::putTypeInfo and wire::putValue. A ROW must
 * therefore use the same Column list as the COLMETADATA before it, since the values follow that
 * type info.
 */
#include "TdsTokens.h"

#include "TdsBytes.h"
#include "TdsProtocol.h"
#include "TdsValueWriter.h"

namespace tdsd::token {

using namespace tds;

namespace {

constexpr quint16 kNullable = 0x0001;
constexpr quint8 kOutputParameter = 0x01;
constexpr int kMaxColumnNameLength = 128;

// Writes the token type and a USHORT length placeholder; returns where the length goes.
qsizetype beginSized(QByteArray &out, quint8 tokenType)
{
    put::u8(out, tokenType);
    const qsizetype at = out.size();
    put::u16(out, 0);
    return at;
}

// The length counts only the bytes after its own 2-byte field. With an empty buffer, the token
// byte is at 0 and at is 1, so a 20-byte body leaves size 23 and 23 - 1 - 2 = 20. Larger bodies
// are clamped to 0xFFFF.
void endSized(QByteArray &out, qsizetype at)
{
    put::patchU16(out, at, static_cast<quint16>(std::min<qsizetype>(out.size() - at - 2, 0xFFFF)));
}

// The shared body of ERROR and INFO, written in order: number, state, severity, text, server name,
// procedure, line.
void message(QByteArray &out, quint8 tokenType, int number, int state, int severity, const QString &text,
             const QString &procedure, int line)
{
    const qsizetype at = beginSized(out, tokenType);
    put::u32(out, static_cast<quint32>(number));
    put::u8(out, static_cast<quint8>(state));
    put::u8(out, static_cast<quint8>(severity));
    // The whole token must fit its USHORT length.
    put::usVarchar(out, text.left(30000));
    put::bVarchar(out, QString::fromLatin1(kServerName));
    put::bVarchar(out, procedure);
    put::u32(out, static_cast<quint32>(line));
    endSized(out, at);
}

// Column's type for a parameter that carries its declared length.
Column columnOf(const RpcParam &param)
{
    // Marked nullable to match the kNullable flag that returnValue writes, since an output value
    // may be NULL.
    Column column;
    column.type = param.type;
    column.length = param.length;
    column.nullable = true;
    return column;
}

} // namespace

void error(QByteArray &out, const ServerError &error)
{
    message(out, ErrorToken, error.number, error.state, error.severity, error.message, error.procedure, error.line);
}

void info(QByteArray &out, int number, int state, const QString &text)
{
    message(out, InfoToken, number, state, 0, text, QString(), 1);
}

void envChange(QByteArray &out, quint8 type, const QString &newValue, const QString &oldValue)
{
    const qsizetype at = beginSized(out, EnvChangeToken);
    put::u8(out, type);
    put::bVarchar(out, newValue);
    put::bVarchar(out, oldValue);
    endSized(out, at);
}

void collationChange(QByteArray &out, const QByteArray &newCollation)
{
    const qsizetype at = beginSized(out, EnvChangeToken);
    put::u8(out, EnvCollation);
    put::u8(out, static_cast<quint8>(newCollation.size()));
    out += newCollation;
    // The collation is a B_VARBYTE. This zero length byte is the empty old value.
    put::u8(out, 0);
    endSized(out, at);
}

void loginAck(QByteArray &out, quint32 tdsVersion)
{
    const qsizetype at = beginSized(out, LoginAckToken);
    put::u8(out, 1); // SQL_TSQL
    // The version goes out most significant byte first, as SQL Server sends it.
    for (int shift = 24; shift >= 0; shift -= 8)
        put::u8(out, static_cast<quint8>(tdsVersion >> shift));
    put::bVarchar(out, QStringLiteral("Microsoft SQL Server"));
    put::u8(out, 16); // 16.0.1000: SQL Server 2022
    put::u8(out, 0);
    put::u8(out, 1000 >> 8);
    put::u8(out, 1000 & 0xFF);
    endSized(out, at);
}

// A fixed 13 bytes (type, status, command, 8-byte row count), so no length placeholder is needed.
void done(QByteArray &out, quint8 tokenType, quint16 status, quint16 command, quint64 rowCount)
{
    put::u8(out, tokenType);
    put::u16(out, status);
    put::u16(out, command);
    put::u64(out, rowCount);
}

void columns(QByteArray &out, const QList<Column> &columns)
{
    put::u8(out, ColMetadataToken);
    put::u16(out, static_cast<quint16>(columns.size()));
    for (const Column &column : columns) {
        put::u32(out, 0); // UserType
        put::u16(out, column.nullable ? kNullable : 0);
        wire::putTypeInfo(out, column);
        // Column names longer than kMaxColumnNameLength are cut to that many characters.
        put::bVarchar(out, column.name.left(kMaxColumnNameLength));
    }
}

void row(QByteArray &out, const QList<Column> &columns, const QList<SqlValue> &values)
{
    put::u8(out, RowToken);
    for (qsizetype i = 0; i < columns.size(); ++i)
        wire::putValue(out, columns[i], i < values.size() ? values[i] : SqlValue());
}

void returnValue(QByteArray &out, quint16 ordinal, const RpcParam &param)
{
    const Column column = columnOf(param);
    put::u8(out, ReturnValueToken);
    put::u16(out, ordinal);
    put::bVarchar(out, param.name);
    // Status byte of an output parameter; the ordinal is whatever the caller passes.
    put::u8(out, kOutputParameter);
    put::u32(out, 0); // UserType
    put::u16(out, kNullable);
    wire::putTypeInfo(out, column);
    wire::putValue(out, column, param.value);
}

void returnStatus(QByteArray &out, qint32 status)
{
    put::u8(out, ReturnStatusToken);
    // A negative status goes out as its 32-bit two's-complement pattern.
    put::u32(out, static_cast<quint32>(status));
}

} // namespace tdsd::token
