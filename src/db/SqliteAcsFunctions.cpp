/*
 * Installs on one SQLite connection the scalar functions in kFunctions and the ACS_CI collation.
 * Every callback comes from db::sqlite except floorNumber, which is defined here.
 * registerAcsFunctions walks the table in order and stops at the first registration SQLite
 * refuses, and fail turns the connection's error message into the caller's text.
 */
#include "db/SqliteAcsFunctions.h"

#include "db/SqliteCallbacks.h"

#include <sqlite3.h>

#include <cmath>

namespace db {

namespace {

using namespace sqlite;

// FLOOR with SQL Server's type rules: numeric-looking text such as '3.7' counts as a number, an
// integer comes back unchanged, and other text raises SQL Server's conversion message.
void floorNumber(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_numeric_type(argv[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    case SQLITE_FLOAT: {
        const double value = std::floor(sqlite3_value_double(argv[0]));
        // A floored double that fits qint64 comes back as an integer, so -2.5 gives -3. Larger
        // magnitudes stay double because the cast would overflow.
        if (value >= -9.2e18 && value <= 9.2e18)
            return sqlite3_result_int64(ctx, qint64(value));
        return sqlite3_result_double(ctx, value);
    }
    default:
        return sqlite3_result_error(ctx, "Error converting data type nvarchar to float.", -1);
    }
}

struct Function
{
    const char *name;
    int arguments; // -1: any number
    void (*call)(sqlite3_context *, int, sqlite3_value **);
};

// A name listed twice with different counts is two registrations, and SQLite picks one by argument
// count. upper, lower and like replace SQLite's built-ins, and like also drives the LIKE operator.
constexpr Function kFunctions[] = {
    {"acs_datetime2", 1, &sqlCastDateTime},
    {"acs_date", 1, &sqlCastDate},
    {"acs_time", 1, &sqlCastTime},
    {"acs_dateadd", 3, &sqlDateAdd},
    {"acs_datediff", 3, &sqlDateDiff},
    // SQL Server reads the clock once per statement; SQLite runs a deterministic call without arguments
    // once per execution of the statement too, instead of once per row.
    {"acs_getdate", 0, &sqlGetDate},
    {"acs_nvarchar", 1, &sqlNvarchar},
    {"acs_nvarchar", 2, &sqlNvarchar},
    {"acs_right", 2, &sqlRight},
    {"acs_concat", -1, &sqlConcat},
    {"acs_floor", 1, &floorNumber},
    {"upper", 1, &sqlUpper},
    {"lower", 1, &sqlLower},
    {"like", 2, &sqlLike},
    {"like", 3, &sqlLike},
};

// Always returns false, so callers can return its result directly.
bool fail(sqlite3 *handle, const char *what, QString *error)
{
    if (error) {
        *error = QStringLiteral("Cannot register %1 on the SQLite connection: %2")
                     .arg(QString::fromLatin1(what),
                          handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("no connection"));
    }
    return false;
}

} // namespace

bool registerAcsFunctions(sqlite3 *handle, QString *error)
{
    if (!handle)
        return fail(handle, "the ACS functions", error);
    for (const Function &f : kFunctions) {
        const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
        if (sqlite3_create_function_v2(handle, f.name, f.arguments, flags, nullptr, f.call, nullptr, nullptr,
                                       nullptr) != SQLITE_OK) {
            return fail(handle, f.name, error);
        }
    }
    if (sqlite3_create_collation_v2(handle, kAcsCollation, SQLITE_UTF8, nullptr, &compareIgnoringCase, nullptr) !=
        SQLITE_OK) {
        return fail(handle, kAcsCollation, error);
    }
    return true;
}

} // namespace db
