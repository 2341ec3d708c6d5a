/*
 * These helpers serve parameterized statements against the embedded SQLite database.
 * parseParameterDeclarations turns @params text into DeclaredParameter entries whose Column types
 * come from columnOfTypeName. variablesAsParameters renames T-SQL @variables to SQLite :names and
 * lists them. bindSqlValue binds one SqlValue by visiting its alternative.
 */
#include "StatementParameters.h"

#include "StatementTokens.h"
#include "TypeRules.h"

#include <sqlite3.h>

namespace tdsd {

bool parseParameterDeclarations(const QString &text, QList<DeclaredParameter> *parameters, QString *error)
{
    const QList<StatementToken> tokens = statementTokens(text);
    const QList<qsizetype> closing = matchingParentheses(tokens);
    for (qsizetype i = 0; i < tokens.size();) {
        const qsizetype start = i;
        // Each declaration must start with a single-@ name followed by a type name. A stray token,
        // an @@ name or a trailing lone name fails with the syntax message naming the token at i.
        if (!tokens[i].text.startsWith(u'@') || tokens[i].text.startsWith(QLatin1String("@@")) ||
            i + 1 >= tokens.size() || !tokens[i + 1].isName()) {
            *error = QStringLiteral("Incorrect syntax near '%1'.").arg(tokens[i].text);
            return false;
        }
        DeclaredParameter parameter;
        parameter.name = tokens[i].text;
        const QString typeName = tokens[i + 1].name();
        i += 2;
        QString length;
        // The length is read only when a matching ')' lies after the '(', and it is just the first
        // token inside: (18, 2) gives "18" and (max) gives "max".
        if (i < tokens.size() && tokens[i].isSymbol(u'(') && closing[i] > i) {
            if (i + 1 < closing[i])
                length = tokens[i + 1].text;
            i = closing[i] + 1;
        }
        // A character or binary type declared without a length holds one character, as in SQL Server.
        const std::optional<Column> type = columnOfTypeName(typeName, length.isEmpty() ? QStringLiteral("1") : length);
        // The position in the message counts from 1, so a failure on the third declaration reports
        // "#3".
        if (!type) {
            *error = QStringLiteral("Column, parameter, or variable #%1: Cannot find data type %2.")
                         .arg(parameters->size() + 1)
                         .arg(typeName);
            return false;
        }
        parameter.type = *type;
        // The column takes the parameter's own name, with its @.
        parameter.type.name = parameter.name;
        if (i < tokens.size() && (tokens[i].is("OUTPUT") || tokens[i].is("OUT"))) {
            parameter.output = true;
            ++i;
        }
        // After the type and an optional OUTPUT, only a comma or the end may follow. A trailing
        // comma is accepted, since i then passes the end and the loop stops.
        if (i < tokens.size() && !tokens[i].isSymbol(u',')) {
            *error = QStringLiteral("Incorrect syntax near '%1'.").arg(tokens[i].text);
            return false;
        }
        parameters->append(parameter);
        ++i;
        Q_ASSERT(i > start);
    }
    return true;
}

QString variablesAsParameters(const QString &tsql, QStringList *variables)
{
    QString out;
    out.reserve(tsql.size());
    for (const db::SqlToken &t : db::tokenizeSql(tsql)) {
        const QStringView text = QStringView(tsql).mid(t.begin, t.length);
        // Only Word tokens that start with a single @ and have more than one character are
        // renamed. @@ names and every other token, including blanks and comments, are copied
        // unchanged. For "@Id = @id" both are renamed to :Id and :id, but the list gets "@Id" only
        // once, because the check ignores case.
        if (t.kind == db::SqlToken::Word && text.startsWith(u'@') && !text.startsWith(u"@@") && text.size() > 1) {
            const QString name = text.toString();
            if (!variables->contains(name, Qt::CaseInsensitive))
                variables->append(name);
            out += u':';
            out += text.mid(1);
        } else {
            out += text;
        }
    }
    return out;
}

namespace {

int bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes before the local utf8 array is destroyed.
    return sqlite3_bind_text64(statement, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
}

struct Binder
{
    sqlite3_stmt *statement;
    int index;

    int operator()(std::monostate) const { return sqlite3_bind_null(statement, index); }
    int operator()(bool value) const { return sqlite3_bind_int(statement, index, value ? 1 : 0); }
    int operator()(qint64 value) const { return sqlite3_bind_int64(statement, index, value); }
    int operator()(double value) const { return sqlite3_bind_double(statement, index, value); }
    int operator()(const QString &value) const { return bindText(statement, index, value); }
    int operator()(const QByteArray &value) const
    {
        return sqlite3_bind_blob64(statement, index, value.constData(), sqlite3_uint64(value.size()), SQLITE_TRANSIENT);
    }
    int operator()(const QUuid &value) const
    {
        // GUIDs are bound as upper-case text in braces.
        return bindText(statement, index, value.toString(QUuid::WithBraces).toUpper());
    }
    int operator()(const QDate &value) const
    {
        return bindText(statement, index, value.toString(QStringLiteral("yyyy-MM-dd")));
    }
    int operator()(const QTime &value) const
    {
        return bindText(statement, index, value.toString(QStringLiteral("HH:mm:ss.zzz")));
    }
    int operator()(const QDateTime &value) const
    {
        // The formats are fixed-width with three fraction digits, so sub-millisecond precision is
        // dropped.
        return bindText(statement, index, value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    }
};

} // namespace

int bindSqlValue(sqlite3_stmt *statement, int index, const SqlValue &value)
{
    // The result is the return code of whichever bind call matches the value's alternative.
    return std::visit(Binder{statement, index}, value);
}

} // namespace tdsd
