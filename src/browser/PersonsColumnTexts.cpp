/*
 * Builds, for one column and one table version, the list of distinct display texts and each unit's
 * ordinal into that list, and folds texts for search only when first asked. Text columns reuse the
 * table's text pool as it is, so their ordinals are the pool indices read through ordinal(). Other
 * columns get ordinals in the order their display keys are first seen. update() must run before
 * ordinal, text or folded, and again whenever the column or the table's version may have changed.
 */
#include "browser/PersonsColumnTexts.h"

#include "browser/PersonsTable.h"

#include <limits>
#include <unordered_map>

namespace browser {

namespace {

// Key spans below 2^22 use a plain array indexed by the key minus the lowest key; wider spans use
// a hash map instead.
constexpr qint64 kDenseKeys = 1 << 22;
// Marks a key slot that has not yet been given an ordinal.
constexpr quint32 kNoOrdinal = std::numeric_limits<quint32>::max();

} // namespace

QString foldForSearch(const QString &text)
{
    QString folded = text.toLower();
    folded.replace(u'ё', u'е');
    return folded;
}

void PersonsColumnTexts::update(const PersonsTable &table, PersonsColumn column)
{
    // Rebuilding is skipped only when both the column and the table's version match the last
    // build.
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
        m_ordinals.resize(std::size_t(units));
        qint64 low = std::numeric_limits<qint64>::max();
        qint64 high = std::numeric_limits<qint64>::min();
        for (int unit = 0; unit < units; ++unit) {
            const qint64 key = table.displayKey(unit, column);
            low = std::min(low, key);
            high = std::max(high, key);
        }
        // Dates span a few hundred days and times of day a day's seconds: a plain array then, a map else.
        const bool dense = units > 0 && quint64(high) - quint64(low) < quint64(kDenseKeys);
        std::vector<quint32> byKey(dense ? std::size_t(high - low + 1) : 0, kNoOrdinal);
        std::unordered_map<qint64, quint32> ordinalOfKey;
        for (int unit = 0; unit < units; ++unit) {
            const qint64 key = table.displayKey(unit, column);
            quint32 *slot = nullptr;
            if (dense) {
                slot = &byKey[std::size_t(key - low)];
            } else {
                slot = &ordinalOfKey.try_emplace(key, kNoOrdinal).first->second;
            }
            // The first unit with a new key fixes that key's ordinal and stores its text; later
            // units with an equal key reuse it. For example, keys 5, 7, 5 give ordinals 0, 1, 0
            // and two texts.
            if (*slot == kNoOrdinal) {
                *slot = quint32(m_texts.size());
                m_texts.push_back(table.unitText(unit, column));
            }
            m_ordinals[std::size_t(unit)] = *slot;
        }
    }
    // These vectors only size the fold cache to the new texts and empty it; folded() fills entries
    // on demand.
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
    // A separate flag marks filled entries, so a text that folds to an empty string is not folded
    // again on every call.
    if (!m_hasFolded[o]) {
        m_folded[o] = foldForSearch(m_texts[o]);
        m_hasFolded[o] = true;
    }
    return m_folded[o];
}

} // namespace browser
