/*
 * Converts a SQLite cell of the current row into the SqlValue that a declared SQL Server column
 * type expects, and builds the SQL Server error for a cell it refuses. columnValue settles NULL,
 * integer, float, text and blob storage directly where the target type allows it, and otherwise
 * hands the stored bytes to fromText, which parses canonical date, time, GUID, bit and number
 * text. conversionError reads the cell's storage class again to choose its message, so it is
 * called with the same statement, column and type that columnValue refused. Both read the current
 * row, so they run before the statement is stepped again.
 */
#include "TypeConversion.h"

#include <sqlite3.h>

#include <cmath>

namespace tdsd {

namespace {

// The byte count is read after sqlite3_column_text, so it measures the UTF-8 form that call
// produced.
QString textOf(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

// The stored text of a value, read in place: canonical date-times and GUIDs are ASCII, and a
// QString of each would cost more than the whole conversion.
QByteArrayView bytesOf(sqlite3_stmt *statement, int column)
{
    // The same call order as textOf; the view points into SQLite's own buffer and is read before
    // the row moves on.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return QByteArrayView(text, sqlite3_column_bytes(statement, column));
}

// Reads digits [from, from + count) of s; -1 when one is not a digit.
int digits(QByteArrayView s, qsizetype from, qsizetype count)
{
    // The bounds check keeps every caller from reading past s; a -1 from here makes the QDate or
    // QTime built from it invalid, so the parse is refused.
    if (from + count > s.size())
        return -1;
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char c = s[i];
        if (c < '0' || c > '9')
            return -1;
        // Builds the number left to right: "0930" read with count 4 gives 0, 9, 93, 930.
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<QDate> parseDate(QByteArrayView s)
{
    // Only the YYYY-MM-DD layout of the first ten bytes is checked here; anything after it is left
    // to parseDateTime.
    if (s.size() < 10 || s[4] != '-' || s[7] != '-')
        return std::nullopt;
    const QDate date(digits(s, 0, 4), digits(s, 5, 2), digits(s, 8, 2));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// HH:MM[:SS[.fffffff]]; fractions beyond milliseconds are cut.
std::optional<QTime> parseTime(QByteArrayView s)
{
    if (s.size() < 5 || s[2] != ':')
        return std::nullopt;
    const int hour = digits(s, 0, 2);
    const int minute = digits(s, 3, 2);
    int second = 0;
    int ms = 0;
    qsizetype i = 5;
    // Anything after HH:MM must be ":SS", so a length of 6 or 7 is refused.
    if (s.size() > 5) {
        if (s.size() < 8 || s[5] != ':')
            return std::nullopt;
        second = digits(s, 6, 2);
        i = 8;
        if (i < s.size() && s[i] == '.') {
            // The first fraction digit weighs 100 ms, the next 10, the next 1; scale then reaches
            // 0 and later digits add nothing: ".1234567" gives 100 + 20 + 3 = 123 ms.
            int scale = 100;
            for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
                ms += (s[i] - '0') * scale;
                scale /= 10;
            }
        }
    }
    // Every byte must be consumed, so a suffix such as "Z" or a zone offset is refused.
    if (i != s.size())
        return std::nullopt;
    const QTime time(hour, minute, second, ms);
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

std::optional<QDateTime> parseDateTime(QByteArrayView s)
{
    const std::optional<QDate> date = parseDate(s);
    if (!date)
        return std::nullopt;
    // A bare date is taken as midnight UTC.
    if (s.size() == 10)
        return QDateTime(*date, QTime(0, 0), Qt::UTC);
    // s is longer than ten bytes here; the rest after the separator must be a full time, so
    // "YYYY-MM-DD " alone fails in parseTime.
    if (s[10] != ' ' && s[10] != 'T')
        return std::nullopt;
    const std::optional<QTime> time = parseTime(s.sliced(11));
    if (!time)
        return std::nullopt;
    return QDateTime(*date, *time, Qt::UTC);
}

// Integer storage is returned as is, float storage is truncated, text is trimmed and parsed in
// base 10; blob storage gives none.
std::optional<qint64> integerOf(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(statement, column);
    case SQLITE_FLOAT: {
        // SQL Server cuts the fraction when an integer type takes a number (AVG of ints, ints / 2.0 cast)
        const double value = std::trunc(sqlite3_column_double(statement, column));
        // The bound keeps the truncated double inside qint64's range before the cast; -7.9 becomes
        // -7.
        if (std::abs(value) < 9.2e18)
            return qint64(value);
        return std::nullopt;
    }
    case SQLITE_TEXT: {
        bool ok = false;
        // "  42 " gives 42; "4.5" does not parse and gives none.
        const qint64 value = textOf(statement, column).trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(value) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Reached only for text storage in types columnValue does not settle itself: the date and time
// types, UniqueIdentifier, and Bit, Float or Decimal stored as text.
std::optional<SqlValue> fromText(QByteArrayView text, const Column &type)
{
    switch (type.type) {
    case SqlType::DateTime:
    case SqlType::DateTime2:
        if (const std::optional<QDateTime> value = parseDateTime(text))
            return *value;
        return std::nullopt;
    case SqlType::Date:
        // A full date-time is accepted and only its date kept.
        if (const std::optional<QDateTime> value = parseDateTime(text))
            return value->date();
        return std::nullopt;
    case SqlType::Time: {
        // A bare time is tried first, then the time part of a date-time.
        if (const std::optional<QTime> value = parseTime(text))
            return *value;
        if (const std::optional<QDateTime> value = parseDateTime(text))
            return value->time();
        return std::nullopt;
    }
    case SqlType::UniqueIdentifier: {
        // Surrounding spaces are dropped; QUuid::fromString accepts the GUID with or without
        // braces.
        const QByteArrayView t = text.trimmed();
        const QUuid uuid = QUuid::fromString(QLatin1StringView(t.data(), t.size()));
        if (uuid.isNull() && t != "{00000000-0000-0000-0000-000000000000}" &&
            t != "00000000-0000-0000-0000-000000000000")
            return std::nullopt;
        return uuid;
    }
    case SqlType::Bit: {
        // Trimmed and lower-cased, so " TRUE " gives true while "2" or "yes" give none.
        const QByteArray t = text.trimmed().toByteArray().toLower();
        if (t == "1" || t == "true")
            return true;
        if (t == "0" || t == "false")
            return false;
        return std::nullopt;
    }
    case SqlType::Float:
    case SqlType::Decimal: {
        bool ok = false;
        const double value = text.trimmed().toByteArray().toDouble(&ok);
        return ok ? std::optional<SqlValue>(value) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// kMaxLength or a length of zero or less sets no limit; otherwise size must not pass the declared
// length, so "abcd" in a length-3 column is refused. For text, size counts UTF-16 units.
bool fitsLength(qsizetype size, const Column &type)
{
    return type.length == kMaxLength || type.length <= 0 || size <= type.length;
}

} // namespace

std::optional<SqlValue> columnValue(sqlite3_stmt *statement, int column, const Column &type)
{
    const int stored = sqlite3_column_type(statement, column);
    // NULL storage gives a SQL NULL for every target type, before any type check.
    if (stored == SQLITE_NULL)
        return SqlValue{};
    switch (type.type) {
    case SqlType::Int: {
        const std::optional<qint64> value = integerOf(statement, column);
        // Int must fit 32 bits: 3000000000 is refused, and conversionError reports 8115 for it
        // when it was stored as an integer.
        if (!value || *value < -2147483648LL || *value > 2147483647LL)
            return std::nullopt;
        return SqlValue{*value};
    }
    case SqlType::BigInt:
        if (const std::optional<qint64> value = integerOf(statement, column))
            return SqlValue{*value};
        return std::nullopt;
    case SqlType::Bit:
        // Any non-zero number is true, 0.5 included; text storage falls through to fromText.
        if (stored == SQLITE_INTEGER || stored == SQLITE_FLOAT)
            return SqlValue{sqlite3_column_double(statement, column) != 0};
        break;
    case SqlType::Float:
    case SqlType::Decimal:
        if (stored == SQLITE_INTEGER || stored == SQLITE_FLOAT)
            return SqlValue{sqlite3_column_double(statement, column)};
        break;
    case SqlType::NVarChar:
    case SqlType::VarChar: {
        // A blob into a character column is refused; conversionError then reports 257.
        if (stored == SQLITE_BLOB)
            return std::nullopt;
        QString text = textOf(statement, column);
        if (!fitsLength(text.size(), type))
            return std::nullopt;
        return SqlValue{std::move(text)};
    }
    case SqlType::VarBinary: {
        // Any storage class is read through SQLite's blob accessor, so text and numbers arrive as
        // their byte forms; the pointer is taken before the size, as SQLite requires.
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement, column));
        const int size = sqlite3_column_bytes(statement, column);
        if (!fitsLength(size, type))
            return std::nullopt;
        return SqlValue{QByteArray(bytes, size)};
    }
    default:
        break;
    }
    // Left here: Bit, Float and Decimal stored as text or blob, and the date, time and GUID types
    // in any storage; only text is parsed, so a number in a date column is refused.
    if (stored != SQLITE_TEXT)
        return std::nullopt;
    return fromText(bytesOf(statement, column), type);
}

QString sqlTypeName(SqlType type)
{
    switch (type) {
    case SqlType::Int:
        return QStringLiteral("int");
    case SqlType::BigInt:
        return QStringLiteral("bigint");
    case SqlType::Bit:
        return QStringLiteral("bit");
    case SqlType::Float:
        return QStringLiteral("float");
    case SqlType::DateTime:
        return QStringLiteral("datetime");
    case SqlType::DateTime2:
        return QStringLiteral("datetime2");
    case SqlType::Date:
        return QStringLiteral("date");
    case SqlType::Time:
        return QStringLiteral("time");
    case SqlType::UniqueIdentifier:
        return QStringLiteral("uniqueidentifier");
    case SqlType::NVarChar:
        return QStringLiteral("nvarchar");
    case SqlType::VarChar:
        return QStringLiteral("varchar");
    case SqlType::VarBinary:
        return QStringLiteral("varbinary");
    case SqlType::Decimal:
        return QStringLiteral("decimal");
    }
    return {};
}

// The checks run in order and the first that matches picks the error, so a blob into a
// uniqueidentifier reports 257, not 8169.
ServerError conversionError(sqlite3_stmt *statement, int column, const Column &type)
{
    const auto failure = [](int number, const QString &message) {
        ServerError error;
        error.number = number;
        error.message = message;
        return error;
    };
    const int stored = sqlite3_column_type(statement, column);
    const bool character = type.type == SqlType::NVarChar || type.type == SqlType::VarChar;
    // Character columns (unless given a blob) and varbinary columns are refused only for their
    // length, so 8152 covers them.
    if ((character && stored != SQLITE_BLOB) || type.type == SqlType::VarBinary)
        return failure(8152, QStringLiteral("String or binary data would be truncated."));
    if (stored == SQLITE_BLOB) {
        return failure(257, QStringLiteral("Implicit conversion from data type varbinary to %1 is not allowed. Use "
                                           "the CONVERT function to run this query.")
                                .arg(sqlTypeName(type.type)));
    }
    if (type.type == SqlType::UniqueIdentifier) {
        return failure(
            8169, QStringLiteral("Conversion failed when converting from a character string to uniqueidentifier."));
    }
    // Other refused Int values, such as unparseable text or a float beyond range, fall through to
    // 245.
    if (type.type == SqlType::Int && stored == SQLITE_INTEGER)
        return failure(8115, QStringLiteral("Arithmetic overflow error converting expression to data type int."));
    if (type.type == SqlType::DateTime || type.type == SqlType::DateTime2 || type.type == SqlType::Date ||
        type.type == SqlType::Time) {
        return failure(241,
                       QStringLiteral("Conversion failed when converting date and/or time from character string."));
    }
    // The cell's text is quoted: 'abc' into an int column reads "...the nvarchar value 'abc' to
    // data type int."
    return failure(245, QStringLiteral("Conversion failed when converting the nvarchar value '%1' to data type %2.")
                            .arg(textOf(statement, column), sqlTypeName(type.type)));
}

} // namespace tdsd
