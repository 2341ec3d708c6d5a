#pragma once

#include "SqlValue.h"

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3_stmt;

namespace tdsd {

// A parameter as sp_executesql's and sp_prepare's @params text declares it.
struct DeclaredParameter
{
    QString name; // as written, with its @
    Column type;
    bool output = false;
};

// Reads "@P1 nvarchar(4000),@P2 datetime2(7) OUTPUT". False with SQL Server's message for a
// declaration it cannot read.
bool parseParameterDeclarations(const QString &text, QList<DeclaredParameter> *parameters, QString *error);

// Rewrites the T-SQL variables @NAME outside literals and names as SQLite parameters :NAME, so the
// program's dialect keeps them; @@ names stay. Returns the variables met, each once, as written.
QString variablesAsParameters(const QString &tsql, QStringList *variables);

// Binds a value as the embedded database stores it: date-times as canonical text, GUIDs as
// upper-case braced text, Booleans as 0/1. Returns SQLite's result code.
int bindSqlValue(sqlite3_stmt *statement, int index, const SqlValue &value);

} // namespace tdsd
