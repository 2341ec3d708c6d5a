#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

class QSqlError;

namespace db {

struct ConnectionParams;

// The program's one connection to the ACS database, read only. It is set by a connection
// string "Server=…;Database=…;User_Name=…;Password=…;DriverID=MSSQL|SQLite" and opens SQL Server
// through Qt's ODBC driver or an ACS database file through SQLite.
//
// Every error of an operation on it, a failed open included, is first reported through
// error() and then raised to the caller as db::DbError carrying the driver's or server's message.
class Connection : public QObject
{
    Q_OBJECT
public:
    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    void setConnectionString(const QString &text);
    QString connectionString() const { return m_connectionString; }
    void clearConnectionString() { m_connectionString.clear(); }

    bool isOpen() const;
    bool isSqlite() const { return m_sqlite; }

    // Opens with the connection string last set; raises db::DbError when that fails.
    void open();
    // Opens only when closed (the search and the department chooser reconnect this way).
    void ensureOpen();
    void close();

    QSqlDatabase database() const;

    // Seconds a statement may wait for the server: [Connect] QueryTimeout, 0 for no limit. A server that
    // stops answering then fails the statement instead of freezing the program.
    static int queryTimeoutSeconds();

    // Reports an error of an operation on this connection: the error event first,
    // then db::DbError to the caller.
    [[noreturn]] void fail(const QString &message);
    // Reports a failed statement the same way. When the driver says the link to the server is gone,
    // the connection is then closed, so that the program shows it closed and the next "Соединить"
    // opens it anew instead of reusing a dead link.
    [[noreturn]] void failStatement(const QString &message);
    [[noreturn]] void failStatement(const QSqlError &error);
    // True when the ODBC driver reports the link to the server dead.
    bool isLinkLost() const;

Q_SIGNALS:
    // Queries on the connection drop their results here.
    void aboutToClose();
    void afterConnect();
    void afterDisconnect();
    void error(const QString &message);

private:
    void openSqlite(const QString &file);
    void openOdbc(const ConnectionParams &params);

    QString m_name;
    QString m_connectionString;
    bool m_sqlite = false;
};

} // namespace db
