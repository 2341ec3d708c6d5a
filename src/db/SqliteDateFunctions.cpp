/*
 * Implements the date-time functions. parseStamp reads text arguments through Cursor into a Stamp
 * of days since 1970 and milliseconds since midnight; the arithmetic runs on that pair, and
 * resultStamp writes canonical text back. A NULL argument gives NULL, while a non-text argument or
 * text parseStamp rejects raises SQL Server's conversion message. Dates are kept between years 1
 * and 9999.
 */
#include "db/SqliteCallbacks.h"

#include "app/Clock.h"

#include <QDateTime>

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

namespace db::sqlite {

namespace {

// ---- Date-times ----------------------------------------------------------------------------------

constexpr qint64 kMsPerDay = 86'400'000;
constexpr char kConversionFailed[] = "Conversion failed when converting date and/or time from character string.";

// Division rounded toward minus infinity, so dates before 1970 and negative offsets land in the
// right unit: floorDiv(-1, 12) is -1, where -1 / 12 is 0.
qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

qint64 daysFromCivil(int y, unsigned m, unsigned d)
{
    using namespace std::chrono;
    return sys_days{year{y} / month{m} / day{d}}.time_since_epoch().count();
}

// Days since 1970 of the first and last dates DATETIME2 holds; sqlDateAdd rejects results outside
// them.
const qint64 kFirstDay = daysFromCivil(1, 1, 1);
const qint64 kLastDay = daysFromCivil(9999, 12, 31);

// A point in time as SQL Server's DATETIME2 holds it, to the millisecond.
struct Stamp
{
    qint64 days = 0; // since 1970-01-01
    qint64 ms = 0;   // since midnight

    qint64 total() const { return days * kMsPerDay + ms; }
    std::chrono::year_month_day civil() const
    {
        return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{days}}};
    }
};

// A forward reader over the UTF-8 bytes of an argument. Copying it makes a checkpoint, which
// parseStamp advances on trial and keeps only when the date part matches.
class Cursor
{
public:
    Cursor(Bytes begin, Bytes end)
        : m_p(begin)
        , m_end(end)
    {}

    bool atEnd() const { return m_p == m_end; }
    bool take(char c)
    {
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }
    // Only the space character counts as blank. The count tells parseStamp whether a blank
    // separated the date from the time.
    int skipBlanks()
    {
        int n = 0;
        for (; m_p != m_end && *m_p == ' '; ++m_p)
            ++n;
        return n;
    }
    // Reads from min to max digits; more digits than max are left for the caller to reject.
    bool digits(int min, int max, int *value)
    {
        // digits(1, 2) on "123" reads 12 and leaves the cursor on 3. The value is written even
        // when too few digits were read.
        int n = 0;
        int v = 0;
        for (; n < max && m_p != m_end && *m_p >= '0' && *m_p <= '9'; ++n, ++m_p)
            v = v * 10 + (*m_p - '0');
        *value = v;
        return n >= min;
    }
    // Milliseconds of a fraction of a second; digits beyond the third are cut, not rounded, so that a
    // bound never moves past a stored value it should not reach.
    bool fraction(int *ms)
    {
        // .5 gives 500 and .12345 gives 123. With no digit at all it returns false, so a bare dot
        // is refused.
        int n = 0;
        int v = 0;
        for (; m_p != m_end && *m_p >= '0' && *m_p <= '9'; ++n, ++m_p) {
            if (n < 3)
                v = v * 10 + (*m_p - '0');
        }
        for (int i = n; i < 3; ++i)
            v *= 10;
        *ms = v;
        return n > 0;
    }

private:
    Bytes m_p;
    Bytes m_end;
};

// Reads H:MM, then an optional :SS, and a fraction only after seconds. 9:05 gives 32,700,000 ms.
// Ranges are checked only after reading, so 24:00 is refused there.
bool parseTime(Cursor &c, qint64 *ms)
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milli = 0;
    if (!c.digits(1, 2, &hour) || !c.take(':') || !c.digits(2, 2, &minute))
        return false;
    if (c.take(':')) {
        if (!c.digits(2, 2, &second))
            return false;
        if (c.take('.') && !c.fraction(&milli))
            return false;
    }
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    *ms = ((hour * 60 + minute) * 60 + second) * 1000LL + milli;
    return true;
}

// Reads the date-time texts SQL Server converts to DATETIME2 that the program and the database use:
// 'YYYY-MM-DD', 'YYYY-MM-DD H:MM[:SS[.fff]]' (a blank or a T between), or a time alone, which
// falls on 1900-01-01. Blanks around are allowed.
bool parseStamp(Bytes begin, Bytes end, Stamp *out)
{
    Cursor c(begin, end);
    c.skipBlanks();
    int year = 1900;
    int month = 1;
    int day = 1;
    qint64 ms = 0;
    // Tries the date on a copy. Without four digits and a dash, c stays unmoved and the text is
    // read as a time alone.
    Cursor date = c;
    if (date.digits(4, 4, &year) && date.take('-')) {
        // Once a date prefix has matched, a bad remainder fails the whole text instead of being
        // retried as a time.
        if (!date.digits(1, 2, &month) || !date.take('-') || !date.digits(1, 2, &day))
            return false;
        c = date;
        const bool blank = c.skipBlanks() > 0;
        if (!c.atEnd()) {
            // A T is accepted only right after the date; after a blank, the time must follow
            // directly.
            if (!blank && !c.take('T'))
                return false;
            if (!parseTime(c, &ms))
                return false;
        }
    } else {
        // The failed lookahead has already written the digits it read into year ("12:30" leaves
        // 12), so the default is restored here.
        year = 1900;
        if (!parseTime(c, &ms))
            return false;
    }
    c.skipBlanks();
    // Four digits cap the year at 9999, so only year 0 needs refusing here.
    if (!c.atEnd() || year < 1)
        return false;
    const std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                                          std::chrono::day{unsigned(day)}};
    // Refuses month 0 or 13, day 0, and days past the month's end, such as 29 February outside a
    // leap year.
    if (!ymd.ok())
        return false;
    out->days = std::chrono::sys_days{ymd}.time_since_epoch().count();
    out->ms = ms;
    return true;
}

enum class Part { DateTime, Date, Time };

// Writes exactly width digits, right to left with leading zeros; callers pass values from 0 up to
// below 10^width.
void putDigits(char *&out, qint64 value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    out += width;
}

void resultStamp(sqlite3_context *ctx, const Stamp &stamp, Part part)
{
    // 'YYYY-MM-DD HH:MM:SS.mmm' is 23 bytes. No terminator is written because the length is
    // passed, and SQLITE_TRANSIENT makes SQLite copy the stack buffer.
    char buffer[24];
    char *o = buffer;
    if (part != Part::Time) {
        const auto ymd = stamp.civil();
        putDigits(o, int(ymd.year()), 4);
        *o++ = '-';
        putDigits(o, unsigned(ymd.month()), 2);
        *o++ = '-';
        putDigits(o, unsigned(ymd.day()), 2);
        if (part == Part::DateTime)
            *o++ = ' ';
    }
    if (part != Part::Date) {
        const qint64 seconds = stamp.ms / 1000;
        putDigits(o, seconds / 3600, 2);
        *o++ = ':';
        putDigits(o, seconds / 60 % 60, 2);
        *o++ = ':';
        putDigits(o, seconds % 60, 2);
        *o++ = '.';
        putDigits(o, stamp.ms % 1000, 3);
    }
    sqlite3_result_text(ctx, buffer, int(o - buffer), SQLITE_TRANSIENT);
}

// Keeps NULL apart from bad input, so sqlDateDiff can let an error win over a NULL.
enum class Argument { Null, Valid, Invalid };

Argument stampArgument(sqlite3_value *value, Stamp *out)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return Argument::Null;
    case SQLITE_TEXT: {
        const unsigned char *text = sqlite3_value_text(value);
        return parseStamp(text, text + sqlite3_value_bytes(value), out) ? Argument::Valid : Argument::Invalid;
    }
    default:
        return Argument::Invalid;
    }
}

// Reads a date-time argument; a NULL or a text that is no date-time sets the call's result instead.
bool readStamp(sqlite3_context *ctx, sqlite3_value *value, Stamp *out)
{
    const Argument argument = stampArgument(value, out);
    if (argument == Argument::Null)
        sqlite3_result_null(ctx);
    else if (argument == Argument::Invalid)
        sqlite3_result_error(ctx, kConversionFailed, -1);
    return argument == Argument::Valid;
}

// One body serves the three casts; the Part fixed at compile time selects the fields resultStamp
// prints.
template <Part P> void castStamp(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Stamp stamp;
    if (readStamp(ctx, argv[0], &stamp))
        resultStamp(ctx, stamp, P);
}

enum class Unit { Year, Quarter, Month, Week, Day, Hour, Minute, Second, Millisecond, Unknown };

// SQL Server's date parts and their abbreviations; day of year and weekday count as days in
// DATEADD and DATEDIFF.
Unit unitArgument(sqlite3_value *value)
{
    // Names are matched case-insensitively with sqlite3_stricmp. y means day of year, so it maps
    // to Day, not Year.
    static constexpr struct
    {
        const char *name;
        Unit unit;
    } kUnits[] = {
        {"year", Unit::Year},       {"yy", Unit::Year},    {"yyyy", Unit::Year},
        {"quarter", Unit::Quarter}, {"qq", Unit::Quarter}, {"q", Unit::Quarter},
        {"month", Unit::Month},     {"mm", Unit::Month},   {"m", Unit::Month},
        {"dayofyear", Unit::Day},   {"dy", Unit::Day},     {"y", Unit::Day},
        {"day", Unit::Day},         {"dd", Unit::Day},     {"d", Unit::Day},
        {"weekday", Unit::Day},     {"dw", Unit::Day},     {"w", Unit::Day},
        {"week", Unit::Week},       {"wk", Unit::Week},    {"ww", Unit::Week},
        {"hour", Unit::Hour},       {"hh", Unit::Hour},    {"minute", Unit::Minute},
        {"mi", Unit::Minute},       {"n", Unit::Minute},   {"second", Unit::Second},
        {"ss", Unit::Second},       {"s", Unit::Second},   {"millisecond", Unit::Millisecond},
        {"ms", Unit::Millisecond},
    };
    const auto text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    if (text) {
        for (const auto &u : kUnits) {
            if (sqlite3_stricmp(text, u.name) == 0)
                return u.unit;
        }
    }
    return Unit::Unknown;
}

qint64 unitMs(Unit unit)
{
    // Only meaningful for the sub-day units; every other unit, Millisecond included, gets 1.
    return unit == Unit::Hour ? 3'600'000 : unit == Unit::Minute ? 60'000 : unit == Unit::Second ? 1000 : 1;
}

void unknownUnit(sqlite3_context *ctx, sqlite3_value *unit, const char *function)
{
    // sqlite3_result_error copies the message, so the local array may go away after the call.
    const QByteArray message = "'" + QByteArray(reinterpret_cast<const char *>(sqlite3_value_text(unit))) +
                               "' is not a recognized " + function + " option.";
    sqlite3_result_error(ctx, message.constData(), int(message.size()));
}

// Moves by whole months; a day missing in the target month becomes its last day.
bool addMonths(Stamp *stamp, qint64 months)
{
    using namespace std::chrono;
    // Counts months from year 0. From month 11 of year Y, adding 3 gives index 12Y + 13, which is
    // year Y + 1, month 2, and a day 31 becomes that month's last day.
    const year_month_day ymd = stamp->civil();
    const qint64 index = qint64(int(ymd.year())) * 12 + (unsigned(ymd.month()) - 1) + months;
    const qint64 y = floorDiv(index, 12);
    // The year is checked before int(y) builds a chrono year; the same check rejects results
    // outside DATETIME2's range.
    if (y < 1 || y > 9999)
        return false;
    const ::std::chrono::year targetYear{int(y)};
    const ::std::chrono::month targetMonth{unsigned(index - y * 12 + 1)};
    const ::std::chrono::day last = year_month_day_last{targetYear, month_day_last{targetMonth}}.day();
    stamp->days = sys_days{targetYear / targetMonth / std::min(ymd.day(), last)}.time_since_epoch().count();
    return true;
}

} // namespace

void sqlDateAdd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const Unit unit = unitArgument(argv[0]);
    if (unit == Unit::Unknown)
        return unknownUnit(ctx, argv[0], "dateadd");
    // A NULL number gives NULL before the date is read, so a bad date beside it raises no error.
    // Numeric text such as '5' passes.
    switch (sqlite3_value_numeric_type(argv[1])) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        break;
    default:
        return sqlite3_result_error(ctx, "Conversion failed when converting the nvarchar value to data type int.", -1);
    }
    Stamp stamp;
    if (!readStamp(ctx, argv[2], &stamp))
        return;
    // The number is an int in SQL Server, a fraction cut toward zero.
    const double number = std::trunc(sqlite3_value_double(argv[1]));
    constexpr char kOverflow[] = "Adding a value to a 'datetime' column caused an overflow.";
    // Anything outside int32 overflows, and this bound also keeps n * 12 well inside qint64.
    if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        return sqlite3_result_error(ctx, kOverflow, -1);
    const auto n = qint64(number);
    bool ok = true;
    switch (unit) {
    case Unit::Year:
        ok = addMonths(&stamp, n * 12);
        break;
    case Unit::Quarter:
        ok = addMonths(&stamp, n * 3);
        break;
    case Unit::Month:
        ok = addMonths(&stamp, n);
        break;
    case Unit::Week:
        stamp.days += n * 7;
        break;
    case Unit::Day:
        stamp.days += n;
        break;
    default: {
        // Sub-day units shift the total and split it again with floorDiv, keeping ms within one
        // day. 00:30 minus one hour gives the day before at 84,600,000 ms, which is 23:30.
        const qint64 total = stamp.total() + n * unitMs(unit);
        stamp.days = floorDiv(total, kMsPerDay);
        stamp.ms = total - stamp.days * kMsPerDay;
        break;
    }
    }
    // Week, day and sub-day moves are range-checked only here; addMonths has already checked its
    // own year.
    if (!ok || stamp.days < kFirstDay || stamp.days > kLastDay)
        return sqlite3_result_error(ctx, kOverflow, -1);
    resultStamp(ctx, stamp, Part::DateTime);
}

// SQL Server counts the unit boundaries crossed between the two points, not elapsed whole units:
// from 31 December 23:59 to 1 January 00:00 is one day and one year.
void sqlDateDiff(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const Unit unit = unitArgument(argv[0]);
    if (unit == Unit::Unknown)
        return unknownUnit(ctx, argv[0], "datediff");
    Stamp a;
    Stamp b;
    const Argument first = stampArgument(argv[1], &a);
    const Argument second = stampArgument(argv[2], &b);
    // An invalid argument raises an error even when the other argument is NULL.
    if (first == Argument::Invalid || second == Argument::Invalid)
        return sqlite3_result_error(ctx, kConversionFailed, -1);
    if (first == Argument::Null || second == Argument::Null)
        return sqlite3_result_null(ctx);
    // Months since year 0, so the year and quarter counts are boundary counts over the same index.
    const auto months = [](const Stamp &s) {
        const auto ymd = s.civil();
        return qint64(int(ymd.year())) * 12 + unsigned(ymd.month()) - 1;
    };
    qint64 result = 0;
    switch (unit) {
    case Unit::Year:
        result = floorDiv(months(b), 12) - floorDiv(months(a), 12);
        break;
    case Unit::Quarter:
        result = floorDiv(months(b), 3) - floorDiv(months(a), 3);
        break;
    case Unit::Month:
        result = months(b) - months(a);
        break;
    case Unit::Week: // weeks begin on Sunday whatever DATEFIRST says; 1970-01-04 was a Sunday
        // Adding 4 makes each bucket start on a Sunday: day 3, a Sunday, lands in bucket 1, and
        // day 2, the Saturday before, in bucket 0.
        result = floorDiv(b.days + 4, 7) - floorDiv(a.days + 4, 7);
        break;
    case Unit::Day:
        // Time of day is ignored, so 23:59 to 00:00 of the next day gives 1.
        result = b.days - a.days;
        break;
    default:
        // Sub-day units count the unit's boundaries on the milliseconds since 1970. The result is
        // negative when b is earlier than a.
        result = floorDiv(b.total(), unitMs(unit)) - floorDiv(a.total(), unitMs(unit));
        break;
    }
    if (result < std::numeric_limits<qint32>::min() || result > std::numeric_limits<qint32>::max()) {
        return sqlite3_result_error(ctx,
                                    "The datediff function resulted in an overflow. The number of dateparts "
                                    "separating two date/time instances is too large. Try to use datediff "
                                    "with a less precise datepart.",
                                    -1);
    }
    sqlite3_result_int64(ctx, result);
}

void sqlGetDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    // Converts Qt's Julian day number to days since 1970; an invalid clock reading gives NULL.
    constexpr qint64 kJulianDayOf1970 = 2'440'588;
    const QDateTime now = app::Clock::now();
    if (!now.isValid())
        return sqlite3_result_null(ctx);
    resultStamp(ctx, Stamp{now.date().toJulianDay() - kJulianDayOf1970, now.time().msecsSinceStartOfDay()},
                Part::DateTime);
}

// Plain functions for the registration table; argc is passed along, and castStamp ignores it.
void sqlCastDateTime(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    castStamp<Part::DateTime>(ctx, argc, argv);
}

void sqlCastDate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    castStamp<Part::Date>(ctx, argc, argv);
}

void sqlCastTime(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    castStamp<Part::Time>(ctx, argc, argv);
}

} // namespace db::sqlite
