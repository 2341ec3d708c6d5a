/*
 * Reads and writes the gallery's photo and column counts in the GridPanelImg section through the
 * app's integer setting helpers; each read passes that value's default and range, and each write
 * stores the value as given.
 */
#include "gallery/GallerySettings.h"

#include "app/Settings.h"

namespace gallery {

namespace {
const QString kSection = QStringLiteral("GridPanelImg");
const QString kPhotosKey = QStringLiteral("CountImg");
const QString kColumnsKey = QStringLiteral("ColCount");
} // namespace

int GallerySettings::photoCount()
{
    return app::Ini_ReadInteger(kSection, kPhotosKey, kPhotosDefault, kPhotosMinimum, kPhotosMaximum);
}

int GallerySettings::columnCount()
{
    return app::Ini_ReadInteger(kSection, kColumnsKey, kColumnsDefault, kColumnsMinimum, kColumnsMaximum);
}

// Nothing is checked here: a stored value outside the range is brought back into range only when
// it is read.
void GallerySettings::setPhotoCount(int value)
{
    app::Ini_WriteInteger(kSection, kPhotosKey, value);
}

void GallerySettings::setColumnCount(int value)
{
    app::Ini_WriteInteger(kSection, kColumnsKey, value);
}

} // namespace gallery
