#pragma once

#include "SqlValue.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace tdsd {

// One RPC of a request, with the wire type of each parameter as the client declared it
// (for the capture) and whether the client asked to skip it (NoExecFlag).
struct RpcRequest
{
    RpcCall call;
    QStringList wireTypes;
    bool execute = true;
};

// A client request: the text of a SQL batch, or the RPCs of an RPC message.
struct ClientRequest
{
    enum class Kind { Batch, Rpc };
    Kind kind = Kind::Batch;
    QString batchText;
    QList<RpcRequest> rpcs;
};

// Parses the data of a SQLBatch (packet type 1) or RPC (type 3) message, ALL_HEADERS included.
// Throws ProtocolError when the message is malformed or uses what this server does not read
// (XML, CLR types, sql_variant, table-valued or encrypted parameters). Reads nothing outside
// `message`, whatever its bytes: fuzz targets call it directly.
ClientRequest parseRequest(quint8 packetType, const QByteArray &message);

} // namespace tdsd
