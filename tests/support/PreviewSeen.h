#pragma once

#include "reports/ReportLayout.h"

#include <functional>

// What the report preview showed, if it opened.
struct PreviewSeen
{
    bool shown = false;
    reports::ReportDocument document;
    int pageCount = -1;
    bool maximized = false;
};

// Runs an action that may open the report preview modally: reads the preview and closes it.
PreviewSeen runAndClosePreview(const std::function<void()> &action);

// The laid-out report read back through pdftotext: exported to a PDF in `folder`, its text with one
// blank between words. Empty when pdftotext is not installed.
QString pdfText(const reports::ReportDocument &document, const QString &folder);
