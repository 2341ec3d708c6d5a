#pragma once

#include <cstdint>
#include <memory>
#include <QDate>
#include <vector>

namespace acsdemo {

class Random;
class SqliteFile;
struct Person;
struct Site;

// Writes the pass events of the site day by day, in time order, so that a long period needs
// no more memory than one day's events.
class EventWriter
{
public:
    EventWriter(SqliteFile &file, Random &random, const Site &site, const std::vector<Person> &people, QDate firstDay,
                int days);
    ~EventWriter();

    // Returns the number of events written.
    std::int64_t write();

private:
    enum class Kind : std::uint8_t { Entry, Exit, Door, Round, Denied, Blocked, Repeated, Unknown, Button, HeldOpen };
    struct Event
    {
        int ms = 0; // after midnight of the day being planned; may run into the next day
        int person = -1;
        int device = 0;
        Kind kind = Kind::Entry;
        std::int64_t card = 0;
    };
    struct Insert;

    void planPerson(int day, int index, std::vector<Event> &arrivals, std::vector<Event> &departures,
                    std::vector<Event> &lunches);
    void planShift(int day, int index, std::vector<Event> &arrivals, std::vector<Event> &departures);
    void planSite(bool workDay);
    void addGroups(std::vector<Event> &passes);
    void add(Event event);
    void flush(int day);

    Random &m_random;
    const Site &m_site;
    const std::vector<Person> &m_people;
    QDate m_firstDay;
    int m_days;
    std::unique_ptr<Insert> m_insert;
    std::vector<int> m_gate;       // per device: which gate its group of turnstiles belongs to
    std::vector<int> m_doors;      // devices that are plain doors
    std::vector<int> m_entries;    // entry turnstiles
    int m_post = 0;                // the guards' round point
    bool m_lastRoundTaken = false; // the round at 23:59:59 is walked once a day
    std::vector<Event> m_today;
    std::vector<Event> m_tomorrow;
    std::int64_t m_nextId;
    std::int64_t m_written = 0;
};

} // namespace acsdemo
