/*
 * Maintains the displayed rows of the person table as a Qt table model: m_order holds every record
 * in sort order, m_rows the records passing the filters, and a row is a position in m_rows.
 * refresh sorts, then filters. sort reorders only the rows already shown and moves persistent
 * indexes with their records. rebuildRows reapplies the filters as a model reset. The
 * record-to-row map is built lazily and emptied whenever m_rows changes. Each access through
 * texts() first updates that column's text index against the table.
 */
#include "browser/PersonsView.h"

#include <numeric>

namespace browser {

PersonsView::PersonsView(PersonsTable &table, QObject *parent)
    : QAbstractTableModel(parent)
    , m_table(table)
{
    // The quick filter starts out searching the columns visible at start, except the row number
    // column, whose text depends on the displayed position.
    for (int i = 0; i < kPersonsColumnCount; ++i)
        m_searched[std::size_t(i)] = columnInfo(i).visibleAtStart && PersonsColumn(i) != PersonsColumn::Num;
    refresh();
}

int PersonsView::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PersonsView::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kPersonsColumnCount;
}

QVariant PersonsView::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto column = PersonsColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return displayText(index.row(), column);
    case Qt::TextAlignmentRole: {
        const CellKind kind = columnInfo(column).kind;
        // Computed, Number and Integer columns align right; every other kind aligns left.
        if (kind == CellKind::Computed || kind == CellKind::Number || kind == CellKind::Integer)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    case RecordIndexRole:
        return recordOfRow(index.row());
    default:
        return {};
    }
}

QVariant PersonsView::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kPersonsColumnCount)
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return columnInfo(section).caption;
    return {};
}

Qt::ItemFlags PersonsView::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QString PersonsView::displayText(int row, PersonsColumn column) const
{
    // Rows out of range give an empty text instead of indexing past m_rows.
    if (row < 0 || row >= rowCount())
        return {};
    // The number column counts displayed rows, so row 0 shows "1" whatever record it holds, and
    // the number changes with sorting and filtering.
    if (column == PersonsColumn::Num)
        return QString::number(row + 1);
    return m_table.displayText(recordOfRow(row), column);
}

int PersonsView::rowOfRecord(int record) const
{
    if (record < 0 || record >= m_table.recordCount())
        return -1;
    // The map is stale when its size differs from the record count. rebuildRows, sort and
    // clearRecords empty it, so the next call rebuilds it. Records that are not displayed stay -1.
    if (m_rowOfRecord.size() != std::size_t(m_table.recordCount())) {
        m_rowOfRecord.assign(std::size_t(m_table.recordCount()), -1);
        for (std::size_t row = 0; row < m_rows.size(); ++row)
            m_rowOfRecord[std::size_t(m_rows[row])] = qint32(row);
    }
    return m_rowOfRecord[std::size_t(record)];
}

void PersonsView::clearRecords()
{
    beginResetModel();
    m_table.clear();
    m_order.clear();
    m_rows.clear();
    m_rowOfRecord.clear();
    endResetModel();
    Q_EMIT displayedRowsChanged(0);
}

int PersonsView::loadRecords(db::Query &answer, const PersonsTable::Progress &progress)
{
    // The guard calls refresh in its destructor, so the displayed rows follow the table whether
    // load returns normally or leaves by an exception.
    struct Refresh
    {
        PersonsView *view;
        ~Refresh() { view->refresh(); }
    } refreshAfterwards{this};
    const int rows = m_table.load(answer, progress);
    // The event dates and times are a million cells after a large events search: index their texts
    // now, so the first keystroke of the quick filter does not wait for it.
    for (const PersonsColumn column : {PersonsColumn::Data, PersonsColumn::Time}) {
        // The result of folded is discarded; each call is made only for its effect on the column's
        // text index.
        const PersonsColumnTexts &index = texts(column);
        for (int o = 0; o < index.size(); ++o)
            index.folded(o);
    }
    return rows;
}

void PersonsView::refresh()
{
    orderRecords();
    rebuildRows();
}

void PersonsView::rebuildRows()
{
    // A full reset, so views drop their selection and persistent indexes, unlike sort, which keeps
    // them.
    beginResetModel();
    // pass is indexed by record; walking m_order keeps the passing records in sort order.
    const std::vector<quint8> pass = passingRecords();
    m_rows.clear();
    for (const qint32 record : m_order) {
        if (pass[std::size_t(record)])
            m_rows.push_back(record);
    }
    m_rows.shrink_to_fit();
    m_rowOfRecord.clear();
    endResetModel();
    Q_EMIT displayedRowsChanged(rowCount());
}

void PersonsView::sort(int column, Qt::SortOrder order)
{
    // An out-of-range column means unsorted, which is load order.
    if (column < 0 || column >= kPersonsColumnCount)
        column = -1;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes are translated to record numbers before reordering and back to rows
    // afterwards, so selections follow their records.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> records;
    records.reserve(std::size_t(before.size()));
    for (const QModelIndex &index : before)
        records.push_back(index.isValid() ? recordOfRow(index.row()) : -1);

    // Sorting keeps the same set of displayed records. The filters are not reapplied; the records
    // already shown are taken again in the new order.
    std::vector<quint8> shown(std::size_t(m_table.recordCount()), 0);
    for (const qint32 record : m_rows)
        shown[std::size_t(record)] = 1;
    m_sortColumn = column;
    m_sortOrder = order;
    orderRecords();
    m_rows.clear();
    for (const qint32 record : m_order) {
        if (shown[std::size_t(record)])
            m_rows.push_back(record);
    }
    m_rowOfRecord.clear();

    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        // rowOfRecord rebuilds the map cleared above. A record that had no row maps to an invalid
        // index.
        const int row = records[std::size_t(i)] < 0 ? -1 : rowOfRecord(records[std::size_t(i)]);
        after << (row < 0 ? QModelIndex() : index(row, before[i].column()));
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    Q_EMIT displayedRowsChanged(rowCount());
}

void PersonsView::orderRecords()
{
    const auto count = std::size_t(m_table.recordCount());
    m_order.resize(count);
    // Unsorted: the records are numbered 0, 1, 2 and so on, which is load order.
    if (m_sortColumn < 0) {
        std::iota(m_order.begin(), m_order.end(), 0);
        return;
    }
    const std::vector<qint64> keys = sortKeys(PersonsColumn(m_sortColumn));
    std::vector<std::pair<qint64, qint32>> pairs(count);
    for (std::size_t r = 0; r < count; ++r)
        pairs[r] = {keys[r], qint32(r)};
    // Equal keys keep load order in either direction.
    if (m_sortOrder == Qt::AscendingOrder) {
        // Pairs compare by key, then by record index. For keys 5, 3, 5 on records 0, 1, 2,
        // ascending gives 1, 0, 2 and descending gives 0, 2, 1.
        std::sort(pairs.begin(), pairs.end());
    } else {
        std::sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) {
            return a.first > b.first || (a.first == b.first && a.second < b.second);
        });
    }
    for (std::size_t r = 0; r < count; ++r)
        m_order[r] = pairs[r].second;
}

PersonsColumnTexts &PersonsView::texts(PersonsColumn column) const
{
    // The method is const but updates the mutable cache so that it matches the current table
    // before use.
    PersonsColumnTexts &texts = m_texts[std::size_t(column)];
    texts.update(m_table, column);
    return texts;
}

} // namespace browser
