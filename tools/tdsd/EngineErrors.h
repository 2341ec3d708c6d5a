#pragma once

#include "SqlValue.h"

#include <QString>

namespace tdsd {

// An error with SQL Server's number and message; class 16 unless given.
ServerError serverError(int number, const QString &message, int severity = 16);

// SQLite's message about a statement as SQL Server words the same fault: 102 syntax, 207 column,
// 208 object, 195 function, 209 ambiguous column; 50000 with SQLite's text for the rest.
ServerError sqliteError(const QString &message);

} // namespace tdsd
