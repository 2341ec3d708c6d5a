/*
 * Builds a property-set stream holding one set with two properties, the code page and the title,
 * in little-endian bytes. Each property value is built first and padded to four bytes, so the
 * set's header can give their offsets counted from the set's start. The stream header then points
 * at the set.
 */
#include "reports/SummaryInformation.h"

#include "reports/LittleEndian.h"

namespace reports {

namespace {

constexpr quint32 kCodePageProperty = 1;
constexpr quint32 kTitleProperty = 2;
constexpr quint16 kTypeI2 = 0x0002;
constexpr quint16 kTypeString = 0x001E;
constexpr quint16 kUnicodeCodePage = 1200;

// The summary information property set's format id, F29F85E0-4FF9-1068-AB91-08002B27B3D9.
const char kFormatId[] = "\xE0\x85\x9F\xF2\xF9\x4F\x68\x10\xAB\x91\x08\x00\x2B\x27\xB3\xD9";

void alignTo4(QByteArray &out)
{
    while (out.size() % 4 != 0)
        out.append('\0');
}

} // namespace

QByteArray summaryInformation(const QString &title)
{
    QByteArray codePage;
    putU16(codePage, kTypeI2);
    putU16(codePage, 0);
    putU16(codePage, kUnicodeCodePage);
    alignTo4(codePage);

    QByteArray titleValue;
    putU16(titleValue, kTypeString);
    putU16(titleValue, 0);
    QByteArray chars;
    putUtf16(chars, title);
    putU16(chars, 0);
    // The length is the string's byte count with its two-byte terminator: a five-character title
    // gives 12.
    putU32(titleValue, quint32(chars.size()));
    titleValue.append(chars);
    alignTo4(titleValue);

    constexpr quint32 kProperties = 2;
    constexpr quint32 kSetHeader = 8 + kProperties * 8;
    QByteArray set;
    putU32(set, quint32(kSetHeader + codePage.size() + titleValue.size()));
    putU32(set, kProperties);
    putU32(set, kCodePageProperty);
    putU32(set, kSetHeader);
    putU32(set, kTitleProperty);
    putU32(set, quint32(kSetHeader + codePage.size()));
    set.append(codePage);
    set.append(titleValue);

    QByteArray out;
    putU16(out, 0xFFFE);     // byte order
    putU16(out, 0);          // version
    putU32(out, 0x00020006); // system: Windows, version 6.2
    out.append(16, '\0');
    putU32(out, 1); // one property set
    out.append(kFormatId, 16);
    // The set starts right after this offset field: the 44 header bytes before it plus these 4
    // give 48.
    putU32(out, quint32(out.size() + 4));
    out.append(set);
    return out;
}

} // namespace reports
