#pragma once

#include <QList>

class QHeaderView;

namespace reports {

// The logical columns a table view shows, in the order the operator sees them; hidden ones left out.
// What an export of a table "as displayed" writes.
QList<int> shownColumns(const QHeaderView &header);

} // namespace reports
