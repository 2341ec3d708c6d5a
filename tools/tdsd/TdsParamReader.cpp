/*
 * Reads one RPC parameter's TYPE_INFO and value from a request and turns it into an RpcParam.
 * readWireType consumes the type info, and how many bytes it reads depends on the type code's
 * group. readParamValue must then be called on the same reader with that WireType to consume the
 * value. Character and binary values carry a USHORT, LONG or PLP length. Every other value is
 * fixed-size or BYTELEN-prefixed and is decoded by readScalar. WireType::name gives the declared
 * type's text for error messages and for the request's wireTypes list.
 */
#include "TdsParamReader.h"

#include "TdsBytes.h"
#include "TdsCollation.h"
#include "TdsDateTime.h"
#include "TdsProtocol.h"

#include <cmath>
#include <cstring>
#include <QUuid>

namespace tdsd {

using namespace tds;

namespace {

// LONGLEN that marks a NULL text, ntext or image value.
constexpr quint32 kLongNull = 0xFFFFFFFF;
// USHORT length that marks a NULL non-PLP character or binary value.
constexpr quint16 kCharBinNull = 0xFFFF;
// Largest fractional-second scale that time, datetime2 and datetimeoffset may declare;
// readWireType rejects any larger one through requireScale.
constexpr int kMaxScale = 7;
constexpr int kMaxDecimalBytes = 17; // sign + 16

bool isCharacterType(quint8 code)
{
    return code == BigVarCharType || code == BigCharType || code == NVarCharType || code == NCharType ||
           code == TextType || code == NTextType;
}

bool isUnicodeType(quint8 code)
{
    return code == NVarCharType || code == NCharType || code == NTextType;
}

bool isBinaryType(quint8 code)
{
    return code == BigVarBinaryType || code == BigBinaryType || code == ImageType;
}

// The types whose TYPE_INFO length is a USHORT; only these may carry kPlpMaxLength and so be sent
// as PLP.
bool isUShortLengthType(quint8 code)
{
    return code == BigVarCharType || code == BigCharType || code == NVarCharType || code == NCharType ||
           code == BigVarBinaryType || code == BigBinaryType;
}

bool isLongLengthType(quint8 code)
{
    return code == TextType || code == NTextType || code == ImageType;
}

// The byte count of a fixed-length type, 0 for the others.
int fixedSize(quint8 code)
{
    switch (code) {
    case Int1Type:
    case BitType:
        return 1;
    case Int2Type:
        return 2;
    case Int4Type:
    case DateTim4Type:
    case Flt4Type:
    case Money4Type:
        return 4;
    case MoneyType:
    case DateTimeType:
    case Flt8Type:
    case Int8Type:
        return 8;
    default:
        return 0;
    }
}

void requireScale(quint8 scale)
{
    if (scale > kMaxScale)
        throw ProtocolError(QStringLiteral("time scale %1 above 7").arg(scale));
}

// Treats the low `bytes` bytes as two's complement. For bytes = 2 and value 0xFFFE, the sign bit
// is 0x8000, XOR gives 0x7FFE, and subtracting 0x8000 gives -2. For value 0x0005 it gives 0x8005 -
// 0x8000 = 5.
qint64 signExtend(quint64 value, int bytes)
{
    if (bytes >= 8)
        return static_cast<qint64>(value);
    const quint64 signBit = quint64(1) << (bytes * 8 - 1);
    return static_cast<qint64>((value ^ signBit) - signBit);
}

// readScalar passes exactly 16 bytes here, so the three reversals of bytes 0-3, 4-5 and 6-7 stay
// in range.
QUuid uuidFromWire(const QByteArray &bytes)
{
    // The first three groups are little-endian on the wire; QUuid reads RFC 4122 (big-endian).
    QByteArray rfc = bytes;
    std::reverse(rfc.begin(), rfc.begin() + 4);
    std::reverse(rfc.begin() + 4, rfc.begin() + 6);
    std::reverse(rfc.begin() + 6, rfc.begin() + 8);
    return QUuid::fromRfc4122(rfc);
}

// Byte 0 is the sign (0 means negative). The rest is a little-endian magnitude, folded from its
// last byte down. For {1, 0x39, 0x30} at scale 2: 0x30 = 48, then 48 * 256 + 0x39 = 12345, and
// 12345 / 100 gives 123.45, positive.
double decimalFromWire(const QByteArray &bytes, int scale)
{
    double magnitude = 0;
    for (qsizetype i = bytes.size() - 1; i >= 1; --i)
        magnitude = magnitude * 256 + static_cast<quint8>(bytes[i]);
    const double value = magnitude / std::pow(10.0, scale);
    return bytes[0] == 0 ? -value : value;
}

// Money is a count of ten-thousandths. A 4-byte value of 12345 gives 1.2345. The 8-byte form sends
// the high 32 bits first, so the two halves are joined before the signed conversion.
double moneyFromWire(ByteReader &reader, int size)
{
    if (size == 4)
        return static_cast<qint32>(reader.u32()) / 10000.0;
    const quint64 high = reader.u32();
    const quint64 low = reader.u32();
    return static_cast<qint64>(high << 32 | low) / 10000.0;
}

// memcpy reinterprets the raw IEEE bits without an aliasing cast; a 4-byte real is widened to
// double on return.
double floatFromWire(ByteReader &reader, int size)
{
    if (size == 4) {
        const quint32 bits = reader.u32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    const quint64 bits = reader.u64();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A PLP value is an 8-byte total followed by chunks, each with a u32 length, ending at a
// zero-length chunk. A NULL total returns at once with empty data. An unknown total skips the
// bound check, and only the terminating chunk ends the loop.
QByteArray readPlp(ByteReader &reader, bool *isNull)
{
    const quint64 total = reader.u64();
    *isNull = total == kPlpNull;
    QByteArray data;
    if (*isNull)
        return data;
    if (total != kPlpUnknownLength && total > static_cast<quint64>(reader.remaining()))
        throw ProtocolError(QStringLiteral("PLP value of %1 bytes in %2 remaining").arg(total).arg(reader.remaining()));
    for (quint32 chunk = reader.u32(); chunk != 0; chunk = reader.u32())
        data += reader.bytes(chunk);
    return data;
}

// For IntN, the 8-byte form is taken from either the declared maxLength or the actual value size.
// This lets a NULL (valueSize 0) still map to BigInt when declared as 8 bytes. Codes not listed
// fall back to Int.
SqlType sqlTypeOf(const WireType &type, int valueSize)
{
    switch (type.code) {
    case Int8Type:
        return SqlType::BigInt;
    case IntNType:
        return type.maxLength == 8 || valueSize == 8 ? SqlType::BigInt : SqlType::Int;
    case BitType:
    case BitNType:
        return SqlType::Bit;
    case Flt4Type:
    case Flt8Type:
    case FltNType:
        return SqlType::Float;
    case MoneyType:
    case Money4Type:
    case MoneyNType:
    case DecimalNType:
    case NumericNType:
    case DecimalLegacyType:
    case NumericLegacyType:
        return SqlType::Decimal;
    case DateTimeType:
    case DateTim4Type:
    case DateTimNType:
        return SqlType::DateTime;
    case GuidType:
        return SqlType::UniqueIdentifier;
    case DateNType:
        return SqlType::Date;
    case TimeNType:
        return SqlType::Time;
    case DateTime2NType:
    case DateTimeOffsetNType:
        return SqlType::DateTime2;
    default:
        return SqlType::Int;
    }
}

// The value of a type whose data is a BYTELEN-prefixed or fixed-size number, date or GUID.
SqlValue readScalar(ByteReader &reader, const WireType &type, int size)
{
    // Each case accepts only its valid sizes. Any other size breaks out of the switch to the
    // ProtocolError at the end, so a mismatched BYTELEN is never read as a value.
    switch (type.code) {
    case Int1Type:
    case Int2Type:
    case Int4Type:
    case Int8Type:
    case IntNType:
        if (size != 1 && size != 2 && size != 4 && size != 8)
            break;
        // tinyint is unsigned; the others are signed.
        return size == 1 ? qint64(reader.u8()) : signExtend(reader.uintOfSize(size), size);
    case BitType:
    case BitNType:
        if (size != 1)
            break;
        return reader.u8() != 0;
    case Flt4Type:
    case Flt8Type:
    case FltNType:
        if (size != 4 && size != 8)
            break;
        return floatFromWire(reader, size);
    case MoneyType:
    case Money4Type:
    case MoneyNType:
        if (size != 4 && size != 8)
            break;
        return moneyFromWire(reader, size);
    case DateTimeType:
    case DateTim4Type:
    case DateTimNType:
        if (size == 8) {
            // datetime is a signed day count followed by a u32 tick count within the day.
            const auto days = static_cast<qint32>(reader.u32());
            return wire::fromDateTimeTicks(days, reader.u32());
        }
        if (size == 4) {
            // smalldatetime uses unsigned 16-bit days and then 16-bit minutes.
            const quint16 days = reader.u16();
            return wire::fromSmallDateTime(days, reader.u16());
        }
        break;
    case GuidType:
        if (size != 16)
            break;
        return uuidFromWire(reader.bytes(16));
    case DecimalNType:
    case NumericNType:
    case DecimalLegacyType:
    case NumericLegacyType:
        // One sign byte plus 1 to 16 magnitude bytes, so sizes 2 through kMaxDecimalBytes are
        // accepted.
        if (size < 2 || size > kMaxDecimalBytes)
            break;
        return decimalFromWire(reader.bytes(size), type.scale);
    case DateNType:
        if (size != 3)
            break;
        return wire::fromDayNumber(static_cast<quint32>(reader.uintOfSize(3)));
    case TimeNType:
        // The time's byte count follows from its declared scale, so the value must be exactly that
        // long.
        if (size != wire::timeByteCount(type.scale))
            break;
        return wire::fromTimeUnits(reader.uintOfSize(size), type.scale);
    case DateTime2NType:
    case DateTimeOffsetNType: {
        const int timeBytes = wire::timeByteCount(type.scale);
        const int offsetBytes = type.code == DateTimeOffsetNType ? 2 : 0;
        // Time bytes come first, then 3 date bytes, then a 2-byte offset in minutes for
        // datetimeoffset only.
        if (size != timeBytes + 3 + offsetBytes)
            break;
        const QTime time = wire::fromTimeUnits(reader.uintOfSize(timeBytes), type.scale);
        const QDate date = wire::fromDayNumber(static_cast<quint32>(reader.uintOfSize(3)));
        QDateTime value(date, time, Qt::UTC);
        // datetimeoffset carries UTC and the offset; the parameter is the client's clock time.
        if (offsetBytes)
            value = value.addSecs(60 * static_cast<qint16>(reader.u16()));
        return value;
    }
    default:
        break;
    }
    // Reached from every case whose size does not fit, and for codes that have no scalar form.
    throw ProtocolError(QStringLiteral("a %1 value of %2 bytes").arg(type.name()).arg(size));
}

} // namespace

QString WireType::name() const
{
    // maxLength is in bytes, so the n-types divide by 2. An nvarchar with maxLength 8000 reads as
    // nvarchar(4000), and a PLP type reads as (max).
    const auto sized = [&](const char *base, int divisor) {
        if (plp)
            return QStringLiteral("%1(max)").arg(QLatin1String(base));
        return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(maxLength / divisor);
    };
    switch (code) {
    case NullType:
        return QStringLiteral("null");
    case Int1Type:
        return QStringLiteral("tinyint");
    case Int2Type:
        return QStringLiteral("smallint");
    case Int4Type:
        return QStringLiteral("int");
    case Int8Type:
        return QStringLiteral("bigint");
    case IntNType:
        return QStringLiteral("intn(%1)").arg(maxLength);
    case BitType:
    case BitNType:
        return QStringLiteral("bit");
    case Flt4Type:
        return QStringLiteral("real");
    case Flt8Type:
        return QStringLiteral("float");
    case FltNType:
        return QStringLiteral("fltn(%1)").arg(maxLength);
    case MoneyType:
        return QStringLiteral("money");
    case Money4Type:
        return QStringLiteral("smallmoney");
    case MoneyNType:
        return QStringLiteral("moneyn(%1)").arg(maxLength);
    case DateTimeType:
        return QStringLiteral("datetime");
    case DateTim4Type:
        return QStringLiteral("smalldatetime");
    case DateTimNType:
        return QStringLiteral("datetimn(%1)").arg(maxLength);
    case GuidType:
        return QStringLiteral("uniqueidentifier");
    case DecimalNType:
    case DecimalLegacyType:
        return QStringLiteral("decimal(%1,%2)").arg(precision).arg(scale);
    case NumericNType:
    case NumericLegacyType:
        return QStringLiteral("numeric(%1,%2)").arg(precision).arg(scale);
    case DateNType:
        return QStringLiteral("date");
    case TimeNType:
        return QStringLiteral("time(%1)").arg(scale);
    case DateTime2NType:
        return QStringLiteral("datetime2(%1)").arg(scale);
    case DateTimeOffsetNType:
        return QStringLiteral("datetimeoffset(%1)").arg(scale);
    case BigVarCharType:
        return sized("varchar", 1);
    case BigCharType:
        return sized("char", 1);
    case NVarCharType:
        return sized("nvarchar", 2);
    case NCharType:
        return sized("nchar", 2);
    case BigVarBinaryType:
        return sized("varbinary", 1);
    case BigBinaryType:
        return sized("binary", 1);
    case TextType:
        return QStringLiteral("text");
    case NTextType:
        return QStringLiteral("ntext");
    case ImageType:
        return QStringLiteral("image");
    default:
        // Unknown codes print as two hex digits, for example "type 0x62".
        return QStringLiteral("type 0x%1").arg(code, 2, 16, QLatin1Char('0'));
    }
}

// Every code group reads exactly its own TYPE_INFO bytes. NullType and date read none, and the
// fixed types take their length from fixedSize instead of the wire.
WireType readWireType(ByteReader &reader)
{
    WireType type;
    type.code = reader.u8();
    switch (type.code) {
    case NullType:
    case DateNType:
        break;
    case GuidType:
    case IntNType:
    case BitNType:
    case FltNType:
    case MoneyNType:
    case DateTimNType:
        type.maxLength = reader.u8();
        break;
    case DecimalNType:
    case NumericNType:
    case DecimalLegacyType:
    case NumericLegacyType:
        type.maxLength = reader.u8();
        type.precision = reader.u8();
        type.scale = reader.u8();
        break;
    case TimeNType:
    case DateTime2NType:
    case DateTimeOffsetNType:
        type.scale = reader.u8();
        requireScale(type.scale);
        break;
    default:
        if (fixedSize(type.code)) {
            type.maxLength = static_cast<quint32>(fixedSize(type.code));
        } else if (isUShortLengthType(type.code)) {
            type.maxLength = reader.u16();
            type.plp = type.maxLength == kPlpMaxLength;
            // char, nchar and binary are fixed-length and cannot be (max), so a PLP length on them
            // is rejected.
            if (type.plp && (type.code == BigCharType || type.code == NCharType || type.code == BigBinaryType))
                throw ProtocolError(QStringLiteral("fixed-length %1 sent as (max)").arg(type.name()));
        } else if (isLongLengthType(type.code)) {
            type.maxLength = reader.u32();
        } else {
            throw ProtocolError(QStringLiteral("parameter of unsupported %1").arg(type.name()));
        }
        // The 5-byte collation follows the length for character types only; readParamValue later
        // uses it to decode non-Unicode text.
        if (isCharacterType(type.code))
            type.collation = reader.bytes(5);
    }
    return type;
}

void readParamValue(ByteReader &reader, const WireType &type, RpcParam &param)
{
    // Cleared first so that every NULL path below returns with no value set.
    param.value = std::monostate{};
    if (type.code == NullType) {
        // A NullType parameter is reported as nvarchar(1) holding NULL.
        param.type = SqlType::NVarChar;
        param.length = 1;
        return;
    }
    if (isCharacterType(type.code) || isBinaryType(type.code)) {
        const bool unicode = isUnicodeType(type.code);
        if (isBinaryType(type.code))
            param.type = SqlType::VarBinary;
        else
            param.type = unicode ? SqlType::NVarChar : SqlType::VarChar;
        // The length is in characters for Unicode types, so maxLength 8000 gives 4000. PLP and
        // text/ntext/image get kMaxLength.
        param.length = type.plp || isLongLengthType(type.code) ? kMaxLength
                       : unicode                               ? static_cast<int>(type.maxLength / 2)
                                                               : static_cast<int>(type.maxLength);
        bool isNull = false;
        QByteArray data;
        if (type.plp) {
            data = readPlp(reader, &isNull);
        } else if (isLongLengthType(type.code)) {
            const quint32 size = reader.u32();
            isNull = size == kLongNull;
            if (!isNull)
                data = reader.bytes(size);
        } else {
            const quint16 size = reader.u16();
            isNull = size == kCharBinNull;
            if (!isNull)
                data = reader.bytes(size);
        }
        if (isNull)
            return;
        if (param.type == SqlType::VarBinary) {
            param.value = data;
        } else if (unicode) {
            // UTF-16 needs whole 2-byte units.
            if (data.size() % 2)
                throw ProtocolError(QStringLiteral("%1 value of an odd byte count").arg(type.name()));
            ByteReader text(data);
            param.value = text.utf16(data.size() / 2);
        } else {
            // Non-Unicode text is decoded through the collation read in readWireType.
            param.value = decodeCollatedText(data, type.collation);
        }
        return;
    }

    const int fixed = fixedSize(type.code);
    // Fixed types have no length byte on the wire; the others carry a BYTELEN.
    const int size = fixed ? fixed : reader.u8();
    param.type = sqlTypeOf(type, size);
    // A NULL value has size 0, so the declared maxLength is used as the length instead.
    param.length = size ? size : static_cast<int>(type.maxLength);
    if (size != 0) // a zero length is NULL
        param.value = readScalar(reader, type, size);
}

} // namespace tdsd
