#pragma once

#include "SqlValue.h"

#include <QByteArray>
#include <QList>

// Writers of the server's tokens into an answer buffer.
namespace tdsd::token {

// The server name ERROR and INFO tokens carry.
inline constexpr char kServerName[] = "VELMORA-TDSD";

void error(QByteArray &out, const ServerError &error);
void info(QByteArray &out, int number, int state, const QString &message);
// ENVCHANGE of a B_VARCHAR value (database, language, packet size).
void envChange(QByteArray &out, quint8 type, const QString &newValue, const QString &oldValue);
// ENVCHANGE of the SQL collation (B_VARBYTE values).
void collationChange(QByteArray &out, const QByteArray &newCollation);
void loginAck(QByteArray &out, quint32 tdsVersion);
// DONE, DONEINPROC or DONEPROC.
void done(QByteArray &out, quint8 tokenType, quint16 status, quint16 command, quint64 rowCount);
void columns(QByteArray &out, const QList<Column> &columns);
void row(QByteArray &out, const QList<Column> &columns, const QList<SqlValue> &values);
void returnValue(QByteArray &out, quint16 ordinal, const RpcParam &param);
void returnStatus(QByteArray &out, qint32 status);

} // namespace tdsd::token
