#include "db/Connection.h"

#include "app/Paths.h"
#include "app/Settings.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "db/OdbcApi.h"
#include "db/OdbcStatement.h"
#include "db/SqliteAcsFunctions.h"
#include "db/WaitCursor.h"

#include <atomic>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace db {

namespace {

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("velmora-%1").arg(++counter);
}

sqlite3 *sqliteHandle(const QSqlDatabase &database)
{
    const QVariant handle = database.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// Login time-out for SQL Server: without it a server that accepts the connection and never
// answers would hang the program for minutes.
constexpr int kLoginTimeoutSeconds = 15;

constexpr int kDefaultQueryTimeoutSeconds = 30;
constexpr int kMaxQueryTimeoutSeconds = 24 * 60 * 60;

} // namespace

Connection::Connection(QObject *parent)
    : QObject(parent)
{
}

Connection::~Connection()
{
    if (!m_name.isEmpty()) {
        // Queries still alive let their ODBC statements go while the link they belong to exists.
        if (isOpen())
            Q_EMIT aboutToClose();
        {
            QSqlDatabase database = QSqlDatabase::database(m_name, false);
            database.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
}

void Connection::setConnectionString(const QString &text)
{
    m_connectionString = text;
}

bool Connection::isOpen() const
{
    return !m_name.isEmpty() && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

int Connection::queryTimeoutSeconds()
{
    return app::Ini_ReadInteger(QStringLiteral("Connect"), QStringLiteral("QueryTimeout"), kDefaultQueryTimeoutSeconds,
                                0, kMaxQueryTimeoutSeconds);
}

void Connection::fail(const QString &message)
{
    Q_EMIT error(message);
    throw DbError(message);
}

bool Connection::isLinkLost() const
{
    if (m_sqlite || !isOpen())
        return false;
    SQLHANDLE connection = OdbcStatement::connectionHandle(database());
    if (!connection)
        return false;
    // The driver knows when the server has gone (FreeTDS: "Unexpected EOF from the server").
    SQLUINTEGER dead = SQL_CD_FALSE;
    return SQL_SUCCEEDED(SQLGetConnectAttr(connection, SQL_ATTR_CONNECTION_DEAD, &dead, SQL_IS_UINTEGER, nullptr)) &&
           dead == SQL_CD_TRUE;
}

void Connection::failStatement(const QSqlError &error)
{
    failStatement(error.text());
}

void Connection::failStatement(const QString &message)
{
    if (!isLinkLost())
        fail(message);
    // The error event sees the connection as it was when the statement failed, so it does not start
    // a new connection (which would empty the result table of the rows already read); then the dead
    // link is closed and the lamp shows it.
    Q_EMIT this->error(message);
    close();
    throw DbError(message);
}

void Connection::ensureOpen()
{
    if (!isOpen())
        open();
}

void Connection::open()
{
    if (isOpen())
        return;
    if (m_connectionString.isEmpty())
        fail(QStringLiteral("Соединение с сервером не настроено: выберите «Подключиться к базе данных...»."));

    // Each open gets a fresh driver object; the previous one is released first.
    if (!m_name.isEmpty()) {
        QSqlDatabase::removeDatabase(m_name);
        m_name.clear();
    }
    m_name = nextConnectionName();

    const ConnectionParams params = parseConnectionString(m_connectionString);
    WaitCursor wait;
    if (params.driverId.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        openSqlite(params.server);
    else if (params.driverId.compare(QLatin1String("MSSQL"), Qt::CaseInsensitive) == 0)
        openOdbc(params);
    else
        fail(QStringLiteral("Неизвестный тип базы данных: %1").arg(params.driverId));
    Q_EMIT afterConnect();
}

void Connection::openSqlite(const QString &file)
{
    m_sqlite = true;
    const QString path = QDir(app::Paths::dataFolder()).absoluteFilePath(file);
    if (file.trimmed().isEmpty() || !QFileInfo(path).isFile())
        fail(QStringLiteral("Файл базы данных не найден: %1").arg(QDir::toNativeSeparators(path)));

    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    database.setDatabaseName(path);
    database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!database.open())
        fail(database.lastError().text());

    QString problem;
    if (!registerAcsFunctions(sqliteHandle(database), &problem)) {
        database.close();
        fail(problem);
    }
    // Opening a file does not read it; a file that is no ACS database must fail here, not at the
    // first search.
    QSqlQuery probe(database);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'Employee'"))) {
        problem = probe.lastError().text();
        probe.finish();
        database.close();
        fail(problem);
    }
    if (!probe.next() || probe.value(0).toInt() == 0) {
        probe.finish();
        database.close();
        fail(QStringLiteral("Файл %1 не является базой данных СКУД.").arg(QDir::toNativeSeparators(path)));
    }
}

void Connection::openOdbc(const ConnectionParams &params)
{
    m_sqlite = false;
    const QString driver = app::Ini_ReadString(QStringLiteral("Connect"), QStringLiteral("OdbcDriver"),
                                               defaultOdbcDriver());
    const QString odbc = odbcConnectionString(params, driver);

    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
    if (!database.isValid())
        fail(QStringLiteral("Драйвер ODBC недоступен в этой сборке Qt."));
    database.setDatabaseName(odbc);
    database.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY")
                                   .arg(kLoginTimeoutSeconds));
    if (!database.open())
        fail(database.lastError().text());
}

void Connection::close()
{
    if (!isOpen())
        return;
    Q_EMIT aboutToClose();
    {
        QSqlDatabase database = QSqlDatabase::database(m_name, false);
        database.close();
    }
    Q_EMIT afterDisconnect();
}

} // namespace db
