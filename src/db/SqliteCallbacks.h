#pragma once

// The C callbacks behind the functions and the collation that registerAcsFunctions installs on
// a SQLite connection: text functions in SqliteTextFunctions.cpp, date-times in
// SqliteDateFunctions.cpp. They run once per row on tables of a million rows: they work on the
// UTF-8 bytes SQLite hands over, with a fast path for ASCII, and build results in stack buffers.

#include <QVarLengthArray>

struct sqlite3_context;
struct sqlite3_value;

namespace db::sqlite {

using Bytes = const unsigned char *;
using Buffer = QVarLengthArray<char, 256>;

// Text.
int compareIgnoringCase(void *, int length1, const void *text1, int length2, const void *text2);
void sqlUpper(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void sqlLower(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void sqlLike(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void sqlNvarchar(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void sqlRight(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void sqlConcat(sqlite3_context *ctx, int argc, sqlite3_value **argv);

// Date-times.
void sqlCastDateTime(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void sqlCastDate(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void sqlCastTime(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void sqlDateAdd(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void sqlDateDiff(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void sqlGetDate(sqlite3_context *ctx, int argc, sqlite3_value **argv);

} // namespace db::sqlite
