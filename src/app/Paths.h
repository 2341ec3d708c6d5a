#pragma once

#include <QString>

namespace app {

// Where the program keeps its files: the executable's folder and the data folder
// "program_files" under it. Tests point the application folder at a temporary folder.
class Paths
{
public:
    static QString applicationFolder();
    static QString dataFolder();
    static QString settingsFile();
    static QString dataFile(const QString &name);

    // Empty restores the executable's folder.
    static void setApplicationFolder(const QString &folder);
};

} // namespace app
