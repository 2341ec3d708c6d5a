/*
 * Runs one SELECT-like T-SQL statement on SQLite and streams its result through a ResultSink as
 * SQL Server-typed columns. QueryRun carries the statement through prepare (probe substitution,
 * variable checks, dialect translation, sqlite3_prepare_v3, a read-only check), bind (request
 * values by name), describe (a type per column) and stream (rows converted to those types). A
 * column nothing else types takes its type from the first row, which is stepped early and sent
 * first. A failure sends an error and an error DONE; an interrupt or a refused row returns Stopped
 * with nothing more sent.
 */
#include "EngineQuery.h"

#include "TdsCollation.h"

#include "AcsColumnTypes.h"
#include "EngineErrors.h"
#include "StatementRewrite.h"
#include "TypeConversion.h"
#include "TypeInference.h"

#include "db/DbError.h"
#include "db/SqlDialect.h"

#include <sqlite3.h>

#include <memory>

namespace tdsd {

namespace {

struct StatementDeleter
{
    // Finalizing on destruction releases the statement on every return path of QueryRun, the early
    // failures included.
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Sends the same error and error DONE as refuse and returns Failed, so each failure path is a
// single return.
Outcome fail(ResultSink &sink, const ServerError &error)
{
    sink.error(error);
    sink.statementDone(std::nullopt, true);
    return Outcome::Failed;
}

// The select list item behind each result column: by position, with the columns of * items (which
// all have a table column as origin) counted from both ends.
QList<const SelectItem *> itemsOfColumns(const QList<SelectItem> &items, int columns)
{
    // Items before the first * map to the first columns and items after the last * to the last
    // columns; the columns a * expands to stay null and are typed by their table origin. Example:
    // items a, *, b with 5 columns give a to 0, b to 4, and 1 to 3 null. Without a *, an item
    // count that differs from the column count leaves all null.
    QList<const SelectItem *> of(columns, nullptr);
    qsizetype firstStar = items.size();
    qsizetype lastStar = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].star) {
            firstStar = std::min(firstStar, i);
            lastStar = i;
        }
    }
    if (lastStar < 0 && items.size() != columns)
        return of;
    for (qsizetype i = 0; i < firstStar && i < columns; ++i)
        of[i] = &items[i];
    for (qsizetype i = items.size() - 1, c = columns - 1; lastStar >= 0 && i > lastStar && c >= firstStar; --i, --c)
        of[c] = &items[i];
    return of;
}

// The type a column's first value suggests, when nothing else tells it.
Column typeOfValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: {
        const qint64 value = sqlite3_column_int64(statement, column);
        // Only the 32-bit range decides: 42 gives Int, 3000000000 gives BigInt. Later rows are
        // converted to whatever this first value picked.
        return {QString(), value >= -2147483648LL && value <= 2147483647LL ? SqlType::Int : SqlType::BigInt, 0, true};
    }
    case SQLITE_FLOAT:
        return {QString(), SqlType::Float, 0, true};
    case SQLITE_BLOB:
        return {QString(), SqlType::VarBinary, kMaxLength, true};
    default:
        // Text and NULL become nvarchar: 4000, or max when the first value is longer.
        // sqlite3_column_bytes16 counts UTF-16 bytes, so 9000 bytes are 4500 characters and give
        // max.
        return {QString(), SqlType::NVarChar, sqlite3_column_bytes16(statement, column) / 2 > 4000 ? kMaxLength : 4000,
                true};
    }
}

class QueryRun
{
public:
    QueryRun(const QueryContext &context, ResultSink &sink)
        : m_context(context)
        , m_sink(sink)
    {}

    Outcome run(const QString &tsql);
    Outcome describeOnly(const QString &tsql);

private:
    Outcome prepare(const QString &tsql);
    Outcome bind();
    void describe();
    Outcome stream();
    Outcome stepFailed(int code);

    // Held by reference: context and sink must outlive the run, as they do for the temporaries
    // made in runQuery and describeQuery.
    const QueryContext &m_context;
    ResultSink &m_sink;
    Statement m_statement;
    QList<SelectItem> m_items;
    QList<Column> m_columns;
    QList<bool> m_untyped;  // columns left to their first value
    bool m_haveRow = false; // the first row was stepped to type the columns
};

Outcome QueryRun::run(const QString &tsql)
{
    if (const Outcome prepared = prepare(tsql); prepared != Outcome::Done)
        return prepared;
    if (const Outcome bound = bind(); bound != Outcome::Done)
        return bound;
    describe();
    if (m_untyped.contains(true)) {
        // a column the text does not type: its first value decides, and that row is sent first
        const int code = sqlite3_step(m_statement.get());
        // SQLITE_DONE here means an empty result; the untyped columns then get a default Column.
        if (code != SQLITE_ROW && code != SQLITE_DONE)
            return stepFailed(code);
        m_haveRow = code == SQLITE_ROW;
        for (int i = 0; i < m_columns.size(); ++i) {
            if (!m_untyped[i])
                continue;
            const QString name = m_columns[i].name;
            // The name is saved and put back because typeOfValue and Column{} carry none.
            m_columns[i] = m_haveRow ? typeOfValue(m_statement.get(), i) : Column{};
            m_columns[i].name = name;
        }
    }
    return stream();
}

Outcome QueryRun::describeOnly(const QString &tsql)
{
    if (const Outcome prepared = prepare(tsql); prepared != Outcome::Done)
        return prepared;
    describe();
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_untyped[i]) // no value to tell: SQL Server's widest common answer
            m_columns[i] = Column{m_columns[i].name, SqlType::NVarChar, 4000, true};
    }
    // Only metadata and a DONE are sent; nothing is bound or stepped, so no parameter values are
    // needed.
    m_sink.columns(m_columns);
    m_sink.statementDone(std::nullopt);
    return Outcome::Done;
}

Outcome QueryRun::prepare(const QString &tsql)
{
    ServerError error;
    QString probed;
    // Probe substitution runs first, so the literals it inserts are what the later steps,
    // typeSelectList and SQLite see.
    if (!substituteServerValues(withVarcharLiteralsInCodePage(tsql), m_context.identity, &probed, &error))
        return fail(m_sink, error);
    QStringList variables;
    const QString named = variablesAsParameters(forProgramDialect(probed, m_context.identity.databaseName), &variables);
    ParameterTypes types;
    // Declared names are keyed without their first character and in upper case, so @Id and @ID
    // match. A variable the statement uses but the request did not declare fails here with 137,
    // before SQLite sees the text.
    for (const DeclaredParameter &p : m_context.declared)
        types.insert(p.name.mid(1).toUpper(), p.type);
    for (const QString &variable : std::as_const(variables)) {
        if (!types.contains(variable.mid(1).toUpper()))
            return fail(m_sink,
                        serverError(137, QStringLiteral("Must declare the scalar variable \"%1\".").arg(variable), 15));
    }
    // The select list is typed from the T-SQL after probe substitution, with the declared
    // parameter types, so substituted literals type their columns.
    m_items = typeSelectList(probed, types);
    QString sqlite;
    try {
        sqlite = db::SqlDialect::toSqlite(named);
    } catch (const db::DbError &) {
        return fail(m_sink, serverError(191,
                                        QStringLiteral("Some part of your SQL statement is nested too deeply. "
                                                       "Rewrite the query or break it up into smaller queries."),
                                        15));
    }
    const QByteArray utf8 = sqlite.toUtf8();
    sqlite3_stmt *raw = nullptr;
    const char *tail = nullptr;
    // Only the first statement of the text is prepared; tail marks where SQLite stopped.
    const int code = sqlite3_prepare_v3(m_context.handle, utf8.constData(), int(utf8.size()), 0, &raw, &tail);
    m_statement.reset(raw);
    if (code != SQLITE_OK)
        return fail(m_sink, sqliteError(QString::fromUtf8(sqlite3_errmsg(m_context.handle))));
    // A text with nothing to run prepares with SQLITE_OK and no statement, which is reported as a
    // syntax error at the end.
    if (!m_statement)
        return fail(m_sink, serverError(102, QStringLiteral("Incorrect syntax near the end of the statement."), 15));
    // Anything after the first statement is a syntax error quoting up to 30 characters of the
    // rest: "SELECT 1; SELECT 2" reports near 'SELECT 2'.
    if (!QByteArray(tail).trimmed().isEmpty())
        return fail(
            m_sink,
            serverError(102,
                        QStringLiteral("Incorrect syntax near '%1'.").arg(QString::fromUtf8(tail).trimmed().left(30)),
                        15));
    // A statement that would write is refused with 3906 before any step, whatever the classifier
    // said of it.
    if (!sqlite3_stmt_readonly(m_statement.get())) {
        return fail(m_sink, serverError(3906, QStringLiteral("Failed to update database \"%1\" because the database "
                                                             "is read-only.")
                                                  .arg(m_context.identity.databaseName)));
    }
    return Outcome::Done;
}

Outcome QueryRun::bind()
{
    sqlite3_stmt *statement = m_statement.get();
    // Parameters are numbered from 1. Each is matched by name, without case, to a declared
    // parameter and bound with the value at that declared position, so values must be in
    // declaration order.
    const int count = sqlite3_bind_parameter_count(statement);
    for (int index = 1; index <= count; ++index) {
        const char *rawName = sqlite3_bind_parameter_name(statement, index);
        // rawName + 1 drops the prefix character SQLite reports; a nameless parameter gives an
        // empty name.
        const QString name = rawName ? QString::fromUtf8(rawName + 1) : QString();
        qsizetype found = -1;
        for (qsizetype i = 0; i < m_context.declared.size() && found < 0; ++i) {
            if (m_context.declared[i].name.mid(1).compare(name, Qt::CaseInsensitive) == 0)
                found = i;
        }
        // T-SQL has no :NAME or ? parameters: what is left is no variable of this request
        if (found < 0 || found >= m_context.values.size())
            return fail(m_sink, serverError(102, QStringLiteral("Incorrect syntax near ':%1'.").arg(name), 15));
        // A value the binding rejects reports SQLite's message through sqliteError.
        if (bindSqlValue(statement, index, m_context.values[found]) != SQLITE_OK)
            return fail(m_sink, sqliteError(QString::fromUtf8(sqlite3_errmsg(m_context.handle))));
    }
    return Outcome::Done;
}

// Each column's type before the first row: a table column's own type (SQLite knows the origin through
// aliases, subqueries and WITH queries), else what the T-SQL says of its select list item, else (marked
// untyped) its first value.
void QueryRun::describe()
{
    sqlite3_stmt *statement = m_statement.get();
    const int count = sqlite3_column_count(statement);
    const QList<const SelectItem *> items = itemsOfColumns(m_items, count);
    for (int i = 0; i < count; ++i) {
        const SelectItem *item = items[i];
        Column column;
        const char *table = sqlite3_column_table_name(statement, i);
        const char *origin = sqlite3_column_origin_name(statement, i);
        std::optional<Column> type;
        // acsColumnType can return nothing for a table or column it does not know; the select
        // item's type is tried next.
        if (table && origin)
            type = acsColumnType(QString::fromUtf8(table), QString::fromUtf8(origin));
        if (!type && item)
            type = item->type;
        if (type) {
            column = *type;
            column.nullable = true; // outer joins and aggregates give NULL for any column
        }
        // A named select item gives the column the name the T-SQL wrote; columns of a * and
        // unmapped columns take SQLite's name.
        column.name = item && !item->star ? item->name : QString::fromUtf8(sqlite3_column_name(statement, i));
        m_columns.append(column);
        m_untyped.append(!type);
    }
}

Outcome QueryRun::stream()
{
    sqlite3_stmt *statement = m_statement.get();
    m_sink.columns(m_columns);
    // One value list is reused for every row; each cell is overwritten before the sink sees it.
    QList<SqlValue> values(m_columns.size());
    qint64 rows = 0;
    // When run() already stepped to type the columns, that row is current and goes out first
    // instead of being stepped past.
    int code = m_haveRow ? SQLITE_ROW : sqlite3_step(statement);
    while (code == SQLITE_ROW) {
        for (int i = 0; i < m_columns.size(); ++i) {
            std::optional<SqlValue> value = columnValue(statement, i, m_columns[i]);
            // A value that cannot be converted to its column's type ends the statement with
            // conversionError, after any earlier rows were sent.
            if (!value)
                return fail(m_sink, conversionError(statement, i, m_columns[i]));
            values[i] = std::move(*value);
        }
        // A sink that refuses a row ends streaming with no DONE; Stopped then ends the batch.
        if (!m_sink.row(values))
            return Outcome::Stopped;
        ++rows;
        code = sqlite3_step(statement);
    }
    if (code != SQLITE_DONE)
        return stepFailed(code);
    // The DONE carries the row count only without NOCOUNT: three rows give 3, with NOCOUNT no
    // count.
    m_sink.statementDone(m_context.countRows ? std::optional<qint64>(rows) : std::nullopt);
    return Outcome::Done;
}

Outcome QueryRun::stepFailed(int code)
{
    // SQLITE_INTERRUPT comes from Engine::interrupt; it is not reported to the client, so nothing
    // is sent.
    if (code == SQLITE_INTERRUPT)
        return Outcome::Stopped;
    return fail(m_sink, sqliteError(QString::fromUtf8(sqlite3_errmsg(m_context.handle))));
}

} // namespace

// Each call builds a fresh QueryRun, so no statement, item or column state carries over between
// statements.
Outcome runQuery(const QString &tsql, const QueryContext &context, ResultSink &sink)
{
    return QueryRun(context, sink).run(tsql);
}

Outcome describeQuery(const QString &tsql, const QueryContext &context, ResultSink &sink)
{
    return QueryRun(context, sink).describeOnly(tsql);
}

} // namespace tdsd
