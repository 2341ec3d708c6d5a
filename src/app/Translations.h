#pragma once

namespace app {

// Loads Qt's own Russian texts (standard dialogs, context menus, button boxes): the file
// qtbase_ru.qm in the data folder when the operator has put one there, otherwise Qt's installed
// Russian translation from the toolkit's translations folder. Neither there: the texts stay
// English, in silence. Returns true when a translation was installed.
bool loadToolkitTranslation();

} // namespace app
