/*
 * Groups the companion search's rows by person and turns each group into one shown companion. of
 * walks the event model and feeds each row to add. add skips the employee's own rows and keeps one
 * Person per id, in order of first appearance, through a hash of positions into m_people. It
 * records the paired employee pass and the day of each pass. result counts the distinct passes and
 * days and sorts.
 */
#include "companions/FrequentCompanions.h"

#include "companions/CompanionModel.h"

#include <algorithm>

namespace companions {

namespace {

// Takes the vector by value, so sorting it leaves the stored repeats untouched; passes {7, 7, 9}
// give 2.
template <typename T> int distinctCount(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return int(std::unique(values.begin(), values.end()) - values.begin());
}

// A strict order that ends in the id, of which each person has one, so std::sort gives the same
// order whatever the rows' order was.
bool comesFirst(const FrequentCompanion &a, const FrequentCompanion &b)
{
    if (a.timesTogether != b.timesTogether)
        return a.timesTogether > b.timesTogether;
    if (a.last != b.last)
        return a.last > b.last;
    if (const int byName = a.fullName.localeAwareCompare(b.fullName))
        return byName < 0;
    return a.employeeId < b.employeeId;
}

} // namespace

FrequentCompanions::FrequentCompanions(QString employeeId)
    : m_employeeId(std::move(employeeId))
{}

void FrequentCompanions::add(const QString &personId, const QString &employeePass, const QDateTime &when,
                             const QString &fullName, const QString &group, const QString &position)
{
    // Without this the employee would show up as their own companion.
    if (personId == m_employeeId)
        return;
    auto found = m_index.constFind(personId);
    if (found == m_index.cend()) {
        // The stored position is the one the new person is about to take at the end of m_people.
        found = m_index.insert(personId, m_people.size());
        Person person;
        person.shown.employeeId = personId;
        person.shown.fullName = fullName;
        person.shown.group = group;
        person.shown.position = position;
        m_people.push_back(std::move(person));
    }
    Person &person = m_people[*found];
    // Every row counts toward timesTogether, even one without a valid time; only days, first and
    // last need one.
    person.passes.push_back(employeePass);
    if (!when.isValid())
        return;
    person.days.push_back(when.date().toJulianDay());
    if (!person.shown.first.isValid() || when < person.shown.first)
        person.shown.first = when;
    if (!person.shown.last.isValid() || when > person.shown.last)
        person.shown.last = when;
}

std::vector<FrequentCompanion> FrequentCompanions::result() const
{
    std::vector<FrequentCompanion> companions;
    companions.reserve(m_people.size());
    for (const Person &person : m_people) {
        FrequentCompanion shown = person.shown;
        shown.timesTogether = distinctCount(person.passes);
        shown.days = distinctCount(person.days);
        companions.push_back(std::move(shown));
    }
    std::sort(companions.begin(), companions.end(), comesFirst);
    return companions;
}

std::vector<FrequentCompanion> FrequentCompanions::of(const CompanionModel &rows, const QString &employeeId)
{
    FrequentCompanions grouping(employeeId);
    using C = CompanionModel;
    for (int row = 0; row < rows.rowCount(); ++row) {
        grouping.add(rows.value(row, C::EmployeeID).toString(), rows.employeePass(row),
                     rows.value(row, C::DateTime).toDateTime(), rows.value(row, C::FullName).toString(),
                     rows.value(row, C::Group).toString(), rows.value(row, C::Position).toString());
    }
    return grouping.result();
}

} // namespace companions
