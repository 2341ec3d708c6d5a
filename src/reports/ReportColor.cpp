/*
 * Converts a template colour number into a QColor. The two special values give an invalid colour,
 * a value with the system marker in its high byte looks up a fixed palette by its low byte, and
 * any other value is read as blue-green-red bytes.
 */
#include "reports/ReportColor.h"

#include <array>

namespace reports {

namespace {

constexpr quint32 kColorNone = 0x1FFFFFFF;
constexpr quint32 kColorDefault = 0x20000000;
constexpr quint32 kSystemColor = 0xFF000000;

// Windows' default system colours by index (COLOR_SCROLLBAR = 0 ... COLOR_MENUBAR = 30), as RGB.
constexpr std::array<QRgb, 31> kSystemColors = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000, 0xB4B4B4,
    0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969,
    0xE3E3E3, 0x000000, 0xFFFFE1, 0xB5B5B5, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,
};

} // namespace

QColor reportColor(qint64 number)
{
    // Cutting to 32 bits makes a negative system code carry 0xFF in its high byte, which the
    // marker test checks.
    const auto value = quint32(number);
    if (value == kColorNone || value == kColorDefault)
        return {};
    if ((value & 0xFF000000) == kSystemColor) {
        const quint32 index = value & 0xFF;
        // An index past the palette gives an invalid colour.
        return index < kSystemColors.size() ? QColor(kSystemColors[index]) : QColor();
    }
    // The lowest byte is red: 0x0000FF gives pure red, and 0xFF0000 gives pure blue.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QColor reportColor(QStringView text, const QColor &fallback)
{
    bool ok = false;
    // Whitespace around the number is ignored; a text that does not parse as an integer gives
    // fallback.
    const qint64 number = text.trimmed().toLongLong(&ok);
    return ok ? reportColor(number) : fallback;
}

} // namespace reports
