#pragma once

#include <QString>

namespace gallery {

// The gallery's page layout in set.ini, section GridPanelImg, with the ranges its editors offer.
// A value outside the range (a hand-edited 0 among them) is read as the nearest value in range.
struct GallerySettings
{
    static constexpr int kPhotosMinimum = 5;
    static constexpr int kPhotosMaximum = 50;
    static constexpr int kPhotosDefault = 10;
    static constexpr int kColumnsMinimum = 1;
    static constexpr int kColumnsMaximum = 10;
    static constexpr int kColumnsDefault = 3;

    static int photoCount();
    static int columnCount();
    static void setPhotoCount(int value);
    static void setColumnCount(int value);
};

} // namespace gallery
