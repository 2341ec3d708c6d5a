/*
 * Parses a client's SQLBatch or RPC message into a ClientRequest. Both kinds start with
 * ALL_HEADERS, which is skipped whole. A batch is then read as the rest of the message in UTF-16.
 * An RPC message is one or more RPCs, separated by BatchFlag or NoExecFlag bytes. Each RPC is a
 * procedure name or id, option flags, and parameters read through readWireType and readParamValue.
 */
#include "TdsRequest.h"

#include "TdsBytes.h"
#include "TdsParamReader.h"
#include "TdsProtocol.h"

namespace tdsd {

namespace {

constexpr quint16 kProcIdSwitch = 0xFFFF;
constexpr quint8 kBatchFlag = 0xFF;
constexpr quint8 kNoExecFlag = 0xFE;
constexpr quint8 kByRefValue = 0x01;
constexpr quint8 kEncryptedValue = 0x08;

void skipAllHeaders(ByteReader &reader)
{
    // The total includes its own 4-byte field, so a total of 22 skips 18 more bytes. A total below
    // 4 is rejected before total - 4 could wrap.
    const quint32 total = reader.u32();
    if (total < 4)
        throw ProtocolError(QStringLiteral("ALL_HEADERS of %1 bytes").arg(total));
    reader.skip(total - 4);
}

// The parameter loop ends at the end of the message or at a byte that starts the next RPC.
bool atRpcSeparator(const ByteReader &reader)
{
    if (reader.atEnd())
        return false;
    const quint8 next = reader.peekU8();
    return next == kBatchFlag || next == kNoExecFlag;
}

RpcRequest readRpc(ByteReader &reader)
{
    RpcRequest rpc;
    const quint16 nameLength = reader.u16();
    // A name length of kProcIdSwitch means a numeric procedure id follows instead of a name.
    if (nameLength == kProcIdSwitch)
        rpc.call.procId = reader.u16();
    else
        rpc.call.procName = reader.utf16(nameLength);
    reader.u16(); // option flags: metadata is always sent
    while (!reader.atEnd() && !atRpcSeparator(reader)) {
        RpcParam param;
        param.name = reader.bVarchar();
        const quint8 status = reader.u8();
        if (status & kEncryptedValue)
            throw ProtocolError(QStringLiteral("encrypted parameter %1").arg(param.name));
        param.output = status & kByRefValue;
        const WireType type = readWireType(reader);
        readParamValue(reader, type, param);
        rpc.call.params.append(param);
        // wireTypes stays index-aligned with call.params, one declared type name per parameter.
        rpc.wireTypes.append(type.name());
    }
    return rpc;
}

} // namespace

ClientRequest parseRequest(quint8 packetType, const QByteArray &message)
{
    ByteReader reader(message);
    skipAllHeaders(reader);
    ClientRequest request;
    if (packetType == tds::SqlBatch) {
        // UTF-16 text needs an even byte count.
        if (reader.remaining() % 2)
            throw ProtocolError(QStringLiteral("SQL batch text of an odd byte count"));
        request.kind = ClientRequest::Kind::Batch;
        request.batchText = reader.utf16(reader.remaining() / 2);
        return request;
    }
    if (packetType != tds::Rpc)
        throw ProtocolError(QStringLiteral("packet type %1 is not a request").arg(packetType));
    request.kind = ClientRequest::Kind::Rpc;
    request.rpcs.append(readRpc(reader));
    while (!reader.atEnd()) {
        const quint8 separator = reader.u8();
        // A NoExecFlag marks the RPC before it, not the one after. A separator at the very end
        // adds no RPC.
        if (separator == kNoExecFlag)
            request.rpcs.last().execute = false;
        else if (separator != kBatchFlag)
            throw ProtocolError(QStringLiteral("byte 0x%1 between RPCs").arg(separator, 2, 16, QLatin1Char('0')));
        if (!reader.atEnd())
            request.rpcs.append(readRpc(reader));
    }
    return request;
}

} // namespace tdsd
