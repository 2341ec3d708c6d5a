/*
 * Reads each field of a row with SQLGetData, choosing the C type from the column's ODBC SQL type.
 * OdbcRow::read creates a Reader for columns 1, 2, ... in turn, reading each once in increasing
 * order, as plain SQLGetData requires. Reader::read dispatches on the type. The text and bytes
 * readers fetch long values in pieces, and value() reads fixed C structures. Errors travel through
 * the shared error string: failed() writes the driver's message there, and OdbcRow::read stops
 * once it is no longer empty.
 */
#include "db/OdbcRow.h"

#include "db/OdbcApi.h"
#include "db/OdbcDiagnostics.h"

#include <array>
#include <QDateTime>
#include <QtEndian>

namespace db {

namespace {

// text() appends SQLWCHAR buffers as QChar, which holds only when both are 16 bits.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager's SQLWCHAR is UTF-16");

// SQL Server's time(n) (SQL_SS_TIME2), read as its 12-byte structure: hour, minute, second (16 bits
// each), 16 bits of padding, fraction in nanoseconds.
constexpr SQLSMALLINT kSqlServerTime = -154;

QString driverMessage(SQLHSTMT statement)
{
    const QString text = odbcDiagnostics(SQL_HANDLE_STMT, statement);
    return text.isEmpty() ? QStringLiteral("Не удалось прочитать поле ответа сервера") : text;
}

struct Reader
{
    SQLHSTMT statement;
    SQLUSMALLINT column;
    QString *error;

    // SQL_NO_DATA means an earlier call already returned the rest of the field, so it is not an
    // error.
    bool failed(SQLRETURN r) const
    {
        if (SQL_SUCCEEDED(r) || r == SQL_NO_DATA)
            return false;
        *error = driverMessage(statement);
        return true;
    }

    QVariant text() const
    {
        QString value(0, Qt::Uninitialized);
        std::array<SQLWCHAR, 2048> buffer;
        // BufferLength is in bytes, 4096 here, although the buffer holds 2048 UTF-16 units.
        constexpr SQLLEN capacity = SQLLEN(sizeof(buffer));
        while (true) {
            SQLLEN indicator = 0;
            const SQLRETURN r = SQLGetData(statement, column, SQL_C_WCHAR, buffer.data(), capacity, &indicator);
            if (r == SQL_NO_DATA)
                break;
            if (failed(r))
                return {};
            if (indicator == SQL_NULL_DATA)
                return QVariant(QMetaType::fromType<QString>());
            // A piece that did not fit fills the buffer but for its terminating zero.
            const bool more = indicator == SQL_NO_TOTAL || indicator >= capacity;
            // indicator counts the bytes still to come. For 5000 characters (10000 bytes), the
            // calls give 2047, 2047 and 906 units (1812 bytes).
            const qsizetype units = more ? qsizetype(buffer.size()) - 1 : qsizetype(indicator / 2);
            value.append(reinterpret_cast<const QChar *>(buffer.data()), units);
            if (!more)
                break;
        }
        return value;
    }

    QVariant bytes() const
    {
        // QByteArray("") is empty but not null, so an empty binary value stays distinct from NULL.
        QByteArray value("");
        std::array<char, 32768> buffer;
        constexpr SQLLEN capacity = SQLLEN(sizeof(buffer));
        while (true) {
            SQLLEN indicator = 0;
            const SQLRETURN r = SQLGetData(statement, column, SQL_C_BINARY, buffer.data(), capacity, &indicator);
            if (r == SQL_NO_DATA)
                break;
            if (failed(r))
                return {};
            if (indicator == SQL_NULL_DATA)
                return QVariant(QMetaType::fromType<QByteArray>());
            // Binary data has no terminator, so a piece of exactly 32768 bytes is complete. For
            // 40000 bytes, the calls give 32768 and then 7232.
            const bool more = indicator == SQL_NO_TOTAL || indicator > capacity;
            value.append(buffer.data(), more ? capacity : indicator);
            if (!more)
                break;
        }
        return value;
    }

    // One fixed-size C structure; false for NULL or an error.
    template <typename T> bool fixed(SQLSMALLINT cType, T *out, bool *null) const
    {
        SQLLEN indicator = 0;
        const SQLRETURN r = SQLGetData(statement, column, cType, out, SQLLEN(sizeof(T)), &indicator);
        if (failed(r))
            return false;
        *null = r == SQL_NO_DATA || indicator == SQL_NULL_DATA;
        return true;
    }

    template <typename T, typename Make> QVariant value(SQLSMALLINT cType, Make make) const
    {
        T data{};
        bool null = false;
        if (!fixed(cType, &data, &null))
            return {};
        if (null)
            return QVariant(QMetaType::fromType<decltype(make(data))>());
        return QVariant::fromValue(make(data));
    }

    QVariant time2() const
    {
        // Read as raw bytes. Anything other than 12 bytes is returned as bytes, and NULL becomes a
        // null QTime.
        const QVariant raw = bytes();
        const QByteArray data = raw.toByteArray();
        if (raw.isNull() || data.size() != 12)
            return raw.isNull() ? QVariant(QMetaType::fromType<QTime>()) : raw;
        const auto *p = reinterpret_cast<const uchar *>(data.constData());
        // The fields lie at offsets 0, 2, 4 and 8. The nanoseconds become milliseconds: 123456789
        // gives 123.
        return QTime(qFromLittleEndian<quint16>(p), qFromLittleEndian<quint16>(p + 2),
                     qFromLittleEndian<quint16>(p + 4), int(qFromLittleEndian<quint32>(p + 8) / 1'000'000));
    }

    QVariant read(int sqlType) const
    {
        switch (sqlType) {
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
            // All integer types, bit included, widen to a 64-bit qlonglong, so a bit field arrives
            // as 0 or 1.
            return value<SQLBIGINT>(SQL_C_SBIGINT, [](SQLBIGINT v) { return qlonglong(v); });
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            // numeric and decimal come as double, so digits beyond a double's precision are
            // rounded.
            return value<SQLDOUBLE>(SQL_C_DOUBLE, [](SQLDOUBLE v) { return double(v); });
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
            return value<SQL_TIMESTAMP_STRUCT>(SQL_C_TYPE_TIMESTAMP, [](const SQL_TIMESTAMP_STRUCT &t) {
                // fraction holds nanoseconds: 500000000 becomes 500 ms.
                return QDateTime(QDate(t.year, t.month, t.day),
                                 QTime(t.hour, t.minute, t.second, int(t.fraction / 1'000'000)));
            });
        case SQL_TYPE_DATE:
        case SQL_DATE:
            return value<SQL_DATE_STRUCT>(SQL_C_TYPE_DATE,
                                          [](const SQL_DATE_STRUCT &d) { return QDate(d.year, d.month, d.day); });
        case SQL_TYPE_TIME:
        case SQL_TIME:
            return value<SQL_TIME_STRUCT>(SQL_C_TYPE_TIME,
                                          [](const SQL_TIME_STRUCT &t) { return QTime(t.hour, t.minute, t.second); });
        case kSqlServerTime:
            return time2();
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return bytes();
        default:
            // Every type not listed, character types included, is read as UTF-16 text.
            return text();
        }
    }
};

} // namespace

bool OdbcRow::read(void *statement, const QList<int> &sqlTypes, QVariantList *values, QString *error)
{
    values->clear();
    values->reserve(sqlTypes.size());
    error->clear();
    for (qsizetype i = 0; i < sqlTypes.size(); ++i) {
        // ODBC numbers columns from 1.
        const Reader reader{statement, SQLUSMALLINT(i + 1), error};
        values->append(reader.read(sqlTypes[i]));
        // values then ends with an invalid QVariant for the failed field.
        if (!error->isEmpty())
            return false;
    }
    return true;
}

} // namespace db
