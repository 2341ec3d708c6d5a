#pragma once

#include "browser/PersonsColumns.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace browser {

class PersonsTable;

// Folds a text for the table's searches: letter case ignored, «ё» read as «е».
QString foldForSearch(const QString &text);

// The distinct displayed texts of one column and, for each unit of the column (person or record),
// which of them it shows. Filters test each distinct text once and each unit by a lookup.
// Text columns use their pool as it is; other columns are indexed by their display keys on first use.
class PersonsColumnTexts
{
public:
    // Brings the index up to date with the table (cheap when it already is).
    void update(const PersonsTable &table, PersonsColumn column);

    int size() const { return int(m_texts.size()); }
    quint32 ordinal(const PersonsTable &table, int unit) const;
    const QString &text(int ordinal) const { return m_texts[std::size_t(ordinal)]; }
    const QString &folded(int ordinal) const;

private:
    PersonsColumn m_column = PersonsColumn::Num;
    quint64 m_version = ~quint64(0);
    bool m_pooled = false;
    std::vector<quint32> m_ordinals; // per unit, unless pooled
    std::vector<QString> m_texts;
    mutable std::vector<QString> m_folded;
    mutable std::vector<bool> m_hasFolded;
};

} // namespace browser
