/*
 * Adapts the result table to the gallery's row interface by forwarding each call to the grid. It
 * also suspends the grid's repainting for a scope.
 */
#include "gallery/PersonsGridRows.h"

#include "browser/PersonsGrid.h"

namespace gallery {

void PersonsGridRows::focusFirst()
{
    m_grid.focusRow(0);
}

bool PersonsGridRows::focusNext()
{
    return m_grid.focusNext();
}

bool PersonsGridRows::focusPrevious()
{
    return m_grid.focusPrevious();
}

bool PersonsGridRows::isFirstRow() const
{
    return m_grid.isFirstRow();
}

bool PersonsGridRows::isLastRow() const
{
    return m_grid.isLastRow();
}

QVariant PersonsGridRows::focusedId() const
{
    const int record = m_grid.focusedRecord();
    // A negative record means no focused row, so the id is a null QVariant, which the gallery then
    // binds as the photo query's parameter.
    return record < 0 ? QVariant() : m_grid.cellValue(record, browser::PersonsColumn::Id);
}

int PersonsGridRows::focusedRecord() const
{
    return m_grid.focusedRecord();
}

PaintingSuspended::PaintingSuspended(browser::PersonsGrid &grid)
    : m_grid(grid)
    , m_wasEnabled(grid.updatesEnabled())
{
    m_grid.setUpdatesEnabled(false);
}

PaintingSuspended::~PaintingSuspended()
{
    m_grid.setUpdatesEnabled(m_wasEnabled);
}

} // namespace gallery
