#pragma once

#include <cstdint>
#include <optional>
#include <QDate>
#include <QString>
#include <QStringList>

namespace acsdemo {

// The command line of velmora-acsdemo.
struct Options
{
    QString out;
    int employees = 2000;
    int days = 60;
    std::uint64_t seed = 1;
    QDate until; // the last generated day

    static QString usage();
};

struct ParsedOptions
{
    std::optional<Options> options; // empty when the arguments are wrong or help was asked for
    bool help = false;
    QString error;
};

// Parses the arguments (the program name first). Without --until the last day is today. --out must
// name a regular file or a path where nothing exists yet (see outputPathProblem).
ParsedOptions parseOptions(const QStringList &arguments, QDate today);

} // namespace acsdemo
