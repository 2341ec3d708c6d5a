#include "browser/PersonsColumnTexts.h"

#include "browser/PersonsTable.h"

#include <unordered_map>

namespace browser {

QString foldForSearch(const QString &text)
{
    QString folded = text.toLower();
    folded.replace(u'ё', u'е');
    return folded;
}

void PersonsColumnTexts::update(const PersonsTable &table, PersonsColumn column)
{
    if (column == m_column && table.version() == m_version)
        return;
    m_column = column;
    m_version = table.version();
    m_pooled = columnInfo(column).kind == CellKind::Text;
    m_ordinals.clear();
    m_texts.clear();
    if (m_pooled) {
        const PersonsTextPool &pool = table.pool(column);
        m_texts.reserve(std::size_t(pool.size()));
        for (int i = 0; i < pool.size(); ++i)
            m_texts.push_back(pool.text(quint32(i)));
    } else {
        const int units = table.unitCount(column);
        std::unordered_map<qint64, quint32> ordinalOfKey;
        m_ordinals.resize(std::size_t(units));
        qint64 lastKey = 0;
        quint32 lastOrdinal = 0;
        for (int unit = 0; unit < units; ++unit) {
            const qint64 key = table.displayKey(unit, column);
            // Event dates come in runs: skip the map while the key repeats.
            if (unit == 0 || key != lastKey) {
                auto [at, added] = ordinalOfKey.try_emplace(key, quint32(m_texts.size()));
                if (added)
                    m_texts.push_back(table.unitText(unit, column));
                lastKey = key;
                lastOrdinal = at->second;
            }
            m_ordinals[std::size_t(unit)] = lastOrdinal;
        }
    }
    m_folded.assign(m_texts.size(), QString());
    m_hasFolded.assign(m_texts.size(), false);
}

quint32 PersonsColumnTexts::ordinal(const PersonsTable &table, int unit) const
{
    return m_pooled ? table.textIndex(unit, m_column) : m_ordinals[std::size_t(unit)];
}

const QString &PersonsColumnTexts::folded(int ordinal) const
{
    const auto o = std::size_t(ordinal);
    if (!m_hasFolded[o]) {
        m_folded[o] = foldForSearch(m_texts[o]);
        m_hasFolded[o] = true;
    }
    return m_folded[o];
}

} // namespace browser
