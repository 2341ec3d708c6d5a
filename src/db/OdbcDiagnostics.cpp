/*
 * Collects an ODBC handle's diagnostic records by asking SQLGetDiagRecW for records 1, 2, ...
 * until a call does not succeed, which the driver signals with SQL_NO_DATA after the last record.
 * Each message is read into a wide buffer, enlarged once when it does not fit.
 */
#include "db/OdbcDiagnostics.h"

#include "db/OdbcApi.h"

#include <QStringList>
#include <vector>

namespace db {

QString odbcDiagnostics(short handleType, void *handle)
{
    if (!handle)
        return {};
    QStringList messages;
    for (SQLSMALLINT record = 1;; ++record) {
        // Five SQLSTATE characters and a terminator.
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        std::vector<SQLWCHAR> text(512);
        SQLRETURN r =
            SQLGetDiagRecW(handleType, handle, record, state, &native, text.data(), SQLSMALLINT(text.size()), &length);
        // length counts characters without the terminator, so a length at or above the buffer size
        // means the text was cut.
        if (r == SQL_SUCCESS_WITH_INFO && length >= SQLSMALLINT(text.size())) {
            // A message longer than the buffer: ask again with room for all of it.
            text.resize(size_t(length) + 1);
            r = SQLGetDiagRecW(handleType, handle, record, state, &native, text.data(), SQLSMALLINT(text.size()),
                               &length);
        }
        if (!SQL_SUCCEEDED(r))
            break;
        // Clamps length to the characters the buffer actually holds and treats a negative length
        // as zero.
        const qsizetype units = qBound(qsizetype(0), qsizetype(length), qsizetype(text.size()) - 1);
        messages << QString::fromUtf16(reinterpret_cast<const char16_t *>(text.data()), units);
    }
    return messages.join(u' ');
}

} // namespace db
