#pragma once

#include <QVariant>

namespace gallery {

// The rows the gallery walks: the result table's displayed rows in their current order, seen
// through its focused row. Moving the focus here never refills the card.
class GalleryRows
{
public:
    virtual ~GalleryRows() = default;

    virtual void focusFirst() = 0;
    // Move the focus one displayed row; false (and no move) when there is none.
    virtual bool focusNext() = 0;
    virtual bool focusPrevious() = 0;
    virtual bool isFirstRow() const = 0;
    virtual bool isLastRow() const = 0;
    // The focused row's employee id, as the table holds it, and its record index.
    virtual QVariant focusedId() const = 0;
    virtual int focusedRecord() const = 0;
};

} // namespace gallery
