#pragma once

#include "browser/PersonsColumnTexts.h"
#include "browser/PersonsTable.h"

#include <array>
#include <QAbstractTableModel>
#include <QSet>
#include <vector>

namespace browser {

// The displayed rows of the result table: a vector of record indexes, rebuilt by the column filters
// (the filter row's texts and the header lists' values) and the quick filter, ordered by the sort
// column. A row index is a place in that vector. One model column per PersonsColumn, in enum order.
//
// The view does not own the table. Change the table through clearRecords and loadRecords, so the
// displayed rows follow; the view ignores records appended behind its back until refresh().
class PersonsView : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Data role giving a row's record index.
    static constexpr int RecordIndexRole = Qt::UserRole + 1;

    explicit PersonsView(PersonsTable &table, QObject *parent = nullptr);

    PersonsTable &table() { return m_table; }
    const PersonsTable &table() const { return m_table; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Deletes every record.
    void clearRecords();
    // Appends every row of the opened answer (PersonsTable::load) and then displays the new records
    // through the current filters and sort, also when the load fails part way.
    int loadRecords(db::Query &answer, const PersonsTable::Progress &progress = {});
    // Rebuilds the displayed rows from the table.
    void refresh();

    int recordOfRow(int row) const { return m_rows[std::size_t(row)]; }
    // The row displaying a record, or -1 when the filters hide it.
    int rowOfRecord(int record) const;
    // The text a cell shows; "№" is the row index plus one.
    QString displayText(int row, PersonsColumn column) const;

    // The quick filter: rows whose displayed text in one of the searched columns contains the text,
    // ignoring case, «ё» read as «е». "№" is never searched: its text numbers the displayed rows.
    void setQuickFilter(const QString &text);
    QString quickFilter() const { return m_quickFilter; }
    // Which columns the quick filter searches: the visible ones. The grid keeps this in step.
    void setColumnSearched(PersonsColumn column, bool searched);
    bool isColumnSearched(PersonsColumn column) const { return m_searched[std::size_t(column)]; }

    // The filter row: rows whose displayed text in the column contains the text (as the quick filter).
    void setColumnFilter(PersonsColumn column, const QString &text);
    QString columnFilter(PersonsColumn column) const { return m_columnFilters[std::size_t(column)]; }
    // A header list: rows whose displayed text in the column is one of `accepted`. clear... removes it.
    void setValueFilter(PersonsColumn column, const QStringList &accepted);
    void clearValueFilter(PersonsColumn column);
    bool hasValueFilter(PersonsColumn column) const { return m_valueFiltered[std::size_t(column)]; }
    QSet<QString> valueFilter(PersonsColumn column) const { return m_valueFilters[std::size_t(column)]; }
    // The distinct texts the column shows over all records, in sort order.
    QStringList distinctTexts(PersonsColumn column) const;

    // -1 while unsorted (load order).
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

Q_SIGNALS:
    // After every change of the displayed rows (load, clear, filter, sort).
    void displayedRowsChanged(int count);

private:
    void rebuildRows();
    void orderRecords();
    std::vector<qint64> sortKeys(PersonsColumn column) const;
    std::vector<quint8> passingRecords() const;
    PersonsColumnTexts &texts(PersonsColumn column) const;

    PersonsTable &m_table;
    std::vector<qint32> m_order;               // every record, in sort order
    std::vector<qint32> m_rows;                // the displayed records, in sort order
    mutable std::vector<qint32> m_rowOfRecord; // built on demand
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

    QString m_quickFilter;
    std::array<bool, kPersonsColumnCount> m_searched{};
    std::array<QString, kPersonsColumnCount> m_columnFilters;
    std::array<bool, kPersonsColumnCount> m_valueFiltered{};
    std::array<QSet<QString>, kPersonsColumnCount> m_valueFilters;
    mutable std::array<PersonsColumnTexts, kPersonsColumnCount> m_texts;
};

} // namespace browser
