#pragma once

#include <mutex>
#include <optional>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tdsd {

// Faults a test switches on, from the command line or as lines on standard input.
struct FaultSettings
{
    std::optional<qint64> dropAfterRows; // close the connection after this many rows of an answer
    double stallSeconds = 0;             // wait before answering a request
    int errorNumber = 0;                 // answer a request with this ERROR instead
    bool refuseLogins = false;           // every LOGIN7 fails
    QString faultOn;                     // request faults only for statements containing this
    QDateTime now;                       // when valid, GETDATE() answers this instead of the clock

    // Whether the request faults (drop, stall, error) apply to a request of this statement text.
    bool appliesTo(const QString &statementText) const;
    bool hasRequestFault() const { return dropAfterRows || stallSeconds > 0 || errorNumber != 0; }
};

// Applies one fault option (`name` with its leading dashes) to `settings`. Returns false with a
// message for an unknown option or a bad value; *consumedValue tells whether `value` was used.
bool applyFaultOption(FaultSettings &settings, const QString &name, const QString &value, bool *consumedValue,
                      QString *error);
// The option names applyFaultOption knows, for the command line parser.
bool isFaultOption(const QString &name);
bool faultOptionTakesValue(const QString &name);
// The --help lines of the fault options.
QString faultOptionsHelp();

// The faults in force, shared by the sessions and changed by standard-input lines.
class Faults
{
public:
    explicit Faults(const FaultSettings &initial = {});

    FaultSettings current() const;
    // GETDATE()'s time: the --now setting, or the system clock.
    QDateTime now() const;
    // A line such as "--stall-seconds 3", "--fault-on FROM Log" or "--clear-faults": the value is
    // the rest of the line. False with a message when the line is not a fault option.
    bool applyLine(const QString &line, QString *error);

private:
    mutable std::mutex m_mutex;
    FaultSettings m_settings;
};

} // namespace tdsd
