/*
 * Maps each field name to its position once, so value() finds the column with a hash lookup and
 * then indexes the row. Rows are padded or cut to the field count as they are added.
 */
#include "reports/ReportDataSet.h"

namespace reports {

ReportMemoryDataSet::ReportMemoryDataSet(const QStringList &fields)
{
    for (int i = 0; i < fields.size(); ++i)
        m_columns.insert(fields[i], i);
}

void ReportMemoryDataSet::addRow(const QVariantList &values)
{
    QVariantList row = values.mid(0, m_columns.size());
    row.resize(m_columns.size());
    m_rows.push_back(std::move(row));
}

QVariant ReportMemoryDataSet::value(int row, const QString &field) const
{
    const auto column = m_columns.constFind(field);
    // Unknown fields and rows outside 0 to rowCount() - 1 give a null value, which prints as an
    // empty field.
    if (column == m_columns.cend() || row < 0 || row >= rowCount())
        return {};
    return m_rows[std::size_t(row)][*column];
}

} // namespace reports
