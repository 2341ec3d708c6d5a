/*
 * Wraps a SQLite connection and prepared statements so that every failure becomes a
 * std::runtime_error carrying SQLite's message. Statement binds arguments by 1-based column and
 * chains calls, and step() runs and resets it once per row. Bindings survive the reset, so each
 * row only needs to rebind the columns that change. SqliteFile opens or creates the file,
 * registers the ACS functions, and runs plain SQL or whole scripts. runScript can hold back index
 * creation and return that SQL, for the caller to run after loading.
 */
#include "SqliteFile.h"

#include "db/SqliteAcsFunctions.h"

#include <algorithm>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace acsdemo {

void throwSqliteError(sqlite3 *db, std::string_view doing)
{
    std::string message(doing);
    message += ": ";
    // A null handle means sqlite3_open could not even allocate one, so there is no error message
    // to ask for.
    message += db ? sqlite3_errmsg(db) : "out of memory";
    throw std::runtime_error(message);
}

Statement::Statement(sqlite3 *db, std::string_view sql)
    : m_db(db)
{
    // The persistent flag tells SQLite that this statement will be reused for many rows.
    if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_statement,
                           nullptr) != SQLITE_OK)
        throwSqliteError(db, std::string("cannot prepare \"").append(sql).append("\""));
}

Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

void Statement::check(int rc)
{
    if (rc != SQLITE_OK)
        throwSqliteError(m_db, std::string("cannot bind a value of \"").append(sqlite3_sql(m_statement)).append("\""));
}

Statement &Statement::null(int column)
{
    check(sqlite3_bind_null(m_statement, column));
    return *this;
}

Statement &Statement::integer(int column, std::int64_t value)
{
    check(sqlite3_bind_int64(m_statement, column, value));
    return *this;
}

Statement &Statement::text(int column, std::string_view value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries such as the UTF-8 buffer built
    // below may die after this call.
    check(sqlite3_bind_text(m_statement, column, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement &Statement::text(int column, const QString &value)
{
    if (value.isNull())
        return null(column);
    const QByteArray utf8 = value.toUtf8();
    return text(column, std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

Statement &Statement::textStatic(int column, std::string_view value)
{
    // SQLITE_STATIC binds the caller's buffer without a copy; it must stay unchanged until step()
    // has run.
    check(sqlite3_bind_text(m_statement, column, value.data(), static_cast<int>(value.size()), SQLITE_STATIC));
    return *this;
}

Statement &Statement::blobStatic(int column, const QByteArray &value)
{
    check(sqlite3_bind_blob(m_statement, column, value.constData(), static_cast<int>(value.size()), SQLITE_STATIC));
    return *this;
}

void Statement::step()
{
    const int rc = sqlite3_step(m_statement);
    // The reset comes before the check, so the statement can be used again even after a failed
    // row.
    sqlite3_reset(m_statement);
    if (rc != SQLITE_DONE)
        throwSqliteError(m_db, std::string("cannot run \"").append(sqlite3_sql(m_statement)).append("\""));
}

SqliteFile::SqliteFile(const QString &path)
{
    const QByteArray name = path.toUtf8();
    if (sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const std::string message = std::string("cannot open ") + name.constData() + ": " + sqlite3_errmsg(m_db);
        // sqlite3_open_v2 can return a handle even on failure; the message is read from it first,
        // and then it is closed, because no destructor runs when a constructor throws.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw std::runtime_error(message);
    }
    QString error;
    // Failing to register the functions also closes the connection, for the same reason.
    if (!db::registerAcsFunctions(m_db, &error)) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw std::runtime_error("cannot register the ACS functions: " + error.toStdString());
    }
}

SqliteFile::~SqliteFile()
{
    sqlite3_close(m_db);
}

void SqliteFile::exec(std::string_view sql)
{
    const std::string text(sql);
    if (sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throwSqliteError(m_db, "cannot run \"" + text + "\"");
}

namespace {

// Skips blanks and comments, so that a statement's first keyword can be read.
const char *firstToken(const char *p, const char *end)
{
    while (p < end) {
        if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
            ++p;
        } else if (end - p >= 2 && p[0] == '-' && p[1] == '-') {
            while (p < end && *p != '\n')
                ++p;
        } else if (end - p >= 2 && p[0] == '/' && p[1] == '*') {
            p += 2;
            while (end - p >= 2 && !(p[0] == '*' && p[1] == '/'))
                ++p;
            // An unclosed block comment leaves p one byte short of end; the min clamps p + 2 to
            // end.
            p = std::min(p + 2, end);
        } else {
            break;
        }
    }
    return p;
}

bool isCreateIndex(const char *begin, const char *end)
{
    const char *p = firstToken(begin, end);
    // Matching is case-insensitive, so "create unique index" is recognised too.
    return sqlite3_strnicmp(p, "CREATE INDEX", 12) == 0 || sqlite3_strnicmp(p, "CREATE UNIQUE INDEX", 19) == 0;
}

} // namespace

QByteArray SqliteFile::runScript(const QByteArray &script, bool deferIndexes)
{
    QByteArray deferred;
    const char *sql = script.constData();
    const char *end = sql + script.size();
    // The loop stops when only blanks or comments remain; preparing those would yield no
    // statement.
    while (firstToken(sql, end) < end) {
        sqlite3_stmt *statement = nullptr;
        const char *tail = nullptr;
        // Each statement is prepared only after the ones before it have run, so it can refer to
        // the tables they created.
        if (sqlite3_prepare_v2(m_db, sql, static_cast<int>(end - sql), &statement, &tail) != SQLITE_OK)
            throwSqliteError(m_db, "cannot prepare the schema");
        // A deferred index is copied as source text from sql to tail, leading comments included,
        // and is prepared here but never stepped.
        if (deferIndexes && isCreateIndex(sql, tail)) {
            deferred.append(sql, tail - sql);
        } else if (statement) {
            const int rc = sqlite3_step(statement);
            if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
                sqlite3_finalize(statement);
                throwSqliteError(m_db, "cannot create the schema");
            }
        }
        // Finalizing a null statement is a no-op, so this line covers the deferred, the
        // comment-only and the executed cases.
        sqlite3_finalize(statement);
        sql = tail;
    }
    return deferred;
}

void SqliteFile::close()
{
    if (sqlite3_close(m_db) != SQLITE_OK)
        throwSqliteError(m_db, "cannot close the database");
    // Clearing the handle makes the destructor's sqlite3_close(nullptr) a no-op.
    m_db = nullptr;
}

} // namespace acsdemo
