#pragma once

#include <QList>
#include <QString>

namespace db {

// One token of a T-SQL statement, as a range of the statement's text. Literals, quoted names and
// comments are whole tokens, so nothing inside them is ever taken for code.
struct SqlToken
{
    enum Kind { Blank, Comment, Text, NText, Word, Quoted, Bracketed, Number, Parameter, Symbol };
    Kind kind;
    qsizetype begin;
    qsizetype length;
};

// The deepest nesting of parentheses a statement may have: the check refuses and the dialect does not
// rewrite anything deeper. The program's own statements go nowhere near it.
inline constexpr int kMaxStatementDepth = 256;

// Splits a statement into tokens; the tokens cover the whole text, in order. An unterminated
// literal or comment runs to the end.
QList<SqlToken> tokenizeSql(const QString &sql);

} // namespace db
