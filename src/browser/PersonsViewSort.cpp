// Sort keys of the displayed rows: one integer per record, so a million rows sort in one pass.
// Texts rank by a Russian collation with case ignored («Ё» beside «Е»), each distinct text keyed once.
#include "browser/PersonsView.h"

#include <algorithm>
#include <numeric>
#include <QCollator>

namespace browser {

namespace {

// The rank of each pool entry in collation order; equal texts (by the collation) share a rank.
// The null entry ranks first.
std::vector<qint64> collationRanks(const PersonsTextPool &pool)
{
    QCollator collator(QLocale(QLocale::Russian));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto size = std::size_t(pool.size());
    QList<QCollatorSortKey> keys;
    keys.reserve(qsizetype(size));
    for (std::size_t i = 0; i < size; ++i)
        keys << collator.sortKey(pool.text(quint32(i)));
    std::vector<quint32> order(size > 0 ? size - 1 : 0);
    std::iota(order.begin(), order.end(), 1u);
    std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<qint64> ranks(size, 0);
    qint64 rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || keys[order[i - 1]].compare(keys[order[i]]) != 0)
            ++rank;
        ranks[order[i]] = rank;
    }
    return ranks;
}

} // namespace

std::vector<qint64> PersonsView::sortKeys(PersonsColumn column) const
{
    const int records = m_table.recordCount();
    std::vector<qint64> keys(static_cast<std::size_t>(records));
    if (column == PersonsColumn::Num) {
        std::iota(keys.begin(), keys.end(), 0);
        return keys;
    }
    const int units = m_table.unitCount(column);
    std::vector<qint64> unitKeys(static_cast<std::size_t>(units));
    if (m_table.sortsAsText(column)) {
        const std::vector<qint64> ranks = collationRanks(m_table.pool(column));
        for (int unit = 0; unit < units; ++unit)
            unitKeys[std::size_t(unit)] = ranks[m_table.textIndex(unit, column)];
    } else {
        for (int unit = 0; unit < units; ++unit)
            unitKeys[std::size_t(unit)] = m_table.sortKey(unit, column);
    }
    for (int r = 0; r < records; ++r)
        keys[std::size_t(r)] = unitKeys[std::size_t(m_table.unitOf(r, column))];
    return keys;
}

} // namespace browser
