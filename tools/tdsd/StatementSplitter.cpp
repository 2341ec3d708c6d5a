#include "StatementSplitter.h"

#include "StatementTokens.h"

namespace tdsd {

namespace {

// Words that begin a statement of their own in T-SQL.
bool beginsStatement(const StatementToken &t)
{
    static const QStringList kStarts = {
        u"SELECT"_qs,  u"SET"_qs,   u"USE"_qs,    u"BEGIN"_qs,    u"COMMIT"_qs, u"ROLLBACK"_qs,
        u"SAVE"_qs,    u"IF"_qs,    u"INSERT"_qs, u"UPDATE"_qs,   u"DELETE"_qs, u"MERGE"_qs,
        u"CREATE"_qs,  u"ALTER"_qs, u"DROP"_qs,   u"TRUNCATE"_qs, u"EXEC"_qs,   u"EXECUTE"_qs,
        u"DECLARE"_qs, u"PRINT"_qs, u"GRANT"_qs,  u"REVOKE"_qs,   u"DENY"_qs,
    };
    return t.kind == db::SqlToken::Word && kStarts.contains(t.upper);
}

// Statements whose own syntax holds other statement words (UPDATE ... SET, INSERT ... SELECT,
// CREATE VIEW ... AS SELECT): they end only at a ;. They are refused anyway.
bool endsOnlyAtSemicolon(const QString &first)
{
    static const QStringList kWhole = {u"INSERT"_qs, u"UPDATE"_qs, u"DELETE"_qs,  u"MERGE"_qs,
                                       u"CREATE"_qs, u"ALTER"_qs,  u"GRANT"_qs,   u"REVOKE"_qs,
                                       u"DENY"_qs,   u"DROP"_qs,   u"TRUNCATE"_qs};
    return kWhole.contains(first);
}

} // namespace

QStringList splitBatch(const QString &batch)
{
    const QList<StatementToken> tokens = statementTokens(batch);
    QStringList statements;
    qsizetype first = -1; // the current statement's first token
    QString kind;         // its first word, or the word an IF or a WITH leads to
    int depth = 0;
    const auto finish = [&](qsizetype end) {
        if (first >= 0 && end > first)
            statements.append(batch.mid(tokens[first].begin, tokens[end - 1].end - tokens[first].begin));
        first = -1;
        kind.clear();
    };
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const StatementToken &t = tokens[i];
        if (t.isSymbol(u'(')) {
            ++depth;
        } else if (t.isSymbol(u')')) {
            depth = std::max(0, depth - 1);
        } else if (depth == 0 && t.isSymbol(u';')) {
            finish(i);
            continue;
        }
        if (first < 0) {
            first = i;
            kind = t.upper;
            continue;
        }
        if (depth > 0 || !beginsStatement(t) || endsOnlyAtSemicolon(kind))
            continue;
        const QString previous = tokens[i - 1].upper;
        if (kind == u"IF" || kind == u"WITH") {
            // IF's condition is followed by the statement it guards; WITH's names by its SELECT
            if (t.is("SELECT") || kind == u"IF")
                kind = t.upper;
            continue;
        }
        if (t.is("SELECT") && (previous == u"UNION" || previous == u"ALL" || previous == u"EXCEPT" ||
                               previous == u"INTERSECT" || tokens[i - 1].isSymbol(u'(')))
            continue;
        finish(i);
        first = i;
        kind = t.upper;
    }
    finish(tokens.size());
    return statements;
}

} // namespace tdsd
