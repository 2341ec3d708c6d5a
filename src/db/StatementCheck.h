#pragma once

#include <QString>
#include <QStringList>

namespace db {

// The guard in front of every statement the program sends. The login may be able to write and the
// ODBC read-only mode is only a hint that drivers may ignore, so this check is what keeps the program
// read only: one statement that starts with SELECT or WITH and holds, outside literals, quoted names
// and comments, none of the keywords that change data or run code.
struct CheckedStatement
{
    bool allowed = false;
    QString refusal; // why it was refused, for the user
    QString text;    // what to send: the statement without a closing ';' and anything after it
};

CheckedStatement checkStatement(const QString &statement);

// The words a statement may not hold outside literals, quoted names and comments, upper case.
const QStringList &refusedKeywords();

} // namespace db
