#pragma once

class QWidget;

namespace app {

// Centres a dialog on its parent window, kept on the parent's screen.
void centreOnParent(QWidget *dialog);

} // namespace app
