#pragma once

#include <Qt>

class QRect;
class QWidget;

namespace app {

// A fixed-size dialog window: title and close button, nothing to minimise or maximise.
inline constexpr Qt::WindowFlags kFixedDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                     | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// Centres a dialog on its parent window, kept on the parent's screen.
void centreOnParent(QWidget *dialog);

// A window's place and size with its width set to `width` on a screen whose available area is
// `available`: never wider than the area, and moved only as far as it must be to lie within it sideways.
QRect fitWidthOnScreen(const QRect &geometry, int width, const QRect &available);

} // namespace app
