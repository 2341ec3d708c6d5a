#pragma once

#include "Faults.h"

#include <QString>
#include <QStringList>

namespace tdsd {

// The command line of velmora-tdsd.
struct ServerOptions
{
    QString databaseFile;
    QString login;
    QString password;
    QString databaseName = QStringLiteral("KovantisDB");
    int port = 0; // 0: a free port
    QString capturePath;
    QString collation = QStringLiteral("Cyrillic_General_CI_AS"); // the server's default collation
    FaultSettings faults;
};

struct ParsedCommandLine
{
    enum class Outcome { Run, Help, Error };
    Outcome outcome = Outcome::Run;
    ServerOptions options;
    QString error;
};

// Parses the arguments after the program name.
ParsedCommandLine parseCommandLine(const QStringList &arguments);
QString commandLineHelp();

} // namespace tdsd
