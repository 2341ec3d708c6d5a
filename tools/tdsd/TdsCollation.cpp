/*
 * Keeps the server's default collation, one of two known entries picked by name at start, and
 * derives from it the 5-byte COLLATION sent to clients and the code page of plain string literals.
 * Received varchar text is decoded by the collation that came with it: its UTF-8 flag, a CP1251
 * sort id, or the language of its LCID. Characters of Text tokens that the default code page
 * cannot hold become ?.
 */
#include "TdsCollation.h"

#include "db/SqlTokenizer.h"
#include "db/XorCipher.h"

#include <algorithm>
#include <array>

namespace tdsd {

namespace {

constexpr quint32 kRussianLcid = 0x0419;
constexpr quint32 kEnglishLcid = 0x0409;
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

bool isCyrillicLcid(quint32 lcid)
{
    // The low 10 bits of an LCID are its primary language: 0x0419 & 0x3FF is 0x19, which is in the
    // list.
    const quint32 language = lcid & 0x3FF;
    for (int cyrillic : kCyrillicLanguages)
        if (language == static_cast<quint32>(cyrillic))
            return true;
    return false;
}

struct KnownCollation
{
    QLatin1String name;
    quint32 lcid;
};

constexpr std::array kKnownCollations{KnownCollation{QLatin1String("Cyrillic_General_CI_AS"), kRussianLcid},
                                      KnownCollation{QLatin1String("Latin1_General_CI_AS"), kEnglishLcid}};

// Set once before the server accepts anyone, read by every session after.
const KnownCollation *defaultCollation = &kKnownCollations[0];

QString decodeInCodePage(const QByteArray &bytes, quint32 lcid)
{
    // Cyrillic languages decode through db::fromSingleByte, all others as Latin-1.
    return isCyrillicLcid(lcid) ? db::fromSingleByte(bytes) : QString::fromLatin1(bytes);
}

} // namespace

bool setDefaultCollation(const QString &name)
{
    for (const KnownCollation &known : kKnownCollations) {
        // Names match without case, so cyrillic_general_ci_as selects the first entry.
        if (name.compare(known.name, Qt::CaseInsensitive) == 0) {
            defaultCollation = &known;
            return true;
        }
    }
    return false;
}

QString defaultCollationName()
{
    return defaultCollation->name;
}

QStringList knownCollationNames()
{
    QStringList names;
    for (const KnownCollation &known : kKnownCollations)
        names << known.name;
    return names;
}

QString withVarcharLiteralsInCodePage(const QString &tsql)
{
    // The characters of each known collation's code page, decoded once for every session.
    static const auto codePages = [] {
        // Decoding each byte value 0 to 255 in a collation's code page gives every character a
        // varchar in it can hold.
        QByteArray everyByte(256, '\0');
        for (int i = 0; i < 256; ++i)
            everyByte[i] = static_cast<char>(i);
        std::array<QString, kKnownCollations.size()> characters;
        for (std::size_t i = 0; i < kKnownCollations.size(); ++i)
            characters[i] = decodeInCodePage(everyByte, kKnownCollations[i].lcid);
        return characters;
    }();
    const auto isAscii = [](QChar c) { return c.unicode() < 0x80; };
    if (std::all_of(tsql.cbegin(), tsql.cend(), isAscii))
        return tsql; // every code page has these
    // The default entry's index is its pointer's distance from the start of kKnownCollations.
    const QString &characters = codePages[std::size_t(defaultCollation - kKnownCollations.data())];
    QString result = tsql;
    for (const db::SqlToken &token : db::tokenizeSql(tsql)) {
        // Only tokens of kind Text are rewritten; every other token keeps its characters.
        if (token.kind != db::SqlToken::Text)
            continue;
        for (qsizetype i = token.begin; i < token.begin + token.length; ++i) {
            // One QChar is replaced by one QChar, so the offsets of later tokens stay valid in
            // result.
            if (!isAscii(result[i]) && !characters.contains(result[i]))
                result[i] = u'?';
        }
    }
    return result;
}

QByteArray serverCollation()
{
    // LCID in the low 20 bits, then the flags from bit 20, then version and sort id.
    const quint32 info = defaultCollation->lcid | quint32(kIgnoreCase | kIgnoreKana | kIgnoreWidth) << 20;
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes.append(static_cast<char>((info >> (8 * i)) & 0xFF));
    bytes.append('\0');
    return bytes;
}

QString decodeCollatedText(const QByteArray &bytes, const QByteArray &collation)
{
    if (collation.size() >= 5) {
        // The LCID is the low 20 bits: bytes 0 and 1 and the low nibble of byte 2.
        const quint32 lcid = static_cast<quint8>(collation[0]) | static_cast<quint8>(collation[1]) << 8 |
                             (static_cast<quint8>(collation[2]) & 0x0F) << 16;
        // The UTF-8 flag wins over sort id and LCID; a sort id of 104 to 108 then decodes as
        // CP1251, and only sort id 0 falls back to the LCID. Any other sort id, or a collation
        // shorter than 5 bytes, decodes as Latin-1.
        if (static_cast<quint8>(collation[3]) & kUtf8Flag)
            return QString::fromUtf8(bytes);
        const auto sortId = static_cast<quint8>(collation[4]);
        if (sortId >= kFirst1251SortId && sortId <= kLast1251SortId)
            return db::fromSingleByte(bytes);
        if (sortId == 0)
            return decodeInCodePage(bytes, lcid);
    }
    return QString::fromLatin1(bytes);
}

} // namespace tdsd
