/*
 * Runs one SQL statement directly on the SQLHDBC that Qt's ODBC driver holds. execute allocates a
 * statement handle, sets the query time-out and binds each QVariant through an OdbcParameter kept
 * in m_parameters. It then runs the text with SQLExecDirectW and records the column names and ODBC
 * types. fetch reads rows through OdbcRow until SQL_NO_DATA closes the cursor. An object executes
 * once, since a second execute finds m_statement set. The destructor closes the cursor and frees
 * the statement handle but leaves the connection to its owner.
 */
#include "db/OdbcStatement.h"

#include "db/OdbcApi.h"
#include "db/OdbcDiagnostics.h"
#include "db/OdbcRow.h"

#include <iterator>
#include <limits>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>

namespace db {

// One bound value and the buffers the driver reads it from.
struct OdbcParameter
{
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_WVARCHAR;
    SQLULEN columnSize = 0;
    SQLSMALLINT decimalDigits = 0;
    // Storage for whichever fixed-size value is bound; the driver is given the address of the
    // member in use.
    union
    {
        SQLBIGINT integer;
        SQLDOUBLE real;
        SQLCHAR bit;
        SQL_TIMESTAMP_STRUCT timestamp;
        SQL_DATE_STRUCT date;
    } fixed{};
    // Copies of the value whose data the driver reads when the statement runs, so they must
    // outlive the execution.
    QString text;
    QByteArray bytes;
    SQLPOINTER data = nullptr;
    SQLLEN size = 0;
    // Stays NULL unless fill sets it to the value's byte length.
    SQLLEN indicator = SQL_NULL_DATA;
};

namespace {

// Text and bytes up to these lengths are declared nvarchar(4000) and varbinary(8000), as SQL Server's
// own drivers declare them, so that a statement keeps one cached plan whatever its values' lengths.
// Longer values go as the long types (nvarchar(max), varbinary(max)): FreeTDS declares longer text
// bound as nvarchar nvarchar(4000) all the same and cuts the value to it.
constexpr SQLULEN kTextColumnSize = 4000;
constexpr SQLULEN kBinaryColumnSize = 8000;

template <typename T> void setFixed(OdbcParameter &p, SQLSMALLINT cType, SQLSMALLINT sqlType, T *buffer)
{
    p.cType = cType;
    p.sqlType = sqlType;
    p.data = buffer;
    // The byte length of the fixed value, also used as its indicator when it is not NULL.
    p.size = SQLLEN(sizeof(T));
}

void setInteger(OdbcParameter &p, SQLSMALLINT sqlType, qlonglong value)
{
    p.fixed.integer = value;
    setFixed(p, SQL_C_SBIGINT, sqlType, &p.fixed.integer);
}

// Fills `p` from `value`. The SQL type follows the value's type even for a null, so that a typed null
// compares as its column does. False when the value cannot be sent.
bool fill(OdbcParameter &p, const QVariant &value, QString *error)
{
    // Decided before the switch, so a null typed QVariant still gets its type's SQL type: a null
    // int is sent as a NULL SQL_INTEGER.
    bool null = value.isNull();
    switch (value.typeId()) {
    case QMetaType::Bool:
        p.fixed.bit = value.toBool() ? SQL_TRUE : SQL_FALSE;
        setFixed(p, SQL_C_BIT, SQL_BIT, &p.fixed.bit);
        break;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
        // The int columns (image types, flags) take an int: no conversion of the column's side.
        setInteger(p, SQL_INTEGER, value.toLongLong());
        break;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
        setInteger(p, SQL_BIGINT, value.toLongLong());
        break;
    case QMetaType::ULongLong:
        // toLongLong would turn values above 2^63-1 negative, so they are refused with a message
        // instead.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
            *error = QStringLiteral("Значение параметра вне диапазона bigint: %1").arg(value.toULongLong());
            return false;
        }
        setInteger(p, SQL_BIGINT, value.toLongLong());
        break;
    case QMetaType::Float:
    case QMetaType::Double:
        p.fixed.real = value.toDouble();
        setFixed(p, SQL_C_DOUBLE, SQL_DOUBLE, &p.fixed.real);
        break;
    case QMetaType::QDateTime: {
        const QDateTime t = value.toDateTime();
        // An invalid date-time is sent as NULL; its fields are still filled in but are not read as
        // a value.
        null = null || !t.isValid();
        // datetime keeps 1/300 s: the milliseconds go too, as three decimal digits of a 23-character value.
        p.fixed.timestamp = {SQLSMALLINT(t.date().year()),
                             SQLUSMALLINT(t.date().month()),
                             SQLUSMALLINT(t.date().day()),
                             SQLUSMALLINT(t.time().hour()),
                             SQLUSMALLINT(t.time().minute()),
                             SQLUSMALLINT(t.time().second()),
                             SQLUINTEGER(t.time().msec()) * 1'000'000};
        setFixed(p, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, &p.fixed.timestamp);
        p.columnSize = 23;
        p.decimalDigits = 3;
        break;
    }
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        null = null || !d.isValid();
        p.fixed.date = {SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day())};
        setFixed(p, SQL_C_TYPE_DATE, SQL_TYPE_DATE, &p.fixed.date);
        // 10 is the length of "yyyy-mm-dd".
        p.columnSize = 10;
        break;
    }
    case QMetaType::QByteArray:
        p.bytes = value.toByteArray();
        p.cType = SQL_C_BINARY;
        // Points into p.bytes, which stays in place because m_parameters is never resized after
        // binding.
        p.data = p.bytes.data();
        p.size = SQLLEN(p.bytes.size());
        p.sqlType = SQLULEN(p.size) > kBinaryColumnSize ? SQL_LONGVARBINARY : SQL_VARBINARY;
        // 8000 bytes give varbinary with size 8000, 9000 bytes give the long type with size 9000,
        // and an empty value still declares 8000.
        p.columnSize = qMax(SQLULEN(p.size), kBinaryColumnSize);
        break;
    default:
        // Text, and whatever else has a text form (a GUID, a time); an invalid QVariant is a text NULL.
        if (value.isValid() && !value.canConvert<QString>()) {
            *error = QStringLiteral("Значение параметра типа %1 не передаётся серверу").arg(value.typeName());
            return false;
        }
        p.text = value.toString();
        p.cType = SQL_C_WCHAR;
        p.data = p.text.data();
        // Byte length: 10 characters give 20.
        p.size = SQLLEN(p.text.size() * sizeof(QChar));
        p.sqlType = SQLULEN(p.text.size()) > kTextColumnSize ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
        // 4001 characters give SQL_WLONGVARCHAR with size 4001; shorter text declares 4000.
        p.columnSize = qMax(SQLULEN(p.text.size()), kTextColumnSize);
        break;
    }
    p.indicator = null ? SQL_NULL_DATA : p.size;
    return true;
}

} // namespace

void *OdbcStatement::connectionHandle(const QSqlDatabase &database)
{
    const QSqlDriver *driver = database.driver();
    if (!driver)
        return nullptr;
    // Qt's ODBC driver gives its SQLHDBC, which Qt's type system knows as void*.
    const QVariant handle = driver->handle();
    // Only a QVariant whose type is exactly SQLHANDLE is accepted; another driver's handle gives
    // nullptr.
    if (handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return nullptr;
    return *static_cast<const SQLHANDLE *>(handle.constData());
}

OdbcStatement::OdbcStatement(void *connection)
    : m_connection(connection)
{}

OdbcStatement::~OdbcStatement()
{
    // Nothing was allocated if execute never got a handle.
    if (!m_statement)
        return;
    // The cursor is closed before its handle is freed.
    closeCursor();
    SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
}

QString OdbcStatement::messages(const QString &fallback) const
{
    const QString text = odbcDiagnostics(SQL_HANDLE_STMT, m_statement);
    return text.isEmpty() ? fallback : text;
}

bool OdbcStatement::execute(const QString &text, const QVariantList &values, int timeoutSeconds, QString *error)
{
    error->clear();
    // Also refuses a second execute on the same object, whose handle and bindings are already in
    // use.
    if (m_statement || !m_connection) {
        *error = QStringLiteral("Соединение ODBC недоступно для запроса");
        return false;
    }
    SQLHANDLE statement = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement))) {
        *error = odbcDiagnostics(SQL_HANDLE_DBC, m_connection);
        if (error->isEmpty())
            *error = QStringLiteral("Не удалось создать запрос ODBC");
        return false;
    }
    // Stored before binding, so the destructor frees the handle even when binding or execution
    // fails.
    m_statement = statement;
    // Negative time-outs become 0, which ODBC takes as no time-out. The integer is passed in the
    // pointer argument, as ODBC does for integer attributes.
    SQLSetStmtAttr(m_statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(qMax(timeoutSeconds, 0))),
                   SQL_IS_UINTEGER);
    if (!bindParameters(values, error))
        return false;
    const SQLRETURN r = SQLExecDirectW(m_statement, reinterpret_cast<SQLWCHAR *>(const_cast<QChar *>(text.constData())),
                                       SQLINTEGER(text.size()));
    // SQL_NO_DATA, for example an UPDATE or DELETE that matches no rows, counts as success.
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA) {
        *error = messages(QStringLiteral("Не удалось выполнить запрос"));
        return false;
    }
    return describeColumns(error);
}

bool OdbcStatement::bindParameters(const QVariantList &values, QString *error)
{
    // Sized once: the driver keeps the buffers' addresses.
    m_parameters = std::vector<OdbcParameter>(size_t(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i) {
        OdbcParameter &p = m_parameters[size_t(i)];
        // fill writes straight into the vector's element, whose own buffers the binding below
        // points at.
        if (!fill(p, values[i], error))
            return false;
        // Parameter numbers start at 1, matching the placeholders' order in the text.
        const SQLRETURN r = SQLBindParameter(m_statement, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, p.cType, p.sqlType,
                                             p.columnSize, p.decimalDigits, p.data, p.size, &p.indicator);
        if (!SQL_SUCCEEDED(r)) {
            *error = messages(QStringLiteral("Не удалось передать параметр %1").arg(i + 1));
            return false;
        }
    }
    return true;
}

bool OdbcStatement::describeColumns(QString *error)
{
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(m_statement, &count))) {
        *error = messages(QStringLiteral("Не удалось прочитать описание ответа"));
        return false;
    }
    // A statement with no result set has 0 columns, so the loop does not run.
    for (SQLUSMALLINT column = 1; column <= SQLUSMALLINT(qMax<SQLSMALLINT>(count, 0)); ++column) {
        // Names longer than 255 characters are cut to fit.
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        if (!SQL_SUCCEEDED(SQLDescribeColW(m_statement, column, name, SQLSMALLINT(std::size(name)), &nameLength, &type,
                                           &size, &digits, &nullable))) {
            *error = messages(QStringLiteral("Не удалось прочитать описание ответа"));
            return false;
        }
        // When a name is cut, nameLength reports the full length, so it is clamped to what the
        // buffer holds.
        const qsizetype units = qBound(qsizetype(0), qsizetype(nameLength), qsizetype(std::size(name)) - 1);
        m_columnNames << QString::fromUtf16(reinterpret_cast<const char16_t *>(name), units);
        m_columnTypes << type;
    }
    // Only a result set opens a cursor; otherwise fetch returns false at once.
    m_cursorOpen = count > 0;
    return true;
}

bool OdbcStatement::fetch(QVariantList *row, QString *error)
{
    row->clear();
    error->clear();
    // false with an empty error means there are no more rows; an error text means a failure.
    if (!m_cursorOpen)
        return false;
    const SQLRETURN r = SQLFetch(m_statement);
    if (r == SQL_NO_DATA) {
        // The end of the rows closes the cursor, so later calls return false without calling the
        // driver.
        closeCursor();
        return false;
    }
    if (!SQL_SUCCEEDED(r)) {
        *error = messages(QStringLiteral("Не удалось прочитать строку ответа"));
        return false;
    }
    // A failed field read leaves the cursor open, with the message in error.
    return OdbcRow::read(m_statement, m_columnTypes, row, error);
}

void OdbcStatement::closeCursor()
{
    if (!m_cursorOpen)
        return;
    m_cursorOpen = false;
    // SQL_CLOSE ends the result set but keeps the handle and its parameter bindings.
    SQLFreeStmt(m_statement, SQL_CLOSE);
}

} // namespace db
