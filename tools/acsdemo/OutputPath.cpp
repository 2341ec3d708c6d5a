/*
 * Decides whether --out may be used by looking at the path on disk without following a symbolic
 * link. An empty text means nothing exists there or it is a regular file; anything else gives a
 * message naming the path.
 */
#include "OutputPath.h"

#include <QFile>
#include <filesystem>

namespace acsdemo {

QString outputPathProblem(const QString &path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // symlink_status: the link itself, not what it points to.
    const fs::file_status status = fs::symlink_status(QFile::encodeName(path).toStdString(), error);
    switch (status.type()) {
    case fs::file_type::not_found:
    case fs::file_type::regular:
        return {};
    case fs::file_type::directory:
        return QStringLiteral("--out %1 is a folder, not a file").arg(path);
    case fs::file_type::symlink:
        return QStringLiteral("--out %1 is a symbolic link; give the path of a regular file").arg(path);
    // symlink_status reports none when the lookup itself failed, so the error code explains why.
    case fs::file_type::none:
        return QStringLiteral("--out %1 cannot be examined: %2").arg(path, QString::fromStdString(error.message()));
    default:
        return QStringLiteral("--out %1 is not a regular file (a FIFO, socket or device); it is left alone")
            .arg(path);
    }
}

} // namespace acsdemo
