#pragma once

#include "reports/TableSource.h"

class QTableView;

namespace attendance {

class AttendanceModel;

// The attendance table as displayed, for the table export: the columns not hidden, in their order on
// screen, and the displayed rows in their order, summary rows included. Dates, times and counts keep
// their types; time on site goes as a duration, so totals past 24 hours stay hours.
class AttendanceExportSource : public reports::TableSource
{
public:
    AttendanceExportSource(const QTableView &view, const AttendanceModel &model);

    QString documentName() const override { return {}; }
    QList<reports::TableColumn> columns() const override;
    qint64 rowCount() const override;
    void forEachRow(const RowVisitor &visit) const override;
    QString booleanText(bool value) const override;

private:
    const QTableView &m_view;
    const AttendanceModel &m_model;
};

} // namespace attendance
