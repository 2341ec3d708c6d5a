#pragma once

#include <Qt>

class QWidget;

namespace app {

// A fixed-size dialog window: title and close button, nothing to minimise or maximise.
inline constexpr Qt::WindowFlags kFixedDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                     | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// Centres a dialog on its parent window, kept on the parent's screen.
void centreOnParent(QWidget *dialog);

} // namespace app
