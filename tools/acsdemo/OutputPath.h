#pragma once

#include <QString>

namespace acsdemo {

// Why the database cannot be written at path, or an empty text when it can. The finished file is
// renamed over the target, which would replace a symbolic link, a FIFO or a device node with a regular
// file, so only a path where nothing exists yet or a regular file is accepted.
QString outputPathProblem(const QString &path);

} // namespace acsdemo
