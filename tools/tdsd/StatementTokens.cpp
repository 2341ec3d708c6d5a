/*
 * Turns T-SQL text into the significant tokens of db::tokenizeSql, dropping blanks and comments
 * but keeping each token's begin and end offsets in the original text, so statements can be cut
 * back out of it. Names are unquoted on request, and parentheses are paired with a stack of open
 * positions.
 */
#include "StatementTokens.h"

namespace tdsd {

bool StatementToken::isName() const
{
    return kind == db::SqlToken::Word || kind == db::SqlToken::Bracketed || kind == db::SqlToken::Quoted;
}

QString StatementToken::name() const
{
    if (kind == db::SqlToken::Bracketed) {
        // For [a]]b] the inner text a]]b becomes a]b; a bracketed name without its closing ] keeps
        // everything after the [.
        QString inner = text.mid(1, text.endsWith(u']') ? text.size() - 2 : text.size() - 1);
        return inner.replace(QStringLiteral("]]"), QStringLiteral("]"));
    }
    if (kind == db::SqlToken::Quoted) {
        QString inner = text.mid(1, text.size() >= 2 && text.endsWith(u'"') ? text.size() - 2 : text.size() - 1);
        return inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }
    return text;
}

QList<StatementToken> statementTokens(const QString &sql)
{
    QList<StatementToken> tokens;
    for (const db::SqlToken &t : db::tokenizeSql(sql)) {
        if (t.kind == db::SqlToken::Blank || t.kind == db::SqlToken::Comment)
            continue;
        const QString text = sql.mid(t.begin, t.length);
        tokens.append(
            {t.kind, text, t.kind == db::SqlToken::Word ? text.toUpper() : QString(), t.begin, t.begin + t.length});
    }
    return tokens;
}

QList<qsizetype> matchingParentheses(const QList<StatementToken> &tokens)
{
    // A ) with no open ( is ignored, and a ( still open at the end keeps -1.
    QList<qsizetype> closing(tokens.size(), -1);
    QList<qsizetype> open;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].isSymbol(u'('))
            open.append(i);
        else if (tokens[i].isSymbol(u')') && !open.isEmpty())
            closing[open.takeLast()] = i;
    }
    return closing;
}

} // namespace tdsd
