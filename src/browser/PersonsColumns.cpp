/*
 * Holds the fixed description of every result-table column, one ColumnInfo per PersonsColumn
 * value, and answers lookups by direct array index. The entries must stay in enum order, because
 * columnInfo indexes the array by the enum's integer value and never reads the stored column
 * field. isEventColumn names the five event columns on its own. The grid shows and offers those
 * five columns only in events mode.
 */
#include "browser/PersonsColumns.h"

#include <array>

namespace browser {

namespace {

using C = PersonsColumn;
using K = CellKind;

const std::array<ColumnInfo, kPersonsColumnCount> &columns()
{
    // Each entry gives, in order: column, component name, caption, cell kind, answer field, shown
    // at start, designed width and offered in the chooser. The array is a function-local static,
    // built on the first call and shared by every later one. Entries with an empty caption are
    // never offered by the grid's offeredColumns, whatever their inChooser flag. Only "№" is
    // Computed, and only "№" and the record index have no answer field.
    static const std::array<ColumnInfo, kPersonsColumnCount> table{{
        {C::Num, "cxGrid1TabPersonsColNum", QStringLiteral("№"), K::Computed, nullptr, true, 51, true},
        {C::Id, "cxGrid1TabPersonsCol_id", QStringLiteral("Код сотрудника (ID)"), K::Text, "_id", false, 0, true},
        {C::Data, "cxGrid1TabPersonsColData", QStringLiteral("Дата"), K::Date, "LogData", false, 0, false},
        {C::Time, "cxGrid1TabPersonsColTime", QStringLiteral("Время"), K::TimeOfDay, "LogTime", false, 0, false},
        {C::Message, "cxGrid1TabPersonsColMessage", QStringLiteral("Событие"), K::Text, "Message", false, 0, false},
        {C::Details, "cxGrid1TabPersonsColDetails", QStringLiteral("Детали"), K::Text, "Details", false, 0, false},
        {C::Turniket, "cxGrid1TabPersonsColTurniket", QStringLiteral("Имя устройства"), K::Text, "Turniket", false, 0,
         false},
        {C::LastName, "cxGrid1TabPersonsColLastName", QStringLiteral("Фамилия"), K::Text, "LastName", true, 132, true},
        {C::FirstName, "cxGrid1TabPersonsColFirstName", QStringLiteral("Имя"), K::Text, "FirstName", true, 109, true},
        {C::SecondName, "cxGrid1TabPersonsColSecondName", QStringLiteral("Отчетсво"), K::Text, "SecondName", true, 118,
         true},
        {C::DateOfBirth, "cxGrid1TabPersonsColDateOfBirdh", QStringLiteral("Дата рождения"), K::Text,
         "PassportDateOfBirth", false, 0, true},
        {C::Paul, "cxGrid1TabPersonsColPaul", QStringLiteral("Пол"), K::Text, "PAUL", false, 0, true},
        {C::Address, "cxGrid1TabPersonsColAddress", QStringLiteral("Адрес проживания"), K::Text, "ResidentialAddress",
         false, 0, true},
        {C::TabNumber, "cxGrid1TabPersonsColTabNumber", QStringLiteral("Таб. номер"), K::Text, "TableNumber", false, 0,
         true},
        {C::EmpGroup, "cxGrid1TabPersonsColEmpGroup", QStringLiteral("Подразделение"), K::Text, "EmpGroup", true, 102,
         true},
        {C::EmpPosition, "cxGrid1TabPersonsColEmpPosition", QStringLiteral("Должность"), K::Text, "EmpPosition", true,
         162, true},
        {C::Comment, "cxGrid1TabPersonsColComment", QStringLiteral("Комментарии"), K::Text, "Comment", false, 0, true},
        {C::TimeCreat, "cxGrid1TabPersonsColTimeCreat", QStringLiteral("Время создания"), K::DateTime,
         "CreationDateTime", false, 0, true},
        {C::TimeEdit, "cxGrid1TabPersonsColTimeEdit", QStringLiteral("Время изменения"), K::DateTime,
         "ModificationDateTime", false, 0, true},
        {C::IsLocked, "cxGrid1TabPersonsColIsLocked", QStringLiteral("Заблокирован"), K::Boolean, "IsLocked", false, 0,
         true},
        {C::Vozrast, "cxGrid1TabPersonsColVozrast", QStringLiteral("Возраст"), K::Number, "Vozrast", false, 0, true},
        {C::EmpGroupID, "cxGrid1TabPersonsColEmpGroupID", QString(), K::Text, "EmployeeGroupID", false, 0, false},
        {C::ParentID, "cxGrid1TabPersonsColPARENTID", QString(), K::Text, "PARENTID", false, 0, false},
        {C::GroupAccLevInherit, "cxGrid1TabPersonsColIGROUPAccLevInherit", QString(), K::Number,
         "IsGROUPAccessLevelsInherited", false, 0, false},
        {C::AccLevInherit, "cxGrid1TabPersonsColAccLevInherit", QString(), K::Number, "IsAccessLevelsInherited", false,
         0, false},
        {C::RecordIndex, "cxGrid1TabPersonsColRecordIndex", QString(), K::Integer, nullptr, false, 0, false},
    }};
    return table;
}

} // namespace

const ColumnInfo &columnInfo(PersonsColumn column)
{
    // The column must lie in 0 to kPersonsColumnCount - 1, because the index is not checked here.
    return columns()[static_cast<std::size_t>(column)];
}

bool isEventColumn(PersonsColumn column)
{
    // All five of these columns have inChooser false in the table, so the grid offers them only
    // through this test while events mode is on.
    switch (column) {
    case C::Data:
    case C::Time:
    case C::Message:
    case C::Details:
    case C::Turniket:
        return true;
    default:
        return false;
    }
}

} // namespace browser
