/*
 * Reads a QTableView through its model and horizontal header. columns() and forEachRow() both take
 * their column list from shownColumns(), so captions, kinds and widths line up with the values of
 * each row. Captions and kinds are looked up by logical column index, and rows follow the model's
 * row order.
 */
#include "reports/ItemViewSource.h"

#include "reports/ShownColumns.h"

#include <QHeaderView>
#include <QTableView>

namespace reports {

ItemViewSource::ItemViewSource(const QTableView &view, QList<ColumnKind> kinds, QString documentName)
    : m_view(view)
    , m_kinds(std::move(kinds))
    , m_documentName(std::move(documentName))
{}

QList<TableColumn> ItemViewSource::columns() const
{
    const QHeaderView &header = *m_view.horizontalHeader();
    QList<TableColumn> result;
    for (const int column : shownColumns(header)) {
        result << TableColumn{m_view.model()->headerData(column, Qt::Horizontal).toString(),
                              m_kinds.value(column, ColumnKind::Text), header.sectionSize(column)};
    }
    return result;
}

qint64 ItemViewSource::rowCount() const
{
    return m_view.model()->rowCount();
}

void ItemViewSource::forEachRow(const RowVisitor &visit) const
{
    const QAbstractItemModel &model = *m_view.model();
    const QList<int> shown = shownColumns(*m_view.horizontalHeader());
    QVariantList cells;
    for (int row = 0; row < model.rowCount(); ++row) {
        cells.clear();
        for (const int column : shown)
            cells << model.data(model.index(row, column), Qt::EditRole);
        visit(cells);
    }
}

QString ItemViewSource::booleanText(bool value) const
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace reports
