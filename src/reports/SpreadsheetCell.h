#pragma once

#include "reports/TableSource.h"

namespace reports {

// A cell as a spreadsheet keeps it: the value's own type, date-times as serial day numbers of the
// 1900 date system with the format the column shows them in, a time of day alone (timeOfDay) as a
// fraction of day zero, a duration's minutes as days.
struct SpreadsheetCell
{
    enum class Type { Empty, Text, Number, Date, Boolean };
    enum class DateFormat { Date, TimeOfDay, DateTime, Duration };

    Type type = Type::Empty;
    QString text;
    double number = 0; // Number, and Date as a serial day number (a duration as days)
    DateFormat dateFormat = DateFormat::Date;
    bool flag = false;
};

// The number format of a duration: hours going on past 24, then minutes.
constexpr char kDurationFormat[] = "[h]:mm";

// Spreadsheets hold at most this many characters in a cell: longer texts are cut there.
constexpr int kMaxCellText = 32767;

SpreadsheetCell spreadsheetCell(const QVariant &value, ColumnKind kind);

// The serial day number of a date and time in the 1900 date system (day 1 is 1 January 1900, and
// day 60 the 29 February 1900 that never was); false before 1900 or after 9999.
bool excelSerial(const QDate &date, const QTime &time, double &serial);

// Sheet names: the document's name made legal (at most 31 characters, none of []:*?/\),
// the second and later sheets numbered.
QString sheetName(const QString &documentName, int sheetIndex);

} // namespace reports
