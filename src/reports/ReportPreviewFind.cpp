/*
 * Searches a laid-out report page by page for a text item containing the given text in any letter
 * case, beginning at a given page and item and returning the first match's place.
 */
#include "reports/ReportPreviewFind.h"

#include "reports/ReportLayout.h"

#include <algorithm>

namespace reports {

ReportItemPlace findReportText(const ReportDocument &document, const QString &text, ReportItemPlace from)
{
    if (text.isEmpty())
        return {};
    const int pages = int(document.pages.size());
    for (int page = std::max(from.page, 1); page <= pages; ++page) {
        const auto &items = document.pages[std::size_t(page - 1)].items;
        // Only the starting page begins at from.item; every later page starts at its first item,
        // so a place one item past a match resumes the search after it.
        for (int item = page == from.page ? std::max(from.item, 0) : 0; item < int(items.size()); ++item) {
            const PageItem &candidate = items[std::size_t(item)];
            if (candidate.kind == ObjectKind::Text && candidate.text.contains(text, Qt::CaseInsensitive))
                return {page, item};
        }
    }
    return {};
}

} // namespace reports
