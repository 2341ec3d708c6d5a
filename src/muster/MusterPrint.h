#pragma once

#include "muster/MusterStatement.h"
#include "reports/ReportLayout.h"

namespace muster {

// The muster list as printed for the assembly point: a title with the period and the time of
// printing, then each department's line with its count followed by its people (by name), and the
// total. Laid out for the report preview, the printer and the PDF export alike.
reports::ReportDocument layOutMusterList(QList<OnSite> people, const QDateTime &since, const QDateTime &until,
                                         const QDateTime &printedAt);

} // namespace muster
