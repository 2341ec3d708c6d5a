#include "db/SqlTokenizer.h"

namespace db {

namespace {

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'@' || c == u'#';
}

bool isWordPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// The index just past a run opened at i and ended by close, where a doubled close stands for itself
// ('it''s', [a]]b]). An unterminated run takes the rest of the text.
qsizetype skipQuoted(const QString &s, qsizetype i, QChar close)
{
    for (++i; i < s.size(); ++i) {
        if (s[i] != close)
            continue;
        if (i + 1 < s.size() && s[i + 1] == close) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return s.size();
}

// A number as SQL Server reads it: 0x and hex digits (none at all is an empty binary), or digits with
// an optional fraction and an exponent whose digits may be missing ("1e" is a float). Reading less
// would leave a word glued to the number ("0xKILL", "1eDELETE") that the server reads as a keyword.
qsizetype skipNumber(const QString &s, qsizetype i)
{
    const auto digits = [&s](qsizetype j) {
        while (j < s.size() && s[j].isDigit())
            ++j;
        return j;
    };
    if (s[i] == u'0' && i + 1 < s.size() && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        for (i += 2; i < s.size() && isHexDigit(s[i]);)
            ++i;
        return i;
    }
    i = digits(i);
    if (i < s.size() && s[i] == u'.')
        i = digits(i + 1);
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        i = digits(i);
    }
    return i;
}

// The index just past a block comment opened at i. T-SQL block comments nest: each /* inside needs
// its own */. An unclosed comment takes the rest of the text.
qsizetype skipBlockComment(const QString &s, qsizetype i)
{
    qsizetype depth = 0;
    while (i + 1 < s.size()) {
        if (s[i] == u'/' && s[i + 1] == u'*') {
            ++depth;
            i += 2;
        } else if (s[i] == u'*' && s[i + 1] == u'/') {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return s.size();
}

} // namespace

QList<SqlToken> tokenizeSql(const QString &s)
{
    QList<SqlToken> tokens;
    const qsizetype n = s.size();
    const auto at = [&s, n](qsizetype i, char16_t c) { return i < n && s[i] == c; };
    for (qsizetype i = 0; i < n;) {
        const qsizetype start = i;
        const QChar c = s[i];
        SqlToken::Kind kind = SqlToken::Symbol;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            kind = SqlToken::Blank;
        } else if (c == u'-' && at(i + 1, u'-')) {
            while (i < n && s[i] != u'\n')
                ++i;
            kind = SqlToken::Comment;
        } else if (c == u'/' && at(i + 1, u'*')) {
            i = skipBlockComment(s, i);
            kind = SqlToken::Comment;
        } else if (c == u'\'') {
            i = skipQuoted(s, i, u'\'');
            kind = SqlToken::Text;
        } else if ((c == u'N' || c == u'n') && at(i + 1, u'\'')) {
            i = skipQuoted(s, i + 1, u'\'');
            kind = SqlToken::NText;
        } else if (c == u'"') {
            i = skipQuoted(s, i, u'"');
            kind = SqlToken::Quoted;
        } else if (c == u'[') {
            i = skipQuoted(s, i, u']');
            kind = SqlToken::Bracketed;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            i = skipNumber(s, i);
            kind = SqlToken::Number;
        } else if (c == u':' && i + 1 < n && isWordStart(s[i + 1])) {
            for (++i; i < n && isWordPart(s[i]);)
                ++i;
            kind = SqlToken::Parameter;
        } else if (isWordStart(c)) {
            while (i < n && isWordPart(s[i]))
                ++i;
            kind = SqlToken::Word;
        } else {
            ++i;
        }
        tokens.append({kind, start, i - start});
    }
    return tokens;
}

} // namespace db
