#pragma once

#include <QString>

namespace browser {

// The columns of the result table, in their initial display order.
enum class PersonsColumn {
    Num,                 // "№": computed for each displayed row, stores nothing
    Id,                  // employee id, a GUID in braces
    Data,                // event date (employee mode: the database's current date)
    Time,                // event time of day
    Message,
    Details,
    Turniket,            // device name
    LastName,
    FirstName,
    SecondName,
    DateOfBirth,         // text in the short date format; empty without a birth date
    Paul,                // "Ж", "М" or "?"
    Address,
    TabNumber,
    EmpGroup,
    EmpPosition,
    Comment,
    TimeCreat,
    TimeEdit,
    IsLocked,
    Vozrast,             // whole years, null without a birth date
    EmpGroupID,
    ParentID,
    GroupAccLevInherit,  // the department inherits its access levels
    AccLevInherit,       // the employee inherits access levels
    RecordIndex,         // the load counter
};
constexpr int kPersonsColumnCount = static_cast<int>(PersonsColumn::RecordIndex) + 1;

// How a column's cells are stored and shown.
enum class CellKind {
    Computed, // "№"
    Text,     // text, null kept as null
    Date,     // date-time shown as a date
    TimeOfDay,// date-time shown as a time of day
    DateTime, // date-time shown as date and time
    Boolean,
    Number,   // a number or null
    Integer,  // the record index
};

struct ColumnInfo
{
    PersonsColumn column;
    const char *name;     // the component name, e.g. "cxGrid1TabPersonsColLastName"
    QString caption;      // empty for the columns never shown
    CellKind kind;
    const char *field;    // the answer field it is filled from; nullptr for "№" and the record index
    bool visibleAtStart;
    int width;            // initial width of the columns shown at start; 0 for the rest
    bool inChooser;       // offered for showing in the column chooser (the event columns only in events mode)
};

const ColumnInfo &columnInfo(PersonsColumn column);
inline const ColumnInfo &columnInfo(int column) { return columnInfo(static_cast<PersonsColumn>(column)); }

// The five event columns, shown and offered in the chooser after an events-mode search only.
bool isEventColumn(PersonsColumn column);

} // namespace browser
