/*
 * Reads cells back out of the column store for display, filtering and sorting. Each method maps a
 * record to its unit with unitOf, looks up the column's kind with columnInfo and reads the
 * matching vector of Column. Those vectors hold pool indexes, stamps, flags, numbers or load
 * counters. displayKey gives equal keys to cells that show equal text, at the precision of the
 * locale's short formats, which the constructor measures once. sortKey orders non-text cells.
 * clear empties every column and moves the version on.
 */
#include "browser/PersonsTable.h"

#include <bit>
#include <cmath>

namespace browser {

const QString kPersonsYes = QStringLiteral("Да");
const QString kPersonsNo = QStringLiteral("Нет");

namespace {

// The birth date of someone without one: an empty text, not a null.
const QString kEmptyText = QStringLiteral("");

// The smallest step that changes a date-time's text in a format: a key of that resolution names the text.
qint64 resolutionOf(const QString &format)
{
    if (format.contains(u'z'))
        return 1;
    if (format.contains(u's'))
        return 1000;
    if (format.contains(u'm'))
        return 60'000;
    return 3'600'000;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    // Division rounding toward minus infinity. Example: floorDiv(-1, 1000) is -1, where -1/1000
    // would give 0, so keys of stamps before the zero date keep their order.
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// Doubles as integers in the same order; NaN (a null) first.
qint64 orderedBits(double value)
{
    // Every null shares one key, and it sorts first.
    if (std::isnan(value))
        return std::numeric_limits<qint64>::min();
    if (value == 0)
        value = 0; // -0 and +0 alike
    const auto bits = std::bit_cast<qint64>(value);
    // Negative doubles order opposite to their bit patterns. XOR with max flips every bit except
    // the sign, so -2.0 gets a smaller key than -1.0.
    return bits < 0 ? bits ^ std::numeric_limits<qint64>::max() : bits;
}

} // namespace

PersonsTable::PersonsTable()
    : m_locale(QLocale::system())
{
    // Measured once from the system locale.
    m_timeResolution = resolutionOf(m_locale.timeFormat(QLocale::ShortFormat));
    m_dateTimeResolution = resolutionOf(m_locale.dateTimeFormat(QLocale::ShortFormat));
}

void PersonsTable::clear()
{
    // version() is m_version plus the record count. Adding size+1 puts the next version above
    // every earlier one. Example: m_version 0 with 10 records gives 10; after clear it is 11.
    m_version += quint64(m_person.size()) + 1;
    for (Column &column : m_columns) {
        column = Column();
    }
    m_person = {};
    m_personCount = 0;
    // Later loads must not reuse persons of the emptied table.
    m_personById.clear();
}

bool PersonsTable::isPersonColumn(PersonsColumn column)
{
    // Every column other than the event columns, the load counter and "№" belongs to persons.
    return !isEventColumn(column) && column != PersonsColumn::RecordIndex && column != PersonsColumn::Num;
}

bool PersonsTable::sortsAsText(PersonsColumn column) const
{
    // The birth date is held as text but sorts by its stamp.
    return columnInfo(column).kind == CellKind::Text && column != PersonsColumn::DateOfBirth;
}

QString PersonsTable::birthText(Stamp birth) const
{
    if (birth == kNoStamp)
        return kEmptyText;
    QString text = m_locale.toString(stampDate(birth), QLocale::ShortFormat);
    const QTime time = stampTime(birth);
    // A time of day is added only when it is not midnight.
    if (time.msecsSinceStartOfDay() != 0)
        text += u' ' + m_locale.toString(time, QLocale::ShortFormat);
    return text;
}

QVariant PersonsTable::value(int record, PersonsColumn column) const
{
    const Column &c = col(column);
    const auto unit = std::size_t(unitOf(record, column));
    switch (columnInfo(column).kind) {
    case CellKind::Computed:
        // A computed column has no stored value and gives a null.
        return {};
    case CellKind::Text:
        return c.pool.value(c.text[unit]);
    case CellKind::Date:
    case CellKind::TimeOfDay:
    case CellKind::DateTime:
        return stampDateTime(c.stamps[unit]);
    case CellKind::Boolean:
        return bool(c.flags[unit]);
    case CellKind::Number:
        return std::isnan(c.numbers[unit]) ? QVariant() : QVariant(c.numbers[unit]);
    case CellKind::Integer:
        return c.integers[unit];
    }
    return {};
}

QString PersonsTable::displayText(int record, PersonsColumn column) const
{
    if (column == PersonsColumn::Num)
        return {};
    return unitText(unitOf(record, column), column);
}

QString PersonsTable::unitText(int unit, PersonsColumn column) const
{
    const Column &c = col(column);
    const auto u = std::size_t(unit);
    switch (columnInfo(column).kind) {
    case CellKind::Computed:
        return {};
    case CellKind::Text:
        return c.pool.text(c.text[u]);
    case CellKind::Date:
        return m_locale.toString(stampDate(c.stamps[u]), QLocale::ShortFormat);
    case CellKind::TimeOfDay:
        return m_locale.toString(stampTime(c.stamps[u]), QLocale::ShortFormat);
    case CellKind::DateTime:
        return m_locale.toString(stampDateTime(c.stamps[u]), QLocale::ShortFormat);
    case CellKind::Boolean:
        return c.flags[u] ? kPersonsYes : kPersonsNo;
    case CellKind::Number:
        // Up to 15 significant digits, so 0.1 shows as "0.1".
        return std::isnan(c.numbers[u]) ? QString() : QString::number(c.numbers[u], 'g', 15);
    case CellKind::Integer:
        return QString::number(c.integers[u]);
    }
    return {};
}

qint64 PersonsTable::displayKey(int unit, PersonsColumn column) const
{
    const Column &c = col(column);
    const auto u = std::size_t(unit);
    switch (columnInfo(column).kind) {
    case CellKind::Computed:
        return 0;
    case CellKind::Text:
        // The pool keeps one index per distinct text, so the index serves as the key.
        return c.text[u];
    case CellKind::Date:
        return floorDiv(c.stamps[u], kMsPerDay);
    case CellKind::TimeOfDay:
        // Example at minute resolution: 07:05:30 gives 25530000/60000 = 425, as does 07:05:59.
        // Both show "07:05".
        return (c.stamps[u] % kMsPerDay + kMsPerDay) % kMsPerDay / m_timeResolution;
    case CellKind::DateTime:
        // Floor division keeps stamps before the zero date in the right group.
        return floorDiv(c.stamps[u], m_dateTimeResolution);
    case CellKind::Boolean:
        return c.flags[u];
    case CellKind::Number:
        return orderedBits(c.numbers[u]);
    case CellKind::Integer:
        return c.integers[u];
    }
    return 0;
}

qint64 PersonsTable::sortKey(int unit, PersonsColumn column) const
{
    const Column &c = col(column);
    const auto u = std::size_t(unit);
    switch (columnInfo(column).kind) {
    case CellKind::Computed:
        return 0;
    case CellKind::Text:
        // The birth date sorts by its stamp, so a missing one (kNoStamp) comes first.
        return column == PersonsColumn::DateOfBirth ? c.stamps[u] : qint64(c.text[u]);
    case CellKind::Date:
    case CellKind::TimeOfDay:
    case CellKind::DateTime:
        return c.stamps[u];
    case CellKind::Boolean:
        return c.flags[u];
    case CellKind::Number:
        return orderedBits(c.numbers[u]);
    case CellKind::Integer:
        return c.integers[u];
    }
    return 0;
}

} // namespace browser
