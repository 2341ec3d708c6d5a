#pragma once

#include "db/SqlTokenizer.h"

#include <QList>
#include <QString>

namespace tdsd {

// A significant token of a T-SQL text (blanks and comments left out), with its place in the text.
struct StatementToken
{
    db::SqlToken::Kind kind;
    QString text;
    QString upper; // the text in upper case, for keywords
    qsizetype begin;
    qsizetype end;

    bool is(const char *keyword) const { return kind == db::SqlToken::Word && upper == QLatin1String(keyword); }
    bool isSymbol(char16_t c) const { return kind == db::SqlToken::Symbol && text.size() == 1 && text[0] == c; }
    // A name as written: a word, [bracketed] or "quoted", without its quotes.
    bool isName() const;
    QString name() const;
};

QList<StatementToken> statementTokens(const QString &sql);

// For each ( the index of its ), -1 when unmatched; -1 for every other token.
QList<qsizetype> matchingParentheses(const QList<StatementToken> &tokens);

} // namespace tdsd
