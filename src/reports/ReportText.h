#pragma once

#include "reports/ReportTemplate.h"

#include <QFont>

class QPaintDevice;

namespace reports {

// The font of a template's text, sized in points so that it keeps its size on any paint device.
QFont reportFont(const ReportFont &font);

// The height, in pixels at 96 per inch, the text needs in the object's width (without its gaps),
// measured as it will be drawn on a device of the given resolution.
double measuredTextHeight(const ReportObject &object, const QString &text, QPaintDevice *device);

} // namespace reports
