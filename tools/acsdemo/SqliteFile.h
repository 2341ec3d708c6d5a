#pragma once

#include <cstdint>
#include <QByteArray>
#include <QString>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace acsdemo {

// A prepared statement that is bound, stepped and reset once per row. Text and blob
// arguments are copied by SQLite only when asked to; the *Static binds need the caller's
// buffer to outlive the next step().
class Statement
{
public:
    Statement(sqlite3 *db, std::string_view sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &null(int column);
    Statement &integer(int column, std::int64_t value);
    Statement &text(int column, std::string_view value); // copied
    Statement &text(int column, const char *value) { return text(column, std::string_view(value)); }
    Statement &text(int column, const QString &value); // copied; a null QString binds NULL
    Statement &textStatic(int column, std::string_view value);
    Statement &blobStatic(int column, const QByteArray &value);

    // Runs the statement once and makes it ready for the next row; throws on failure.
    void step();

private:
    void check(int rc);

    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};

// A SQLite database file opened for writing, with the ACS functions and collation registered.
class SqliteFile
{
public:
    explicit SqliteFile(const QString &path);
    ~SqliteFile();
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

    sqlite3 *handle() const { return m_db; }
    void exec(std::string_view sql);
    // Runs a script statement by statement. With deferIndexes, CREATE INDEX statements are
    // kept back and returned, to be run after the bulk load, which is much faster than
    // maintaining the indexes row by row.
    QByteArray runScript(const QByteArray &script, bool deferIndexes);
    void close();

private:
    sqlite3 *m_db = nullptr;
};

// Throws the error of the last SQLite call on db, prefixed by what was being done.
[[noreturn]] void throwSqliteError(sqlite3 *db, std::string_view doing);

} // namespace acsdemo
