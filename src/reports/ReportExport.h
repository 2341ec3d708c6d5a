#pragma once

#include <QString>

namespace reports {

struct ReportDocument;

// Each writes the whole laid-out document to the file, through a temporary file renamed into place,
// so a failure leaves no half-written file; failures throw velmora::Error naming the file.

// PDF: the pages as drawn, pictures at JPEG quality 95, the program's name as author and creator.
void exportReportPdf(const ReportDocument &document, const QString &path);
// HTML: one self-contained file, every item positioned as on the page, pictures as embedded PNG.
void exportReportHtml(const ReportDocument &document, const QString &path);
// RTF: the texts, the tables and the pictures (PNG) as word processors open them.
void exportReportRtf(const ReportDocument &document, const QString &path);

} // namespace reports
