#include "support/MainWindowFixture.h"

#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "main/UMain.h"

#include <QTimer>

TFMain *createMainWindowOn(const QString &databaseFile)
{
    auto *window = new TFMain;
    window->TimerConnect->stop();
    window->FDConnectionKovantis->setConnectionString(db::sqliteConnectionString(databaseFile));
    return window;
}
