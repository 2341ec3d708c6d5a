/*
 * Holds the fault settings used in tests, set from command-line options or from lines read while
 * the server runs. A mutex guards them, and requests read them through current() and now().
 * applyFaultOption changes one FaultSettings for one option. applyLine splits a line into name and
 * value and applies it to a copy, which it stores only when the option is accepted, so a bad line
 * leaves the earlier settings in force. now() answers the configured time, or the system clock
 * when none is set.
 */
#include "Faults.h"

namespace tdsd {

namespace {

const QString kDropAfterRows = QStringLiteral("--drop-after-rows");
const QString kStallSeconds = QStringLiteral("--stall-seconds");
const QString kErrorNumber = QStringLiteral("--error-number");
const QString kRefuseLogins = QStringLiteral("--refuse-logins");
const QString kFaultOn = QStringLiteral("--fault-on");
const QString kClearFaults = QStringLiteral("--clear-faults");
const QString kNow = QStringLiteral("--now");

} // namespace

bool FaultSettings::appliesTo(const QString &statementText) const
{
    // An empty faultOn applies the request faults to every statement. Otherwise the statement must
    // contain the text in any case.
    return faultOn.isEmpty() || statementText.contains(faultOn, Qt::CaseInsensitive);
}

bool isFaultOption(const QString &name)
{
    return name == kDropAfterRows || name == kStallSeconds || name == kErrorNumber || name == kRefuseLogins ||
           name == kFaultOn || name == kClearFaults || name == kNow;
}

bool faultOptionTakesValue(const QString &name)
{
    // --refuse-logins and --clear-faults are the options that take no value.
    return name == kDropAfterRows || name == kStallSeconds || name == kErrorNumber || name == kFaultOn || name == kNow;
}

// consumedValue tells the caller whether the value was used. It stays false for the two flag
// options, which lets applyLine reject a value given to them. The flags are handled before the
// unknown-name check.
bool applyFaultOption(FaultSettings &settings, const QString &name, const QString &value, bool *consumedValue,
                      QString *error)
{
    *consumedValue = false;
    if (name == kRefuseLogins) {
        settings.refuseLogins = true;
        return true;
    }
    if (name == kClearFaults) {
        const QDateTime now = settings.now; // the clock is no fault
        settings = FaultSettings();
        settings.now = now;
        return true;
    }
    if (!isFaultOption(name)) {
        *error = QStringLiteral("unknown option %1").arg(name);
        return false;
    }
    *consumedValue = true;
    bool ok = false;
    if (name == kFaultOn) {
        settings.faultOn = value;
        return true;
    }
    if (name == kNow) {
        // An empty value gives the system clock back.
        const QDateTime now = QDateTime::fromString(value, Qt::ISODateWithMs);
        if (!value.isEmpty() && !now.isValid()) {
            *error =
                QStringLiteral("%1 needs a date and time as yyyy-MM-ddTHH:mm:ss[.zzz], not \"%2\"").arg(name, value);
            return false;
        }
        settings.now = now;
        return true;
    }
    // The accepted ranges are at least 0 rows, 0 to 3600 seconds, and an error number of at least
    // 0. A rejected value leaves the setting as it was and sets the error.
    if (name == kDropAfterRows) {
        const qint64 rows = value.toLongLong(&ok);
        ok = ok && rows >= 0;
        if (ok)
            settings.dropAfterRows = rows;
    } else if (name == kStallSeconds) {
        const double seconds = value.toDouble(&ok);
        ok = ok && seconds >= 0 && seconds <= 3600;
        if (ok)
            settings.stallSeconds = seconds;
    } else if (name == kErrorNumber) {
        const int number = value.toInt(&ok);
        ok = ok && number >= 0;
        if (ok)
            settings.errorNumber = number;
    }
    if (!ok)
        *error = QStringLiteral("%1 needs a number of 0 or more, not \"%2\"").arg(name, value);
    return ok;
}

QString faultOptionsHelp()
{
    return QStringLiteral("Faults, for tests (also accepted while running, one option per line on standard input;\n"
                          "a line applies to the requests that arrive after it; the value is the rest of the line):\n"
                          "  --drop-after-rows N   close the connection once N rows of an answer have been sent\n"
                          "                        (an answer of N rows or fewer completes)\n"
                          "  --stall-seconds S     wait S seconds before answering a request; an ATTENTION that\n"
                          "                        arrives meanwhile cancels it and is acknowledged\n"
                          "  --error-number N      answer each request with ERROR N instead of running it: 1205 is\n"
                          "                        SQL Server's deadlock victim message (class 13, state 51), other\n"
                          "                        numbers a generic text (class 16)\n"
                          "  --fault-on TEXT       apply the three request faults above only to requests whose\n"
                          "                        statement text contains TEXT (any case), e.g. \"FROM Log\"\n"
                          "  --refuse-logins       fail every login as a paused SQL Server does: ERROR 17142\n"
                          "                        (class 14) \"SQL Server service has been paused. No new\n"
                          "                        connections will be allowed...\", then close the connection\n"
                          "  --clear-faults        (standard input only) switch every fault off\n"
                          "  --now DATETIME        GETDATE() answers this time (yyyy-MM-ddTHH:mm:ss[.zzz]) instead of\n"
                          "                        the system clock; an empty value on standard input restores it\n");
}

Faults::Faults(const FaultSettings &initial)
    : m_settings(initial)
{}

FaultSettings Faults::current() const
{
    const std::lock_guard lock(m_mutex);
    // The settings are returned as a copy, so a request keeps one consistent set even if a line
    // changes them meanwhile.
    return m_settings;
}

QDateTime Faults::now() const
{
    const std::lock_guard lock(m_mutex);
    return m_settings.now.isValid() ? m_settings.now : QDateTime::currentDateTime();
}

bool Faults::applyLine(const QString &line, QString *error)
{
    const QString trimmed = line.trimmed();
    // "--name value" or "--name=value"; the value is the rest of the line.
    qsizetype split = 0;
    // The name ends at the first space or '='. For example "--stall-seconds=2.5" gives the name
    // "--stall-seconds" and the value "2.5", while "--refuse-logins" alone gives an empty value.
    // An empty line gives an empty name and is rejected as unknown.
    while (split < trimmed.size() && !trimmed[split].isSpace() && trimmed[split] != QLatin1Char('='))
        ++split;
    const QString name = trimmed.left(split);
    const QString value = trimmed.mid(split + 1).trimmed();
    // The lock is held from the copy to the store, so two lines applied at once cannot lose each
    // other's change.
    const std::lock_guard lock(m_mutex);
    FaultSettings changed = m_settings;
    bool consumed = false;
    if (!applyFaultOption(changed, name, value, &consumed, error))
        return false;
    // A flag given a value, such as "--refuse-logins yes", is rejected before the changed copy is
    // stored, so the flag stays off.
    if (!consumed && !value.isEmpty()) {
        *error = QStringLiteral("%1 takes no value").arg(name);
        return false;
    }
    m_settings = changed;
    return true;
}

} // namespace tdsd
