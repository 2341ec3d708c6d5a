#pragma once

#include "search/SearchCriteria.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class Query;
}

namespace search {

struct SearchParameter
{
    QString name;
    QVariant value;
    friend bool operator==(const SearchParameter &, const SearchParameter &) = default;
};

// The employee search as one statement: fixed lines, the mode's lines, the criteria line built from
// the criteria that take part, the order, and the values of its named parameters.
class SearchStatement
{
public:
    // `today` is the local date the age range counts from. Raises velmora::Error when an events
    // search has no date to start or end at.
    SearchStatement(const SearchCriteria &criteria, const QDate &today);

    // The statement's lines for these criteria (they do not depend on the date).
    static QStringList statementLines(const SearchCriteria &criteria);
    // " AND " and the clauses of the criteria that take part joined by " AND "; empty without any.
    static QString criteriaLine(const SearchCriteria &criteria);

    const QStringList &lines() const { return m_lines; }
    const QString &criteriaLine() const { return m_criteriaLine; }
    // In binding order: IsRemoved first, then those of the criteria that take part.
    const QList<SearchParameter> &parameters() const { return m_parameters; }

    // Gives the query the statement and binds every parameter.
    void bindTo(db::Query &query) const;

private:
    QStringList m_lines;
    QString m_criteriaLine;
    QList<SearchParameter> m_parameters;
};

} // namespace search
