/*
 * classifyStatement tokenizes one statement and decides from its leading words what it asks for.
 * For writes it records the permission, object and schema that writeRefusal turns into an SQL
 * Server error number and message. Mostly only the first few tokens are examined; SELECT/WITH
 * scans the whole statement for a top-level INTO, and IF @@TRANCOUNT scans for COMMIT or ROLLBACK.
 */
#include "StatementKind.h"

#include "StatementTokens.h"

namespace tdsd {

namespace {

// The dotted name at i: its last part and the part before it.
void readObject(const QList<StatementToken> &tokens, qsizetype i, StatementKind *kind)
{
    // The schema defaults to dbo even when no name follows, in which case the object stays empty.
    kind->schema = QStringLiteral("dbo");
    if (i >= tokens.size() || !tokens[i].isName())
        return;
    QStringList parts{tokens[i].name()};
    // The dotted parts are collected: for sales.Orders the object is Orders and the schema is
    // sales, and for a.sales.Orders the leading part is ignored.
    while (i + 2 < tokens.size() && tokens[i + 1].isSymbol(u'.') && tokens[i + 2].isName()) {
        i += 2;
        parts.append(tokens[i].name());
    }
    kind->object = parts.last();
    if (parts.size() >= 2)
        kind->schema = parts[parts.size() - 2];
}

StatementKind write(const QString &permission, const QList<StatementToken> &tokens, qsizetype objectAt)
{
    StatementKind kind;
    kind.kind = StatementKind::Write;
    kind.permission = permission;
    readObject(tokens, objectAt, &kind);
    return kind;
}

// SELECT ... INTO at the top level of a query creates a table.
bool selectsInto(const QList<StatementToken> &tokens, qsizetype *objectAt)
{
    int depth = 0;
    // Depth counting skips an INTO inside parentheses, such as one in a subquery.
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].isSymbol(u'('))
            ++depth;
        else if (tokens[i].isSymbol(u')'))
            --depth;
        else if (depth == 0 && tokens[i].is("INTO")) {
            *objectAt = i + 1;
            return true;
        }
    }
    return false;
}

// T-SQL statements besides those classified above.
bool isStatementWord(const StatementToken &t)
{
    static const QStringList kWords = {u"DECLARE"_qs, u"IF"_qs,      u"WHILE"_qs,      u"PRINT"_qs,   u"RAISERROR"_qs,
                                       u"THROW"_qs,   u"WAITFOR"_qs, u"RETURN"_qs,     u"BREAK"_qs,   u"CONTINUE"_qs,
                                       u"GOTO"_qs,    u"TRY"_qs,     u"BEGIN"_qs,      u"END"_qs,     u"OPEN"_qs,
                                       u"FETCH"_qs,   u"CLOSE"_qs,   u"DEALLOCATE"_qs, u"DBCC"_qs,    u"BACKUP"_qs,
                                       u"RESTORE"_qs, u"KILL"_qs,    u"CHECKPOINT"_qs, u"READTEXT"_qs};
    return t.kind == db::SqlToken::Word && kWords.contains(t.upper);
}

bool isTransactionWord(const StatementToken &t)
{
    return t.is("TRAN") || t.is("TRANSACTION") || t.is("WORK");
}

} // namespace

StatementKind classifyStatement(const QString &statement)
{
    const QList<StatementToken> tokens = statementTokens(statement);
    StatementKind kind;
    if (tokens.isEmpty())
        return kind;
    const StatementToken &first = tokens.first();
    kind.word = first.text;
    const auto token = [&tokens](qsizetype i) { return i < tokens.size() ? tokens[i] : StatementToken{}; };
    if (first.is("SELECT") || first.is("WITH")) {
        qsizetype into = -1;
        if (selectsInto(tokens, &into)) {
            StatementKind created = write(QStringLiteral("CREATE TABLE"), tokens, into);
            // An empty object makes writeRefusal choose the database-level 262 message.
            created.object.clear(); // a permission in the database, not on an object
            return created;
        }
        kind.kind = StatementKind::Query;
    } else if (first.is("SET")) {
        kind.kind = StatementKind::Option;
        // The remaining tokens are upper-cased and joined by single spaces: "set nocount on" gives
        // "NOCOUNT ON".
        QStringList words;
        for (qsizetype i = 1; i < tokens.size(); ++i)
            words << tokens[i].text.toUpper();
        kind.option = words.join(u' ');
    } else if (first.is("USE")) {
        kind.kind = StatementKind::Use;
        // The database is left empty when no name follows USE.
        kind.database = token(1).isName() ? token(1).name() : QString();
    } else if ((first.is("BEGIN") && (isTransactionWord(token(1)) || token(1).is("DISTRIBUTED"))) ||
               first.is("COMMIT") || first.is("ROLLBACK") || (first.is("SAVE") && isTransactionWord(token(1)))) {
        // A BEGIN not followed by TRAN, TRANSACTION, WORK or DISTRIBUTED is not matched here, and
        // falls to isStatementWord, which makes it Unsupported.
        kind.kind = StatementKind::Transaction;
    } else if (first.is("IF") && token(1).is("@@TRANCOUNT")) {
        // IF @@TRANCOUNT > 0 COMMIT|ROLLBACK [TRAN]: there is never an open transaction
        for (const StatementToken &t : tokens) {
            // A COMMIT or ROLLBACK anywhere in the statement qualifies. Without one the kind stays
            // Other, since this branch ends the chain.
            if (t.is("COMMIT") || t.is("ROLLBACK"))
                kind.kind = StatementKind::Transaction;
        }
    } else if (first.is("INSERT") || first.is("DELETE") || first.is("MERGE")) {
        // The object follows INTO or FROM when present: INSERT INTO T and DELETE FROM T read from
        // index 2, and INSERT T from index 1. MERGE is checked as UPDATE.
        const qsizetype at = token(1).is("INTO") || token(1).is("FROM") ? 2 : 1;
        return write(first.is("MERGE") ? QStringLiteral("UPDATE") : first.upper, tokens, at);
    } else if (first.is("UPDATE")) {
        return write(QStringLiteral("UPDATE"), tokens, 1);
    } else if (first.is("EXEC") || first.is("EXECUTE")) {
        // EXEC @status = name ...
        const qsizetype at = token(2).isSymbol(u'=') ? 3 : 1;
        // For EXEC @rc = proc the tokens are EXEC, @rc, '=', proc, so the procedure sits at index
        // 3.
        return write(QStringLiteral("EXECUTE"), tokens, at);
    } else if (first.is("CREATE")) {
        // CREATE TABLE T gives the permission "CREATE TABLE". The object is cleared so the refusal
        // is the in-database one.
        StatementKind created = write(QStringLiteral("CREATE ") + token(1).upper, tokens, 2);
        created.object.clear();
        return created;
    } else if (first.is("ALTER") || first.is("DROP")) {
        // Index 2 skips the object-type word: DROP TABLE sales.T gives object T and schema sales.
        return write(QStringLiteral("ALTER"), tokens, 2);
    } else if (first.is("TRUNCATE")) {
        return write(QStringLiteral("ALTER"), tokens, 2);
    } else if (first.is("GRANT") || first.is("REVOKE") || first.is("DENY")) {
        // Passing tokens.size() makes readObject read nothing, so only the dbo schema is set and
        // CONTROL is refused in the database.
        StatementKind granted = write(QStringLiteral("CONTROL"), tokens, tokens.size());
        granted.object.clear();
        return granted;
    } else if (isStatementWord(first)) {
        // Any other first word, such as a bare procedure name, stays Other.
        kind.kind = StatementKind::Unsupported;
    }
    return kind;
}

ServerError writeRefusal(const StatementKind &statement, const QString &databaseName, bool readOnlyIntent)
{
    ServerError error;
    // Permission refusals use severity 14; the read-only case overrides it with 16.
    error.severity = 14;
    // Read-only intent is checked first, so it decides the error whatever the statement names.
    if (readOnlyIntent) {
        error.number = 3906;
        error.severity = 16;
        error.message =
            QStringLiteral("Failed to update database \"%1\" because the database is read-only.").arg(databaseName);
    } else if (statement.object.isEmpty()) {
        error.number = 262;
        error.message =
            QStringLiteral("%1 permission denied in database '%2'.").arg(statement.permission, databaseName);
    } else {
        error.number = 229;
        error.message = QStringLiteral("The %1 permission was denied on the object '%2', database '%3', schema '%4'.")
                            .arg(statement.permission, statement.object, databaseName, statement.schema);
    }
    return error;
}

} // namespace tdsd
