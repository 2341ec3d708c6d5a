#pragma once

#include "SqlValue.h"

#include <QByteArray>
#include <QString>

namespace tdsd {

class ByteReader;

// A parameter's TYPE_INFO as the client sent it.
struct WireType
{
    quint8 code = 0;
    quint32 maxLength = 0; // bytes; for PLP types 0xFFFF
    quint8 precision = 0;
    quint8 scale = 0;
    QByteArray collation; // 5 bytes for character types
    bool plp = false;

    // The SQL Server name of the type, e.g. "nvarchar(4000)", "int", "datetime2(7)".
    QString name() const;
};

WireType readWireType(ByteReader &reader);
// Reads a TYPE_VARBYTE value of the type into the parameter's type, length and value.
void readParamValue(ByteReader &reader, const WireType &type, RpcParam &param);

} // namespace tdsd
