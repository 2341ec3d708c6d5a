/*
 * Generates one employee per call to PeopleWriter::write and stores it through six inserts
 * prepared once in Statements and reused for every row. Each call writes the Employee row, phones,
 * a card history with its assignments, access levels for people who do not inherit them, and
 * pictures. All draws come from the one shared Random in code order, so adding or moving a draw
 * shifts every later value. State kept across calls gives the first kept person of each department
 * its first position and keeps card numbers unique. The returned Person carries the days, doors
 * and hours the event log needs.
 */
#include "People.h"

#include "Names.h"
#include "Pictures.h"
#include "Random.h"
#include "Site.h"
#include "SqliteFile.h"
#include "TimeText.h"

#include <algorithm>
#include <QString>

namespace acsdemo {

namespace {

// A view over the array's bytes without a copy; it stays valid only while the array lives
// unchanged.
std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

int randomTime(Random &random, int fromHour, int toHour)
{
    // The upper bound is one millisecond short of toHour. For example, 9 and 17 give a time from
    // 9:00 up to just before 17:00.
    return static_cast<int>(random.between(std::int64_t(fromHour) * msPerHour, std::int64_t(toHour) * msPerHour - 1));
}

// The usual day of a department's people: arrival and the length of their stay.
void planDay(Random &random, Workplace workplace, Person &person)
{
    // Centres of the draws: plant arrival about 7:40 with a stay of about 8 h 40 min, warehouse
    // 7:50 for 9 h, and offices and security 8:50 for 9 h 10 min.
    switch (workplace) {
    case Workplace::Plant:
        person.arrival = int(random.normal(7 * msPerHour + 40 * msPerMinute, 8 * msPerMinute));
        person.workLength = int(random.normal(8 * msPerHour + 40 * msPerMinute, 15 * msPerMinute));
        person.lunch = 0.15f;
        break;
    case Workplace::Warehouse:
        person.arrival = int(random.normal(7 * msPerHour + 50 * msPerMinute, 10 * msPerMinute));
        person.workLength = int(random.normal(9 * msPerHour, 20 * msPerMinute));
        person.lunch = 0.2f;
        break;
    case Workplace::Office:
    case Workplace::Security:
        person.arrival = int(random.normal(8 * msPerHour + 50 * msPerMinute, 20 * msPerMinute));
        person.workLength = int(random.normal(9 * msPerHour + 10 * msPerMinute, 25 * msPerMinute));
        person.lunch = 0.35f;
        break;
    }
}

} // namespace

// Each statement is prepared once and reused. The numbers in the binding calls are the positions
// of the question marks in these texts.
struct PeopleWriter::Statements
{
    explicit Statements(SqliteFile &file)
        : employee(file.handle(),
                   "INSERT INTO Employee (_id, LastName, FirstName, SecondName, FullName, ResidentialAddress, "
                   "PassportDateOfBirth, TableNumber, Comment, CreationDateTime, ModificationDateTime, IsLocked, "
                   "IsRemoved, EmployeeGroupID, EmployeePositionID, IsAccessLevelsInherited, "
                   "IsWorkSchedulesInherited) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        , phone(file.handle(), "INSERT INTO PhoneNumbers (EmployeeId, CountryCode, CityCode, Number, Description, "
                               "PhoneOrder) VALUES (?, ?, ?, ?, ?, ?)")
        , key(file.handle(), "INSERT INTO AcsKeys (KeyNumber, StartDate, EndDate, CardTypeID) VALUES (?, ?, ?, ?)")
        , assignment(file.handle(), "INSERT INTO AcsKey2EmployeeAssignment (EmployeeId, AcsKeyId, "
                                    "AssignmentModificationType, AssignmentModificationDateTime) VALUES (?, ?, ?, ?)")
        , level(file.handle(),
                "INSERT INTO EmployeeAcsAccessLevel (EmployeeID, AcsAccessLevelID, ENDDATE) VALUES (?, ?, ?)")
        , photo(file.handle(),
                "INSERT INTO EmployeePhoto (_ID, EmployeeID, Photo, EmployeeImageType) VALUES (?, ?, ?, ?)")
    {}

    Statement employee;
    Statement phone;
    Statement key;
    Statement assignment;
    Statement level;
    Statement photo;
};

PeopleWriter::PeopleWriter(SqliteFile &file, Random &random, const Site &site, Pictures &pictures, QDate firstDay,
                           int days)
    : m_random(random)
    , m_site(site)
    , m_pictures(pictures)
    , m_firstDay(firstDay)
    , m_days(days)
    , m_statements(std::make_unique<Statements>(file))
    , m_headTaken(site.departments.size(), false)
{
    for (std::size_t i = 0; i < site.departments.size(); ++i) {
        m_weights.push_back(site.departments[i].spec->weight);
        if (site.departments[i].spec->removed)
            m_removedDepartments.push_back(int(i));
    }
}

PeopleWriter::~PeopleWriter() = default;

int PeopleWriter::pickDepartment(bool removed)
{
    // A removed person goes to one of the removed departments with chance 0.4 when any exist.
    // Everyone else, and the rest of the removed, are placed by the department weights.
    if (removed && !m_removedDepartments.empty() && m_random.chance(0.4))
        return m_random.pick(m_removedDepartments);
    return int(m_random.weighted(m_weights));
}

QByteArray PeopleWriter::pickPosition(int department, bool removed)
{
    const auto &positions = m_site.departments[std::size_t(department)].positionIds;
    // The first person in each department who is not removed takes the first position of its list.
    // This happens once per department for the writer's lifetime.
    if (!removed && !m_headTaken[std::size_t(department)]) {
        m_headTaken[std::size_t(department)] = true;
        return positions.front();
    }
    if (m_random.chance(0.03))
        return {}; // no position recorded
    if (removed && m_random.chance(0.3))
        return m_random.pick(m_site.retiredPositionIds);
    // Later people skip the first position when there is another. With four positions the index is
    // drawn from 1 to 3; with only one, that one is reused.
    const auto first = positions.size() > 1 ? 1 : 0;
    return positions[std::size_t(m_random.between(first, std::int64_t(positions.size()) - 1))];
}

std::int64_t PeopleWriter::newCardNumber()
{
    // Ten-digit numbers, many beyond 32 bits, as printed on proximity cards.
    for (;;) {
        // The range gives exactly ten digits. The set remembers every number this writer has
        // handed out, so a repeat is drawn again.
        const std::int64_t number = m_random.between(1'000'000'000, 9'999'999'999);
        if (m_cardNumbers.insert(number).second)
            return number;
    }
}

void PeopleWriter::writePhones(const QByteArray &id)
{
    static constexpr int countWeights[] = {15, 50, 28, 7};
    const auto count = m_random.weighted(countWeights);
    const auto kinds = phoneKinds();
    for (std::size_t order = 0; order < count; ++order) {
        // Only the first phone takes the first kind and a mobile code. Later phones take another
        // kind and a 495 or 499 code.
        const char *kind =
            order == 0 ? kinds[0] : kinds[std::size_t(m_random.between(1, std::int64_t(kinds.size()) - 1))];
        QString country = QStringLiteral("+7");
        QString city;
        if (order == 0 && m_random.chance(0.02)) { // a Belarusian mobile
            country = QStringLiteral("+375");
            city = QStringLiteral("29");
        } else if (order == 0) {
            city = QString::fromUtf8(m_random.pick(mobileCodes()));
        } else {
            city = m_random.chance(0.7) ? QStringLiteral("495") : QStringLiteral("499");
        }
        const QString number = QStringLiteral("%1-%2-%3")
                                   .arg(m_random.between(100, 999))
                                   .arg(m_random.between(0, 99), 2, 10, QLatin1Char('0'))
                                   .arg(m_random.between(0, 99), 2, 10, QLatin1Char('0'));
        m_statements->phone.textStatic(1, view(id))
            .text(2, country)
            .text(3, city)
            .text(4, number)
            .text(5, kind)
            .integer(6, std::int64_t(order) + 1)
            .step();
    }
}

// Writes the person's key history and returns the number of the latest card, 0 when none.
// Earlier cards were replaced (state 1) or lost (state 2); the latest is active (0) unless
// the person no longer works here.
std::int64_t PeopleWriter::writeCards(const QByteArray &id, QDate issued, bool active, bool withoutType)
{
    // Zero, one or two earlier cards come before the latest one. The loop therefore writes one to
    // three cards and returns the number of the last one written.
    int earlier = 0;
    if (m_random.chance(0.08))
        ++earlier;
    if (m_random.chance(0.04))
        ++earlier;
    std::int64_t number = 0;
    for (int card = 0; card <= earlier; ++card) {
        const bool latest = card == earlier;
        number = newCardNumber();
        QDate start = issued;
        const int years = int(m_random.between(3, 5));
        const QDate until = m_firstDay.addDays(m_days - 1);
        // An active person's latest card that would expire before the last day is usually, with
        // chance 0.95, moved to start up to 1000 days before that day, but never before issued. A
        // card lasts at least 3 years, about 1095 days, so the moved card is still valid on the
        // last day.
        if (latest && active && start.addYears(years) < until && !m_random.chance(0.05))
            start = std::max(issued, until.addDays(-m_random.between(0, 1000))); // renewed in time
        auto &key = m_statements->key;
        key.integer(1, number).text(2, DateTimeText(start).view());
        if (m_random.chance(0.1))
            key.null(3); // valid without a time limit
        else
            key.text(3, DateTimeText(start.addYears(years)).view());
        // When withoutType is set, the latest card gets a NULL CardTypeID. Other cards take the
        // first type with chance 0.8, otherwise one of the others.
        if (latest && withoutType)
            key.null(4);
        else
            key.textStatic(
                4,
                view(m_site.cardTypeIds[m_random.chance(0.8) ? 0
                                                             : std::size_t(m_random.between(
                                                                   1, std::int64_t(m_site.cardTypeIds.size()) - 1))]));
        key.step();

        int state = 0;
        QDate changed = start;
        // An earlier card ends as replaced or lost 30 to 700 days after its start, but no later
        // than the second-to-last day. Through issued, the next card starts that same day if the
        // earlier one was replaced, or a day later if it was lost.
        if (!latest) {
            state = m_random.chance(0.6) ? 1 : 2;
            changed = start.addDays(m_random.between(30, 700));
            const QDate yesterday = m_firstDay.addDays(m_days - 2);
            if (changed > yesterday)
                changed = yesterday;
            issued = changed.addDays(state == 2 ? 1 : 0);
        } else if (!active) {
            state = 1;
        }
        m_statements->assignment.textStatic(1, view(id))
            .integer(2, number)
            .integer(3, state)
            .text(4, DateTimeText(changed, randomTime(m_random, 9, 17)).view())
            .step();
    }
    return number;
}

void PeopleWriter::writeLevels(const QByteArray &id, int department)
{
    // This is a copy, so adding the extra level leaves the department's list unchanged. The extra
    // index is drawn even when it is not added.
    std::vector<int> levels = m_site.departments[std::size_t(department)].levels;
    const int extra = int(m_random.between(0, std::int64_t(m_site.accessLevelIds.size()) - 1));
    if (m_random.chance(0.3) && std::find(levels.begin(), levels.end(), extra) == levels.end())
        levels.push_back(extra);
    const QDate until = m_firstDay.addDays(m_days - 1);
    for (int level : levels) {
        auto &statement = m_statements->level;
        statement.textStatic(1, view(id)).textStatic(2, view(m_site.accessLevelIds[std::size_t(level)]));
        // About 5% of levels end 1 to 300 days before the last day and about 19% end 1 to 700 days
        // after it. The rest have no end date.
        if (m_random.chance(0.05))
            statement.text(3, DateTimeText(until.addDays(-m_random.between(1, 300))).view()); // expired
        else if (m_random.chance(0.2))
            statement.text(3, DateTimeText(until.addDays(m_random.between(1, 700))).view());
        else
            statement.null(3);
        statement.step();
    }
}

Person PeopleWriter::write(int index)
{
    Random &random = m_random;
    const QDate until = m_firstDay.addDays(m_days - 1);
    Person person;
    person.id = random.guid();
    const PersonName name = makeName(random);
    const bool removed = random.chance(0.03);
    const int departmentIndex = pickDepartment(removed);
    const Department &department = m_site.departments[std::size_t(departmentIndex)];
    const QByteArray position = pickPosition(departmentIndex, removed);

    // Most people were hired long before the period; a few during it.
    int hiredDay = -int(random.between(1, 3650));
    if (!removed && random.chance(0.03))
        hiredDay = int(random.between(0, m_days - 1));
    person.firstDay = std::max(hiredDay, 0);
    const QDate hired = m_firstDay.addDays(hiredDay);
    QDate modified = hired.addDays(random.between(0, std::max<std::int64_t>(0, hired.daysTo(until))));
    if (removed) {
        // Removal falls at least 30 days after hiring and no earlier than day -400. For example,
        // hiring on day -100 gives a removal day from -70 to the last day. A removal before day 0
        // leaves lastDay negative, so that person never passes.
        const int removedDay = int(random.between(std::max(hiredDay + 30, -400), m_days - 1));
        person.lastDay = removedDay - 1;
        modified = m_firstDay.addDays(removedDay);
    } else if (random.chance(0.02)) {
        // About 2 in 100 people who are not removed are locked, starting anywhere from 60 days
        // before the period to its last day. The record is dated at the lock or the hire,
        // whichever is later.
        person.lockedFrom = int(random.between(-60, m_days - 1));
        modified = m_firstDay.addDays(std::max(person.lockedFrom, hiredDay));
    }
    const bool locked = person.lockedFrom != INT_MAX;

    QDate birth;
    // About 2 in 100 people have no birth date, which is stored as NULL. The rest are 18 to 70
    // years old on the last day, less up to 364 more days.
    if (!random.chance(0.02))
        birth = until.addYears(-int(random.between(18, 70))).addDays(-random.between(0, 364));
    QString tableNumber = QStringLiteral("%1").arg(index + 1, 6, 10, QLatin1Char('0'));
    if (random.chance(0.01))
        tableNumber = QStringLiteral("С-") + tableNumber; // a part-timer
    else if (random.chance(0.005))
        tableNumber = QString();
    QString address;
    if (random.chance(0.85)) {
        address = QStringLiteral("%1, %2, д. %3, кв. %4")
                      .arg(QString::fromUtf8(random.pick(cities())), QString::fromUtf8(random.pick(streets())))
                      .arg(random.between(1, 120))
                      .arg(random.between(1, 300));
    }
    const QString comment = random.chance(0.08) ? QString::fromUtf8(random.pick(comments())) : QString();
    const bool inheritsLevels = random.chance(0.8);

    auto &employee = m_statements->employee;
    employee.textStatic(1, view(person.id))
        .text(2, name.lastName)
        .text(3, name.firstName)
        .text(4, name.secondName)
        .text(5, name.fullName())
        .text(6, address);
    if (birth.isValid())
        employee.text(7, DateTimeText(birth).view());
    else
        employee.null(7);
    employee.text(8, tableNumber)
        .text(9, comment)
        .text(10, DateTimeText(hired, randomTime(random, 9, 18)).view())
        .text(11, DateTimeText(modified, randomTime(random, 9, 18)).view())
        .integer(12, locked ? 1 : 0)
        .integer(13, removed ? 1 : 0)
        .textStatic(14, view(department.id));
    if (position.isEmpty())
        employee.null(15);
    else
        employee.textStatic(15, view(position));
    employee.integer(16, inheritsLevels ? 1 : 0).integer(17, random.chance(0.9) ? 1 : 0).step();

    writePhones(person.id);
    // The chance is drawn for everyone, and about 2 in 100 people get no card. The exception is
    // every 500th index (0, 500, 1000 and so on), which always gets cards and whose latest card
    // has no type.
    if (!random.chance(0.02) || index % 500 == 0)
        person.card = writeCards(person.id, hired, !removed, index % 500 == 0);
    if (!inheritsLevels)
        writeLevels(person.id, departmentIndex);

    // One look is drawn per person even if no picture is written. It serves both the portrait and
    // the passport scan, so the two faces match.
    const Look look = Look::random(random, name.female);
    if (random.chance(0.88)) {
        m_statements->photo.text(1, view(random.guid()))
            .textStatic(2, view(person.id))
            .blobStatic(3, m_pictures.portrait(look, name.initials()))
            .integer(4, 0)
            .step();
    }
    if (random.chance(0.15)) {
        const QString number = QStringLiteral("%1 %2 %3")
                                   .arg(random.between(10, 99))
                                   .arg(random.between(0, 99), 2, 10, QLatin1Char('0'))
                                   .arg(random.between(0, 999999), 6, 10, QLatin1Char('0'));
        m_statements->photo.text(1, view(random.guid()))
            .textStatic(2, view(person.id))
            .blobStatic(3, m_pictures.passport(look, name, birth, number))
            .integer(4, 1)
            .step();
    }

    // The doors and hours the event log uses.
    const DepartmentSpec &spec = *department.spec;
    if (spec.workplace == Workplace::Warehouse) {
        person.entry = deviceIndex("Проходная склада (вход)");
        person.exit = deviceIndex("Проходная склада (выход)");
    } else if (random.chance(0.6)) {
        person.entry = deviceIndex("Турникет 1 (вход)");
        person.exit = deviceIndex("Турникет 1 (выход)");
    } else {
        person.entry = deviceIndex("Турникет 2 (вход)");
        person.exit = deviceIndex("Турникет 2 (выход)");
    }
    if (!department.doors.empty() && random.chance(0.7))
        person.door = random.pick(department.doors);
    // planDay still runs and draws for shift workers; its arrival, stay and lunch are then
    // replaced by the shift values.
    planDay(random, spec.workplace, person);
    if (spec.shiftWork) {
        // Phases 0, 1 and 2 follow the index in turn, so shift workers spread over the three duty
        // days. A stay of one day plus 25 minutes runs into the next morning.
        person.shiftPhase = index % 3;
        person.arrival = int(random.normal(7 * msPerHour + 45 * msPerMinute, 4 * msPerMinute));
        person.workLength = msPerDay + 25 * msPerMinute;
        person.lunch = 0;
    }
    person.saturdays = spec.workplace != Workplace::Office && random.chance(0.08);
    if (random.chance(0.3)) {
        // A vacation starts inside the period and ends 7 to 21 days later, which can reach past
        // the last day.
        person.vacationFrom = int(random.between(0, m_days - 1));
        person.vacationTo = person.vacationFrom + int(random.between(7, 21));
    }
    return person;
}

} // namespace acsdemo
