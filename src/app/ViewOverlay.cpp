/*
 * Each constructor installs the accessibility factory for frames and overlays; installing it
 * repeatedly changes nothing.
 */
#include "app/ViewOverlay.h"

#include "app/ViewOverlayAccessible.h"

namespace app {

ViewOverlay::ViewOverlay(QWidget *parent)
    : QWidget(parent)
{
    installViewOverlayAccessibility();
}

ViewFrame::ViewFrame(QWidget *parent)
    : QWidget(parent)
{
    installViewOverlayAccessibility();
}

} // namespace app
