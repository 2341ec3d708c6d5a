#pragma once

#include "SqlValue.h"

#include <initializer_list>
#include <optional>
#include <QList>
#include <QString>

// SQL Server's rules for the type of an expression, on types already known: what TypeInference
// applies to the parts of a select list item.
namespace tdsd {

Column column(SqlType type, int length = 0);
// nvarchar(length), the length kept within 1..4000 unless (max)
Column text(int length);
bool isText(const std::optional<Column> &c);
bool oneOf(const QString &upper, std::initializer_list<const char16_t *> words);

// The type of an operation on two operands: the one of higher data type precedence; two texts give
// the longer text; bits in arithmetic give int.
std::optional<Column> higher(const std::optional<Column> &a, const std::optional<Column> &b);

// a + b + c of texts: an nvarchar as long as its parts, up to 4000, (max) with a (max) part.
std::optional<Column> concatenation(const QList<std::optional<Column>> &parts);

// The result of a T-SQL function (upper-case name) on arguments of these types (none: unknown or NULL):
// COUNT int, COUNT_BIG bigint, MIN/MAX their argument's, DATEADD its date's, text functions nvarchar ...
// None for a function it does not know. CAST and CONVERT name their type in the text: TypeInference
// reads them.
std::optional<Column> functionResult(const QString &name, const QList<std::optional<Column>> &arguments);

// SQL Server's type named in T-SQL (CAST, CONVERT, a parameter declaration): "nvarchar(50)", "int",
// "datetime2(7)", "varchar(max)"; none for a name it does not know.
std::optional<Column> columnOfTypeName(const QString &typeName, const QString &lengthText);

} // namespace tdsd
