#pragma once

#include <QString>

class QWidget;

// The accessors of the settings file set.ini in the data folder. Every call opens the file,
// reads or writes one value (a write is flushed at once) and releases it: nothing is cached,
// so a read always sees the latest write of any window. A failed write raises velmora::Error.
namespace app {

QString Ini_ReadString(const QString &section, const QString &key, const QString &defaultValue);
void Ini_WriteString(const QString &section, const QString &key, const QString &value);
int Ini_ReadInteger(const QString &section, const QString &key, int defaultValue);
// The same, bounded to [minimum, maximum], for values that feed size and position arithmetic.
int Ini_ReadInteger(const QString &section, const QString &key, int defaultValue, int minimum, int maximum);
void Ini_WriteInteger(const QString &section, const QString &key, int value);

// Window geometry under the section named after the window's object name. A restored size is
// bounded by the available area of the screen the window lands on, and is at least its minimum size.
void Write_Whtl_Form(QWidget *window);
void Read_Whtl_Form(QWidget *window);

} // namespace app
