/*
 * Asks for a save path through an installable function, or through the standard Qt save-file
 * dialog while none is installed.
 */
#include "app/SaveFileDialog.h"

#include <QFileDialog>

namespace app {

namespace {
SaveFileChooser &chooser()
{
    static SaveFileChooser fn;
    return fn;
}
} // namespace

QString chooseSaveFile(QWidget *parent, const QString &caption, const QString &suggestedPath, const QString &filter)
{
    const auto &fn = chooser();
    // The installed function gets the same four arguments and its result is returned as is.
    if (fn)
        return fn(parent, caption, suggestedPath, filter);
    return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter);
}

void setSaveFileChooser(SaveFileChooser fn)
{
    chooser() = std::move(fn);
}

} // namespace app
