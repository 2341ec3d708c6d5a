#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <QByteArray>
#include <QDate>
#include <unordered_set>
#include <vector>

namespace acsdemo {

class Pictures;
class Random;
class SqliteFile;
struct Site;

// What the event log needs to know about an employee. Days are indexes from the first
// generated day.
struct Person
{
    QByteArray id;
    std::int64_t card = 0; // the card the person passes with; 0: none
    int entry = 0;         // device indexes of the person's entrance and exit
    int exit = 0;
    int door = -1;         // an inner door the person uses during the day
    int arrival = 0;       // usual arrival, ms after midnight
    int workLength = 0;    // usual time from arrival to departure, ms
    int firstDay = 0;      // the person passes from this day ...
    int lastDay = INT_MAX; // ... to this one (removed afterwards)
    int lockedFrom = INT_MAX;
    int vacationFrom = 0;
    int vacationTo = -1;
    int shiftPhase = -1; // shift workers are on duty when (day + phase) % 3 == 0
    bool saturdays = false;
    float lunch = 0; // chance of going out for lunch
};

// Writes the employees with their phones, cards, access levels and pictures.
class PeopleWriter
{
public:
    PeopleWriter(SqliteFile &file, Random &random, const Site &site, Pictures &pictures, QDate firstDay, int days);
    ~PeopleWriter();

    Person write(int index);

private:
    struct Statements;

    int pickDepartment(bool removed);
    QByteArray pickPosition(int department, bool removed);
    void writePhones(const QByteArray &id);
    std::int64_t writeCards(const QByteArray &id, QDate issued, bool active, bool withoutType);
    void writeLevels(const QByteArray &id, int department);
    std::int64_t newCardNumber();

    Random &m_random;
    const Site &m_site;
    Pictures &m_pictures;
    QDate m_firstDay;
    int m_days;
    std::unique_ptr<Statements> m_statements;
    std::vector<int> m_weights;
    std::vector<int> m_removedDepartments;
    std::vector<bool> m_headTaken;
    std::unordered_set<std::int64_t> m_cardNumbers;
};

} // namespace acsdemo
