#pragma once

#include "reports/TableSource.h"

class QTableView;

namespace companions {

class CompanionModel;

// The companion grid as displayed, for the table export: the columns the operator has not hidden, in
// their order on screen, and every row.
class CompanionExportSource : public reports::TableSource
{
public:
    CompanionExportSource(const QTableView &view, const CompanionModel &model, const QString &documentName);

    QString documentName() const override { return m_documentName; }
    QList<reports::TableColumn> columns() const override;
    qint64 rowCount() const override;
    void forEachRow(const RowVisitor &visit) const override;
    QString booleanText(bool value) const override;

private:
    const QTableView &m_view;
    const CompanionModel &m_model;
    QString m_documentName;
};

} // namespace companions
