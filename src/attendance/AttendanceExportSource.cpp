/*
 * Presents the attendance view to the table export. Columns follow the header's shown sections,
 * with their on-screen widths. Rows are the model's display rows, read through value, so dates,
 * times and numbers keep their types. columns and forEachRow each ask shownColumns for themselves,
 * so the header's layout must stay the same between the two calls.
 */
#include "attendance/AttendanceExportSource.h"

#include "attendance/AttendanceModel.h"

#include "reports/ShownColumns.h"

#include <QHeaderView>
#include <QTableView>

namespace attendance {

namespace {

// Gives the export the value kind of each column; device and employee columns fall through to
// text. On-site time is a duration because its values are minutes.
reports::ColumnKind kindOf(AttendanceModel::Column column)
{
    switch (column) {
    case AttendanceModel::Date:
        return reports::ColumnKind::Date;
    case AttendanceModel::FirstTime:
    case AttendanceModel::LastTime:
        return reports::ColumnKind::TimeOfDay;
    case AttendanceModel::OnSite:
        return reports::ColumnKind::Duration;
    case AttendanceModel::EventCount:
        return reports::ColumnKind::Number;
    default:
        return reports::ColumnKind::Text;
    }
}

} // namespace

AttendanceExportSource::AttendanceExportSource(const QTableView &view, const AttendanceModel &model)
    : m_view(view)
    , m_model(model)
{}

QList<reports::TableColumn> AttendanceExportSource::columns() const
{
    QList<reports::TableColumn> result;
    // The caption is the short one, so the two device columns export under the same heading.
    for (const int column : reports::shownColumns(*m_view.horizontalHeader())) {
        const auto c = AttendanceModel::Column(column);
        result << reports::TableColumn{AttendanceModel::caption(c), kindOf(c),
                                       m_view.horizontalHeader()->sectionSize(column)};
    }
    return result;
}

qint64 AttendanceExportSource::rowCount() const
{
    return m_model.rowCount();
}

void AttendanceExportSource::forEachRow(const RowVisitor &visit) const
{
    const QList<int> shown = reports::shownColumns(*m_view.horizontalHeader());
    // A single list is cleared for each row and holds the cells in the shown column order.
    QVariantList cells;
    for (int row = 0; row < m_model.rowCount(); ++row) {
        cells.clear();
        for (const int column : shown)
            cells << m_model.value(row, AttendanceModel::Column(column));
        visit(cells);
    }
}

QString AttendanceExportSource::booleanText(bool value) const
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace attendance
