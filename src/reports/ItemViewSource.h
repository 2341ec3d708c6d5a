#pragma once

#include "reports/TableSource.h"

class QTableView;

namespace reports {

// A table view as displayed, for the table export: the columns the operator has not hidden in their
// order on screen with their header captions, and the rows in the view's order (sorted and
// filtered by its model), each cell the model's value for editing (a date-time stays a date-time).
class ItemViewSource : public TableSource
{
public:
    // `kinds`: how each logical column is shown; a column past its end is text.
    ItemViewSource(const QTableView &view, QList<ColumnKind> kinds, QString documentName);

    QString documentName() const override { return m_documentName; }
    QList<TableColumn> columns() const override;
    qint64 rowCount() const override;
    void forEachRow(const RowVisitor &visit) const override;
    QString booleanText(bool value) const override;

private:
    const QTableView &m_view;
    QList<ColumnKind> m_kinds;
    QString m_documentName;
};

} // namespace reports
