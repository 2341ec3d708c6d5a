/*
 * forProgramDialect makes one pass over the tokens of db::tokenizeSql and copies each token's
 * source text, unless a rewrite rule consumes it. Because tokens carry offsets into the input,
 * blanks and comments survive unchanged. The database and dbo prefixes are recognized only when
 * the dot is the directly adjacent token, so written spaces around a dot keep a prefix.
 */
#include "StatementRewrite.h"

#include "db/SqlTokenizer.h"

#include <QList>

namespace tdsd {

namespace {

using Token = db::SqlToken;

QString nameOf(const QString &sql, const Token &t)
{
    const QString text = sql.mid(t.begin, t.length);
    // Bracketed and quoted names lose their delimiters, so [dbo] gives dbo. Tokens that are not
    // names give an empty string.
    if (t.kind == Token::Bracketed || t.kind == Token::Quoted)
        return text.mid(1, text.size() - 2);
    return t.kind == Token::Word ? text : QString();
}

bool isDot(const QString &sql, const Token &t)
{
    return t.kind == Token::Symbol && sql[t.begin] == u'.';
}

qsizetype nextSignificant(const QList<Token> &tokens, qsizetype i)
{
    while (i < tokens.size() && (tokens[i].kind == Token::Blank || tokens[i].kind == Token::Comment))
        ++i;
    return i;
}

bool isTableHint(const QString &word)
{
    static const QStringList kHints = {u"NOLOCK"_qs,   u"READUNCOMMITTED"_qs, u"READCOMMITTED"_qs,
                                       u"READPAST"_qs, u"HOLDLOCK"_qs,        u"ROWLOCK"_qs,
                                       u"PAGLOCK"_qs,  u"TABLOCK"_qs,         u"UPDLOCK"_qs,
                                       u"NOWAIT"_qs,   u"SERIALIZABLE"_qs,    u"REPEATABLEREAD"_qs};
    return kHints.contains(word.toUpper());
}

} // namespace

QString forProgramDialect(const QString &tsql, const QString &databaseName)
{
    const QList<Token> tokens = db::tokenizeSql(tsql);
    QString out;
    out.reserve(tsql.size());
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        // A name after a dot is not a prefix, so a column reference such as t.dbo is kept.
        const bool qualified = i > 0 && isDot(tsql, tokens[i - 1]);
        const QString name = nameOf(tsql, t);
        const bool followedByDot = i + 1 < tokens.size() && isDot(tsql, tokens[i + 1]);
        // For Db.dbo.Log, i moves to the second dot; for Db..Log, to the second dot as well; for
        // Db.Log, to the single dot. The loop increment then lands on the object name, so the
        // prefix and its dots are dropped.
        if (!qualified && followedByDot && name.compare(databaseName, Qt::CaseInsensitive) == 0) {
            // KovantisDB.dbo.Log or KovantisDB..Log
            qsizetype next = i + 2;
            if (next < tokens.size() && isDot(tsql, tokens[next]))
                i = next; // the empty schema: skip both dots
            else if (next + 1 < tokens.size() && nameOf(tsql, tokens[next]).compare(u"dbo", Qt::CaseInsensitive) == 0 &&
                     isDot(tsql, tokens[next + 1]))
                i = next + 1;
            else
                i = i + 1;
            continue;
        }
        // A dbo followed by a dot and a name loses both, so [dbo].[Log] becomes [Log].
        if (!qualified && followedByDot && name.compare(u"dbo", Qt::CaseInsensitive) == 0 && i + 2 < tokens.size() &&
            !nameOf(tsql, tokens[i + 2]).isEmpty()) {
            ++i; // the dot goes too
            continue;
        }
        if (t.kind == Token::Word && name.compare(u"TOP", Qt::CaseInsensitive) == 0) {
            // TOP (n): the parentheses go, the dialect takes TOP n
            qsizetype open = i + 1;
            // Only blanks may separate TOP from '(', and the inside must be a single Number token.
            // TOP (@n) is therefore copied unchanged.
            while (open < tokens.size() && tokens[open].kind == Token::Blank)
                ++open;
            if (open + 2 < tokens.size() && tsql[tokens[open].begin] == u'(' && tokens[open].kind == Token::Symbol &&
                tokens[open + 1].kind == Token::Number && tokens[open + 2].kind == Token::Symbol &&
                tsql[tokens[open + 2].begin] == u')') {
                // TOP and the number keep their written casing; the parentheses are left out.
                out += tsql.mid(t.begin, t.length) + u' ' + tsql.mid(tokens[open + 1].begin, tokens[open + 1].length);
                i = open + 2;
                continue;
            }
        }
        if (t.kind == Token::Word && name.compare(u"WITH", Qt::CaseInsensitive) == 0) {
            // a table hint, WITH (NOLOCK): locking means nothing to a file only read
            const qsizetype open = nextSignificant(tokens, i + 1);
            const qsizetype hint = nextSignificant(tokens, open + 1);
            if (hint < tokens.size() && tsql[tokens[open].begin] == u'(' && tokens[open].kind == Token::Symbol &&
                isTableHint(nameOf(tsql, tokens[hint]))) {
                qsizetype close = hint;
                // Everything from WITH up to the first ')' after the hint is dropped, including
                // any further hints in the list.
                while (close < tokens.size() &&
                       !(tokens[close].kind == Token::Symbol && tsql[tokens[close].begin] == u')'))
                    ++close;
                // Without a closing ')' nothing is dropped and WITH is copied as written.
                if (close < tokens.size()) {
                    i = close;
                    continue;
                }
            }
        }
        // Only the function name is replaced; its parentheses and argument are copied as the
        // following tokens.
        if (t.kind == Token::Word && name.compare(u"COUNT_BIG", Qt::CaseInsensitive) == 0) {
            out += QStringLiteral("COUNT");
            continue;
        }
        out += tsql.mid(t.begin, t.length);
    }
    return out;
}

} // namespace tdsd
