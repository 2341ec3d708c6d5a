#include "db/SqliteAcsFunctions.h"

#include "app/Clock.h"

#include <QChar>
#include <QDateTime>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

// These functions run once per row on tables of a million rows: they work on the UTF-8 bytes
// SQLite hands over, with a fast path for ASCII, and build results in stack buffers.

namespace db {

namespace {

using Bytes = const unsigned char *;
using Buffer = QVarLengthArray<char, 256>;

// ---- UTF-8 and case ------------------------------------------------------------------------------

// Decodes the code point at p and advances past it. A malformed byte stands for itself, so that
// every function and the collation stay total on any input.
char32_t nextCodePoint(Bytes &p, Bytes end)
{
    const unsigned char lead = *p++;
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (extra == 0 || lead >= 0xF8 || end - p < extra)
        return lead;
    char32_t cp = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return lead;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    p += extra;
    return cp;
}

void appendUtf8(Buffer &out, char32_t cp)
{
    static constexpr unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
    const int extra = cp < 0x80 ? 0 : cp < 0x800 ? 1 : cp < 0x10000 ? 2 : 3;
    out.append(char(kLead[extra] | (cp >> (6 * extra))));
    for (int shift = 6 * (extra - 1); shift >= 0; shift -= 6)
        out.append(char(0x80 | ((cp >> shift) & 0x3F)));
}

char32_t asciiLower(char32_t c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

char32_t fold(char32_t c)
{
    return c < 0x80 ? asciiLower(c) : QChar::toCaseFolded(c);
}

// The byte length of a text without its trailing blanks: SQL Server pads the shorter text of a
// comparison with blanks, so 'ab' and 'ab  ' are equal.
int lengthWithoutTrailingBlanks(Bytes text, int length)
{
    while (length > 0 && text[length - 1] == ' ')
        --length;
    return length;
}

// Byte offset just after the first count code points (the whole text when it is shorter).
int prefixBytes(Bytes text, int length, qint64 count)
{
    int i = 0;
    for (; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80 && count-- == 0)
            break;
    }
    return i;
}

// Byte offset where the last count code points begin (0 when the text is shorter).
int suffixStart(Bytes text, int length, qint64 count)
{
    if (count == 0)
        return length;
    int i = length;
    while (i > 0) {
        --i;
        if ((text[i] & 0xC0) != 0x80 && --count == 0)
            break;
    }
    return i;
}

int caseInsensitiveCompare(void *, int length1, const void *text1, int length2, const void *text2)
{
    const auto start = static_cast<Bytes>(text1);
    Bytes a = start;
    auto b = static_cast<Bytes>(text2);
    const Bytes aEnd = a + lengthWithoutTrailingBlanks(a, length1);
    const Bytes bEnd = b + lengthWithoutTrailingBlanks(b, length2);
    // Equal bytes are equal characters: skip the common prefix, back to the start of a character.
    while (a < aEnd && b < bEnd && *a == *b) {
        ++a;
        ++b;
    }
    while (a > start && ((a < aEnd && (*a & 0xC0) == 0x80) || (b < bEnd && (*b & 0xC0) == 0x80))) {
        --a;
        --b;
    }
    while (a < aEnd && b < bEnd) {
        char32_t ca = 0;
        char32_t cb = 0;
        if (*a < 0x80 && *b < 0x80) {
            ca = asciiLower(*a++);
            cb = asciiLower(*b++);
        } else {
            ca = nextCodePoint(a, aEnd);
            cb = nextCodePoint(b, bEnd);
            if (ca != cb) {
                ca = fold(ca);
                cb = fold(cb);
            }
        }
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return int(a < aEnd) - int(b < bEnd);
}

template <bool Upper> void mapCase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const unsigned char *text = sqlite3_value_text(argv[0]);
    if (!text)
        return sqlite3_result_null(ctx);
    const int length = sqlite3_value_bytes(argv[0]);
    Buffer out;
    out.reserve(length);
    for (Bytes p = text, end = text + length; p < end;) {
        if (*p < 0x80) {
            const char c = char(*p++);
            out.append(Upper ? (c >= 'a' && c <= 'z' ? char(c - ('a' - 'A')) : c) : char(asciiLower(c)));
            continue;
        }
        const char32_t cp = nextCodePoint(p, end);
        appendUtf8(out, Upper ? QChar::toUpper(cp) : QChar::toLower(cp));
    }
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

// ---- LIKE ----------------------------------------------------------------------------------------

// One element of a LIKE pattern. Sets ([abc], [a-z], [^a]) keep their bytes between the brackets.
struct PatternElement
{
    enum Kind { Literal, AnyOne, Set, AnyRun } kind = Literal;
    char32_t literal = 0; // folded
    Bytes setBegin = nullptr;
    Bytes setEnd = nullptr;
    bool negated = false;
};

struct Escape
{
    bool present = false;
    char32_t cp = 0;
};

PatternElement readElement(Bytes &p, Bytes end, Escape escape)
{
    PatternElement e;
    const char32_t c = nextCodePoint(p, end);
    if (escape.present && c == escape.cp) {
        e.literal = fold(p < end ? nextCodePoint(p, end) : c);
        return e;
    }
    if (c == '%') {
        e.kind = PatternElement::AnyRun;
    } else if (c == '_') {
        e.kind = PatternElement::AnyOne;
    } else if (c == '[') {
        Bytes q = p;
        const bool negated = q < end && *q == '^';
        if (negated)
            ++q;
        const auto close = static_cast<Bytes>(std::memchr(q, ']', size_t(end - q)));
        if (!close) { // an unclosed bracket is an ordinary character
            e.literal = '[';
            return e;
        }
        e.kind = PatternElement::Set;
        e.setBegin = q;
        e.setEnd = close;
        e.negated = negated;
        p = close + 1;
    } else {
        e.literal = fold(c);
    }
    return e;
}

bool setContains(const PatternElement &e, char32_t folded)
{
    for (Bytes p = e.setBegin; p < e.setEnd;) {
        const char32_t low = fold(nextCodePoint(p, e.setEnd));
        char32_t high = low;
        if (e.setEnd - p > 1 && *p == '-') {
            ++p;
            high = fold(nextCodePoint(p, e.setEnd));
        }
        if (low <= folded && folded <= high)
            return !e.negated;
    }
    return e.negated;
}

bool elementMatches(const PatternElement &e, char32_t folded)
{
    switch (e.kind) {
    case PatternElement::Literal:
        return e.literal == folded;
    case PatternElement::AnyOne:
        return true;
    case PatternElement::Set:
        return setContains(e, folded);
    case PatternElement::AnyRun:
        break;
    }
    return false;
}

// Every element but % takes exactly one character, so remembering the last % and retrying it
// one character further is enough: no recursion, no allocation.
bool likeMatch(Bytes pattern, Bytes patternEnd, Bytes text, Bytes textEnd, Escape escape)
{
    Bytes p = pattern;
    Bytes s = text;
    Bytes runPattern = nullptr;
    Bytes runText = nullptr;
    while (s < textEnd) {
        if (p < patternEnd) {
            Bytes pNext = p;
            const PatternElement e = readElement(pNext, patternEnd, escape);
            if (e.kind == PatternElement::AnyRun) {
                p = runPattern = pNext;
                runText = s;
                continue;
            }
            Bytes sNext = s;
            if (elementMatches(e, fold(nextCodePoint(sNext, textEnd)))) {
                p = pNext;
                s = sNext;
                continue;
            }
        }
        if (!runPattern)
            return false;
        p = runPattern;
        nextCodePoint(runText, textEnd);
        s = runText;
    }
    while (p < patternEnd) {
        if (readElement(p, patternEnd, escape).kind != PatternElement::AnyRun)
            return false;
    }
    return true;
}

// like(pattern, text [, escape]): SQLite passes the right operand of LIKE first.
void like(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const unsigned char *pattern = sqlite3_value_text(argv[0]);
    const int patternLength = sqlite3_value_bytes(argv[0]);
    const unsigned char *text = sqlite3_value_text(argv[1]);
    const int textLength = sqlite3_value_bytes(argv[1]);
    if (!pattern || !text)
        return sqlite3_result_null(ctx);
    Escape escape;
    if (argc == 3) {
        const unsigned char *e = sqlite3_value_text(argv[2]);
        if (!e)
            return sqlite3_result_null(ctx);
        Bytes p = e;
        const Bytes end = e + sqlite3_value_bytes(argv[2]);
        if (p != end)
            escape.cp = nextCodePoint(p, end);
        if (p == e || p != end)
            return sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
        escape.present = true;
    }
    sqlite3_result_int(ctx, likeMatch(pattern, pattern + patternLength, text, text + textLength, escape));
}

// ---- Date-times ----------------------------------------------------------------------------------

constexpr qint64 kMsPerDay = 86'400'000;
constexpr char kConversionFailed[] = "Conversion failed when converting date and/or time from character string.";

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
    Cursor date = c;
    if (date.digits(4, 4, &year) && date.take('-')) {
        if (!date.digits(1, 2, &month) || !date.take('-') || !date.digits(1, 2, &day))
            return false;
        c = date;
        const bool blank = c.skipBlanks() > 0;
        if (!c.atEnd()) {
            if (!blank && !c.take('T'))
                return false;
            if (!parseTime(c, &ms))
                return false;
        }
    } else {
        year = 1900;
        if (!parseTime(c, &ms))
            return false;
    }
    c.skipBlanks();
    if (!c.atEnd() || year < 1)
        return false;
    const std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                                          std::chrono::day{unsigned(day)}};
    if (!ymd.ok())
        return false;
    out->days = std::chrono::sys_days{ymd}.time_since_epoch().count();
    out->ms = ms;
    return true;
}

enum class Part { DateTime, Date, Time };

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
    return unit == Unit::Hour ? 3'600'000 : unit == Unit::Minute ? 60'000 : unit == Unit::Second ? 1000 : 1;
}

void unknownUnit(sqlite3_context *ctx, sqlite3_value *unit, const char *function)
{
    const QByteArray message = "'" + QByteArray(reinterpret_cast<const char *>(sqlite3_value_text(unit))) +
                               "' is not a recognized " + function + " option.";
    sqlite3_result_error(ctx, message.constData(), int(message.size()));
}

// Moves by whole months; a day missing in the target month becomes its last day.
bool addMonths(Stamp *stamp, qint64 months)
{
    using namespace std::chrono;
    const year_month_day ymd = stamp->civil();
    const qint64 index = qint64(int(ymd.year())) * 12 + (unsigned(ymd.month()) - 1) + months;
    const qint64 y = floorDiv(index, 12);
    if (y < 1 || y > 9999)
        return false;
    const ::std::chrono::year targetYear{int(y)};
    const ::std::chrono::month targetMonth{unsigned(index - y * 12 + 1)};
    const ::std::chrono::day last = year_month_day_last{targetYear, month_day_last{targetMonth}}.day();
    stamp->days = sys_days{targetYear / targetMonth / std::min(ymd.day(), last)}.time_since_epoch().count();
    return true;
}

void dateAdd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const Unit unit = unitArgument(argv[0]);
    if (unit == Unit::Unknown)
        return unknownUnit(ctx, argv[0], "dateadd");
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
        const qint64 total = stamp.total() + n * unitMs(unit);
        stamp.days = floorDiv(total, kMsPerDay);
        stamp.ms = total - stamp.days * kMsPerDay;
        break;
    }
    }
    if (!ok || stamp.days < kFirstDay || stamp.days > kLastDay)
        return sqlite3_result_error(ctx, kOverflow, -1);
    resultStamp(ctx, stamp, Part::DateTime);
}

// SQL Server counts the unit boundaries crossed between the two points, not elapsed whole units:
// from 31 December 23:59 to 1 January 00:00 is one day and one year.
void dateDiff(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const Unit unit = unitArgument(argv[0]);
    if (unit == Unit::Unknown)
        return unknownUnit(ctx, argv[0], "datediff");
    Stamp a;
    Stamp b;
    const Argument first = stampArgument(argv[1], &a);
    const Argument second = stampArgument(argv[2], &b);
    if (first == Argument::Invalid || second == Argument::Invalid)
        return sqlite3_result_error(ctx, kConversionFailed, -1);
    if (first == Argument::Null || second == Argument::Null)
        return sqlite3_result_null(ctx);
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
        result = floorDiv(b.days + 4, 7) - floorDiv(a.days + 4, 7);
        break;
    case Unit::Day:
        result = b.days - a.days;
        break;
    default:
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

void getDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    constexpr qint64 kJulianDayOf1970 = 2'440'588;
    const QDateTime now = app::Clock::now();
    if (!now.isValid())
        return sqlite3_result_null(ctx);
    resultStamp(ctx, Stamp{now.date().toJulianDay() - kJulianDayOf1970, now.time().msecsSinceStartOfDay()},
                Part::DateTime);
}

// ---- Other T-SQL functions -----------------------------------------------------------------------

// CAST(x AS NVARCHAR(n)): the text of x cut to n characters; without n the whole text.
void toNvarchar(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const unsigned char *text = sqlite3_value_text(argv[0]);
    if (!text)
        return sqlite3_result_null(ctx);
    int length = sqlite3_value_bytes(argv[0]);
    if (argc == 2)
        length = prefixBytes(text, length, std::max<qint64>(0, sqlite3_value_int64(argv[1])));
    sqlite3_result_text(ctx, reinterpret_cast<const char *>(text), length, SQLITE_TRANSIENT);
}

void right(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const unsigned char *text = sqlite3_value_text(argv[0]);
    const int length = sqlite3_value_bytes(argv[0]);
    if (!text || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const qint64 count = sqlite3_value_int64(argv[1]);
    if (count < 0)
        return sqlite3_result_error(ctx, "Invalid length parameter passed to the right function.", -1);
    const int start = suffixStart(text, length, count);
    sqlite3_result_text(ctx, reinterpret_cast<const char *>(text) + start, length - start, SQLITE_TRANSIENT);
}

// CONCAT reads NULL as an empty text, unlike +.
void concat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 2)
        return sqlite3_result_error(ctx, "The concat function requires 2 to 254 arguments.", -1);
    Buffer out;
    for (int i = 0; i < argc; ++i) {
        const unsigned char *text = sqlite3_value_text(argv[i]);
        if (text)
            out.append(reinterpret_cast<const char *>(text), sqlite3_value_bytes(argv[i]));
    }
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void floorNumber(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_numeric_type(argv[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    case SQLITE_FLOAT: {
        const double value = std::floor(sqlite3_value_double(argv[0]));
        if (value >= -9.2e18 && value <= 9.2e18)
            return sqlite3_result_int64(ctx, qint64(value));
        return sqlite3_result_double(ctx, value);
    }
    default:
        return sqlite3_result_error(ctx, "Error converting data type nvarchar to float.", -1);
    }
}

struct Function
{
    const char *name;
    int arguments; // -1: any number
    void (*call)(sqlite3_context *, int, sqlite3_value **);
};

constexpr Function kFunctions[] = {
    {"acs_datetime2", 1, &castStamp<Part::DateTime>},
    {"acs_date", 1, &castStamp<Part::Date>},
    {"acs_time", 1, &castStamp<Part::Time>},
    {"acs_dateadd", 3, &dateAdd},
    {"acs_datediff", 3, &dateDiff},
    // SQL Server reads the clock once per statement; SQLite runs a deterministic call without arguments
    // once per execution of the statement too, instead of once per row.
    {"acs_getdate", 0, &getDate},
    {"acs_nvarchar", 1, &toNvarchar},
    {"acs_nvarchar", 2, &toNvarchar},
    {"acs_right", 2, &right},
    {"acs_concat", -1, &concat},
    {"acs_floor", 1, &floorNumber},
    {"upper", 1, &mapCase<true>},
    {"lower", 1, &mapCase<false>},
    {"like", 2, &like},
    {"like", 3, &like},
};

bool fail(sqlite3 *handle, const char *what, QString *error)
{
    if (error) {
        *error = QStringLiteral("Cannot register %1 on the SQLite connection: %2")
                     .arg(QString::fromLatin1(what),
                          handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("no connection"));
    }
    return false;
}

} // namespace

bool registerAcsFunctions(sqlite3 *handle, QString *error)
{
    if (!handle)
        return fail(handle, "the ACS functions", error);
    for (const Function &f : kFunctions) {
        const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
        if (sqlite3_create_function_v2(handle, f.name, f.arguments, flags, nullptr, f.call, nullptr, nullptr,
                                       nullptr) != SQLITE_OK) {
            return fail(handle, f.name, error);
        }
    }
    if (sqlite3_create_collation_v2(handle, kAcsCollation, SQLITE_UTF8, nullptr, &caseInsensitiveCompare, nullptr) !=
        SQLITE_OK) {
        return fail(handle, kAcsCollation, error);
    }
    return true;
}

} // namespace db
