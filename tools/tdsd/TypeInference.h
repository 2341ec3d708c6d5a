#pragma once

#include "SqlValue.h"

#include <optional>
#include <QHash>
#include <QList>
#include <QString>

namespace tdsd {

// One item of a SELECT list as SQL Server sees it before running the query.
struct SelectItem
{
    QString name;               // the alias, or the column's name; empty for an expression without alias
    std::optional<Column> type; // SQL Server's type of the item; none when the text does not tell
    bool star = false;          // * or x.*: stands for the columns of a source
};

// The declared parameters of a statement (sp_executesql's @params), by name without @ or :,
// in upper case.
using ParameterTypes = QHash<QString, Column>;

// Types the select list of a T-SQL query (the outermost SELECT; of a UNION its first part) as SQL Server
// types its result columns: table columns keep the ACS tables' types (through aliases, derived tables
// and WITH queries), CAST and CONVERT give their target type, aggregates, date and text functions,
// CASE, arithmetic and literals follow SQL Server's rules. An empty list when the text is no SELECT.
QList<SelectItem> typeSelectList(const QString &tsql, const ParameterTypes &parameters = {});

} // namespace tdsd
