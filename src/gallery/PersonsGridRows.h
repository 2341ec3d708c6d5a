#pragma once

#include "gallery/GalleryRows.h"

namespace browser {
class PersonsGrid;
}

namespace gallery {

// The result table as the gallery walks it: its displayed rows, its focus, its id and record cells.
class PersonsGridRows : public GalleryRows
{
public:
    explicit PersonsGridRows(browser::PersonsGrid &grid)
        : m_grid(grid)
    {}

    void focusFirst() override;
    bool focusNext() override;
    bool focusPrevious() override;
    bool isFirstRow() const override;
    bool isLastRow() const override;
    QVariant focusedId() const override;
    int focusedRecord() const override;

private:
    browser::PersonsGrid &m_grid;
};

// Suspends the table's repainting while it lives, so that a walk moving its focus paints nothing.
class PaintingSuspended
{
public:
    explicit PaintingSuspended(browser::PersonsGrid &grid);
    ~PaintingSuspended();
    PaintingSuspended(const PaintingSuspended &) = delete;
    PaintingSuspended &operator=(const PaintingSuspended &) = delete;

private:
    browser::PersonsGrid &m_grid;
    bool m_wasEnabled;
};

} // namespace gallery
