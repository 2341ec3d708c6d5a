#include "db/StatementCheck.h"

#include "db/SqlTokenizer.h"

#include <QSet>

#include <algorithm>

namespace db {

namespace {

const QString kNotASelect =
    QStringLiteral("Отказано: соединение только для чтения, а запрос не является выборкой (SELECT).");

// Characters some servers take for the end of a line and others do not: inside a -- comment they
// would let the server and this check disagree on where the comment ends.
bool isAmbiguousLineBreak(QChar c)
{
    return c == u'\r' || c == u'\v' || c == u'\f' || c == u'\u0085' || c == u'\u2028' || c == u'\u2029';
}

CheckedStatement refused(const QString &reason)
{
    return {false, reason, {}};
}

} // namespace

const QStringList &refusedKeywords()
{
    // Besides the statements that change data, schema or rights, the words that run code or reach
    // other servers (EXEC, OPENROWSET, ...), hold the connection (WAITFOR) or change the session (SET,
    // USE). WRITETEXT, UPDATETEXT, RECEIVE, SEND, ENABLE and DISABLE change data or triggers too.
    static const QStringList kRefused = {
        u"INSERT"_qs,    u"UPDATE"_qs,         u"DELETE"_qs,     u"MERGE"_qs,      u"INTO"_qs,      u"EXEC"_qs,
        u"EXECUTE"_qs,   u"CREATE"_qs,         u"ALTER"_qs,      u"DROP"_qs,       u"TRUNCATE"_qs,  u"GRANT"_qs,
        u"REVOKE"_qs,    u"DENY"_qs,           u"BACKUP"_qs,     u"RESTORE"_qs,    u"DBCC"_qs,      u"DECLARE"_qs,
        u"SET"_qs,       u"OPENROWSET"_qs,     u"OPENQUERY"_qs,  u"OPENDATASOURCE"_qs, u"BULK"_qs,  u"WAITFOR"_qs,
        u"SHUTDOWN"_qs,  u"KILL"_qs,           u"USE"_qs,        u"WRITETEXT"_qs,  u"UPDATETEXT"_qs, u"RECEIVE"_qs,
        u"SEND"_qs,      u"ENABLE"_qs,         u"DISABLE"_qs,
    };
    return kRefused;
}

CheckedStatement checkStatement(const QString &statement)
{
    static const QSet<QString> kRefused(refusedKeywords().cbegin(), refusedKeywords().cend());
    const QStringView text(statement);
    QStringView first;
    qsizetype end = -1; // the end of the statement's last token before a ';'
    bool ended = false;
    int depth = 0;
    for (const SqlToken &token : tokenizeSql(statement)) {
        const QStringView piece = text.mid(token.begin, token.length);
        if (token.kind == SqlToken::Blank)
            continue;
        if (token.kind == SqlToken::Comment) {
            if (piece.startsWith(u"--") && std::any_of(piece.begin(), piece.end(), isAmbiguousLineBreak))
                return refused(QStringLiteral("Отказано: в комментарии запроса стоит разрыв строки, который "
                                              "серверы понимают по-разному."));
            continue;
        }
        if (token.kind == SqlToken::Symbol && piece == u";") {
            ended = true;
            continue;
        }
        if (ended)
            return refused(QStringLiteral("Отказано: запрос должен быть одной выборкой (SELECT), а в нём "
                                          "несколько команд."));
        if (first.isNull())
            first = token.kind == SqlToken::Word ? piece : QStringView(u"?");
        if (token.kind == SqlToken::Word && kRefused.contains(piece.toString().toUpper()))
            return refused(QStringLiteral("Отказано: соединение только для чтения, а запрос содержит %1.")
                               .arg(piece.toString().toUpper()));
        if (token.kind == SqlToken::Symbol && piece == u"(" && ++depth > kMaxStatementDepth)
            return refused(QStringLiteral("Отказано: в запросе больше %1 уровней скобок.").arg(kMaxStatementDepth));
        if (token.kind == SqlToken::Symbol && piece == u")")
            depth = qMax(0, depth - 1);
        end = token.begin + token.length;
    }
    if (first.compare(u"SELECT", Qt::CaseInsensitive) != 0 && first.compare(u"WITH", Qt::CaseInsensitive) != 0)
        return refused(kNotASelect);
    return {true, {}, ended ? statement.left(end) : statement};
}

} // namespace db
