// The displayed rows' filters: the filter row, the header lists and the quick filter. Each test runs
// once per distinct displayed text of a column, then once per unit (person or record) by lookup.
#include "browser/PersonsView.h"

#include <algorithm>
#include <QCollator>

namespace browser {

namespace {

// Combines a column's per-text answers into per-unit answers: AND into `all`, or OR into `any`.
template <typename Combine>
void applyToUnits(const PersonsTable &table, PersonsColumn column, const PersonsColumnTexts &texts,
                  const std::vector<quint8> &match, std::vector<quint8> &units, Combine combine)
{
    // units is indexed by unit, and each unit's text ordinal selects its per-text answer, so a
    // column costs one lookup per unit. combine starts from the value already stored, so the
    // answers of several columns accumulate in the same vector.
    const int count = table.unitCount(column);
    for (int unit = 0; unit < count; ++unit) {
        quint8 &value = units[std::size_t(unit)];
        value = combine(value, match[texts.ordinal(table, unit)]);
    }
}

} // namespace

void PersonsView::setQuickFilter(const QString &text)
{
    // The same text again skips the rebuild and its model reset.
    if (text == m_quickFilter)
        return;
    m_quickFilter = text;
    rebuildRows();
}

void PersonsView::setColumnSearched(PersonsColumn column, bool searched)
{
    if (column == PersonsColumn::Num || m_searched[std::size_t(column)] == searched)
        return;
    m_searched[std::size_t(column)] = searched;
    // Searching one more or one fewer column only changes the rows while a quick filter is active.
    if (!m_quickFilter.isEmpty())
        rebuildRows();
}

void PersonsView::setColumnFilter(PersonsColumn column, const QString &text)
{
    // The number column takes no filter; an unchanged text skips the reset.
    if (column == PersonsColumn::Num || m_columnFilters[std::size_t(column)] == text)
        return;
    m_columnFilters[std::size_t(column)] = text;
    rebuildRows();
}

void PersonsView::setValueFilter(PersonsColumn column, const QStringList &accepted)
{
    if (column == PersonsColumn::Num)
        return;
    // The flag is kept apart from the set, because an empty accepted list is a filter that passes
    // nothing, unlike having no filter.
    m_valueFiltered[std::size_t(column)] = true;
    m_valueFilters[std::size_t(column)] = QSet<QString>(accepted.begin(), accepted.end());
    rebuildRows();
}

void PersonsView::clearValueFilter(PersonsColumn column)
{
    // Only an existing filter triggers a rebuild.
    if (!m_valueFiltered[std::size_t(column)])
        return;
    m_valueFiltered[std::size_t(column)] = false;
    m_valueFilters[std::size_t(column)].clear();
    rebuildRows();
}

QStringList PersonsView::distinctTexts(PersonsColumn column) const
{
    if (column == PersonsColumn::Num)
        return {};
    const PersonsColumnTexts &t = texts(column);
    // Only the texts some record shows: a pool may hold texts of no record (the null entry).
    std::vector<quint8> used(std::size_t(t.size()), 0);
    // used marks each ordinal that at least one unit refers to.
    const int units = m_table.unitCount(column);
    for (int unit = 0; unit < units; ++unit)
        used[t.ordinal(m_table, unit)] = 1;
    QSet<QString> seen;
    QStringList list;
    for (int o = 0; o < t.size(); ++o) {
        // seen drops a text already listed under another ordinal, so each text appears once.
        if (used[std::size_t(o)] && !seen.contains(t.text(o))) {
            seen.insert(t.text(o));
            list << t.text(o);
        }
    }
    // Text columns order by a Russian collation with case ignored; the others order by the cells'
    // sort keys.
    if (m_table.sortsAsText(column)) {
        QCollator collator(QLocale(QLocale::Russian));
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::sort(list.begin(), list.end(),
                  [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    } else {
        // Sort the texts by the cells' own order: take one unit per text.
        QHash<QString, qint64> keyOfText;
        // The loop stops once every listed text has a key. Every listed text belongs to some unit,
        // so each one gets a key before the units run out.
        for (int unit = 0; unit < units && keyOfText.size() < list.size(); ++unit)
            keyOfText.insert(t.text(int(t.ordinal(m_table, unit))), m_table.sortKey(unit, column));
        std::sort(list.begin(), list.end(),
                  [&](const QString &a, const QString &b) { return keyOfText.value(a) < keyOfText.value(b); });
    }
    return list;
}

std::vector<quint8> PersonsView::passingRecords() const
{
    const auto records = std::size_t(m_table.recordCount());
    const auto persons = std::size_t(m_table.personCount());
    // pass and personPass start at 1 and are ANDed with each filtered column, so with no filter
    // every record passes.
    std::vector<quint8> pass(records, 1);
    std::vector<quint8> personPass(persons, 1);
    const auto both = [](quint8 a, quint8 b) { return quint8(a & b); };
    const auto either = [](quint8 a, quint8 b) { return quint8(a | b); };

    // The loop starts at column 1, so column 0 is never filtered here.
    for (int i = 1; i < kPersonsColumnCount; ++i) {
        const auto column = PersonsColumn(i);
        const QString &typed = m_columnFilters[std::size_t(i)];
        const bool listed = m_valueFiltered[std::size_t(i)];
        if (typed.isEmpty() && !listed)
            continue;
        const PersonsColumnTexts &t = texts(column);
        const QString needle = foldForSearch(typed);
        const QSet<QString> &accepted = m_valueFilters[std::size_t(i)];
        std::vector<quint8> match(std::size_t(t.size()));
        for (int o = 0; o < t.size(); ++o) {
            // A text passes when its folded form contains the folded typed text and, if a list is
            // set, the raw text is one of the accepted ones. A column's two filters combine with
            // AND.
            match[std::size_t(o)] =
                (typed.isEmpty() || t.folded(o).contains(needle)) && (!listed || accepted.contains(t.text(o)));
        }
        // Person columns filter persons and the other columns filter records; the two vectors meet
        // per record below.
        applyToUnits(m_table, column, t, match, PersonsTable::isPersonColumn(column) ? personPass : pass, both);
    }

    std::vector<quint8> personFound;
    std::vector<quint8> recordFound;
    const bool quick = !m_quickFilter.isEmpty();
    if (quick) {
        const QString needle = foldForSearch(m_quickFilter);
        // The found vectors start at 0 and are ORed, so a row needs a match in at least one
        // searched column. recordFound is allocated only once a searched record column appears.
        personFound.assign(persons, 0);
        for (int i = 1; i < kPersonsColumnCount; ++i) {
            const auto column = PersonsColumn(i);
            if (!m_searched[std::size_t(i)])
                continue;
            const PersonsColumnTexts &t = texts(column);
            std::vector<quint8> match(std::size_t(t.size()));
            for (int o = 0; o < t.size(); ++o)
                match[std::size_t(o)] = t.folded(o).contains(needle);
            const bool person = PersonsTable::isPersonColumn(column);
            if (!person && recordFound.empty())
                recordFound.assign(records, 0);
            applyToUnits(m_table, column, t, match, person ? personFound : recordFound, either);
        }
    }

    for (std::size_t r = 0; r < records; ++r) {
        // The record's unit in LastName serves as the index into the person vectors.
        const auto person = std::size_t(m_table.unitOf(int(r), PersonsColumn::LastName));
        bool keep = pass[r] && personPass[person];
        if (keep && quick)
            keep = personFound[person] || (!recordFound.empty() && recordFound[r]);
        pass[r] = keep;
    }
    return pass;
}

} // namespace browser
