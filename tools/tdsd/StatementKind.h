#pragma once

#include "SqlValue.h"

#include <QString>

namespace tdsd {

// What one statement of a batch asks for, from its first words.
struct StatementKind
{
    enum Kind {
        Query,       // SELECT, WITH ... SELECT: runs on the database
        Option,      // SET ...: session options, which the answers do not depend on
        Use,         // USE database
        Transaction, // BEGIN TRAN, COMMIT, ROLLBACK, SAVE TRAN, IF @@TRANCOUNT > 0 COMMIT: nothing to do on a
                     // read-only database
        Write,       // anything that changes the database or runs a procedure
        Unsupported, // T-SQL the test server does not run (DECLARE, PRINT, IF ...)
        Other,       // no T-SQL statement: a procedure name without EXEC, or a typing error
    };
    Kind kind = Other;
    QString permission; // for Write: the permission SQL Server would check (INSERT, EXECUTE, CREATE TABLE ...)
    QString object;     // for Write: the object it names, without schema
    QString schema;     // its schema, dbo when not written
    QString database;   // for Use: the database named
    QString option;     // for Option: the option and its value, "NOCOUNT ON"
    QString word;       // the first word
};

StatementKind classifyStatement(const QString &statement);

// SQL Server's refusal of a write. A read-only intent connection is refused as a read-only database
// (3906); otherwise the login lacks the permission: 229 on an object, 262 in the database for CREATE
// and SELECT ... INTO.
ServerError writeRefusal(const StatementKind &statement, const QString &databaseName, bool readOnlyIntent);

} // namespace tdsd
