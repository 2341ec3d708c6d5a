/*
 * Bounds-checked little-endian reading of a received message and little-endian writing of an
 * answer. ByteReader holds a reference to the data and a position; each read first calls require,
 * which throws ProtocolError when too few bytes remain, and only then advances. The put functions
 * append to a QByteArray, and patchU16 rewrites a length field once the token's size is known.
 */
#include "TdsBytes.h"

#include <cstring>
#include <QtEndian>

namespace tdsd {

ProtocolError::ProtocolError(const QString &what)
    : std::runtime_error(what.toStdString())
{}

ByteReader::ByteReader(const QByteArray &data, qsizetype position)
    : m_data(data)
{
    seek(position);
}

void ByteReader::require(qsizetype count) const
{
    // A negative count also throws, so a length taken from client data cannot move the position
    // backwards.
    if (count < 0 || count > remaining())
        throw ProtocolError(QStringLiteral("message ends after %1 bytes, %2 more expected at offset %3")
                                .arg(m_data.size())
                                .arg(count)
                                .arg(m_position));
}

void ByteReader::seek(qsizetype position)
{
    if (position < 0 || position > m_data.size())
        throw ProtocolError(QStringLiteral("offset %1 outside a message of %2 bytes").arg(position).arg(m_data.size()));
    m_position = position;
}

void ByteReader::skip(qsizetype count)
{
    require(count);
    m_position += count;
}

quint8 ByteReader::u8()
{
    require(1);
    return static_cast<quint8>(m_data[m_position++]);
}

quint8 ByteReader::peekU8() const
{
    require(1);
    return static_cast<quint8>(m_data[m_position]);
}

quint16 ByteReader::u16()
{
    return static_cast<quint16>(uintOfSize(2));
}

quint16 ByteReader::u16be()
{
    const quint16 value = u16();
    // Swaps the two bytes of a little-endian read, so the bytes 0x12 0x34 give 0x1234.
    return static_cast<quint16>((value >> 8) | (value << 8));
}

quint32 ByteReader::u32()
{
    return static_cast<quint32>(uintOfSize(4));
}

quint64 ByteReader::u64()
{
    return uintOfSize(8);
}

quint64 ByteReader::uintOfSize(int bytes)
{
    require(bytes);
    quint64 value = 0;
    // Builds the value from the last byte down, so the bytes 0x34 0x12 give 0x1234.
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<quint8>(m_data[m_position + i]);
    m_position += bytes;
    return value;
}

QByteArray ByteReader::bytes(qsizetype count)
{
    require(count);
    QByteArray result = m_data.mid(m_position, count);
    m_position += count;
    return result;
}

QString ByteReader::utf16(qsizetype characters)
{
    if (characters < 0 || characters > remaining() / 2)
        require(characters * 2 + 1); // throws with the offset
    QString text(characters, Qt::Uninitialized);
    const char *source = m_data.constData() + m_position;
    for (qsizetype i = 0; i < characters; ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(source + 2 * i));
    m_position += characters * 2;
    return text;
}

QString ByteReader::bVarchar()
{
    return utf16(u8());
}

QString ByteReader::usVarchar()
{
    return utf16(u16());
}

namespace put {

void u8(QByteArray &out, quint8 value)
{
    out.append(static_cast<char>(value));
}

void u16(QByteArray &out, quint16 value)
{
    uintOfSize(out, value, 2);
}

void u16be(QByteArray &out, quint16 value)
{
    out.append(static_cast<char>(value >> 8));
    out.append(static_cast<char>(value & 0xFF));
}

void u32(QByteArray &out, quint32 value)
{
    uintOfSize(out, value, 4);
}

void u64(QByteArray &out, quint64 value)
{
    uintOfSize(out, value, 8);
}

void uintOfSize(QByteArray &out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.append(static_cast<char>(value & 0xFF));
        value >>= 8;
    }
}

void utf16(QByteArray &out, const QString &text)
{
    const qsizetype start = out.size();
    // The buffer grows by two bytes per UTF-16 code unit and each unit is written in place, low
    // byte first.
    out.resize(start + text.size() * 2);
    char *target = out.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), target + 2 * i);
}

void bVarchar(QByteArray &out, const QString &text)
{
    // Longer text is cut to its first 255 characters so the count fits its byte, as usVarchar cuts
    // at 65535 for its USHORT.
    const QString clipped = text.left(255);
    u8(out, static_cast<quint8>(clipped.size()));
    utf16(out, clipped);
}

void usVarchar(QByteArray &out, const QString &text)
{
    const QString clipped = text.left(65535);
    u16(out, static_cast<quint16>(clipped.size()));
    utf16(out, clipped);
}

void patchU16(QByteArray &out, qsizetype at, quint16 value)
{
    // Low byte first, as put::u16 writes it.
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>(value >> 8);
}

} // namespace put

} // namespace tdsd
