#pragma once

#include <QColor>
#include <QStringView>

namespace reports {

// The template's colour numbers: blue-green-red in the low three bytes, the system colours as their
// negative codes (high byte 0xFF, the system colour's index in the low byte), and "none" and
// "default" as invalid colours. System colours print as the usual Windows defaults, so a report
// looks the same whatever the desktop's theme.
QColor reportColor(qint64 number);
// The attribute text of a colour number; a text that is no number gives fallback.
QColor reportColor(QStringView text, const QColor &fallback);

} // namespace reports
