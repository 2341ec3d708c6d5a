/*
 * Turns the program arguments into ServerOptions in one ordered pass and produces the usage text.
 * Each argument is matched as help, as a fault option handed to the Faults helpers, as one of the
 * string options, or as --port. The first problem returns a ParsedCommandLine with Outcome::Error
 * and its message. Required values and the collation are checked only after every argument is
 * read, so argument order does not matter, and a repeated option keeps its last value.
 */
#include "ServerOptions.h"

#include "TdsCollation.h"

namespace tdsd {

namespace {

ParsedCommandLine failure(const QString &error)
{
    ParsedCommandLine parsed;
    parsed.outcome = ParsedCommandLine::Outcome::Error;
    parsed.error = error;
    return parsed;
}

} // namespace

ParsedCommandLine parseCommandLine(const QStringList &arguments)
{
    ParsedCommandLine parsed;
    ServerOptions &options = parsed.options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        // Both --name=value and --name value are accepted. The split happens only for arguments
        // that start with -- and have an = after the first character. For example, --fault-on=a=b
        // gives the name --fault-on and the value a=b.
        std::optional<QString> inlineValue;
        if (const qsizetype equals = name.indexOf(QLatin1Char('='));
            name.startsWith(QLatin1String("--")) && equals > 0) {
            inlineValue = name.mid(equals + 1);
            name = name.left(equals);
        }
        // Prefers the inline value. Otherwise it consumes the next argument by advancing i, so
        // that argument is never parsed as an option even if it starts with dashes. For example,
        // --login --port sets the login to the text --port.
        const auto takeValue = [&]() -> std::optional<QString> {
            if (inlineValue)
                return inlineValue;
            if (i + 1 < arguments.size())
                return arguments[++i];
            return std::nullopt;
        };
        // Help ends parsing at once, so any later bad arguments go unreported.
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            parsed.outcome = ParsedCommandLine::Outcome::Help;
            return parsed;
        }
        // Checked before isFaultOption, so this standard-input command is refused on the command
        // line.
        if (name == QLatin1String("--clear-faults"))
            return failure(QStringLiteral("--clear-faults is a standard-input command, not an option"));
        if (isFaultOption(name)) {
            bool consumed = false;
            QString error;
            if (!faultOptionTakesValue(name)) {
                applyFaultOption(options.faults, name, QString(), &consumed, &error);
                continue;
            }
            const std::optional<QString> value = takeValue();
            if (!value)
                return failure(QStringLiteral("%1 needs a value").arg(name));
            if (!applyFaultOption(options.faults, name, *value, &consumed, &error))
                return failure(error);
            continue;
        }
        // Maps each string option to the field it sets. A null target means either --port or an
        // unknown name.
        QString *target = name == QLatin1String("--database")   ? &options.databaseFile
                          : name == QLatin1String("--login")    ? &options.login
                          : name == QLatin1String("--password") ? &options.password
                          : name == QLatin1String("--db-name")  ? &options.databaseName
                          : name == QLatin1String("--capture")  ? &options.capturePath
                          : name == QLatin1String("--collation") ? &options.collation
                                                                : nullptr;
        // Unknown names are reported as typed, with any =value still attached, because
        // arguments[i] has not yet moved on at this point.
        if (!target && name != QLatin1String("--port"))
            return failure(QStringLiteral("unknown option \"%1\" (see --help)").arg(arguments[i]));
        const std::optional<QString> value = takeValue();
        if (!value)
            return failure(QStringLiteral("%1 needs a value").arg(name));
        if (target) {
            *target = *value;
            continue;
        }
        // The port must parse as a whole integer from 0 to 65535, where 0 asks for a free port.
        // Text such as 80x or 70000 fails here.
        bool ok = false;
        options.port = value->toInt(&ok);
        if (!ok || options.port < 0 || options.port > 65535)
            return failure(QStringLiteral("--port needs a port number from 0 to 65535, not \"%1\"").arg(*value));
    }
    // Only --database and --login must be given. --db-name has a default and fails only when set
    // to an empty value, as in --db-name=.
    if (options.databaseFile.isEmpty())
        return failure(QStringLiteral("--database FILE is required"));
    if (options.login.isEmpty())
        return failure(QStringLiteral("--login NAME is required"));
    if (options.databaseName.isEmpty())
        return failure(QStringLiteral("--db-name cannot be empty"));
    // The collation is compared case-insensitively against knownCollationNames, and the error
    // message lists those names joined with "or".
    if (!knownCollationNames().contains(options.collation, Qt::CaseInsensitive))
        return failure(QStringLiteral("--collation takes %1, not \"%2\"")
                           .arg(knownCollationNames().join(QLatin1String(" or ")), options.collation));
    return parsed;
}

QString commandLineHelp()
{
    // The fault options' lines from faultOptionsHelp sit between the main options and the
    // exit-code note.
    return QStringLiteral("Usage: velmora-tdsd --database FILE --login NAME --password TEXT [options]\n"
                          "\n"
                          "A SQL Server stand-in for tests: serves one ACS database file (SQLite) over TDS 7.4\n"
                          "on 127.0.0.1, read only, with SQL Server login. Prints \"listening on 127.0.0.1:PORT\"\n"
                          "as its first line, serves clients until SIGTERM or until its standard input closes,\n"
                          "then exits with 0.\n"
                          "\n"
                          "  --database FILE       the ACS database file to serve (required)\n"
                          "  --login NAME          the SQL Server login clients must use (required)\n"
                          "  --password TEXT       that login's password (empty when omitted)\n"
                          "  --db-name NAME        the database name clients connect to (default KovantisDB);\n"
                          "                        another name in a login fails with error 4060\n"
                          "  --port N              the TCP port on 127.0.0.1; 0 (default) picks a free one\n"
                          "  --collation NAME      the server's default collation: Cyrillic_General_CI_AS\n"
                          "                        (default) or Latin1_General_CI_AS, whose code page turns\n"
                          "                        the Cyrillic letters of plain '...' literals into \"?\"\n"
                          "  --capture FILE        append every login and request received (batch text, RPC\n"
                          "                        procedure with its parameters' types and values) to FILE\n"
                          "  --help                this text\n"
                          "\n") +
           faultOptionsHelp() + QStringLiteral("\nBad options end the program with a message and exit code 2.\n");
}

} // namespace tdsd
