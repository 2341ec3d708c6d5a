/*
 * Runs one read-only statement on the program's connection, over either the embedded SQLite
 * database through QSqlQuery or SQL Server through OdbcStatement. open checks the text, opens the
 * connection and picks the engine: SQLite gets the text rewritten by SqlDialect with values bound
 * by name, ODBC gets each :NAME turned into a `?` mark with values passed in order. Parameters
 * live in m_params under upper-case names, and rows are read forward with next, then by field name
 * or index through answerValue. The calls go setSql and setParam, then open, then next and value;
 * setSql and open both close any running answer first.
 */
#include "db/Query.h"

#include "db/AnswerValue.h"
#include "db/Connection.h"
#include "db/OdbcStatement.h"
#include "db/SqlDialect.h"
#include "db/SqlTokenizer.h"
#include "db/StatementCheck.h"
#include "db/WaitCursor.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace db {

namespace {

const QString kNotOpen = QStringLiteral("Запрос не открыт");

bool isNameChar(QChar c)
{
    // Letters and digits of any script count, so the colon in "x:y" follows a name character and
    // is not a parameter.
    return c.isLetterOrNumber() || c == u'_';
}

// "a::b" and "x:y" are no parameters: the colon must not follow another colon or a name.
bool isNamedParameter(const QString &text, const SqlToken &token)
{
    // A colon at the very start of the text has nothing before it and always counts as a
    // parameter.
    return token.kind == SqlToken::Parameter &&
           !(token.begin > 0 && (text[token.begin - 1] == u':' || isNameChar(text[token.begin - 1])));
}

QString parameterName(const QString &text, const SqlToken &token)
{
    // The token includes its colon, so ":ID" yields "ID".
    return text.mid(token.begin + 1, token.length - 1);
}

// A statement with its :NAME parameters as ODBC's `?` marks, and the name each mark stands for: a
// name used twice is two marks.
struct PositionalStatement
{
    QString text;
    QStringList names;
};

// Tokens other than named parameters are copied verbatim, so colons inside literals and comments
// stay as they are. Example: "a = :ID OR b = :id" becomes "a = ? OR b = ?" with names ID and id,
// and boundValue upper-cases both, so both marks get one value.
PositionalStatement positionalStatement(const QString &text)
{
    PositionalStatement positional;
    positional.text.reserve(text.size());
    for (const SqlToken &token : tokenizeSql(text)) {
        if (isNamedParameter(text, token)) {
            positional.text += u'?';
            positional.names << parameterName(text, token);
        } else {
            positional.text += QStringView(text).mid(token.begin, token.length);
        }
    }
    return positional;
}

// The embedded database keeps date-times as canonical text.
QVariant sqliteValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Bool:
        // Booleans go in as 1 or 0; types other than these three pass through unchanged.
        return value.toBool() ? 1 : 0;
    default:
        return value;
    }
}

} // namespace

Query::Query(Connection &connection)
    : m_connection(connection)
{
    // When the connection announces that it is closing, the statement handles are dropped first;
    // the destructor's disconnect keeps the lambda from reaching a destroyed Query.
    m_closeWatch = QObject::connect(&connection, &Connection::aboutToClose, [this] { close(); });
}

Query::~Query()
{
    QObject::disconnect(m_closeWatch);
}

void Query::setSql(const QStringList &lines)
{
    close();
    m_lines = lines;
}

QString Query::text() const
{
    return m_lines.join(u'\n');
}

void Query::setParam(const QString &name, const QVariant &value)
{
    // Keys are stored upper-case without one leading colon, so ":id" and "ID" fill the same slot.
    QString key = name.toUpper();
    if (key.startsWith(u':'))
        key.remove(0, 1);
    m_params.insert(key, value);
}

QVariant Query::param(const QString &name) const
{
    return m_params.value(name.toUpper());
}

bool Query::isReadOnlyStatement(const QString &text)
{
    return checkStatement(text).allowed;
}

QStringList Query::parameterNames(const QString &text)
{
    QStringList names;
    for (const SqlToken &token : tokenizeSql(text)) {
        if (!isNamedParameter(text, token))
            continue;
        const QString name = parameterName(text, token);
        // The first spelling is kept and later ones in any case are skipped, so openSqlite binds
        // each name once.
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    return names;
}

QVariant Query::normalizeGuid(const QVariant &value)
{
    if (value.typeId() == QMetaType::QUuid)
        return value.toUuid().toString(QUuid::WithBraces).toUpper();
    if (value.typeId() != QMetaType::QString)
        return value;
    // Runs for every text cell read: a plain character walk, and no copy when already canonical.
    const QString text = value.toString();
    // 36 is 32 hex digits plus hyphens at positions 8, 13, 18 and 23; 38 adds the two braces.
    const bool braced = text.size() == 38;
    if (!braced && text.size() != 36)
        return value;
    if (braced && (text.front() != u'{' || text.back() != u'}'))
        return value;
    const QStringView bare = QStringView(text).mid(braced ? 1 : 0, 36);
    bool upper = true;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = bare[i].unicode();
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return value;
        } else if (c >= u'a' && c <= u'f') {
            upper = false;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) {
            return value;
        }
    }
    // Only a braced, all upper-case GUID comes back as the same value;
    // "3f2504e0-4f89-11d3-9a0c-0305e82c3301" is rebuilt as
    // "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}".
    if (braced && upper)
        return value;
    return QString(u'{' + bare.toString().toUpper() + u'}');
}

void Query::open()
{
    close();
    // The checked text, not text(), is what runs on either engine.
    const CheckedStatement checked = checkStatement(text());
    if (!checked.allowed)
        m_connection.fail(checked.refusal);
    m_connection.ensureOpen();
    WaitCursor wait;
    if (m_connection.isSqlite())
        openSqlite(SqlDialect::toSqlite(checked.text));
    else
        openOdbc(checked.text);
}

QVariant Query::boundValue(const QString &name) const
{
    // The name is upper-cased to match the keys setParam stores; fail is called before the
    // iterator is dereferenced.
    const auto found = m_params.constFind(name.toUpper());
    if (found == m_params.constEnd())
        m_connection.fail(QStringLiteral("Не задано значение параметра :%1").arg(name));
    return *found;
}

void Query::openSqlite(const QString &statement)
{
    auto query = std::make_unique<QSqlQuery>(m_connection.database());
    // Rows are read once and in order: next never steps back.
    query->setForwardOnly(true);
    // A failure may close the connection (a lost link): the statement goes before that.
    const auto failWith = [&](std::unique_ptr<QSqlQuery> &failed) {
        const QSqlError error = failed->lastError();
        failed.reset();
        m_connection.failStatement(error);
    };
    if (!query->prepare(statement))
        failWith(query);
    for (const QString &name : parameterNames(statement))
        query->bindValue(u':' + name, sqliteValue(boundValue(name)));
    if (!query->exec())
        failWith(query);
    // The column names are read only after exec, when the record describes the answer.
    const QSqlRecord record = query->record();
    for (int i = 0; i < record.count(); ++i)
        m_fieldNames << record.fieldName(i);
    // m_query is set only after success, so a failed open leaves isActive false.
    m_query = std::move(query);
}

void Query::openOdbc(const QString &statement)
{
    // Executed directly, not prepared: one round trip per run, and nothing to unprepare afterwards.
    const PositionalStatement positional = positionalStatement(statement);
    QVariantList values;
    values.reserve(positional.names.size());
    // A name used twice gives two marks and is looked up twice, one value per mark.
    for (const QString &name : positional.names)
        values << boundValue(name);
    // connectionHandle is null for drivers other than Qt's ODBC one.
    m_odbc = std::make_unique<OdbcStatement>(OdbcStatement::connectionHandle(m_connection.database()));
    QString error;
    if (!m_odbc->execute(positional.text, values, Connection::queryTimeoutSeconds(), &error))
        failOdbc(error);
    m_fieldNames = m_odbc->columnNames();
}

void Query::failOdbc(const QString &message)
{
    // A failure may close the connection (a lost link): the statement handle goes before that.
    close();
    m_connection.failStatement(message);
}

void Query::close()
{
    if (m_query) {
        // finish releases the answer on the connection before the query object goes.
        m_query->finish();
        m_query.reset();
    }
    m_odbc.reset();
    m_fieldNames.clear();
    m_row.clear();
}

bool Query::isActive() const
{
    return m_query || m_odbc;
}

bool Query::next()
{
    if (m_odbc) {
        QString error;
        // fetch fills m_row in place; false with an empty error means the rows are done.
        if (m_odbc->fetch(&m_row, &error))
            return true;
        if (!error.isEmpty())
            failOdbc(error);
        m_row.clear();
        return false;
    }
    if (!m_query)
        return false;
    if (m_query->next())
        return true;
    // A false next is either the end or a failure; only a valid lastError raises.
    if (m_query->lastError().isValid())
        m_connection.failStatement(m_query->lastError());
    // Reaching the end frees the answer at once, so the connection can take the next statement.
    finishReading();
    return false;
}

void Query::finishReading()
{
    if (m_query)
        m_query->finish();
    if (m_odbc)
        m_odbc->closeCursor();
    // Field names stay, so fieldIndex and hasField still work after reading ends.
    m_row.clear();
}

QStringList Query::fieldNames() const
{
    return m_fieldNames;
}

int Query::findField(const QString &name) const
{
    // Callers spell field names as the statement does, so the exact match nearly always hits.
    const qsizetype exact = m_fieldNames.indexOf(name);
    if (exact >= 0)
        return int(exact);
    // Only when the exact match misses: the first case-insensitive match wins.
    for (qsizetype i = 0; i < m_fieldNames.size(); ++i) {
        if (m_fieldNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

int Query::fieldIndex(const QString &name) const
{
    const int index = findField(name);
    if (index < 0)
        m_connection.fail(QStringLiteral("Поле \"%1\" не найдено").arg(name));
    return index;
}

bool Query::hasField(const QString &name) const
{
    return findField(name) >= 0;
}

QVariant Query::value(const QString &field) const
{
    if (!isActive())
        m_connection.fail(kNotOpen);
    return value(fieldIndex(field));
}

QVariant Query::value(int index) const
{
    if (!isActive())
        m_connection.fail(kNotOpen);
    // QList::value gives an invalid QVariant for an index outside the row; either engine's value
    // then passes through answerValue to reach one shape.
    return answerValue(m_odbc ? m_row.value(index) : m_query->value(index));
}

QString Query::string(const QString &field) const
{
    return value(field).toString();
}

QByteArray Query::bytes(const QString &field) const
{
    return value(field).toByteArray();
}

} // namespace db
