/*
 * Turns one table value into a SpreadsheetCell, chosen by its QVariant type and its column's kind.
 * Texts have their line breaks normalised and are capped in length, numbers stay doubles, and
 * date-times and durations become 1900-system serial day numbers with a display format.
 * spreadsheetCell hands date types to dateTimeCell, which uses timeOfDay and excelSerial and falls
 * back to text when a date cannot be numbered. sheetName separately makes a legal, numbered sheet
 * name from the document's name.
 */
#include "reports/SpreadsheetCell.h"

#include "reports/TimeOfDay.h"

#include <cmath>
#include <QDateTime>

namespace reports {

namespace {

constexpr int kMaxSheetName = 31;
constexpr double kMsecsPerDay = 86400000.0;
constexpr double kMinutesPerDay = 1440.0;

// A date column kind decides the format on its own. Otherwise the value decides: no date gives a
// time of day, a date with a non-zero time gives a date-time, and a bare date gives a date.
SpreadsheetCell::DateFormat dateFormatOf(ColumnKind kind, bool hasDate, bool hasTime)
{
    switch (kind) {
    case ColumnKind::Date:
        return SpreadsheetCell::DateFormat::Date;
    case ColumnKind::TimeOfDay:
        return SpreadsheetCell::DateFormat::TimeOfDay;
    case ColumnKind::DateTime:
        return SpreadsheetCell::DateFormat::DateTime;
    default:
        break;
    }
    if (!hasDate)
        return SpreadsheetCell::DateFormat::TimeOfDay;
    return hasTime ? SpreadsheetCell::DateFormat::DateTime : SpreadsheetCell::DateFormat::Date;
}

SpreadsheetCell textCell(const QString &text)
{
    SpreadsheetCell cell;
    if (text.isEmpty())
        return cell;
    cell.type = SpreadsheetCell::Type::Text;
    cell.text = text;
    // Spreadsheets break lines at a line feed alone.
    if (text.contains(u'\r')) {
        cell.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        cell.text.replace(u'\r', u'\n');
    }
    if (cell.text.size() > kMaxCellText)
        cell.text.truncate(kMaxCellText);
    return cell;
}

SpreadsheetCell dateCell(double serial, SpreadsheetCell::DateFormat format)
{
    SpreadsheetCell cell;
    cell.type = SpreadsheetCell::Type::Date;
    cell.number = serial;
    cell.dateFormat = format;
    return cell;
}

// A date, time or date-time value; empty when it is not valid.
SpreadsheetCell dateTimeCell(const QVariant &value, ColumnKind kind)
{
    // A time of day alone is a fraction of day zero; its column still chooses how it shows.
    if (const std::optional<QTime> time = timeOfDay(value))
        return dateCell(time->msecsSinceStartOfDay() / kMsecsPerDay, dateFormatOf(kind, false, true));
    // A QDate has no time; a QDateTime supplies both parts. An invalid date-time or an invalid
    // QTime reaches here with an invalid date and so gives an empty cell.
    const bool dateOnly = value.typeId() == QMetaType::QDate;
    const QDateTime dateTime = value.typeId() == QMetaType::QDateTime ? value.toDateTime() : QDateTime();
    const QDate date = dateOnly ? value.toDate() : dateTime.date();
    if (!date.isValid())
        return {};
    const QTime time = dateTime.time();
    double serial = 0;
    if (!excelSerial(date, time, serial)) {
        // Outside the years a spreadsheet can show: kept as text rather than lost.
        return textCell(dateOnly ? date.toString(Qt::ISODate) : dateTime.toString(Qt::ISODate));
    }
    // Midnight counts as no time, so outside date columns a date-time at 00:00 is shown as a date.
    return dateCell(serial, dateFormatOf(kind, true, time.isValid() && time.msecsSinceStartOfDay() != 0));
}

} // namespace

bool excelSerial(const QDate &date, const QTime &time, double &serial)
{
    if (!date.isValid() || date.year() < 1900 || date.year() > 9999)
        return false;
    // Counting from 30 December 1899 gives the right numbers from 1 March 1900 on; the earlier two
    // months are one day lower because the 1900 system counts a 29 February that did not exist.
    qint64 days = QDate(1899, 12, 30).daysTo(date);
    // Example: 1 January 1900 is two days after 30 December 1899, less one, so serial 1. 1 March
    // 1900 is 61 days on and stays 61. Noon adds 0.5.
    if (date < QDate(1900, 3, 1))
        --days;
    serial = double(days) + (time.isValid() ? time.msecsSinceStartOfDay() / kMsecsPerDay : 0.0);
    return true;
}

SpreadsheetCell spreadsheetCell(const QVariant &value, ColumnKind kind)
{
    SpreadsheetCell cell;
    if (value.isNull())
        return cell;
    switch (value.typeId()) {
    case QMetaType::Bool:
        cell.type = SpreadsheetCell::Type::Boolean;
        cell.flag = value.toBool();
        return cell;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return dateTimeCell(value, kind);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // NaN and infinities have no cell value, so they leave the cell empty.
        if (!std::isfinite(number))
            return cell;
        // Minutes become days for the [h]:mm format: 90 minutes give 0.0625.
        if (kind == ColumnKind::Duration)
            return dateCell(number / kMinutesPerDay, SpreadsheetCell::DateFormat::Duration);
        cell.type = SpreadsheetCell::Type::Number;
        cell.number = number;
        return cell;
    }
    default:
        return textCell(value.toString());
    }
}

QString sheetName(const QString &documentName, int sheetIndex)
{
    QString base = documentName;
    for (QChar &c : base) {
        if (QStringView(u"[]:*?/\\").contains(c) || c.unicode() < 0x20)
            c = u'_';
    }
    // Apostrophes are stripped from both ends after the replacement, and a name left blank takes a
    // fixed default.
    while (base.startsWith(u'\''))
        base.remove(0, 1);
    while (base.endsWith(u'\''))
        base.chop(1);
    if (base.trimmed().isEmpty())
        base = QStringLiteral("Лист");
    // Only the second and later sheets get a suffix, and the base is cut so the whole name fits 31
    // characters: sheet index 1 adds " (2)", leaving 27 for the base.
    const QString suffix = sheetIndex == 0 ? QString() : QStringLiteral(" (%1)").arg(sheetIndex + 1);
    return base.left(kMaxSheetName - suffix.size()) + suffix;
}

} // namespace reports
