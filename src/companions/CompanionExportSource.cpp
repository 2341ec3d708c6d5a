/*
 * Presents the companion grid to the table export: the columns and rows come from the model,
 * limited to the columns the header shows and carrying their on-screen widths. columns and
 * forEachRow each call reports::shownColumns, so the cells line up with the columns as long as the
 * header does not change between the two calls. The object holds references to the view and the
 * model, so both must outlive it.
 */
#include "companions/CompanionExportSource.h"

#include "companions/CompanionModel.h"

#include "reports/ShownColumns.h"

#include <QHeaderView>
#include <QTableView>

namespace companions {

CompanionExportSource::CompanionExportSource(const QTableView &view, const CompanionModel &model,
                                             const QString &documentName)
    : m_view(view)
    , m_model(model)
    , m_documentName(documentName)
{}

QList<reports::TableColumn> CompanionExportSource::columns() const
{
    QList<reports::TableColumn> result;
    for (const int column : reports::shownColumns(*m_view.horizontalHeader())) {
        const auto c = CompanionModel::Column(column);
        // Only DateTime is exported as a date-time; every other column is exported as text.
        result << reports::TableColumn{CompanionModel::caption(c),
                                       c == CompanionModel::DateTime ? reports::ColumnKind::DateTime
                                                                     : reports::ColumnKind::Text,
                                       m_view.horizontalHeader()->sectionSize(column)};
    }
    return result;
}

qint64 CompanionExportSource::rowCount() const
{
    return m_model.rowCount();
}

void CompanionExportSource::forEachRow(const RowVisitor &visit) const
{
    const QList<int> shown = reports::shownColumns(*m_view.horizontalHeader());
    QVariantList cells;
    // The cells carry the model's raw values, a QDateTime for DateTime, not the display text. The
    // list is reused for every row.
    for (int row = 0; row < m_model.rowCount(); ++row) {
        cells.clear();
        for (const int column : shown)
            cells << m_model.value(row, CompanionModel::Column(column));
        visit(cells);
    }
}

QString CompanionExportSource::booleanText(bool value) const
{
    // Booleans are written as "1" and "0".
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace companions
