#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <vector>

namespace companions {

class CompanionModel;

// One person who passed with the employee, as the tab "Частые спутники" shows them.
struct FrequentCompanion
{
    QString employeeId;
    QString fullName;
    QString group;
    QString position;
    int timesTogether = 0; // the employee's passes that a pass of this person lay near
    int days = 0;          // calendar days of this person's passes among them
    QDateTime first;       // this person's first and last pass among them
    QDateTime last;
};

// The companion search's rows grouped by the other person, the employee's own rows left out. People
// are told apart by employee id, never by name: namesakes stay two people.
//
// "Раз вместе" counts the employee's passes, as the rows pair them: a pass of the other person near
// two of the employee's passes counts twice, two passes of the other person near one of the employee's
// (a card held to the reader twice) count once.
//
// Order: most passes together first; among equals the one seen together last comes first, then by
// name, then by id, so that the order never depends on the rows' order.
class FrequentCompanions
{
public:
    // `employeeId` is the employee the search was made for.
    explicit FrequentCompanions(QString employeeId);

    // One row: `personId`'s pass at `when`, near the employee's pass with log id `employeePass`.
    void add(const QString &personId, const QString &employeePass, const QDateTime &when, const QString &fullName,
             const QString &group, const QString &position);
    std::vector<FrequentCompanion> result() const;

    // Every row of a companion search made for `employeeId`.
    static std::vector<FrequentCompanion> of(const CompanionModel &rows, const QString &employeeId);

private:
    struct Person
    {
        FrequentCompanion shown;
        std::vector<QString> passes; // the employee's, with repeats
        std::vector<qint64> days;    // Julian days, with repeats
    };

    QString m_employeeId;
    QHash<QString, std::size_t> m_index;
    std::vector<Person> m_people;
};

} // namespace companions
