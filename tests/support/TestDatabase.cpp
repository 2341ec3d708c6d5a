#include "support/TestDatabase.h"

#include "db/ConnectionString.h"
#include "support/TdsServer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <memory>

namespace {

using Servers = QHash<QString, std::shared_ptr<TdsServer>>;

Servers &servers()
{
    static Servers running;
    return running;
}

void stopServers()
{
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
        if (servers().size() == 1)
            qAddPostRoutine(stopServers);
        TdsServer::Options options;
        options.databaseFile = key;
        server = std::make_shared<TdsServer>(options);
        QString problem;
        if (!server->start(&problem))
            qFatal("%s", qPrintable(problem));
    }
    return server->connectionString();
}
