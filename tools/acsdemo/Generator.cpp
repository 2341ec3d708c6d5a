/*
 * Builds the demo database in a temporary file beside the output and renames it into place once it
 * is complete. generate checks the destination, creates the temporary file and hands an SqliteFile
 * on it to fill. fill loads the schema, then writes the site, the people and the events in one
 * transaction with one Random seeded from the options. If anything throws before the rename, the
 * QTemporaryFile still owns the temporary file and deletes it.
 */
#include "Generator.h"

#include "Events.h"
#include "Options.h"
#include "OutputPath.h"
#include "People.h"
#include "Pictures.h"
#include "Random.h"
#include "Site.h"
#include "SqliteFile.h"

#include <filesystem>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <stdexcept>

namespace acsdemo {

namespace {

QByteArray schema()
{
    QFile file(QStringLiteral(":/acsdemo/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the schema resource is missing");
    return file.readAll();
}

Summary fill(SqliteFile &file, const Options &options)
{
    // Nothing here needs to survive a crash: the file is renamed into place only at the end.
    file.exec("PRAGMA journal_mode = OFF");
    file.exec("PRAGMA synchronous = OFF");
    file.exec("PRAGMA locking_mode = EXCLUSIVE");
    // A negative cache_size is in KiB, so this asks SQLite for 64 MiB of page cache.
    file.exec("PRAGMA cache_size = -65536");
    file.exec("BEGIN");
    // The script returned here runs only after all rows are written.
    const QByteArray indexes = file.runScript(schema(), true);

    // One Random serves the site, the people and the events, in that order. Changing the order or
    // the number of draws changes all later data for the same seed.
    Random random(options.seed);
    // The period ends on until, inclusive: with until on day 31 and 7 days, firstDay is day 25.
    const QDate firstDay = options.until.addDays(1 - options.days);
    const Site site = writeSite(file, random, options.until);
    std::vector<Person> people;
    people.reserve(std::size_t(options.employees));
    {
        Pictures pictures;
        PeopleWriter writer(file, random, site, pictures, firstDay, options.days);
        for (int i = 0; i < options.employees; ++i)
            people.push_back(writer.write(i));
    }
    Summary summary;
    summary.employees = options.employees;
    summary.events = EventWriter(file, random, site, people, firstDay, options.days).write();

    file.runScript(indexes, false);
    file.exec("ANALYZE");
    file.exec("COMMIT");
    return summary;
}

} // namespace

Summary generate(const Options &options)
{
    const QFileInfo target(options.out);
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        throw std::runtime_error("the folder " + QDir::toNativeSeparators(folder.path()).toStdString() +
                                 " does not exist");
    if (const QString problem = outputPathProblem(options.out); !problem.isEmpty())
        throw std::runtime_error(problem.toStdString());

    // The temporary file goes in the target's folder so the rename stays on one file system.
    // QTemporaryFile replaces the XXXXXX with a unique part.
    QTemporaryFile temporary(folder.filePath(QStringLiteral(".%1.XXXXXX.part").arg(target.fileName())));
    if (!temporary.open())
        throw std::runtime_error("cannot create a file in " + folder.path().toStdString() + ": " +
                                 temporary.errorString().toStdString());
    temporary.close();

    Summary summary;
    {
        SqliteFile file(temporary.fileName());
        summary = fill(file, options);
        file.close();
    }
    // Sets owner read/write and read for group and others, because QTemporaryFile creates its file
    // readable by the owner only.
    QFile::setPermissions(temporary.fileName(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // Again just before the rename: something may have been put there while the database was built.
    if (const QString problem = outputPathProblem(options.out); !problem.isEmpty())
        throw std::runtime_error(problem.toStdString());
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(temporary.fileName()).toStdString(),
                            QFile::encodeName(target.absoluteFilePath()).toStdString(), error);
    if (error)
        throw std::runtime_error("cannot write " + options.out.toStdString() + ": " + error.message());
    // Auto-removal is turned off only after a successful rename.
    temporary.setAutoRemove(false);
    return summary;
}

} // namespace acsdemo
