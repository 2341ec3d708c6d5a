#pragma once

#include "reports/TableSource.h"

#include <vector>

namespace reports {

// A table held in memory, row by row: for tables that are not on screen, and for checking writers.
class MemoryTable : public TableSource
{
public:
    MemoryTable(const QString &name, const QList<TableColumn> &columns, const QString &trueText,
                const QString &falseText);

    // Cells beyond the columns are ignored, missing ones are empty.
    void addRow(const QVariantList &cells);
    void reserve(qint64 rows) { m_rows.reserve(std::size_t(rows)); }

    QString documentName() const override { return m_name; }
    QList<TableColumn> columns() const override { return m_columns; }
    qint64 rowCount() const override { return qint64(m_rows.size()); }
    void forEachRow(const RowVisitor &visit) const override;
    QString booleanText(bool value) const override { return value ? m_trueText : m_falseText; }

private:
    QString m_name;
    QList<TableColumn> m_columns;
    QString m_trueText;
    QString m_falseText;
    std::vector<QVariantList> m_rows;
};

} // namespace reports
