/*
 * Reads and writes the program's own connection string and turns its fields into an ODBC
 * connection string for SQL Server. parseConnectionString reads back what buildConnectionString
 * writes: values that need it are wrapped in braces with '}' doubled, and the parser undoes that.
 * odbcConnectionString quotes each field by the rules of the chosen driver, FreeTDS being
 * stricter, and splits the server address for FreeTDS. It then appends fixed attributes. A value
 * that cannot be passed on unchanged raises DbError naming the field, instead of being altered.
 */
#include "db/ConnectionString.h"

#include "db/DbError.h"

namespace db {

namespace {

// Field captions that name the offending value in odbcConnectionString's errors; kDamaged prefixes
// every parse error.
const QString kFieldDriver = QStringLiteral("Драйвер ODBC");
const QString kFieldServer = QStringLiteral("Сервер");
const QString kFieldDatabase = QStringLiteral("База данных");
const QString kFieldLogin = QStringLiteral("Логин");
const QString kFieldPassword = QStringLiteral("Пароль");
const QString kDamaged = QStringLiteral("Строка подключения повреждена: %1");

bool hasBlankAtEdge(const QString &value)
{
    // Only whitespace at the first or last character counts; an empty value never does.
    return !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
}

// Braces as ODBC defines them, also used by our own format: '}' inside is doubled.
QString quoteDoublingBraces(const QString &value, bool always)
{
    // Without braces these characters would split or shift what the parser reads back: "a;b"
    // becomes "{a;b}" and "x}y" becomes "{x}}y}".
    const bool needsBraces = always || value.contains(u';') || value.contains(u'{') || value.contains(u'}') ||
                             value.contains(u'=') || hasBlankAtEdge(value);
    if (!needsBraces)
        return value;
    QString inner = value;
    inner.replace(u'}', QStringLiteral("}}"));
    return u'{' + inner + u'}';
}

// FreeTDS ends a braced value at the first '}' followed by ';' and keeps "}}" as it is, while the
// driver manager in front of it (unixODBC; Windows' own likewise) ends it at the first single '}'
// and undoubles "}}". Both agree on where the value ends only when it has no "};" and its '}' come
// in runs of even length. Otherwise the driver manager would read the rest as further attributes,
// a DRIVER among them that it would load.
bool bothReadSameBracedEnd(const QString &value)
{
    if (value.contains(QStringLiteral("};")))
        return false;
    // Counts each run of '}': in "a}}b" the run of two is even and passes, in "a}b" the single '}'
    // fails, and a trailing "}}}" fails at the final check.
    qsizetype run = 0;
    for (const QChar c : value) {
        if (c == u'}') {
            ++run;
        } else {
            if (run % 2 != 0)
                return false;
            run = 0;
        }
    }
    return run % 2 == 0;
}

QString quoteForFreeTds(const QString &value, const QString &field, bool always)
{
    // Unlike the general rule, '=' and a '{' after the first character need no braces here, and
    // the value goes inside the braces unchanged, with no doubling.
    const bool needsBraces =
        always || value.contains(u';') || value.startsWith(u'{') || hasBlankAtEdge(value);
    if (!needsBraces)
        return value;
    if (!bothReadSameBracedEnd(value)) {
        throw DbError(QStringLiteral("Значение поля «%1» нельзя передать драйверу FreeTDS без искажения: "
                                     "если в значении есть «;», «{» в начале или пробел по краям, "
                                     "знак «}» в нём допустим только парой «}}» и не перед «;».")
                          .arg(field));
    }
    return u'{' + value + u'}';
}

void checkReachesDriver(const QString &value, const QString &field)
{
    // A NUL character is refused for any driver.
    if (value.contains(QChar(0)))
        throw DbError(QStringLiteral("Значение поля «%1» содержит нулевой символ.").arg(field));
    // QODBC takes any connection string that contains ".dsn" for the name of a file DSN.
    if (value.contains(QStringLiteral(".dsn"), Qt::CaseInsensitive)) {
        throw DbError(QStringLiteral("Значение поля «%1» нельзя передать через драйвер ODBC Qt: "
                                     "строку подключения с текстом «.dsn» он принимает за имя файла DSN.")
                          .arg(field));
    }
}

bool isFreeTds(const QString &odbcDriver)
{
    // Either word anywhere in the driver name, in any case, selects the FreeTDS rules.
    return odbcDriver.contains(QStringLiteral("freetds"), Qt::CaseInsensitive) ||
           odbcDriver.contains(QStringLiteral("tdsodbc"), Qt::CaseInsensitive);
}

bool isPortNumber(const QString &text)
{
    // At most five ASCII digits with a value from 1 to 65535, so "0", "65536" and "+80" all fail.
    if (text.isEmpty() || text.size() > 5)
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    const int port = text.toInt();
    return port >= 1 && port <= 65535;
}

struct ServerAddress {
    QString host; // host, or host\instance
    QString port; // empty unless given
};

// FreeTDS wants SERVER=host;PORT=n rather than SQL Server's "host,port" (older versions do not
// understand the comma at all), resolves the host by DNS and knows no alias for the local computer.
ServerAddress freeTdsAddress(const QString &server)
{
    ServerAddress address{server.trimmed(), {}};
    if (address.host.startsWith(QStringLiteral("tcp:"), Qt::CaseInsensitive))
        address.host.remove(0, 4);
    // Only the last comma splits. For example, "tcp:db1\SQL,1433" gives port "1433" and host
    // "db1\SQL", which the backslash check then cuts to "db1".
    const qsizetype comma = address.host.lastIndexOf(u',');
    if (comma >= 0) {
        const QString port = address.host.mid(comma + 1).trimmed();
        if (!isPortNumber(port)) {
            throw DbError(
                QStringLiteral("Неверный номер порта «%1» в адресе сервера «%2»: нужно число от 1 до 65535.")
                    .arg(port, server));
        }
        address.port = port;
        address.host.truncate(comma);
        address.host = address.host.trimmed();
        // An explicit port wins over an instance name, as with Microsoft's drivers.
        const qsizetype backslash = address.host.indexOf(u'\\');
        if (backslash >= 0)
            address.host.truncate(backslash);
    }
    // Only the name before any backslash is replaced, so ".\SQL" becomes "localhost\SQL";
    // "(local)" matches in any case.
    const qsizetype nameEnd = address.host.indexOf(u'\\');
    const QString name = nameEnd >= 0 ? address.host.left(nameEnd) : address.host;
    if (name == QStringLiteral(".") || name.compare(QStringLiteral("(local)"), Qt::CaseInsensitive) == 0)
        address.host.replace(0, name.size(), QStringLiteral("localhost"));
    return address;
}

void assignField(ConnectionParams &params, const QString &key, const QString &value)
{
    // Keys compare without regard to case, so "server=" fills the server field like "Server=".
    const auto is = [&key](const char *name) {
        return key.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0;
    };
    // Unknown keys fall through and are ignored; a key given twice keeps its last value.
    if (is("Server"))
        params.server = value;
    else if (is("Database"))
        params.database = value;
    else if (is("User_Name"))
        params.userName = value;
    else if (is("Password"))
        params.password = value;
    else if (is("DriverID"))
        params.driverId = value;
}

} // namespace

QString sqliteConnectionString(const QString &file)
{
    ConnectionParams params;
    // A SQLite database file travels in the server field.
    params.server = file;
    params.driverId = QStringLiteral("SQLite");
    return buildConnectionString(params);
}

QString buildConnectionString(const ConnectionParams &params)
{
    // Every field is written, an empty one as "Key=".
    return QStringLiteral("Server=%1;Database=%2;User_Name=%3;Password=%4;DriverID=%5")
        .arg(quoteDoublingBraces(params.server, false), quoteDoublingBraces(params.database, false),
             quoteDoublingBraces(params.userName, false), quoteDoublingBraces(params.password, false),
             quoteDoublingBraces(params.driverId, false));
}

ConnectionParams parseConnectionString(const QString &text)
{
    ConnectionParams params;
    qsizetype pos = 0;
    while (pos < text.size()) {
        // Separators and blanks between entries are skipped, so "; ;Server=a" reads as "Server=a".
        if (text[pos] == u';' || text[pos].isSpace()) {
            ++pos;
            continue;
        }
        const qsizetype equals = text.indexOf(u'=', pos);
        if (equals < 0)
            throw DbError(kDamaged.arg(QStringLiteral("в ней есть часть без знака «=».")));
        // The key is trimmed; an unbraced value below is not.
        const QString key = text.mid(pos, equals - pos).trimmed();
        pos = equals + 1;
        QString value;
        // For example, "{a}};b}" reads 'a', takes "}}" as one '}', keeps ';' and 'b', and stops at
        // the single closing '}', giving "a};b".
        if (pos < text.size() && text[pos] == u'{') {
            for (++pos;; ++pos) {
                if (pos >= text.size()) {
                    throw DbError(
                        kDamaged.arg(QStringLiteral("значение «%1» не закрыто фигурной скобкой.").arg(key)));
                }
                if (text[pos] == u'}') {
                    if (pos + 1 < text.size() && text[pos + 1] == u'}') {
                        ++pos;
                    } else {
                        ++pos;
                        break;
                    }
                }
                value += text[pos];
            }
            // After the closing brace only blanks may come before ';' or the end, so "{x}y" is
            // refused.
            while (pos < text.size() && text[pos].isSpace())
                ++pos;
            if (pos < text.size() && text[pos] != u';') {
                throw DbError(
                    kDamaged.arg(QStringLiteral("после значения «%1» в фигурных скобках нет «;».").arg(key)));
            }
        } else {
            // An unbraced value runs to the next ';' or the end of the text.
            qsizetype semicolon = text.indexOf(u';', pos);
            if (semicolon < 0)
                semicolon = text.size();
            value = text.mid(pos, semicolon - pos);
            pos = semicolon;
        }
        assignField(params, key, value);
    }
    return params;
}

QString odbcConnectionString(const ConnectionParams &params, const QString &odbcDriver)
{
    // A blank driver setting falls back to the platform default; the resulting name decides the
    // quoting of every attribute.
    const QString driver = odbcDriver.trimmed().isEmpty() ? defaultOdbcDriver() : odbcDriver.trimmed();
    const bool freeTds = isFreeTds(driver);
    const auto attribute = [freeTds](const char *key, const QString &value, const QString &field,
                                     bool alwaysBraced = false) {
        checkReachesDriver(value, field);
        const QString quoted =
            freeTds ? quoteForFreeTds(value, field, alwaysBraced) : quoteDoublingBraces(value, alwaysBraced);
        return QLatin1StringView(key) + u'=' + quoted + u';';
    };

    // DRIVER is always braced, e.g. "DRIVER={FreeTDS};".
    QString text = attribute("DRIVER", driver, kFieldDriver, true);
    if (freeTds) {
        const ServerAddress address = freeTdsAddress(params.server);
        text += attribute("SERVER", address.host, kFieldServer);
        if (!address.port.isEmpty())
            text += QStringLiteral("PORT=") + address.port + u';';
    } else {
        text += attribute("SERVER", params.server, kFieldServer);
    }
    text += attribute("DATABASE", params.database, kFieldDatabase);
    text += attribute("UID", params.userName, kFieldLogin);
    text += attribute("PWD", params.password, kFieldPassword);
    if (freeTds)
        text += QStringLiteral("TDS_Version=7.4;ClientCharset=UTF-8;");
    // Appended whatever the driver.
    text += QStringLiteral("ApplicationIntent=ReadOnly;");
    return text;
}

QString defaultOdbcDriver()
{
#ifdef Q_OS_WIN
    return QStringLiteral("ODBC Driver 17 for SQL Server");
#else
    // Off Windows the default is FreeTDS, which selects the FreeTDS quoting and address handling
    // above.
    return QStringLiteral("FreeTDS");
#endif
}

} // namespace db
