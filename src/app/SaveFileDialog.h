#pragma once

#include <functional>
#include <QString>

class QWidget;

namespace app {

// Asks for the file to save to with the usual save-file dialog; returns the chosen path, empty when
// cancelled. The dialog asks before replacing an existing file.
QString chooseSaveFile(QWidget *parent, const QString &caption, const QString &suggestedPath, const QString &filter);

// (parent, caption, suggested path, filter) -> the chosen path, empty for cancelled. Tests answer
// in place of the dialog; an empty function restores the dialog.
using SaveFileChooser = std::function<QString(QWidget *, const QString &, const QString &, const QString &)>;
void setSaveFileChooser(SaveFileChooser chooser);

} // namespace app
