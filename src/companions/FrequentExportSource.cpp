/*
 * Feeds the frequent companions tab to the table export as the operator sees it. columns and
 * forEachRow both walk the header's shown columns, so each row's cells line up with the column
 * list. Cells are read from the view's own model, so a sorting proxy hands the rows over in their
 * sorted order.
 */
#include "companions/FrequentExportSource.h"

#include "companions/FrequentCompanionModel.h"

#include "reports/ShownColumns.h"

#include <QHeaderView>
#include <QTableView>

namespace companions {

FrequentExportSource::FrequentExportSource(const QTableView &view, const QString &documentName)
    : m_view(view)
    , m_documentName(documentName)
{}

QList<reports::TableColumn> FrequentExportSource::columns() const
{
    using M = FrequentCompanionModel;
    QList<reports::TableColumn> result;
    for (const int column : reports::shownColumns(*m_view.horizontalHeader())) {
        const auto c = M::Column(column);
        // The kind follows the logical column, which the sorting proxy leaves unchanged; the width
        // is the section's width on screen.
        const reports::ColumnKind kind = M::isNumber(c)     ? reports::ColumnKind::Number
                                         : M::isDateTime(c) ? reports::ColumnKind::DateTime
                                                            : reports::ColumnKind::Text;
        result << reports::TableColumn{M::caption(c), kind, m_view.horizontalHeader()->sectionSize(column)};
    }
    return result;
}

qint64 FrequentExportSource::rowCount() const
{
    return m_view.model() ? m_view.model()->rowCount() : 0;
}

void FrequentExportSource::forEachRow(const RowVisitor &visit) const
{
    const QAbstractItemModel *model = m_view.model();
    if (!model)
        return;
    const QList<int> shown = reports::shownColumns(*m_view.horizontalHeader());
    QVariantList cells;
    for (int row = 0; row < model->rowCount(); ++row) {
        cells.clear();
        for (const int column : shown)
            cells << model->index(row, column).data(FrequentCompanionModel::ValueRole);
        visit(cells);
    }
}

QString FrequentExportSource::booleanText(bool value) const
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace companions
