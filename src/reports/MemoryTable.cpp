/*
 * Keeps rows as QVariantLists trimmed or padded to the column count, so forEachRow hands the
 * visitor exactly one value per column, in insertion order.
 */
#include "reports/MemoryTable.h"

namespace reports {

MemoryTable::MemoryTable(const QString &name, const QList<TableColumn> &columns, const QString &trueText,
                         const QString &falseText)
    : m_name(name)
    , m_columns(columns)
    , m_trueText(trueText)
    , m_falseText(falseText)
{}

void MemoryTable::addRow(const QVariantList &cells)
{
    // mid() drops extra cells, and the loop pads short rows with nulls: two cells for four columns
    // get two nulls appended.
    QVariantList row = cells.mid(0, m_columns.size());
    while (row.size() < m_columns.size())
        row.append(QVariant());
    m_rows.push_back(std::move(row));
}

void MemoryTable::forEachRow(const RowVisitor &visit) const
{
    for (const QVariantList &row : m_rows)
        visit(row);
}

} // namespace reports
