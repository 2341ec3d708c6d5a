#pragma once

#include <QDateTime>
#include <QString>

// The window tests run twice: on the ACS database file directly, and over the SQL Server path
// (Qt's ODBC plugin, unixODBC, FreeTDS and velmora-tdsd serving the same file). The second run is
// the same executable with VELMORA_TEST_SERVER=tdsd in its environment.

// True in the run over the SQL Server path.
bool overSqlServerPath();

// The connection string that reaches this ACS database file in the current run: the file itself, or
// velmora-tdsd serving it (started on first use for that file, stopped when the application ends).
// Fails the test process when the server cannot start, since every later check would be meaningless.
QString testConnectionString(const QString &databaseFile);

// Requests (SQL batches and procedure calls) the server of this file has received so far, every
// connection together: the round trips of the SQL Server path. -1 when no server serves the file.
int testServerRequests(const QString &databaseFile);

// The time the servers' GETDATE() answers from now on, as the test's clock (TestEnvironment::setNow);
// an invalid date-time gives them the system clock again.
void setTestServersNow(const QDateTime &now);
