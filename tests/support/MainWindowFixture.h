#pragma once

#include <QString>

class QDate;
class TFMain;

// A main window set to connect to an ACS database file, as after "Соединить", without the start's
// connect timer (which would show the connection dialog); not shown yet.
TFMain *createMainWindowOn(const QString &databaseFile);

// Opens the search dialog from the shown main window, sets the last name, the events mode and the
// event days (the other criteria as the dialog holds them) and presses "Поиск".
void searchFromDialog(TFMain *window, const QString &lastName, bool events, const QDate &from, const QDate &to);
