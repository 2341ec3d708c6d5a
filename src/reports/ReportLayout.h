#pragma once

#include "reports/ReportDataSet.h"
#include "reports/ReportPage.h"
#include "reports/ReportTemplate.h"

#include <memory>
#include <QDateTime>
#include <QLocale>
#include <vector>

class QPaintDevice;

namespace reports {

struct ReportLayoutOptions
{
    QDateTime now;                  // what [Date] and [Time] print
    QLocale locale;                 // the short date and time formats
    QPaintDevice *device = nullptr; // not needed: texts are measured the same for every device (ReportTextLayout)
};

// A report laid out once, to be drawn by the preview, the printer and the exports alike. The pages'
// items point into the template it keeps.
struct ReportDocument
{
    std::shared_ptr<const ReportTemplate> source;
    std::vector<ReportPage> pages;
};

// Lays the template's bands out over the datasets: title first, then the data bands in the order of
// their Top (each with its header before and its footer after it, one copy per row, none for an empty
// or unknown dataset), then the summary; a band that does not fit goes to the next page, which gets
// the page header and footer again. Texts that grow make a stretched band grow.
ReportDocument layOutReport(std::shared_ptr<const ReportTemplate> source, const ReportData &data,
                            const ReportLayoutOptions &options);

} // namespace reports
