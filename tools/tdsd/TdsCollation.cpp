#include "TdsCollation.h"

#include <array>

namespace tdsd {

namespace {

constexpr quint32 kRussianLcid = 0x0419;
constexpr quint8 kIgnoreCase = 0x01;
constexpr quint8 kIgnoreKana = 0x04;
constexpr quint8 kIgnoreWidth = 0x08;
constexpr quint8 kUtf8Flag = 0x04; // in the fourth byte, after fBinary and fBinary2
// The SQL_..._CP1251 sort orders.
constexpr quint8 kFirst1251SortId = 104;
constexpr quint8 kLast1251SortId = 108;

// Primary language ids whose ANSI code page is 1251.
constexpr std::array kCyrillicLanguages{
    0x02 /* Bulgarian */,  0x19 /* Russian */, 0x1A /* Serbian */, 0x22 /* Ukrainian */, 0x23 /* Belarusian */,
    0x2F /* Macedonian */, 0x3F /* Kazakh */,  0x40 /* Kyrgyz */,  0x44 /* Tatar */,     0x50 /* Mongolian */};

// Windows-1251 0x80..0xFF.
constexpr std::array<char16_t, 128> kWindows1251High{
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

bool isCyrillicLcid(quint32 lcid)
{
    const quint32 language = lcid & 0x3FF;
    for (int cyrillic : kCyrillicLanguages)
        if (language == static_cast<quint32>(cyrillic))
            return true;
    return false;
}

} // namespace

QByteArray serverCollation()
{
    // LCID in the low 20 bits, then the flags from bit 20, then version and sort id.
    const quint32 info = kRussianLcid | quint32(kIgnoreCase | kIgnoreKana | kIgnoreWidth) << 20;
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes.append(static_cast<char>((info >> (8 * i)) & 0xFF));
    bytes.append('\0');
    return bytes;
}

QString fromWindows1251(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<quint8>(bytes[i]);
        text[i] = byte < 0x80 ? QChar(byte) : QChar(kWindows1251High[byte - 0x80]);
    }
    return text;
}

QString decodeCollatedText(const QByteArray &bytes, const QByteArray &collation)
{
    if (collation.size() >= 5) {
        const quint32 lcid = static_cast<quint8>(collation[0]) | static_cast<quint8>(collation[1]) << 8 |
                             (static_cast<quint8>(collation[2]) & 0x0F) << 16;
        if (static_cast<quint8>(collation[3]) & kUtf8Flag)
            return QString::fromUtf8(bytes);
        const auto sortId = static_cast<quint8>(collation[4]);
        if ((sortId == 0 && isCyrillicLcid(lcid)) || (sortId >= kFirst1251SortId && sortId <= kLast1251SortId))
            return fromWindows1251(bytes);
    }
    return QString::fromLatin1(bytes);
}

} // namespace tdsd
