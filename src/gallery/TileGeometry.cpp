/*
 * Computes a page's tile grid from the viewport size and the two settings, using integer division
 * rounded half to even.
 */
#include "gallery/TileGeometry.h"

#include <algorithm>

namespace gallery {

int roundHalfEven(int numerator, int denominator)
{
    int quotient = numerator / denominator;
    const int twiceRemainder = 2 * (numerator % denominator);
    // Example: 7/2 gives quotient 3, and twice the remainder (2) equals the divisor while 3 is
    // odd, so the result is 4; 5/2 stays 2.
    if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

TileGeometry TileGeometry::forArea(const QSize &area, int photos, int columns)
{
    TileGeometry g;
    g.photos = std::max(1, photos);
    g.columns = std::max(1, columns);
    // Rows round up: 10 photos in 3 columns give 3 + 1 = 4 rows.
    g.rows = g.photos / g.columns + (g.photos % g.columns != 0 ? 1 : 0);
    // Example: a 760-pixel width in 3 columns gives roundHalfEven(760, 3) = 253, less the gap,
    // 248.
    g.width = roundHalfEven(std::max(0, area.width()), g.columns) - kGap;
    g.height = roundHalfEven(std::max(0, area.height()), g.rows) - kGap;
    return g;
}

QRect TileGeometry::tile(int index) const
{
    const int column = index % columns;
    const int row = index / columns;
    return {column * (width + kGap), row * (height + kGap), std::max(0, width), std::max(0, height)};
}

} // namespace gallery
