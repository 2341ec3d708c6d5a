#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace tdsd {

// A message that breaks the protocol: the session that received it ends.
class ProtocolError : public std::runtime_error
{
public:
    explicit ProtocolError(const QString &what);
};

// Little-endian reading of a received message. Every read is bounds-checked and throws
// ProtocolError past the end, so parsers of client data cannot overrun.
class ByteReader
{
public:
    explicit ByteReader(const QByteArray &data, qsizetype position = 0);
    // The reader keeps a reference: it must not outlive its data.
    ByteReader(QByteArray &&, qsizetype = 0) = delete;

    qsizetype position() const { return m_position; }
    qsizetype size() const { return m_data.size(); }
    qsizetype remaining() const { return m_data.size() - m_position; }
    bool atEnd() const { return m_position >= m_data.size(); }

    void seek(qsizetype position);
    void skip(qsizetype count);
    quint8 u8();
    quint8 peekU8() const;
    quint16 u16();
    quint16 u16be();
    quint32 u32();
    quint64 u64();
    // An unsigned integer of 1 to 8 bytes.
    quint64 uintOfSize(int bytes);
    QByteArray bytes(qsizetype count);
    // UTF-16LE text of the given number of characters.
    QString utf16(qsizetype characters);
    // B_VARCHAR and US_VARCHAR: a length in characters, then the text.
    QString bVarchar();
    QString usVarchar();

private:
    void require(qsizetype count) const;

    const QByteArray &m_data;
    qsizetype m_position = 0;
};

// Little-endian writing of an answer into a buffer.
namespace put {
void u8(QByteArray &out, quint8 value);
void u16(QByteArray &out, quint16 value);
void u16be(QByteArray &out, quint16 value);
void u32(QByteArray &out, quint32 value);
void u64(QByteArray &out, quint64 value);
// An unsigned integer in its lowest `bytes` bytes.
void uintOfSize(QByteArray &out, quint64 value, int bytes);
void utf16(QByteArray &out, const QString &text);
// B_VARCHAR (at most 255 characters) and US_VARCHAR (at most 65535).
void bVarchar(QByteArray &out, const QString &text);
void usVarchar(QByteArray &out, const QString &text);
// Overwrites a USHORT written earlier, for length fields known only at the end of a token.
void patchU16(QByteArray &out, qsizetype at, quint16 value);
} // namespace put

} // namespace tdsd
