/*
 * Computes the SQL Server result type of an expression from types already known for its parts.
 * column and text build Column values; higher picks between two operands by a fixed precedence
 * table; concatenation adds up text widths; functionResult maps an upper-case function name and
 * its argument types to a result; columnOfTypeName reads a declared type name and length. An
 * unknown type travels as an empty optional and is mostly passed through or skipped. Text built
 * here is nvarchar, held to 1..4000 characters unless it carries the kMaxLength marker.
 */
#include "TypeRules.h"

#include <algorithm>

namespace tdsd {

Column column(SqlType type, int length)
{
    return Column{QString(), type, length, true};
}

Column text(int length)
{
    // kMaxLength passes through untouched; any other length is clamped, so text(0) gives
    // nvarchar(1) and text(8000) gives nvarchar(4000).
    return column(SqlType::NVarChar, length == kMaxLength ? kMaxLength : std::clamp(length, 1, 4000));
}

bool isText(const std::optional<Column> &c)
{
    // An empty optional, meaning unknown or NULL, counts as not text; varbinary is not text
    // either.
    return c && (c->type == SqlType::NVarChar || c->type == SqlType::VarChar);
}

namespace {

// SQL Server's data type precedence: the operand of higher precedence gives an expression its type.
int precedence(SqlType type)
{
    // A larger number wins in higher; a value outside these cases falls to 0, the same rank as
    // varbinary.
    switch (type) {
    case SqlType::DateTime2:
        return 12;
    case SqlType::DateTime:
        return 11;
    case SqlType::Date:
        return 10;
    case SqlType::Time:
        return 9;
    case SqlType::Float:
        return 8;
    case SqlType::Decimal:
        return 7;
    case SqlType::BigInt:
        return 6;
    case SqlType::Int:
        return 5;
    case SqlType::Bit:
        return 4;
    case SqlType::UniqueIdentifier:
        return 3;
    case SqlType::NVarChar:
        return 2;
    case SqlType::VarChar:
        return 1;
    case SqlType::VarBinary:
        return 0;
    }
    return 0;
}

// The characters a value of the type takes as text, for the length of a concatenation.
int textLength(const Column &c)
{
    // Text and binary report their own length, which may be kMaxLength and then makes the whole
    // concatenation (max); other types use a fixed width, 30 for dates, times, float and decimal.
    switch (c.type) {
    case SqlType::NVarChar:
    case SqlType::VarChar:
    case SqlType::VarBinary:
        return c.length;
    case SqlType::UniqueIdentifier:
        return 36;
    case SqlType::Int:
        return 12;
    case SqlType::BigInt:
        return 20;
    case SqlType::Bit:
        return 1;
    default:
        return 30;
    }
}

} // namespace

std::optional<Column> higher(const std::optional<Column> &a, const std::optional<Column> &b)
{
    // An unknown side yields the other, so folding a list from an empty optional returns the first
    // known type when only one is known.
    if (!a)
        return b;
    if (!b)
        return a;
    // Two texts of either kind merge to nvarchar of the longer length: varchar(10) with
    // nvarchar(20) gives nvarchar(20), and a (max) side gives (max).
    if (isText(a) && isText(b)) {
        const bool max = a->length == kMaxLength || b->length == kMaxLength;
        return text(max ? kMaxLength : std::max(a->length, b->length));
    }
    // On equal precedence the left operand wins and keeps its length; int with float gives float.
    const Column &winner = precedence(a->type) >= precedence(b->type) ? *a : *b;
    if (winner.type == SqlType::Bit) // arithmetic on bits gives int
        return column(SqlType::Int);
    return winner;
}

std::optional<Column> concatenation(const QList<std::optional<Column>> &parts)
{
    int length = 0;
    // Unknown parts add nothing. nvarchar(10), int and datetime give 10 + 12 + 30 = 52, so
    // nvarchar(52); an empty or all-unknown list sums to 0 and text turns that into nvarchar(1).
    for (const std::optional<Column> &part : parts) {
        if (!part)
            continue;
        const int add = textLength(*part);
        if (add == kMaxLength)
            return text(kMaxLength);
        length += add;
    }
    return text(std::min(length, 4000));
}

bool oneOf(const QString &upper, std::initializer_list<const char16_t *> words)
{
    // The comparison is exact and case-sensitive, so callers pass an upper-case word.
    return std::any_of(words.begin(), words.end(), [&upper](const char16_t *w) { return upper == QStringView(w); });
}

std::optional<Column> functionResult(const QString &name, const QList<std::optional<Column>> &arguments)
{
    // QList::value returns a default-constructed element past the end, so a missing argument reads
    // as unknown instead of failing.
    const auto arg = [&arguments](qsizetype i) { return arguments.value(i); };
    const auto anyOf = [&name](std::initializer_list<const char16_t *> names) { return oneOf(name, names); };

    if (anyOf({u"COUNT",     u"DATEDIFF",  u"DATEPART", u"YEAR",    u"MONTH",     u"DAY",        u"LEN",  u"DATALENGTH",
               u"CHARINDEX", u"PATINDEX",  u"ASCII",    u"UNICODE", u"SIGN",      u"ROW_NUMBER", u"RANK", u"DENSE_RANK",
               u"NTILE",     u"ISNUMERIC", u"ISDATE",   u"DB_ID",   u"OBJECT_ID", u"GROUPING"}))
        return column(SqlType::Int);
    if (anyOf({u"COUNT_BIG", u"DATEDIFF_BIG"}))
        return column(SqlType::BigInt);
    // These return the first argument's type as it is, including unknown and varchar.
    if (anyOf({u"MIN", u"MAX", u"FLOOR", u"CEILING", u"ABS", u"ROUND", u"NULLIF"}))
        return arg(0);
    if (anyOf({u"SUM", u"AVG"})) {
        std::optional<Column> type = arg(0);
        // Bit and text arguments give int; an unknown argument stays unknown.
        if (type && (type->type == SqlType::Bit || isText(type)))
            type = column(SqlType::Int);
        return type;
    }
    if (anyOf({u"ISNULL"}))
        return arg(0) ? arg(0) : arg(1);
    if (anyOf({u"COALESCE", u"IIF", u"CHOOSE"})) {
        std::optional<Column> result;
        // IIF and CHOOSE start at index 1 to skip the condition or the index; COALESCE folds all
        // arguments through higher, so COALESCE(int, float) gives float.
        for (qsizetype i = name == u"COALESCE" ? 0 : 1; i < arguments.size(); ++i)
            result = higher(result, arg(i));
        return result;
    }
    if (anyOf({u"DATEADD"})) {
        const std::optional<Column> date = arg(2);
        // The date is the third argument; when it is text or unknown the result falls back to
        // datetime.
        return date && !isText(date) ? date : column(SqlType::DateTime);
    }
    if (anyOf({u"GETDATE", u"GETUTCDATE"}))
        return column(SqlType::DateTime);
    if (anyOf({u"SYSDATETIME", u"SYSUTCDATETIME", u"DATETIME2FROMPARTS"}))
        return column(SqlType::DateTime2);
    if (anyOf({u"DATETIMEFROMPARTS"}))
        return column(SqlType::DateTime);
    if (anyOf({u"EOMONTH", u"DATEFROMPARTS"}))
        return column(SqlType::Date);
    if (anyOf({u"NEWID"}))
        return column(SqlType::UniqueIdentifier);
    if (anyOf({u"POWER", u"SQRT", u"EXP", u"LOG", u"LOG10", u"RAND", u"PI", u"SIN", u"COS", u"TAN"}))
        return column(SqlType::Float);
    if (anyOf({u"LEFT", u"RIGHT", u"SUBSTRING", u"UPPER", u"LOWER", u"LTRIM", u"RTRIM", u"TRIM", u"REVERSE"}))
        return isText(arg(0)) ? text(arg(0)->length) : text(4000);
    if (anyOf({u"CONCAT", u"CONCAT_WS"})) {
        QList<std::optional<Column>> parts;
        for (qsizetype i = 0; i < arguments.size(); ++i)
            parts.append(arg(i));
        return concatenation(parts);
    }
    if (anyOf({u"REPLACE", u"STUFF", u"REPLICATE", u"FORMAT", u"STRING_AGG", u"TRANSLATE"}))
        return isText(arg(0)) && arg(0)->length == kMaxLength ? text(kMaxLength) : text(4000);
    if (anyOf({u"STR", u"DATENAME", u"QUOTENAME", u"SPACE", u"CHAR", u"NCHAR", u"DB_NAME", u"SCHEMA_NAME", u"USER_NAME",
               u"SUSER_SNAME", u"SUSER_NAME", u"OBJECT_NAME", u"HOST_NAME", u"APP_NAME"}))
        return text(128);
    // Unlisted names, CAST and CONVERT among them, give unknown.
    return std::nullopt;
}

std::optional<Column> columnOfTypeName(const QString &typeName, const QString &lengthText)
{
    const QString type = typeName.toUpper();
    const QString lengthUpper = lengthText.trimmed().toUpper();
    const auto sized = [&lengthUpper](SqlType sqlType) {
        // "MAX" maps to kMaxLength; otherwise toInt gives 0 for a missing or non-numeric length,
        // which the clamp lifts to 1, so "nvarchar" without a length reads as length 1, and
        // anything over 8000 becomes 8000.
        const int length = lengthUpper == u"MAX" ? kMaxLength : std::clamp(lengthUpper.toInt(), 1, 8000);
        return Column{QString(), sqlType, length, true};
    };
    // Types without a length carry 0; a precision such as the 7 of datetime2(7) is not read.
    const auto plain = [](SqlType sqlType) { return Column{QString(), sqlType, 0, true}; };
    if (oneOf(type, {u"INT", u"INTEGER", u"SMALLINT", u"TINYINT"}))
        return plain(SqlType::Int);
    if (type == u"BIGINT")
        return plain(SqlType::BigInt);
    if (type == u"BIT")
        return plain(SqlType::Bit);
    // Exact numeric and money types are typed as Float here.
    if (oneOf(type, {u"FLOAT", u"REAL", u"DECIMAL", u"NUMERIC", u"MONEY", u"SMALLMONEY"}))
        return plain(SqlType::Float);
    if (oneOf(type, {u"DATETIME", u"SMALLDATETIME"}))
        return plain(SqlType::DateTime);
    if (oneOf(type, {u"DATETIME2", u"DATETIMEOFFSET"}))
        return plain(SqlType::DateTime2);
    if (type == u"DATE")
        return plain(SqlType::Date);
    if (type == u"TIME")
        return plain(SqlType::Time);
    if (type == u"UNIQUEIDENTIFIER")
        return plain(SqlType::UniqueIdentifier);
    if (oneOf(type, {u"NVARCHAR", u"VARCHAR", u"NCHAR", u"CHAR"})) {
        // All four character types become nvarchar; a non-max length is capped at 4000, so
        // varchar(8000) gives nvarchar(4000).
        Column c = sized(SqlType::NVarChar);
        if (c.length != kMaxLength)
            c.length = std::min(c.length, 4000);
        return c;
    }
    if (oneOf(type, {u"NTEXT", u"TEXT", u"XML"}))
        return Column{QString(), SqlType::NVarChar, kMaxLength, true};
    if (type == u"SYSNAME")
        return Column{QString(), SqlType::NVarChar, 128, true};
    // Binary keeps lengths up to 8000 from sized.
    if (oneOf(type, {u"VARBINARY", u"BINARY"}))
        return sized(SqlType::VarBinary);
    if (type == u"IMAGE")
        return Column{QString(), SqlType::VarBinary, kMaxLength, true};
    return std::nullopt;
}

} // namespace tdsd
