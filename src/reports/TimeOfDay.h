#pragma once

#include <optional>
#include <QTime>

class QVariant;

namespace reports {

// A cell's time of day when that is all it holds: a time, or a date or date-time on 30 December 1899,
// day zero of the database's date-times, where a time column read into a date-time lands (and where an
// empty date-time of the result table stands).
std::optional<QTime> timeOfDay(const QVariant &cell);

} // namespace reports
