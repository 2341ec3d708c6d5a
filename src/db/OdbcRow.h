#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace db {

// Reads the fields of the row an ODBC statement stands on, in place of Qt's ODBC driver. That driver
// reads text in the connection's 8-bit character set (UTF-8) into a buffer of the declared number of
// characters and decodes each piece on its own, so a Cyrillic text longer in bytes than its declared
// length comes back with broken letters: every 'М' of SQL Server's varchar(1) for
// "case ... then 'М' ... end", any department name over half its column's length. Here text is read
// as UTF-16, which a Cyrillic letter fills one unit of, and the other types as the driver's C
// structures; SQL Server's time, which Qt's driver does not know, as a time.
class OdbcRow
{
public:
    // Reads every field of the current row of an ODBC statement handle in order; `sqlTypes` holds the
    // ODBC SQL type of each field, as SQLDescribeCol gives it. Values are QString, qlonglong, double, QDateTime, QDate,
    // QTime or QByteArray, typed nulls for NULL. False with the driver's message when a field cannot be read.
    static bool read(void *statement, const QList<int> &sqlTypes, QVariantList *values, QString *error);
};

} // namespace db
