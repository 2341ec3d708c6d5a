#pragma once

#include "reports/TableSource.h"

class QTableView;

namespace companions {

// The tab "Частые спутники" as displayed, for the table export: the columns the operator has not
// hidden, in their order on screen, and the rows in their sorted order.
class FrequentExportSource : public reports::TableSource
{
public:
    // `view` shows a FrequentCompanionModel, directly or through its sort.
    FrequentExportSource(const QTableView &view, const QString &documentName);

    QString documentName() const override { return m_documentName; }
    QList<reports::TableColumn> columns() const override;
    qint64 rowCount() const override;
    void forEachRow(const RowVisitor &visit) const override;
    QString booleanText(bool value) const override;

private:
    const QTableView &m_view;
    QString m_documentName;
};

} // namespace companions
