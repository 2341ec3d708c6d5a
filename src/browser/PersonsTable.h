#pragma once

#include "browser/PersonsColumns.h"
#include "browser/PersonsStamp.h"
#include "browser/PersonsTextPool.h"

#include <array>
#include <functional>
#include <QHash>
#include <QLocale>
#include <QVariant>
#include <vector>

namespace db {
class Query;
}

namespace browser {

// The records of a search, stored column by column. A record index is a record's place in load order.
//
// The employee columns of an answer repeat: in events mode a million rows name the same few thousand
// employees. Records therefore share "persons": one set of employee cells, stored once; a record holds
// its person's number and its own event cells (date, time, message, details, device, load counter).
// A row whose employee cells equal those of an earlier row with the same id reuses that person.
// Texts are indexes into a per-column pool of distinct strings, date-times are Stamps, Booleans bytes.
class PersonsTable
{
public:
    // Rows read so far; called every few thousand rows and once at the end.
    using Progress = std::function<void(int rows)>;

    PersonsTable();

    void clear();
    // Appends every row of the opened answer, the record index column receiving the load counter
    // (0, 1, 2, ... from this call). Converts as the columns say: date-time columns turn NULL into the
    // zero date-time, IsLocked NULL into false, the birth date into short-date text (empty for NULL).
    // A conversion or database error propagates; the rows appended before it stay. Returns the rows read.
    int load(db::Query &answer, const Progress &progress = {});

    int recordCount() const { return int(m_person.size()); }
    int personCount() const { return m_personCount; }

    // The cell as a value: text, date-time (QDateTime), bool, number or null.
    QVariant value(int record, PersonsColumn column) const;
    // The cell as the table shows it: dates and times in the locale's short formats.
    QString displayText(int record, PersonsColumn column) const;

    // A column's cells belong to persons (employee columns) or to records (event columns, load counter).
    static bool isPersonColumn(PersonsColumn column);
    // The unit that holds a record's cell in `column`: its person or the record itself.
    int unitOf(int record, PersonsColumn column) const
    {
        return isPersonColumn(column) ? int(m_person[std::size_t(record)]) : record;
    }
    int unitCount(PersonsColumn column) const { return isPersonColumn(column) ? m_personCount : recordCount(); }

    // Per unit, for filters and sorting. Equal display keys mean equal displayed texts.
    QString unitText(int unit, PersonsColumn column) const;
    qint64 displayKey(int unit, PersonsColumn column) const;
    // Sort order of non-text cells (text columns sort by their pool's collation ranks).
    qint64 sortKey(int unit, PersonsColumn column) const;
    // Text columns: the pool and each unit's index into it. The birth date sorts by its date instead.
    bool sortsAsText(PersonsColumn column) const;
    const PersonsTextPool &pool(PersonsColumn column) const { return m_columns[index(column)].pool; }
    quint32 textIndex(int unit, PersonsColumn column) const { return m_columns[index(column)].text[std::size_t(unit)]; }

    const QLocale &locale() const { return m_locale; }
    // Changes whenever records are added or removed: caches built on the table compare it.
    quint64 version() const { return m_version + quint64(m_person.size()); }

private:
    struct Column
    {
        std::vector<quint32> text; // Text cells: index into pool
        PersonsTextPool pool;
        std::vector<Stamp> stamps;    // date-time cells; the birth date's own value
        std::vector<quint8> flags;    // Boolean cells
        std::vector<double> numbers;  // Number cells, NaN for null
        std::vector<qint32> integers; // the load counter
    };
    static std::size_t index(PersonsColumn column) { return std::size_t(column); }
    Column &col(PersonsColumn column) { return m_columns[index(column)]; }
    const Column &col(PersonsColumn column) const { return m_columns[index(column)]; }

    using RowValues = std::array<QVariant, kPersonsColumnCount>;
    bool samePerson(int person, const RowValues &values) const;
    int addPerson(const RowValues &values);
    QString birthText(Stamp birth) const;

    QLocale m_locale;
    qint64 m_timeResolution = 60'000; // of the short time format: minutes, seconds or milliseconds
    qint64 m_dateTimeResolution = 60'000;
    std::array<Column, kPersonsColumnCount> m_columns;
    std::vector<quint32> m_person; // record -> person
    int m_personCount = 0;
    quint64 m_version = 0;            // advanced by clear() past every version seen before
    QHash<QString, int> m_personById; // the latest person of each employee id
};

// The Boolean column's texts.
extern const QString kPersonsYes;
extern const QString kPersonsNo;

} // namespace browser
