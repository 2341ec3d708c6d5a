/*
 * Rewrites the server probes that drivers and tools send into literals before a statement runs.
 * Each token of the T-SQL is copied through except @@ names, the niladic user words and the
 * recognized function calls, which are replaced, call and arguments included, by a quoted N'...'
 * string or a number. Values come from fixed tables, the session's ServerIdentity and the default
 * collation. An unknown @@ name stops the rewrite with error 137; an unknown function is left for
 * SQLite to judge.
 */
#include "EngineProbes.h"

#include "TdsCollation.h"

#include "db/SqlTokenizer.h"

#include <QHash>

namespace tdsd {

namespace {

using Token = db::SqlToken;

// Embedded quotes are doubled so the value stays one N-prefixed literal: it's becomes N'it''s'.
QString quoted(const QString &text)
{
    return QStringLiteral("N'") + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString versionText()
{
    // kProductVersion fills %1, so @@VERSION and SERVERPROPERTY('ProductVersion') agree.
    return QStringLiteral("Microsoft SQL Server 2022 (RTM) - %1 (X64) \n\tOct  8 2022 05:58:25 \n\tCopyright (C) 2022 "
                          "Microsoft Corporation\n\tDeveloper Edition (64-bit) on velmora-tdsd (SQLite) <X64>")
        .arg(QLatin1String(kProductVersion));
}

const QString kServerName = QStringLiteral("VELMORA-TDSD");

// @@ values, as literals. @@OPTIONS is what an ODBC connection sets: ANSI_WARNINGS, ANSI_PADDING,
// ANSI_NULLS, QUOTED_IDENTIFIER, ANSI_NULL_DFLT_ON, CONCAT_NULL_YIELDS_NULL.
QString globalValue(const QString &upper, const ServerIdentity &identity)
{
    // Values are T-SQL literal text: strings carry their N'...' quotes and @@IDENTITY is the
    // keyword NULL. The version number entry is (16 << 24) | 1000 = 268436456, the same 16 and
    // 1000 that kProductVersion carries.
    static const QHash<QString, QString> kFixed = {
        {u"@@TRANCOUNT"_qs, u"0"_qs},
        {u"@@MAX_PRECISION"_qs, u"38"_qs},
        {u"@@LANGUAGE"_qs, u"N'us_english'"_qs},
        {u"@@LANGID"_qs, u"0"_qs},
        {u"@@SERVICENAME"_qs, u"N'MSSQLSERVER'"_qs},
        {u"@@DATEFIRST"_qs, u"7"_qs},
        {u"@@TEXTSIZE"_qs, u"2147483647"_qs},
        {u"@@OPTIONS"_qs, u"5432"_qs},
        {u"@@LOCK_TIMEOUT"_qs, u"-1"_qs},
        {u"@@NESTLEVEL"_qs, u"0"_qs},
        {u"@@ROWCOUNT"_qs, u"0"_qs},
        {u"@@ERROR"_qs, u"0"_qs},
        {u"@@IDENTITY"_qs, u"NULL"_qs},
        {u"@@PROCID"_qs, u"0"_qs},
        {u"@@MAX_CONNECTIONS"_qs, u"32767"_qs},
        {u"@@MICROSOFTVERSION"_qs, QString::number((16 << 24) | 1000)},
        {u"@@FETCH_STATUS"_qs, u"-1"_qs},
    };
    if (upper == u"@@VERSION")
        return quoted(versionText());
    if (upper == u"@@SPID")
        return QString::number(identity.spid);
    if (upper == u"@@SERVERNAME")
        return quoted(kServerName);
    // A name missing from the table gives an empty string, which substituteServerValues turns into
    // error 137.
    return kFixed.value(upper);
}

QString serverProperty(const QString &name, const ServerIdentity &identity)
{
    Q_UNUSED(identity);
    const QString upper = name.toUpper();
    static const QHash<QString, QString> kProperties = {
        {u"PRODUCTVERSION"_qs, QLatin1String(kProductVersion)},
        {u"PRODUCTMAJORVERSION"_qs, u"16"_qs},
        {u"PRODUCTMINORVERSION"_qs, u"0"_qs},
        {u"PRODUCTLEVEL"_qs, u"RTM"_qs},
        {u"EDITION"_qs, u"Developer Edition (64-bit)"_qs},
        {u"SERVERNAME"_qs, kServerName},
        {u"MACHINENAME"_qs, kServerName},
        {u"COLLATION"_qs, defaultCollationName()},
    };
    static const QHash<QString, int> kNumbers = {
        {u"ENGINEEDITION"_qs, 3}, {u"ISINTEGRATEDSECURITYONLY"_qs, 0},
        {u"ISCLUSTERED"_qs, 0},   {u"ISFULLTEXTINSTALLED"_qs, 0},
        {u"ISHADRENABLED"_qs, 0}, {u"ISSINGLEUSER"_qs, 0},
    };
    // String properties come back quoted and numbers bare, so the result column is typed from the
    // literal; an unknown property is NULL.
    if (kProperties.contains(upper))
        return quoted(kProperties.value(upper));
    if (kNumbers.contains(upper))
        return QString::number(kNumbers.value(upper));
    return QStringLiteral("NULL");
}

QString databaseProperty(const QString &name)
{
    const QString upper = name.toUpper();
    // Only the property name is used; the caller passes the second argument, and the database
    // named in the first does not change the answer.
    if (upper == u"COLLATION")
        return quoted(defaultCollationName());
    if (upper == u"STATUS")
        return quoted(QStringLiteral("ONLINE"));
    if (upper == u"UPDATEABILITY")
        return quoted(QStringLiteral("READ_WRITE"));
    if (upper == u"USERACCESS")
        return quoted(QStringLiteral("MULTI_USER"));
    return QStringLiteral("NULL");
}

// The text literals among a call's arguments, in order, without quotes.
QStringList textArguments(const QString &sql, const QList<Token> &tokens, qsizetype open, qsizetype close)
{
    QStringList texts;
    // Only tokens strictly between the parentheses are scanned, literals of nested calls included.
    // An N literal skips two leading characters, a plain one skips one, and the closing quote is
    // dropped: N'abc' has length 6, and mid(2, 6 - 2 - 1) gives abc.
    for (qsizetype i = open + 1; i < close; ++i) {
        const Token &t = tokens[i];
        if (t.kind == Token::Text || t.kind == Token::NText) {
            const qsizetype skip = t.kind == Token::NText ? 2 : 1;
            texts.append(
                sql.mid(t.begin + skip, t.length - skip - 1).replace(QStringLiteral("''"), QStringLiteral("'")));
        }
    }
    return texts;
}

} // namespace

bool substituteServerValues(const QString &tsql, const ServerIdentity &identity, QString *out, ServerError *error)
{
    // Working on tokens keeps words inside string literals from being replaced; every non-word
    // token is copied unchanged.
    const QList<Token> tokens = db::tokenizeSql(tsql);
    out->clear();
    out->reserve(tsql.size());
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        const QString text = tsql.mid(t.begin, t.length);
        if (t.kind != Token::Word) {
            *out += text;
            continue;
        }
        const QString upper = text.toUpper();
        // An unknown @@ name ends the rewrite with error 137 and leaves out partial; the caller
        // then fails the statement.
        if (upper.startsWith(QLatin1String("@@"))) {
            const QString value = globalValue(upper, identity);
            if (value.isEmpty()) {
                error->number = 137;
                error->message = QStringLiteral("Must declare the scalar variable \"%1\".").arg(text);
                return false;
            }
            *out += value;
            continue;
        }
        // A word next to a dot belongs to a qualified name, such as t.CURRENT_USER, and is never
        // replaced.
        const bool qualified = (i > 0 && tsql[tokens[i - 1].begin] == u'.') ||
                               (i + 1 < tokens.size() && tsql[tokens[i + 1].begin] == u'.');
        if (!qualified && (upper == u"CURRENT_USER" || upper == u"SESSION_USER" || upper == u"SYSTEM_USER")) {
            *out += quoted(upper == u"SYSTEM_USER" ? identity.login : QStringLiteral("dbo"));
            continue;
        }
        // a call: the word, blanks, ( ... )
        qsizetype open = i + 1;
        while (open < tokens.size() && tokens[open].kind == Token::Blank)
            ++open;
        qsizetype close = -1;
        // Depth counting finds the matching parenthesis: in DB_NAME(CAST(1 AS int)) depth goes 1,
        // 2, back to 1 and reaches 0 at the outer one. Without a match close stays -1 and the word
        // is copied as it is.
        if (!qualified && open < tokens.size() && tsql[tokens[open].begin] == u'(' &&
            tokens[open].kind == Token::Symbol) {
            int depth = 0;
            for (qsizetype j = open; j < tokens.size(); ++j) {
                if (tokens[j].kind != Token::Symbol)
                    continue;
                if (tsql[tokens[j].begin] == u'(')
                    ++depth;
                else if (tsql[tokens[j].begin] == u')' && --depth == 0) {
                    close = j;
                    break;
                }
            }
        }
        if (close < 0) {
            *out += text;
            continue;
        }
        const QStringList args = textArguments(tsql, tokens, open, close);
        QString value;
        // Arguments that are no text literals are ignored, so DB_NAME(7) still gives this
        // session's database. SERVERPROPERTY needs exactly one text literal and DATABASEPROPERTYEX
        // two.
        if (upper == u"DB_NAME")
            value = quoted(identity.databaseName);
        else if (upper == u"DB_ID")
            value = QStringLiteral("5");
        else if (upper == u"SCHEMA_NAME" || upper == u"USER_NAME")
            value = quoted(QStringLiteral("dbo"));
        else if (upper == u"SUSER_SNAME" || upper == u"SUSER_NAME" || upper == u"ORIGINAL_LOGIN")
            value = quoted(identity.login);
        else if (upper == u"HOST_NAME")
            value = quoted(QStringLiteral("localhost"));
        else if (upper == u"APP_NAME")
            value = quoted(QString());
        else if (upper == u"SERVERPROPERTY" && args.size() == 1)
            value = serverProperty(args[0], identity);
        else if (upper == u"DATABASEPROPERTYEX" && args.size() == 2)
            value = databaseProperty(args[1]);
        else if (upper == u"IS_SRVROLEMEMBER" || upper == u"IS_MEMBER")
            value = QStringLiteral("0");
        else if (upper == u"HAS_DBACCESS")
            value = QStringLiteral("1");
        // A recognized name whose argument count did not fit leaves value empty, and the call is
        // copied unchanged.
        if (value.isEmpty()) {
            *out += text;
            continue;
        }
        *out += value;
        // Jumping to the closing parenthesis skips the argument tokens the literal replaces; the
        // loop's ++i resumes after it.
        i = close;
    }
    return true;
}

} // namespace tdsd
