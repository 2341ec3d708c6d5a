#pragma once

#include <QVariant>

namespace db {

// A field's value in the one shape the program's readers get from either engine: the embedded
// database's. SQL Server's date-times, dates and times become the embedded database's canonical
// text ("yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd", "HH:mm:ss.zzz"), its bits and integers of every
// width 64-bit integers, a whole number given as floating point (FLOOR of a decimal) that integer,
// GUIDs upper-case text in braces, NULL an empty QVariant.
QVariant answerValue(const QVariant &value);

} // namespace db
