/*
 * Turns the program's arguments into Options. The checks run one at a time and stop at the first
 * problem, so a ParsedOptions holds either options, a help request or exactly one error text. The
 * order is fixed: parser errors, help, stray positional arguments, repeated options, then --out,
 * --employees, --days, --seed and --until. Any option that is not given keeps its default from
 * Options.
 */
#include "Options.h"

#include "OutputPath.h"

#include <QCommandLineParser>

namespace acsdemo {

namespace {

constexpr int maxEmployees = 1'000'000;
// Ten years of 366 days each, which gives 3660.
constexpr int maxDays = 10 * 366;

// A whole number from 1 to max, written in plain decimal digits.
std::optional<int> positive(const QString &text, int max)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    // The '+' sign is refused here, and zero or negative values fail the lower bound. For example
    // '0' and '-5' give nullopt, and 1000001 for --employees is above its bound.
    if (!ok || value < 1 || value > max || text.startsWith(u'+'))
        return std::nullopt;
    return int(value);
}

} // namespace

QString Options::usage()
{
    return QStringLiteral("Usage: velmora-acsdemo --out FILE [--employees N] [--days D] [--seed S] [--until "
                          "YYYY-MM-DD]\n"
                          "Writes a demo Kovantis ACS database (SQLite) to FILE: N employees (default 2000, "
                          "at most %1)\n"
                          "and their pass events over the D days (default 60, at most %2) ending on --until "
                          "(default today).\n"
                          "The same arguments give the same file; S is a number from 0 to "
                          "18446744073709551615 (default 1).\n")
        .arg(maxEmployees)
        .arg(maxDays);
}

ParsedOptions parseOptions(const QStringList &arguments, QDate today)
{
    QCommandLineParser parser;
    const QCommandLineOption out(QStringLiteral("out"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption employees(QStringLiteral("employees"), QString(), QStringLiteral("N"));
    const QCommandLineOption days(QStringLiteral("days"), QString(), QStringLiteral("D"));
    const QCommandLineOption seed(QStringLiteral("seed"), QString(), QStringLiteral("S"));
    const QCommandLineOption until(QStringLiteral("until"), QString(), QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions({out, employees, days, seed, until, help});

    ParsedOptions result;
    if (!parser.parse(arguments)) {
        result.error = parser.errorText();
        return result;
    }
    if (parser.isSet(help)) {
        result.help = true;
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.error = QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst());
        return result;
    }
    // QCommandLineParser keeps every occurrence of an option, and value() returns only the last
    // one. Repeats are therefore refused here rather than quietly taking one value. --help is left
    // out of the loop because it carries no value.
    for (const auto *option : {&out, &employees, &days, &seed, &until}) {
        if (parser.values(*option).size() > 1) {
            result.error = QStringLiteral("--%1 is given more than once").arg(option->names().constFirst());
            return result;
        }
    }

    Options options;
    options.out = parser.value(out);
    if (options.out.isEmpty()) {
        result.error = QStringLiteral("--out FILE is required");
        return result;
    }
    // This runs before the numeric checks, so a bad path is reported even when other options are
    // also wrong.
    if (const QString problem = outputPathProblem(options.out); !problem.isEmpty()) {
        result.error = problem;
        return result;
    }
    if (parser.isSet(employees)) {
        const auto value = positive(parser.value(employees), maxEmployees);
        if (!value) {
            result.error = QStringLiteral("--employees must be a whole number from 1 to %1").arg(maxEmployees);
            return result;
        }
        options.employees = *value;
    }
    if (parser.isSet(days)) {
        const auto value = positive(parser.value(days), maxDays);
        if (!value) {
            result.error = QStringLiteral("--days must be a whole number from 1 to %1").arg(maxDays);
            return result;
        }
        options.days = *value;
    }
    if (parser.isSet(seed)) {
        bool ok = false;
        const QString text = parser.value(seed);
        // The seed is stored before it is checked, but on failure the whole result is dropped.
        // Both signs are refused, so only plain digits pass.
        options.seed = text.toULongLong(&ok);
        if (!ok || text.startsWith(u'+') || text.startsWith(u'-')) {
            result.error = QStringLiteral("--seed must be a whole number from 0 to 18446744073709551615");
            return result;
        }
    }
    options.until = today;
    if (parser.isSet(until)) {
        options.until = QDate::fromString(parser.value(until), Qt::ISODate);
        // The length test refuses any text that is not exactly ten characters, so only the full
        // YYYY-MM-DD form is accepted. Years before 1990 are refused too.
        if (!options.until.isValid() || parser.value(until).size() != 10 || options.until.year() < 1990) {
            result.error = QStringLiteral("--until must be a date from 1990-01-01 on, written as YYYY-MM-DD");
            return result;
        }
    }
    result.options = options;
    return result;
}

} // namespace acsdemo
