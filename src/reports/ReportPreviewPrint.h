#pragma once

#include <QPageLayout>

class QPrinter;

namespace reports {

struct ReportDocument;
struct ReportPage;

// The page's own paper and margins, as a printer or a page set-up dialog takes them.
QPageLayout reportPageLayout(const ReportPage &page);

// Prints every page on the printer's paper as it stands (the operator's page set-up): the page's
// printable area within the printer's margins, scaled down to fit and centred across, never enlarged.
// Throws velmora::Error when the printer cannot be painted on.
void printOnPrinterPaper(const ReportDocument &document, QPrinter &printer);

} // namespace reports
