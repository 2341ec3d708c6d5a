#pragma once

#include "browser/CardRecord.h"

#include <optional>
#include <QStringList>

namespace db {
class Connection;
}

namespace browser {

class PersonsTable;

// The card of an employee who need not be among the result table's records (a companion picked in
// the companion window): the employee search's own select list, employee mode, for one employee id
// whatever his removed state, read into a table of one record as a search's rows are read.
class CardRecordById
{
public:
    // The lines sent, with the parameter :EmployeeID.
    static QStringList statementLines();
    // Empty when no employee with a department row has that id. A database error propagates.
    static std::optional<CardRecord> load(db::Connection &connection, const QString &employeeId);
};

// The cells of a record that the card reads.
CardRecord cardRecordOf(const PersonsTable &table, int record);

} // namespace browser
