/*
 * Builds a single-employee statement from the employee search's own statement with empty criteria,
 * replacing its WHERE line with a match on the id. It runs that statement, reads the result into a
 * PersonsTable as a search's rows are read, and turns the first record into a CardRecord.
 * cardRecordOf does the same cell copying for any record of a PersonsTable.
 */
#include "browser/CardRecordById.h"

#include "app/Error.h"
#include "browser/PersonsTable.h"
#include "db/Query.h"
#include "search/SearchCriteria.h"
#include "search/SearchStatement.h"

#include <algorithm>

namespace browser {

QStringList CardRecordById::statementLines()
{
    // No criterion but the id: the removed state, which the search always binds, is not asked either.
    QStringList lines = search::SearchStatement::statementLines(search::SearchCriteria{});
    // Only the first line that starts with "WHERE " is replaced; the lines around it are kept
    // unchanged. A statement with no such line raises an error instead of running unfiltered.
    const auto where = std::find_if(lines.begin(), lines.end(),
                                    [](const QString &line) { return line.startsWith(QLatin1String("WHERE ")); });
    if (where == lines.end())
        throw velmora::Error(QStringLiteral("Запрос карточки сотрудника не построен."));
    *where = QStringLiteral("WHERE (e1._id = :EmployeeID)");
    return lines;
}

std::optional<CardRecord> CardRecordById::load(db::Connection &connection, const QString &employeeId)
{
    db::Query query(connection);
    query.setSql(statementLines());
    query.setParam(QStringLiteral("EmployeeID"), employeeId);
    query.open();
    PersonsTable table;
    table.load(query);
    // No matching record gives an empty optional; if more than one record comes back, only the
    // first is used.
    if (table.recordCount() == 0)
        return std::nullopt;
    return cardRecordOf(table, 0);
}

CardRecord cardRecordOf(const PersonsTable &table, int record)
{
    // text turns a cell into a string, so null becomes empty. value keeps the variant, so age, the
    // inheritance flags and the parent id can still be told apart from null.
    const auto text = [&](PersonsColumn column) { return table.value(record, column).toString(); };
    const auto value = [&](PersonsColumn column) { return table.value(record, column); };
    CardRecord cells;
    cells.id = text(PersonsColumn::Id);
    cells.empGroup = text(PersonsColumn::EmpGroup);
    cells.tabNumber = text(PersonsColumn::TabNumber);
    cells.lastName = text(PersonsColumn::LastName);
    cells.firstName = text(PersonsColumn::FirstName);
    cells.secondName = text(PersonsColumn::SecondName);
    cells.position = text(PersonsColumn::EmpPosition);
    cells.address = text(PersonsColumn::Address);
    cells.dateOfBirth = text(PersonsColumn::DateOfBirth);
    cells.vozrast = value(PersonsColumn::Vozrast);
    // A null lock flag reads as not locked.
    cells.isLocked = value(PersonsColumn::IsLocked).toBool();
    cells.accLevInherit = value(PersonsColumn::AccLevInherit);
    cells.groupAccLevInherit = value(PersonsColumn::GroupAccLevInherit);
    cells.empGroupId = text(PersonsColumn::EmpGroupID);
    cells.parentId = value(PersonsColumn::ParentID);
    return cells;
}

} // namespace browser
