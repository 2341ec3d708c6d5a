#include "support/MainWindowFixture.h"

#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "main/UMain.h"

#include <QTimer>

QString sqliteConnectionString(const QString &databaseFile)
{
    db::ConnectionParams params;
    params.server = databaseFile;
    params.driverId = QStringLiteral("SQLite");
    return db::buildConnectionString(params);
}

TFMain *createMainWindowOn(const QString &databaseFile)
{
    auto *window = new TFMain;
    window->TimerConnect->stop();
    window->FDConnectionKovantis->setConnectionString(sqliteConnectionString(databaseFile));
    return window;
}
