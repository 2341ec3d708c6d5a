/*
 * Adapts the persons grid to the reports table interface so the file writers can export it.
 * columns() and forEachRow() each read the grid's visible columns when they are called, so they
 * agree only while the column layout stays the same between the calls. Grid cell kinds are
 * collapsed to the export's column kinds, and rows are walked in display order.
 */
#include "main/PersonsExportSource.h"

#include "browser/PersonsGrid.h"

namespace mainwindow {

using browser::CellKind;
using browser::PersonsColumn;
using reports::ColumnKind;

namespace {

ColumnKind kindOf(PersonsColumn column)
{
    // Computed, Number and Integer cells all export as numbers. Text, and any value not listed,
    // falls back to text.
    switch (browser::columnInfo(column).kind) {
    case CellKind::Date:
        return ColumnKind::Date;
    case CellKind::TimeOfDay:
        return ColumnKind::TimeOfDay;
    case CellKind::DateTime:
        return ColumnKind::DateTime;
    case CellKind::Boolean:
        return ColumnKind::Boolean;
    case CellKind::Computed:
    case CellKind::Number:
    case CellKind::Integer:
        return ColumnKind::Number;
    case CellKind::Text:
        break;
    }
    return ColumnKind::Text;
}

} // namespace

PersonsExportSource::PersonsExportSource(const browser::PersonsGrid &grid)
    : m_grid(grid)
{
}

QList<reports::TableColumn> PersonsExportSource::columns() const
{
    QList<reports::TableColumn> columns;
    for (const PersonsColumn column : m_grid.visibleColumns())
        columns.append({browser::columnInfo(column).caption, kindOf(column), m_grid.columnWidth(int(column))});
    return columns;
}

qint64 PersonsExportSource::rowCount() const
{
    return m_grid.displayedRowCount();
}

void PersonsExportSource::forEachRow(const RowVisitor &visit) const
{
    const QList<PersonsColumn> columns = m_grid.visibleColumns();
    QVariantList cells;
    m_grid.forEachDisplayedRow([&](int row, int record) {
        // One list is refilled for each row, so what it held for the previous row is gone once the
        // next row starts.
        cells.clear();
        for (const PersonsColumn column : columns)
            cells.append(column == PersonsColumn::Num ? QVariant(row + 1) : m_grid.cellValue(record, column));
        visit(cells);
    });
}

QString PersonsExportSource::booleanText(bool value) const
{
    return value ? browser::kPersonsYes : browser::kPersonsNo;
}

} // namespace mainwindow
