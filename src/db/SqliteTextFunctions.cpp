#include "db/SqliteCallbacks.h"

#include <QChar>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace db::sqlite {

namespace {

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

} // namespace

int compareIgnoringCase(void *, int length1, const void *text1, int length2, const void *text2)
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

namespace {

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

} // namespace

// like(pattern, text [, escape]): SQLite passes the right operand of LIKE first.
void sqlLike(sqlite3_context *ctx, int argc, sqlite3_value **argv)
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

// ---- CAST to text, RIGHT, CONCAT ----------------------------------------------------------------

// CAST(x AS NVARCHAR(n)): the text of x cut to n characters; without n the whole text.
void sqlNvarchar(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const unsigned char *text = sqlite3_value_text(argv[0]);
    if (!text)
        return sqlite3_result_null(ctx);
    int length = sqlite3_value_bytes(argv[0]);
    if (argc == 2)
        length = prefixBytes(text, length, std::max<qint64>(0, sqlite3_value_int64(argv[1])));
    sqlite3_result_text(ctx, reinterpret_cast<const char *>(text), length, SQLITE_TRANSIENT);
}

void sqlRight(sqlite3_context *ctx, int, sqlite3_value **argv)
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
void sqlConcat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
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

void sqlUpper(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    mapCase<true>(ctx, argc, argv);
}

void sqlLower(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    mapCase<false>(ctx, argc, argv);
}

} // namespace db::sqlite
