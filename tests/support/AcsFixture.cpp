/*
 * Builds throwaway SQLite files for tests: it deletes any old file, registers the custom
 * functions, runs the schema and then each script in order, and closes the file. Any failure ends
 * the process through qFatal.
 */
#include "support/AcsFixture.h"

#include "db/SqliteAcsFunctions.h"

#include <QFile>
#include <QTest>
#include <sqlite3.h>

QString sourceFileText(const QString &relativePath)
{
    // The source-tree path is a macro joined to the literal at compile time, so relative paths do
    // not depend on the working directory.
    QFile file(QStringLiteral(VELMORA_SOURCE_DIR "/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return QString::fromUtf8(file.readAll());
}

QString createAcsFixture(const QString &path, const QStringList &scripts)
{
    // Starting from an empty file keeps an earlier run's tables from clashing with the schema.
    QFile::remove(path);
    sqlite3 *handle = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &handle) != SQLITE_OK)
        qFatal("cannot create %s", qPrintable(path));
    QString problem;
    if (!db::registerAcsFunctions(handle, &problem))
        qFatal("cannot register the ACS functions: %s", qPrintable(problem));
    QStringList texts{sourceFileText(QStringLiteral("tools/acsdemo/schema.sql"))};
    for (const QString &script : scripts)
        texts << (script.endsWith(QLatin1String(".sql")) ? sourceFileText(QStringLiteral("tests/fixtures/") + script)
                                                         : script);
    for (const QString &text : texts) {
        char *error = nullptr;
        // sqlite3_exec runs every statement of the text in turn and stops at the first error.
        if (sqlite3_exec(handle, text.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
            qFatal("fixture SQL failed: %s", error);
    }
    sqlite3_close(handle);
    return path;
}
