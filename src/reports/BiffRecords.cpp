#include "reports/BiffRecords.h"

#include "reports/LittleEndian.h"
#include "reports/SpreadsheetCell.h"

#include <algorithm>

namespace reports::biff {

namespace {

constexpr quint16 kFontHeight = 200; // 10 points, in twentieths of a point
constexpr quint16 kNormalWeight = 400;
constexpr quint16 kBoldWeight = 700;
// The workbook's own number formats start at this index; the duration's is the only one.
constexpr quint16 kDurationFormatIndex = 164;

QByteArray font(quint16 weight)
{
    QByteArray body;
    putU16(body, kFontHeight);
    putU16(body, weight >= kBoldWeight ? 0x0001 : 0x0000);
    putU16(body, 0x7FFF); // automatic colour
    putU16(body, weight);
    putU16(body, 0); // no super- or subscript
    putU8(body, 0);  // no underline
    putU8(body, 0);  // family
    putU8(body, 1);  // default character set
    putU8(body, 0);
    const QString name = QStringLiteral("Arial");
    putU8(body, quint8(name.size()));
    putU8(body, 1); // UTF-16 characters
    putUtf16(body, name);
    return body;
}

// A FORMAT record: a number format of the workbook's own under its index.
QByteArray numberFormat(quint16 index, const QString &code)
{
    QByteArray body;
    putU16(body, index);
    putU16(body, quint16(code.size()));
    putU8(body, 1); // UTF-16 characters
    putUtf16(body, code);
    return body;
}

// alignment: horizontal in bits 0-2, wrap in bit 3, vertical in bits 4-6.
// used: the attribute groups a cell format sets itself (number 0x04, font 0x08, alignment 0x10).
QByteArray xf(quint16 fontIndex, quint16 numberFormat, bool style, quint8 alignment, quint8 used)
{
    QByteArray body;
    putU16(body, fontIndex);
    putU16(body, numberFormat);
    putU16(body, style ? 0xFFF5 : 0x0001); // locked; a style has no parent, a cell the Normal style
    putU8(body, alignment);
    putU8(body, 0); // no rotation
    putU8(body, 0); // no indent
    putU8(body, used);
    putU32(body, 0); // no borders
    putU32(body, 0);
    putU16(body, 0x20C0); // pattern colours: automatic foreground and background
    return body;
}

} // namespace

void appendRecord(QByteArray &out, quint16 type, const QByteArray &body)
{
    putU16(out, type);
    putU16(out, quint16(body.size()));
    out.append(body);
}

QByteArray bof(quint16 substreamType)
{
    QByteArray body;
    putU16(body, 0x0600); // BIFF8
    putU16(body, substreamType);
    putU16(body, 0x0DBB); // build
    putU16(body, 0x07CC); // year
    putU32(body, 0x00000000);
    putU32(body, 0x00000006); // lowest version that can read all of it: Excel 97
    QByteArray out;
    appendRecord(out, Bof, body);
    return out;
}

QByteArray formatting()
{
    QByteArray out;
    // Font index 4 does not exist in this format: fonts 0-3 are the defaults, 5 the headings' bold.
    for (int i = 0; i < 4; ++i)
        appendRecord(out, Font, font(kNormalWeight));
    appendRecord(out, Font, font(kBoldWeight));
    appendRecord(out, Format, numberFormat(kDurationFormatIndex, QString::fromLatin1(kDurationFormat)));

    constexpr quint8 kBottom = 0x20;
    appendRecord(out, Xf, xf(0, 0, true, kBottom, 0x00));
    for (int i = 1; i < 15; ++i)
        appendRecord(out, Xf, xf(i <= 2 ? 1 : i <= 4 ? 2 : 0, 0, true, kBottom, 0xF4));
    appendRecord(out, Xf, xf(0, 0, false, kBottom, 0x00)); // 15: general
    // Built-in number formats, shown in the reader's own date and time conventions.
    appendRecord(out, Xf, xf(0, 14, false, kBottom, 0x04));       // 16: short date
    appendRecord(out, Xf, xf(0, 21, false, kBottom, 0x04));       // 17: h:mm:ss
    appendRecord(out, Xf, xf(0, 22, false, kBottom, 0x04));       // 18: short date and time
    appendRecord(out, Xf, xf(5, 0, false, kBottom | 0x02, 0x18)); // 19: headings, bold and centred
    appendRecord(out, Xf, xf(0, 0, false, kBottom | 0x08, 0x10)); // 20: text with line breaks
    // 21: a duration, in the workbook's own format
    appendRecord(out, Xf, xf(0, kDurationFormatIndex, false, kBottom, 0x04));

    QByteArray normal;
    putU16(normal, 0x8000); // built-in style of XF 0
    putU8(normal, 0);       // Normal
    putU8(normal, 0xFF);
    appendRecord(out, Style, normal);
    return out;
}

QByteArray sharedStringTable(const QStringList &strings, quint32 references, qint64 streamOffset)
{
    const auto unique = quint32(strings.size());
    const quint32 bucketSize = std::max<quint32>(8, (unique + 127) / 128);

    QByteArray out;
    qsizetype recordStart = 0;
    auto open = [&](quint16 type) {
        recordStart = out.size();
        putU16(out, type);
        putU16(out, 0);
    };
    auto close = [&] { setU16(out, recordStart + 2, quint16(out.size() - recordStart - 4)); };
    auto room = [&] { return qsizetype(kMaxRecordBody) - (out.size() - recordStart - 4); };

    QByteArray index;
    putU16(index, quint16(bucketSize));

    open(Sst);
    putU32(out, references);
    putU32(out, unique);
    for (quint32 i = 0; i < unique; ++i) {
        const QString &s = strings[qsizetype(i)];
        const bool wide = std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() > 0xFF; });
        const int charSize = wide ? 2 : 1;
        // A string's length and flags never split from its first character.
        if (room() < 3 + charSize) {
            close();
            open(Continue);
        }
        if (i % bucketSize == 0) {
            putU32(index, quint32(streamOffset + out.size()));
            putU16(index, quint16(out.size() - recordStart));
            putU16(index, 0);
        }
        putU16(out, quint16(s.size()));
        putU8(out, wide ? 0x01 : 0x00);
        qsizetype done = 0;
        while (done < s.size()) {
            if (room() < charSize) {
                // The rest goes on in a CONTINUE record that starts with the characters' width.
                close();
                open(Continue);
                putU8(out, wide ? 0x01 : 0x00);
            }
            const qsizetype n = std::min<qsizetype>(s.size() - done, room() / charSize);
            if (wide) {
                putUtf16(out, QStringView(s).mid(done, n));
            } else {
                for (QChar c : QStringView(s).mid(done, n))
                    putU8(out, quint8(c.unicode()));
            }
            done += n;
        }
    }
    close();
    appendRecord(out, ExtSst, index);
    return out;
}

quint32 SharedStrings::add(const QString &text)
{
    ++m_references;
    auto it = m_index.constFind(text);
    if (it != m_index.constEnd())
        return it.value();
    const auto index = quint32(m_strings.size());
    m_index.insert(text, index);
    m_strings.append(text);
    return index;
}

} // namespace reports::biff
