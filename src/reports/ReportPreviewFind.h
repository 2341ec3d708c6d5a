#pragma once

#include <QString>

namespace reports {

struct ReportDocument;

// An item of a laid-out report: its page (from 1; 0 for none) and its index in the page's items.
struct ReportItemPlace
{
    int page = 0;
    int item = 0;
    bool isValid() const { return page > 0; }
    friend bool operator==(const ReportItemPlace &, const ReportItemPlace &) = default;
};

// The first text item at or after `from`, in page and print order, whose text holds `text` in any
// letter case; an invalid place when there is none.
ReportItemPlace findReportText(const ReportDocument &document, const QString &text, ReportItemPlace from);

} // namespace reports
