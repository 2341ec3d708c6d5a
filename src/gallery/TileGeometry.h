#pragma once

#include <QRect>
#include <QSize>

namespace gallery {

// Division to the nearest whole number, halves to the even neighbour (banker's rounding).
int roundHalfEven(int numerator, int denominator);

// The tiles of one page: `columns` to a row, as many rows as the page needs, each tile the area's
// share less a 5-pixel gap, filled left to right and then top to bottom.
struct TileGeometry
{
    static constexpr int kGap = 5;

    int photos = 0;
    int columns = 1;
    int rows = 1;
    int width = 0;
    int height = 0;

    // `photos` and `columns` below 1 are taken as 1, so no setting can divide by zero.
    static TileGeometry forArea(const QSize &area, int photos, int columns);
    // The place of the tile loaded `index`-th (from 0) on the page.
    QRect tile(int index) const;
};

} // namespace gallery
