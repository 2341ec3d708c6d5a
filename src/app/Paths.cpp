/*
 * Resolves the program's folders and files from the executable's folder, or from a folder set in
 * its place. Data paths are built on top of applicationFolder, so one override moves them all.
 */
#include "app/Paths.h"

#include <QCoreApplication>
#include <QDir>

namespace app {

namespace {
QString &overriddenFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString Paths::applicationFolder()
{
    const QString &folder = overriddenFolder();
    // An empty override means none, so the executable's folder is used.
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

QString Paths::dataFolder()
{
    return QDir(applicationFolder()).filePath(QStringLiteral("program_files"));
}

QString Paths::settingsFile()
{
    return dataFile(QStringLiteral("set.ini"));
}

QString Paths::dataFile(const QString &name)
{
    return QDir(dataFolder()).filePath(name);
}

void Paths::setApplicationFolder(const QString &folder)
{
    overriddenFolder() = folder;
}

} // namespace app
