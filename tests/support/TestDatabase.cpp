/*
 * Chooses how window tests reach an ACS database file: directly through SQLite, or, when the
 * environment selects tdsd, through one velmora-tdsd per absolute file path. These servers live in
 * a static table and are started on first request. Each gets its own capture file in a shared
 * temporary folder. The test clock set here goes to every running server and to each one started
 * later.
 */
#include "support/TestDatabase.h"

#include "db/ConnectionString.h"
#include "support/TdsServer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <memory>

namespace {

using Servers = QHash<QString, std::shared_ptr<TdsServer>>;

Servers &servers()
{
    static Servers running;
    return running;
}

// Where the servers log what they receive, one capture file each.
QTemporaryDir &captureFolder()
{
    static QTemporaryDir folder;
    return folder;
}

QDateTime &serversNow()
{
    static QDateTime now;
    return now;
}

QString nowOption(const QDateTime &now)
{
    // An invalid date-time sends --now with nothing after it, which the header gives as the return
    // to the system clock.
    return QStringLiteral("--now %1").arg(now.isValid() ? now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) : QString());
}

void stopServers()
{
    // Dropping the shared pointers destroys each TdsServer, and its destructor stops it.
    servers().clear();
}

} // namespace

bool overSqlServerPath()
{
    return qEnvironmentVariable("VELMORA_TEST_SERVER") == QLatin1String("tdsd");
}

QString testConnectionString(const QString &databaseFile)
{
    if (!overSqlServerPath())
        return db::sqliteConnectionString(databaseFile);

    const QString key = QFileInfo(databaseFile).absoluteFilePath();
    std::shared_ptr<TdsServer> &server = servers()[key];
    if (!server) {
        // The new empty entry is already in the table, so a size of one marks the first server,
        // and the stop routine is registered once.
        if (servers().size() == 1)
            qAddPostRoutine(stopServers);
        TdsServer::Options options;
        options.databaseFile = key;
        options.extraArguments << QStringLiteral("--capture")
                               << captureFolder().filePath(QStringLiteral("capture-%1.txt").arg(servers().size()));
        server = std::make_shared<TdsServer>(options);
        QString problem;
        if (!server->start(&problem))
            qFatal("%s", qPrintable(problem));
        // A server started after setTestServersNow receives the same clock.
        if (serversNow().isValid())
            server->command(nowOption(serversNow()));
    }
    return server->connectionString();
}

int testServerRequests(const QString &databaseFile)
{
    const auto found = servers().constFind(QFileInfo(databaseFile).absoluteFilePath());
    return found == servers().constEnd() ? -1 : (*found)->requestsReceived();
}

void setTestServersNow(const QDateTime &now)
{
    serversNow() = now;
    for (const std::shared_ptr<TdsServer> &server : std::as_const(servers()))
        server->command(nowOption(now));
}
