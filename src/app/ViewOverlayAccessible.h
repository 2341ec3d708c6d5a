#pragma once

namespace app {

// Gives ViewFrame and ViewOverlay (ViewOverlay.h) their accessible interfaces: a frame lists, after
// each of its children, the overlays that child holds, and an overlay names the frame as its parent.
// Everything else keeps the interface Qt gives it. Installing again is a no-op.
void installViewOverlayAccessibility();

} // namespace app
