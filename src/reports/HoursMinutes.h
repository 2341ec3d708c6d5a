#pragma once

#include <QString>

namespace reports {

// A duration as "h:mm": hours without a limit, minutes with two digits.
QString hoursMinutes(qint64 minutes);

} // namespace reports
