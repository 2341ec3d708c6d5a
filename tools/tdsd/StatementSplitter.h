#pragma once

#include <QString>
#include <QStringList>

namespace tdsd {

// Splits a T-SQL batch into its statements: at ; outside literals, names, comments and parentheses,
// and where a new statement begins without one (clients send "SET A ON SET B ON" or lines of SET
// options with no ; between them). Empty statements are left out.
QStringList splitBatch(const QString &batch);

} // namespace tdsd
