/*
 * Walks the header's sections in visual order, maps each to its logical column and keeps those not
 * hidden.
 */
#include "reports/ShownColumns.h"

#include <QHeaderView>

namespace reports {

QList<int> shownColumns(const QHeaderView &header)
{
    QList<int> shown;
    for (int visual = 0; visual < header.count(); ++visual) {
        const int column = header.logicalIndex(visual);
        if (!header.isSectionHidden(column))
            shown << column;
    }
    return shown;
}

} // namespace reports
