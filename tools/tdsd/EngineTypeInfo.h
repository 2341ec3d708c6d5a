#pragma once

#include "ResultSink.h"

#include <QList>
#include <QString>

namespace tdsd {

// sp_datatype_info and sp_datatype_info_100: what ODBC drivers answer SQLGetTypeInfo with. Qt's ODBC
// driver asks for the date-time type at connect and binds date-time parameters with as many second
// fractions as the first row's PRECISION allows, so the answer decides whether milliseconds reach the
// server.
bool isTypeInfoProcedure(const QString &name);

// Answers the procedure for the ODBC type code (0 or none: every type) and ODBC version (2 unless 3).
void answerTypeInfo(std::optional<qint64> dataType, std::optional<qint64> odbcVersion, ResultSink &sink);

// The arguments of a procedure called in a batch ("sp_datatype_info_100 11", "EXEC sp_x @a = 1, 'b'"):
// literals by position or by @name. False when one is no literal.
struct ProcedureArgument
{
    QString name; // with its @, empty by position
    SqlValue value;
};
bool literalArguments(const QString &text, QList<ProcedureArgument> *arguments);

} // namespace tdsd
