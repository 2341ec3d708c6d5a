/*
 * Little-endian serialisation helpers. The put functions append a value's bytes to the end of a
 * buffer. setU16 and setU32 instead overwrite bytes already present at an offset, for values that
 * are known only after later content is written.
 */
#pragma once

#include <cstring>
#include <QByteArray>
#include <QtEndian>

namespace reports {

// Appends numbers in the little-endian byte order of the Office binary formats.
inline void putU8(QByteArray &out, quint8 value)
{
    out.append(char(value));
}

inline void putU16(QByteArray &out, quint16 value)
{
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), 2);
}

inline void putU32(QByteArray &out, quint32 value)
{
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), 4);
}

inline void putU64(QByteArray &out, quint64 value)
{
    const quint64 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), 8);
}

inline void putF64(QByteArray &out, double value)
{
    // The double's bit pattern is copied into an integer with memcpy and then written like any
    // 64-bit value.
    quint64 bits = 0;
    std::memcpy(&bits, &value, 8);
    putU64(out, bits);
}

inline void setU16(QByteArray &out, qsizetype at, quint16 value)
{
    qToLittleEndian(value, out.data() + at);
}

inline void setU32(QByteArray &out, qsizetype at, quint32 value)
{
    qToLittleEndian(value, out.data() + at);
}

// UTF-16LE code units of a text.
inline void putUtf16(QByteArray &out, QStringView text)
{
    // Each UTF-16 code unit is written as it is, so a character outside the Basic Multilingual
    // Plane becomes its two surrogate units.
    for (QChar c : text)
        putU16(out, c.unicode());
}

} // namespace reports
