/*
 * Maps a Column's SqlType to TDS type info and encodes SqlValues to match. Every scalar type is
 * sent in its nullable N-form, with a zero length byte for NULL. varchar and nvarchar are both
 * sent as nvarchar with the server collation, and decimal is sent as an 8-byte float. Values are
 * converted loosely through asInteger, asReal, asDateTime and asText, and one they cannot convert
 * goes out as NULL. putTypeInfo and putValue must be given the same Column, because both choose
 * PLP or fixed length from its length.
 */
#include "TdsValueWriter.h"

#include "TdsBytes.h"
#include "TdsCollation.h"
#include "TdsDateTime.h"
#include "TdsProtocol.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace tdsd::wire {

using namespace tds;

namespace {

constexpr int kMaxNVarCharLength = 4000;
constexpr int kMaxVarBinaryLength = 8000;
constexpr int kScale = 7;
constexpr quint16 kCharBinNull = 0xFFFF;

bool isPlp(const Column &column)
{
    // A column is (max), and so PLP, when its length is kMaxLength or above the type's limit.
    // nvarchar(5000) becomes PLP, while varbinary(8000) does not.
    const int limit = column.type == SqlType::VarBinary ? kMaxVarBinaryLength : kMaxNVarCharLength;
    return column.length == kMaxLength || column.length > limit;
}

// The declared length in characters (text) or bytes (binary) of a column that is not (max).
int declaredLength(const Column &column)
{
    // A length of zero or less becomes 1, so a declared length is never empty.
    return std::max(1, column.length);
}

std::optional<qint64> asInteger(const SqlValue &value)
{
    if (const auto *number = std::get_if<qint64>(&value))
        return *number;
    if (const auto *flag = std::get_if<bool>(&value))
        return *flag ? 1 : 0;
    // A double is rounded to nearest, so 2.5 gives 3. A text value is trimmed first, so " 42 "
    // gives 42, while "4.2" gives nullopt.
    if (const auto *real = std::get_if<double>(&value))
        return std::llround(*real);
    if (const auto *text = std::get_if<QString>(&value)) {
        bool ok = false;
        const qint64 number = text->trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

std::optional<double> asReal(const SqlValue &value)
{
    if (const auto *real = std::get_if<double>(&value))
        return *real;
    if (const auto integer = asInteger(value))
        return static_cast<double>(*integer);
    return std::nullopt;
}

std::optional<QDateTime> asDateTime(const SqlValue &value)
{
    if (const auto *dateTime = std::get_if<QDateTime>(&value))
        return dateTime->isValid() ? std::optional(*dateTime) : std::nullopt;
    if (const auto *date = std::get_if<QDate>(&value))
        return date->isValid() ? std::optional(QDateTime(*date, QTime(0, 0), Qt::UTC)) : std::nullopt;
    return std::nullopt;
}

std::optional<QString> asText(const SqlValue &value)
{
    if (const auto *text = std::get_if<QString>(&value))
        return *text;
    if (const auto *number = std::get_if<qint64>(&value))
        return QString::number(*number);
    // 17 significant digits, so the text keeps the double's full precision.
    if (const auto *real = std::get_if<double>(&value))
        return QString::number(*real, 'g', 17);
    if (const auto *flag = std::get_if<bool>(&value))
        return QString::number(*flag ? 1 : 0);
    if (const auto *uuid = std::get_if<QUuid>(&value))
        return uuid->toString(QUuid::WithBraces).toUpper();
    if (const auto *bytes = std::get_if<QByteArray>(&value))
        return QString::fromUtf8(*bytes);
    // Reached only after the plainer types. A QDate comes out at midnight through asDateTime.
    if (const auto dateTime = asDateTime(value))
        return dateTime->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (const auto *time = std::get_if<QTime>(&value))
        return time->toString(QStringLiteral("HH:mm:ss.zzz"));
    return std::nullopt;
}

// Sends the known total, then the data as one chunk, then the zero terminator. Empty data writes
// only the total 0 and the terminator.
void putPlp(QByteArray &out, const QByteArray &data)
{
    put::u64(out, static_cast<quint64>(data.size()));
    if (!data.isEmpty()) {
        put::u32(out, static_cast<quint32>(data.size()));
        out += data;
    }
    put::u32(out, 0);
}

void putFloat(QByteArray &out, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Always 8 bytes, which matches the FltN length 8 that putTypeInfo declares for Float and
    // Decimal.
    put::u8(out, 8);
    put::u64(out, bits);
}

void putUuid(QByteArray &out, const QUuid &uuid)
{
    QByteArray bytes = uuid.toRfc4122();
    // Little-endian first three groups on the wire.
    std::reverse(bytes.begin(), bytes.begin() + 4);
    std::reverse(bytes.begin() + 4, bytes.begin() + 6);
    std::reverse(bytes.begin() + 6, bytes.begin() + 8);
    put::u8(out, 16);
    out += bytes;
}

void putText(QByteArray &out, const Column &column, const std::optional<QString> &text)
{
    if (isPlp(column)) {
        if (!text) {
            put::u64(out, kPlpNull);
            return;
        }
        QByteArray data;
        put::utf16(data, *text);
        putPlp(out, data);
        return;
    }
    if (!text) {
        put::u16(out, kCharBinNull);
        return;
    }
    // An nvarchar(n) value holds at most n characters, as a CAST to it leaves.
    const QString clipped = text->left(declaredLength(column));
    put::u16(out, static_cast<quint16>(clipped.size() * 2));
    put::utf16(out, clipped);
}

void putBinary(QByteArray &out, const Column &column, const SqlValue &value)
{
    std::optional<QByteArray> bytes;
    // Text is sent as its UTF-8 bytes; any other variant is NULL.
    if (const auto *data = std::get_if<QByteArray>(&value))
        bytes = *data;
    else if (const auto *text = std::get_if<QString>(&value))
        bytes = text->toUtf8();
    if (isPlp(column)) {
        if (bytes)
            putPlp(out, *bytes);
        else
            put::u64(out, kPlpNull);
        return;
    }
    if (!bytes) {
        put::u16(out, kCharBinNull);
        return;
    }
    const QByteArray clipped = bytes->left(declaredLength(column));
    put::u16(out, static_cast<quint16>(clipped.size()));
    out += clipped;
}

} // namespace

void putTypeInfo(QByteArray &out, const Column &column)
{
    switch (column.type) {
    case SqlType::Int:
        put::u8(out, IntNType);
        put::u8(out, 4);
        return;
    case SqlType::BigInt:
        put::u8(out, IntNType);
        put::u8(out, 8);
        return;
    case SqlType::Bit:
        put::u8(out, BitNType);
        put::u8(out, 1);
        return;
    case SqlType::Float:
    case SqlType::Decimal:
        put::u8(out, FltNType);
        put::u8(out, 8);
        return;
    case SqlType::DateTime:
        put::u8(out, DateTimNType);
        put::u8(out, 8);
        return;
    case SqlType::DateTime2:
        put::u8(out, DateTime2NType);
        put::u8(out, kScale);
        return;
    case SqlType::Date:
        // date has no length byte in its type info.
        put::u8(out, DateNType);
        return;
    case SqlType::Time:
        put::u8(out, TimeNType);
        put::u8(out, kScale);
        return;
    case SqlType::UniqueIdentifier:
        put::u8(out, GuidType);
        put::u8(out, 16);
        return;
    case SqlType::NVarChar:
    case SqlType::VarChar:
        put::u8(out, NVarCharType);
        // The length is in bytes, so a column of length 50 declares 100.
        put::u16(out, isPlp(column) ? kPlpMaxLength : static_cast<quint16>(declaredLength(column) * 2));
        out += serverCollation();
        return;
    case SqlType::VarBinary:
        put::u8(out, BigVarBinaryType);
        put::u16(out, isPlp(column) ? kPlpMaxLength : static_cast<quint16>(declaredLength(column)));
        return;
    }
}

void putValue(QByteArray &out, const Column &column, const SqlValue &value)
{
    switch (column.type) {
    case SqlType::Int:
    case SqlType::BigInt: {
        const int size = column.type == SqlType::Int ? 4 : 8;
        if (const auto number = asInteger(value)) {
            put::u8(out, static_cast<quint8>(size));
            put::uintOfSize(out, static_cast<quint64>(*number), size);
        } else {
            put::u8(out, 0);
        }
        return;
    }
    case SqlType::Bit:
        if (const auto number = asInteger(value)) {
            put::u8(out, 1);
            put::u8(out, *number != 0);
        } else {
            put::u8(out, 0);
        }
        return;
    case SqlType::Float:
    case SqlType::Decimal:
        if (const auto real = asReal(value))
            putFloat(out, *real);
        else
            put::u8(out, 0);
        return;
    case SqlType::DateTime:
        if (const auto dateTime = asDateTime(value)) {
            const DateTimeTicks ticks = toDateTimeTicks(*dateTime);
            put::u8(out, 8);
            put::u32(out, static_cast<quint32>(ticks.days));
            put::u32(out, ticks.ticks);
        } else {
            put::u8(out, 0);
        }
        return;
    case SqlType::DateTime2:
        if (const auto dateTime = asDateTime(value)) {
            // The length byte covers the time bytes at kScale plus the 3 date bytes, and no
            // offset.
            put::u8(out, static_cast<quint8>(timeByteCount(kScale) + 3));
            put::uintOfSize(out, toTimeUnits(dateTime->time(), kScale), timeByteCount(kScale));
            put::uintOfSize(out, toDayNumber(dateTime->date()), 3);
        } else {
            put::u8(out, 0);
        }
        return;
    case SqlType::Date:
        if (const auto dateTime = asDateTime(value)) {
            put::u8(out, 3);
            put::uintOfSize(out, toDayNumber(dateTime->date()), 3);
        } else {
            put::u8(out, 0);
        }
        return;
    case SqlType::Time: {
        std::optional<QTime> time;
        // A valid QTime is used as is. Otherwise only the time part of a date-time value is sent.
        if (const auto *plain = std::get_if<QTime>(&value); plain && plain->isValid())
            time = *plain;
        else if (const auto dateTime = asDateTime(value))
            time = dateTime->time();
        if (time) {
            put::u8(out, static_cast<quint8>(timeByteCount(kScale)));
            put::uintOfSize(out, toTimeUnits(*time, kScale), timeByteCount(kScale));
        } else {
            put::u8(out, 0);
        }
        return;
    }
    case SqlType::UniqueIdentifier: {
        std::optional<QUuid> uuid;
        if (const auto *plain = std::get_if<QUuid>(&value))
            uuid = *plain;
        else if (const auto *text = std::get_if<QString>(&value); text && !QUuid::fromString(*text).isNull())
            uuid = QUuid::fromString(*text);
        if (uuid)
            putUuid(out, *uuid);
        else
            put::u8(out, 0);
        return;
    }
    case SqlType::NVarChar:
    case SqlType::VarChar:
        putText(out, column, asText(value));
        return;
    case SqlType::VarBinary:
        putBinary(out, column, value);
        return;
    }
}

} // namespace tdsd::wire
