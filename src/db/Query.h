#pragma once

#include <memory>
#include <QHash>
#include <QStringList>
#include <QVariant>

class QSqlQuery;

namespace db {

class Connection;
class OdbcStatement;

// A read-only statement on the program's connection: statement lines, named parameters
// (:NAME, matched without regard to case), forward-only reading, fields by name.
// Values come back in one shape from either engine (db/AnswerValue.h): GUIDs as upper-case text in
// braces, date-times as canonical text, integers as 64-bit integers, pictures as bytes.
class Query
{
public:
    explicit Query(Connection &connection);
    ~Query();

    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    void setSql(const QStringList &lines);
    const QStringList &sql() const { return m_lines; }
    // The statement as sent: the lines joined by line breaks.
    QString text() const;

    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    void clearParams() { m_params.clear(); }

    // Runs the statement and stands before the first row. Raises db::DbError through the
    // connection's error event when the statement fails or is not a query.
    void open();
    void close();
    // Lets go of the rest of the answer, keeping the field names: SQL Server's driver holds
    // one open answer per connection and refuses the next statement while one is unread. Reading to
    // the end does the same.
    void finishReading();
    bool isActive() const;

    // Moves to the next row; false past the last one.
    bool next();

    QStringList fieldNames() const;
    bool hasField(const QString &name) const;
    QVariant value(const QString &field) const;
    // Field access by position, for readers of many rows: look the index up once, then read by it.
    // fieldIndex raises db::DbError when the answer has no such field.
    int fieldIndex(const QString &name) const;
    QVariant value(int index) const;
    QString string(const QString &field) const;
    QByteArray bytes(const QString &field) const;

    // True when the statement passes the read-only check (db/StatementCheck.h).
    static bool isReadOnlyStatement(const QString &text);
    // The names of the :NAME parameters of a statement, in order of first appearance.
    static QStringList parameterNames(const QString &text);
    // A GUID in any of the engines' spellings as upper-case text in braces; other values unchanged.
    static QVariant normalizeGuid(const QVariant &value);

private:
    int findField(const QString &name) const;
    QVariant boundValue(const QString &name) const;
    void openSqlite(const QString &statement);
    void openOdbc(const QString &statement);
    [[noreturn]] void failOdbc(const QString &message);

    Connection &m_connection;
    QStringList m_lines;
    QHash<QString, QVariant> m_params;     // keyed by upper-case name
    std::unique_ptr<QSqlQuery> m_query;    // the embedded database
    std::unique_ptr<OdbcStatement> m_odbc; // SQL Server
    QStringList m_fieldNames;
    QVariantList m_row; // SQL Server: the current row, read as the statement stands on it
    QMetaObject::Connection m_closeWatch;
};

} // namespace db
