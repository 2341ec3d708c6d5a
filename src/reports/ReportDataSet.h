#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace reports {

// A dataset a report reads by name: rows of named fields. Texts are QString, numbers, dates
// (QDate, QDateTime, QTime), pictures QByteArray; a null QVariant is an empty field.
class ReportDataSet
{
public:
    virtual ~ReportDataSet() = default;
    virtual int rowCount() const = 0;
    virtual bool hasField(const QString &field) const = 0;
    virtual QVariant value(int row, const QString &field) const = 0;
};

// A dataset held in memory, filled row by row.
class ReportMemoryDataSet : public ReportDataSet
{
public:
    explicit ReportMemoryDataSet(const QStringList &fields);

    // Values in the order of the fields; missing ones are empty, extra ones ignored.
    void addRow(const QVariantList &values);

    int rowCount() const override { return int(m_rows.size()); }
    bool hasField(const QString &field) const override { return m_columns.contains(field); }
    QVariant value(int row, const QString &field) const override;

private:
    QHash<QString, int> m_columns;
    std::vector<QVariantList> m_rows;
};

// The datasets of one report by the names its template uses; the report does not own them.
using ReportData = QHash<QString, const ReportDataSet *>;

} // namespace reports
