#pragma once

class QWidget;

namespace app {

// Announces a window built as a QWidget with dialog flags to assistive technology as a dialog,
// the role Qt gives a QDialog. Such windows stay QWidgets where QDialog's own handling of Enter
// (pressing the default button a second time) and of Escape (closing without a close event)
// would fight their own.
void announceAsDialog(QWidget *window);

} // namespace app
