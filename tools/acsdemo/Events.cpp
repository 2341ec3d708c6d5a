/*
 * Simulates the access-control log for a run of days and inserts it into the Log table one day at
 * a time. For each day, write has planPerson plan every person and addGroups turn the planned
 * turnstile passes into groups. planSite then adds events that belong to nobody, and flush sorts
 * the day by time and inserts it. Every event goes through add, which moves anything past midnight
 * into m_tomorrow; write swaps that in as the next day's start, so only two days of events are
 * ever held. All draws come from one Random, so the order of calls fixes the output for a seed.
 */
#include "Events.h"

#include "Catalogue.h"
#include "People.h"
#include "Random.h"
#include "Site.h"
#include "SqliteFile.h"
#include "TimeText.h"

#include <algorithm>
#include <cstdio>

namespace acsdemo {

namespace {

// Log ids start beyond 32 bits, as on a site that has been logging for years.
constexpr std::int64_t firstLogId = 5'000'000'001;

// A group of people following one another through a turnstile is at most this far apart.
constexpr int groupSpan = 10 * msPerMinute;

constexpr const char *passMessage = "Проход";
constexpr const char *exitMessage = "Выход";
constexpr const char *deniedMessage = "Доступ запрещён";
constexpr const char *heldOpenMessage = "Дверь оставлена открытой";

// Wraps the bytes without copying. The view is valid only while the QByteArray lives, as the ids
// in m_people and m_site do for the whole write.
std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Narrows the draw to int for times and counts. planSite calls m_random.between directly for card
// numbers, because they exceed the int range.
int between(Random &random, int from, int to)
{
    return int(random.between(from, to));
}

} // namespace

struct EventWriter::Insert
{
    explicit Insert(SqliteFile &file)
        : statement(file.handle(), "INSERT INTO Log (_id, DateTime, Message, Details, EmployeeID, DriverID) "
                                   "VALUES (?, ?, ?, ?, ?, ?)")
    {}
    Statement statement;
};

EventWriter::EventWriter(SqliteFile &file, Random &random, const Site &site, const std::vector<Person> &people,
                         QDate firstDay, int days)
    : m_random(random)
    , m_site(site)
    , m_people(people)
    , m_firstDay(firstDay)
    , m_days(days)
    , m_insert(std::make_unique<Insert>(file))
    , m_nextId(firstLogId)
{
    // m_gate puts the two warehouse turnstiles in gate 1 and every other device in gate 0. Doors
    // and entry turnstiles are listed separately for planSite to pick from.
    const auto list = devices();
    const int warehouseEntry = deviceIndex("Проходная склада (вход)");
    const int warehouseExit = deviceIndex("Проходная склада (выход)");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const int device = int(i);
        m_gate.push_back(device == warehouseEntry || device == warehouseExit ? 1 : 0);
        if (list[i].role == DeviceRole::Door)
            m_doors.push_back(device);
        else if (list[i].role == DeviceRole::Entry)
            m_entries.push_back(device);
    }
    m_post = deviceIndex("Пост охраны");
}

EventWriter::~EventWriter() = default;

void EventWriter::add(Event event)
{
    // A negative time, such as an arrival whose noise falls before midnight, becomes 00:00:00.000.
    // A time of a day or more goes to m_tomorrow less one day: a round planned at 26:30 is kept as
    // 02:30 and written with the next day's date.
    event.ms = std::max(event.ms, 0);
    (event.ms >= msPerDay ? m_tomorrow : m_today).push_back(event);
    if (event.ms >= msPerDay)
        m_tomorrow.back().ms -= msPerDay;
}

// People arrive and leave in small groups: colleagues who came by the same bus or walk out
// together pass the same turnstile a few seconds apart.
void EventWriter::addGroups(std::vector<Event> &passes)
{
    // Sorting by gate first keeps warehouse and main turnstiles apart. Time and then person make
    // the order, and so the random draws, the same on every run.
    std::sort(passes.begin(), passes.end(), [this](const Event &a, const Event &b) {
        const int gateA = m_gate[std::size_t(a.device)];
        const int gateB = m_gate[std::size_t(b.device)];
        return gateA != gateB ? gateA < gateB : a.ms != b.ms ? a.ms < b.ms : a.person < b.person;
    });
    static constexpr int sizeWeights[] = {45, 30, 17, 8};
    std::size_t i = 0;
    while (i < passes.size()) {
        const Event leader = passes[i];
        const std::size_t size = m_random.weighted(sizeWeights) + 1;
        add(leader);
        int ms = leader.ms;
        std::size_t member = i + 1;
        // A follower joins only while it shares the leader's gate and was planned within groupSpan
        // of the leader. The first event that fails ends the group and, since i becomes member,
        // leads the next one. Example: the leader passes at 08:00:00 on turnstile 1, and a
        // colleague planned for 08:06 on turnstile 2 is logged on turnstile 1 about one to four
        // seconds later.
        for (; member < i + size && member < passes.size(); ++member) {
            Event next = passes[member];
            if (m_gate[std::size_t(next.device)] != m_gate[std::size_t(leader.device)] ||
                next.ms - leader.ms > groupSpan)
                break;
            ms += between(m_random, 900, 4000);
            next.ms = ms;
            next.device = leader.device;
            add(next);
        }
        i = member;
    }
    passes.clear();
}

void EventWriter::planShift(int day, int index, std::vector<Event> &arrivals, std::vector<Event> &departures)
{
    const Person &person = m_people[std::size_t(index)];
    // A shift worker is on duty when day + shiftPhase is divisible by 3, so shiftPhase 2 works
    // days 1, 4, 7 and so on, and misses 3% of them. The departure often passes midnight, and add
    // carries it into the next day.
    if ((day + person.shiftPhase) % 3 != 0 || m_random.chance(0.03))
        return;
    const int arrival = person.arrival + int(m_random.normal(0, 3 * msPerMinute));
    arrivals.push_back({arrival, index, person.entry, Kind::Entry, person.card});
    departures.push_back({arrival + person.workLength, index, person.exit, Kind::Exit, person.card});
    // Hours 26 and 30 are 02:00 and 06:00 of the next day.
    for (const int hour : {11, 16, 21, 26, 30}) // rounds through the day and the night
        add({hour * msPerHour + between(m_random, 0, msPerHour), index, m_post, Kind::Round, person.card});
    if (!m_lastRoundTaken) { // the round that closes the day, logged to the millisecond
        // Only the first shift worker planned each day takes this round, at 23:59:59.001 to .999.
        // write resets the flag each day.
        m_lastRoundTaken = true;
        add({msPerDay - msPerSecond + between(m_random, 1, 999), index, m_post, Kind::Round, person.card});
    }
}

void EventWriter::planPerson(int day, int index, std::vector<Event> &arrivals, std::vector<Event> &departures,
                             std::vector<Event> &lunches)
{
    const Person &person = m_people[std::size_t(index)];
    // Nothing is planned without a card, on a day outside firstDay..lastDay, or inside the
    // vacation. All these bounds are inclusive.
    if (person.card == 0 || day < person.firstDay || day > person.lastDay ||
        (day >= person.vacationFrom && day <= person.vacationTo))
        return;
    if (person.shiftPhase >= 0)
        return planShift(day, index, arrivals, departures);

    // dayOfWeek counts Monday as 1, so 6 is Saturday. People with saturdays set work about half of
    // the Saturdays, and any remaining day is skipped 4% of the time.
    const int weekday = m_firstDay.addDays(day).dayOfWeek();
    const bool saturday = weekday == 6 && person.saturdays && m_random.chance(0.5);
    if ((weekday > 5 && !saturday) || m_random.chance(0.04))
        return;
    const int arrival = person.arrival + int(m_random.normal(0, 6 * msPerMinute));
    if (day >= person.lockedFrom) { // a locked card is refused, and the person gives up
        if (m_random.chance(0.3))
            add({arrival, index, person.entry, Kind::Blocked, person.card});
        return;
    }
    if (m_random.chance(0.004)) // refused first, let through on the second try
        add({arrival - between(m_random, 3000, 15000), index, person.entry,
             m_random.chance(0.5) ? Kind::Denied : Kind::Repeated, person.card});
    // A Saturday lasts five hours, whatever workLength is.
    const int length = saturday ? 5 * msPerHour : person.workLength;
    const int departure = arrival + length + int(m_random.normal(0, 12 * msPerMinute));
    arrivals.push_back({arrival, index, person.entry, Kind::Entry, person.card});
    departures.push_back({departure, index, person.exit, Kind::Exit, person.card});

    // There is no lunch on Saturdays. The lunch exit is grouped with the other lunch exits, but
    // the return 25 to 60 minutes later is added directly.
    if (!saturday && m_random.chance(person.lunch)) {
        const int out = between(m_random, 12 * msPerHour, 13 * msPerHour + 30 * msPerMinute);
        lunches.push_back({out, index, person.exit, Kind::Exit, person.card});
        add({out + between(m_random, 25 * msPerMinute, 60 * msPerMinute), index, person.entry, Kind::Entry,
             person.card});
    }
    // A negative door means the person has no inner door. Visits fall between five minutes after
    // arrival and five minutes before departure.
    if (person.door >= 0) {
        const int visits = between(m_random, 0, 3);
        for (int visit = 0; visit < visits; ++visit)
            add({between(m_random, arrival + 5 * msPerMinute, departure - 5 * msPerMinute), index, person.door,
                 Kind::Door, person.card});
    }
}

// Events that belong to nobody: unknown cards, exit buttons, doors left open.
void EventWriter::planSite(bool workDay)
{
    // Events here carry person -1, which flush writes as a NULL EmployeeID. Weekends get fewer
    // unknown cards and exit-button openings, and about 30% of days have a door held open at any
    // hour.
    const int unknown = workDay ? between(m_random, 0, 2) : between(m_random, 0, 1);
    for (int i = 0; i < unknown; ++i)
        add({between(m_random, 7 * msPerHour, 20 * msPerHour), -1, m_random.pick(m_entries), Kind::Unknown,
             m_random.between(1'000'000'000, 9'999'999'999)});
    const int buttons = workDay ? between(m_random, 1, 4) : between(m_random, 0, 1);
    for (int i = 0; i < buttons; ++i)
        add({between(m_random, 7 * msPerHour, 20 * msPerHour), -1, m_random.pick(m_doors), Kind::Button, 0});
    if (m_random.chance(0.3))
        add({between(m_random, 0, msPerDay - 1), -1, m_random.pick(m_doors), Kind::HeldOpen, 0});
}

void EventWriter::flush(int day)
{
    // stable_sort leaves events with equal ms in the order they were added, which keeps the rows
    // the same for a given seed.
    std::stable_sort(m_today.begin(), m_today.end(), [](const Event &a, const Event &b) { return a.ms < b.ms; });
    // One date serves the whole batch, and setTime changes only the time of day, so events spilled
    // from yesterday get today's date.
    DateTimeText time(m_firstDay.addDays(day));
    // Reused for every row; snprintf cuts Details at 95 bytes.
    char details[96];
    auto &insert = m_insert->statement;
    for (const Event &event : m_today) {
        const char *message = passMessage;
        const auto card = static_cast<long long>(event.card);
        switch (event.kind) {
        case Kind::Entry:
            std::snprintf(details, sizeof details, "Вход, карта %lld", card);
            break;
        case Kind::Exit:
            message = exitMessage;
            std::snprintf(details, sizeof details, "Выход, карта %lld", card);
            break;
        case Kind::Door:
            std::snprintf(details, sizeof details, "Карта %lld", card);
            break;
        case Kind::Round:
            std::snprintf(details, sizeof details, "Обход, карта %lld", card);
            break;
        case Kind::Denied:
            message = deniedMessage;
            std::snprintf(details, sizeof details, "Карта %lld: нет прав доступа", card);
            break;
        case Kind::Blocked:
            message = deniedMessage;
            std::snprintf(details, sizeof details, "Карта %lld: сотрудник заблокирован", card);
            break;
        case Kind::Repeated:
            message = deniedMessage;
            std::snprintf(details, sizeof details, "Карта %lld: повторный вход", card);
            break;
        case Kind::Unknown:
            message = deniedMessage;
            std::snprintf(details, sizeof details, "Неизвестная карта %lld", card);
            break;
        case Kind::Button:
            std::snprintf(details, sizeof details, "Открыто кнопкой выхода");
            break;
        case Kind::HeldOpen:
            message = heldOpenMessage;
            std::snprintf(details, sizeof details, "Дверь открыта дольше 30 секунд");
            break;
        }
        time.setTime(event.ms);
        // Ids rise by one per row across all days, starting at firstLogId, so they follow time
        // order.
        insert.integer(1, m_nextId++).textStatic(2, time.view()).textStatic(3, message).textStatic(4, details);
        if (event.person < 0)
            insert.null(5);
        else
            insert.textStatic(5, view(m_people[std::size_t(event.person)].id));
        // DriverID receives the site's id for the device.
        insert.textStatic(6, view(m_site.deviceIds[std::size_t(event.device)])).step();
    }
    m_written += std::int64_t(m_today.size());
    m_today.clear();
}

std::int64_t EventWriter::write()
{
    std::vector<Event> arrivals;
    std::vector<Event> departures;
    std::vector<Event> lunches;
    // Whatever the last day pushes into m_tomorrow is never written.
    for (int day = 0; day < m_days; ++day) {
        m_today.swap(m_tomorrow);
        m_tomorrow.clear();
        m_lastRoundTaken = false;
        for (std::size_t index = 0; index < m_people.size(); ++index)
            planPerson(day, int(index), arrivals, departures, lunches);
        addGroups(arrivals);
        addGroups(departures);
        addGroups(lunches);
        // Monday to Friday are work days for planSite.
        planSite(m_firstDay.addDays(day).dayOfWeek() <= 5);
        flush(day);
    }
    return m_written;
}

} // namespace acsdemo
