#pragma once

#include <QString>

class TFMain;

// A main window set to connect to an ACS database file, as after "Соединить", without the start's
// connect timer (which would show the connection dialog); not shown yet.
TFMain *createMainWindowOn(const QString &databaseFile);
