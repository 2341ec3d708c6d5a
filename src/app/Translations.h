#pragma once

namespace app {

// Loads Qt's own Russian texts (standard dialogs, context menus) from the data folder when
// the file qtbase_ru.qm is there; a missing file is skipped in silence.
// Returns true when the translation was installed.
bool loadToolkitTranslation();

} // namespace app
