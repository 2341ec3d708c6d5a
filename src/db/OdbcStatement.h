#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>
#include <vector>

class QSqlDatabase;

namespace db {

struct OdbcParameter;

// One statement run straight on the ODBC connection of Qt's ODBC driver: SQLExecDirectW with the
// values bound by position. FreeTDS sends it as one sp_executesql call, where Qt's prepare and exec
// cost an sp_prepexec and an sp_unprepare for each run, and text goes as nvarchar, where Qt's binding
// sends varchar in the server's code page and loses every letter that page lacks.
class OdbcStatement
{
public:
    // The connection handle (SQLHDBC) of an open database of Qt's ODBC driver; null for other drivers.
    static void *connectionHandle(const QSqlDatabase &database);

    explicit OdbcStatement(void *connection);
    ~OdbcStatement();

    OdbcStatement(const OdbcStatement &) = delete;
    OdbcStatement &operator=(const OdbcStatement &) = delete;

    // Runs `text`, whose parameters are `?` marks bound in order to `values`, waiting for the server at
    // most `timeoutSeconds` (0: no limit). False with the driver's messages when it fails.
    bool execute(const QString &text, const QVariantList &values, int timeoutSeconds, QString *error);

    const QStringList &columnNames() const { return m_columnNames; }
    // The ODBC SQL type of each column (SQL_INTEGER, SQL_WVARCHAR, ...).
    const QList<int> &columnTypes() const { return m_columnTypes; }

    // Moves to the next row and reads its values (db/OdbcRow.h). False past the last row, after
    // closeCursor, or with the driver's message in `error` when the row cannot be read.
    bool fetch(QVariantList *row, QString *error);
    // Lets go of the rest of the answer: the driver keeps one open answer per connection.
    void closeCursor();

private:
    bool bindParameters(const QVariantList &values, QString *error);
    bool describeColumns(QString *error);
    QString messages(const QString &fallback) const;

    void *m_connection;
    void *m_statement = nullptr;
    bool m_cursorOpen = false;
    // The bound values: the driver reads them at execution, so they live as long as the statement.
    std::vector<OdbcParameter> m_parameters;
    QStringList m_columnNames;
    QList<int> m_columnTypes;
};

} // namespace db
