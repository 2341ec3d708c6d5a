// ConnectionString: build then parse gives the same fields; parse then build parses back equal;
// our string never holds more than its five attributes; the ODBC string holds no attribute that was
// not put there, read either the way the driver manager reads it or the way FreeTDS does.
#include "FuzzAssert.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"

#include <QSet>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

QString consumeText(FuzzedDataProvider &input)
{
    const std::string bytes = input.ConsumeRandomLengthString(64);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// The keys of an attribute string. braceEndsAtSemicolon: FreeTDS ends a braced value at the first
// '}' followed by ';' and keeps "}}"; otherwise (driver managers, our own parser) the first single '}'
// ends it and "}}" stands for '}'.
QStringList attributeKeys(const QString &text, bool braceEndsAtSemicolon)
{
    QStringList keys;
    qsizetype pos = 0;
    while (pos < text.size()) {
        if (text[pos] == u';' || text[pos].isSpace()) {
            ++pos;
            continue;
        }
        const qsizetype equals = text.indexOf(u'=', pos);
        if (equals < 0) {
            keys << text.mid(pos).trimmed(); // a part without '=' still counts as something put there
            break;
        }
        keys << text.mid(pos, equals - pos).trimmed();
        pos = equals + 1;
        if (pos < text.size() && text[pos] == u'{') {
            for (++pos; pos < text.size(); ++pos) {
                if (text[pos] != u'}')
                    continue;
                if (braceEndsAtSemicolon) {
                    if (pos + 1 >= text.size() || text[pos + 1] == u';')
                        break;
                } else if (pos + 1 < text.size() && text[pos + 1] == u'}') {
                    ++pos;
                } else {
                    break;
                }
            }
        }
        const qsizetype semicolon = text.indexOf(u';', pos);
        pos = semicolon < 0 ? text.size() : semicolon + 1;
    }
    return keys;
}

void checkKeys(const QStringList &keys, const QStringList &allowed)
{
    QSet<QString> seen;
    for (const QString &key : keys) {
        FUZZ_ASSERT(allowed.contains(key, Qt::CaseInsensitive));
        FUZZ_ASSERT(!seen.contains(key.toUpper()));
        seen.insert(key.toUpper());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    db::ConnectionParams params;
    params.server = consumeText(input);
    params.database = consumeText(input);
    params.userName = consumeText(input);
    params.password = consumeText(input);
    params.driverId = input.ConsumeBool() ? QStringLiteral("MSSQL") : QStringLiteral("SQLite");
    const bool freeTds = input.ConsumeBool();
    const QString odbcDriver = freeTds ? QStringLiteral("FreeTDS") : consumeText(input);
    const QString arbitrary = consumeText(input);

    const QString built = db::buildConnectionString(params);
    FUZZ_ASSERT(db::parseConnectionString(built) == params);
    const QStringList ours{QStringLiteral("Server"), QStringLiteral("Database"), QStringLiteral("User_Name"),
                           QStringLiteral("Password"), QStringLiteral("DriverID")};
    const QStringList builtKeys = attributeKeys(built, false);
    FUZZ_ASSERT(builtKeys.size() == 5);
    checkKeys(builtKeys, ours);

    try {
        const db::ConnectionParams parsed = db::parseConnectionString(arbitrary);
        FUZZ_ASSERT(db::parseConnectionString(db::buildConnectionString(parsed)) == parsed);
    } catch (const db::DbError &) {
        // a damaged string is reported, not guessed at
    }

    try {
        const QString odbc = db::odbcConnectionString(params, odbcDriver);
        const QStringList allowed{QStringLiteral("DRIVER"),      QStringLiteral("SERVER"),
                                  QStringLiteral("PORT"),        QStringLiteral("DATABASE"),
                                  QStringLiteral("UID"),         QStringLiteral("PWD"),
                                  QStringLiteral("TDS_Version"), QStringLiteral("ClientCharset"),
                                  QStringLiteral("ApplicationIntent")};
        checkKeys(attributeKeys(odbc, false), allowed);
        if (freeTds)
            checkKeys(attributeKeys(odbc, true), allowed);
    } catch (const db::DbError &) {
        // a value that cannot reach the driver unchanged is refused
    }
    return 0;
}
