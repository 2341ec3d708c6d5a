// Reading an answer into the table: each field name is looked up once, each row converted as its
// column says, and the employee cells of a row stored only when no earlier person holds the same.
#include "browser/PersonsTable.h"

#include "app/Error.h"
#include "db/Query.h"

#include <cmath>

namespace browser {

namespace {

// Rows between progress calls.
constexpr int kProgressEvery = 4096;

// A null date-time is stored as the zero stamp. A value that cannot be read raises an error
// through toStamp.
Stamp dateTimeCell(const QVariant &value)
{
    const Stamp stamp = toStamp(value);
    return stamp == kNoStamp ? kZeroStamp : stamp;
}

double numberCell(const QVariant &value)
{
    // The NaN is turned back into a null by value() and unitText.
    if (value.isNull())
        return std::nan("");
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        throw velmora::Error(QStringLiteral("Значение \"%1\" не является числом").arg(value.toString()));
    return number;
}

bool sameNumber(double a, double b)
{
    // NaN never equals itself, so two nulls are matched explicitly.
    return a == b || (std::isnan(a) && std::isnan(b));
}

// A text column's interning, with the previous cell's answer kept: event texts come in runs.
struct TextInterner
{
    QString last;
    quint32 lastIndex = PersonsTextPool::kNull;
    bool hasLast = false;

    quint32 intern(PersonsTextPool &pool, const QVariant &value)
    {
        if (value.isNull())
            return PersonsTextPool::kNull;
        QString buffer;
        const QString &text = textOf(value, buffer);
        // hasLast covers the first call, which has no previous text.
        if (!hasLast || text != last) {
            lastIndex = pool.intern(text);
            last = text;
            hasLast = true;
        }
        return lastIndex;
    }
};

} // namespace

// The row is converted the way addPerson would store it and compared with the stored person.
// Computed and Integer columns are skipped. A conversion error propagates before anything is
// stored.
bool PersonsTable::samePerson(int person, const RowValues &values) const
{
    const auto p = std::size_t(person);
    for (int i = 0; i < kPersonsColumnCount; ++i) {
        const auto column = PersonsColumn(i);
        if (!isPersonColumn(column))
            continue;
        const Column &c = col(column);
        const QVariant &value = values[std::size_t(i)];
        switch (columnInfo(column).kind) {
        case CellKind::Text:
            // The birth date is compared by its stamp, since its text is derived from it.
            if (column == PersonsColumn::DateOfBirth ? c.stamps[p] != toStamp(value) : !c.pool.holds(c.text[p], value))
                return false;
            break;
        case CellKind::Date:
        case CellKind::TimeOfDay:
        case CellKind::DateTime:
            if (c.stamps[p] != dateTimeCell(value))
                return false;
            break;
        case CellKind::Boolean:
            // A null Boolean counts as false, as addPerson stores it.
            if (bool(c.flags[p]) != (!value.isNull() && value.toBool()))
                return false;
            break;
        case CellKind::Number:
            if (!sameNumber(c.numbers[p], numberCell(value)))
                return false;
            break;
        case CellKind::Computed:
        case CellKind::Integer:
            break;
        }
    }
    return true;
}

int PersonsTable::addPerson(const RowValues &values)
{
    // Convert everything before storing anything, so a bad value leaves no half-added person.
    std::array<Stamp, kPersonsColumnCount> stamps{};
    std::array<double, kPersonsColumnCount> numbers{};
    for (int i = 0; i < kPersonsColumnCount; ++i) {
        const auto column = PersonsColumn(i);
        if (!isPersonColumn(column))
            continue;
        const QVariant &value = values[std::size_t(i)];
        switch (columnInfo(column).kind) {
        case CellKind::Text:
            if (column == PersonsColumn::DateOfBirth)
                stamps[std::size_t(i)] = toStamp(value);
            break;
        case CellKind::Date:
        case CellKind::TimeOfDay:
        case CellKind::DateTime:
            stamps[std::size_t(i)] = dateTimeCell(value);
            break;
        case CellKind::Number:
            numbers[std::size_t(i)] = numberCell(value);
            break;
        default:
            break;
        }
    }
    for (int i = 0; i < kPersonsColumnCount; ++i) {
        const auto column = PersonsColumn(i);
        if (!isPersonColumn(column))
            continue;
        Column &c = col(column);
        const QVariant &value = values[std::size_t(i)];
        switch (columnInfo(column).kind) {
        case CellKind::Text:
            if (column == PersonsColumn::DateOfBirth) {
                c.stamps.push_back(stamps[std::size_t(i)]);
                // The birth date is stored twice: its stamp for sorting and its locale text in the
                // pool.
                c.text.push_back(c.pool.intern(birthText(stamps[std::size_t(i)])));
            } else {
                c.text.push_back(c.pool.intern(value));
            }
            break;
        case CellKind::Date:
        case CellKind::TimeOfDay:
        case CellKind::DateTime:
            c.stamps.push_back(stamps[std::size_t(i)]);
            break;
        case CellKind::Boolean:
            c.flags.push_back(!value.isNull() && value.toBool());
            break;
        case CellKind::Number:
            c.numbers.push_back(numbers[std::size_t(i)]);
            break;
        default:
            break;
        }
    }
    // Returns the new person's number.
    return m_personCount++;
}

int PersonsTable::load(db::Query &answer, const Progress &progress)
{
    // Field indexes are looked up once per load. A column without a field name gets -1 and is
    // never read.
    std::array<int, kPersonsColumnCount> field{};
    for (int i = 0; i < kPersonsColumnCount; ++i) {
        const char *name = columnInfo(i).field;
        field[std::size_t(i)] = name ? answer.fieldIndex(QString::fromLatin1(name)) : -1;
    }
    const auto idField = std::size_t(PersonsColumn::Id);
    Column &data = col(PersonsColumn::Data);
    Column &time = col(PersonsColumn::Time);
    Column &loadCounter = col(PersonsColumn::RecordIndex);
    constexpr std::array<PersonsColumn, 3> eventTexts{PersonsColumn::Message, PersonsColumn::Details,
                                                      PersonsColumn::Turniket};
    std::array<TextInterner, 3> interners;

    RowValues values;
    int rows = 0;
    while (answer.next()) {
        for (int i = 0; i < kPersonsColumnCount; ++i) {
            // Since field is fixed for the whole load, entries without a field stay null in every
            // row.
            if (field[std::size_t(i)] >= 0)
                values[std::size_t(i)] = answer.value(field[std::size_t(i)]);
        }
        // Every conversion that can raise an error happens before the pushes at the end of the
        // loop. A failing row therefore appends to no record vector, and they all keep one length.
        const Stamp dataStamp = dateTimeCell(values[std::size_t(PersonsColumn::Data)]);
        const Stamp timeStamp = dateTimeCell(values[std::size_t(PersonsColumn::Time)]);

        QString idBuffer;
        const QString &id = textOf(values[idField], idBuffer);
        // Only the id's latest person is compared. Example: id A is person 0; a row with a changed
        // name makes person 1 and A now points to 1; a later row equal to person 0 becomes person
        // 2.
        auto known = m_personById.find(id);
        int person = known != m_personById.end() ? *known : -1;
        if (person < 0 || !samePerson(person, values)) {
            person = addPerson(values);
            if (known != m_personById.end())
                *known = person;
            else
                m_personById.insert(id, person);
        }
        // Message, Details and Turniket are the record's own texts, each with its own run cache.
        std::array<quint32, 3> texts{};
        for (std::size_t t = 0; t < eventTexts.size(); ++t)
            texts[t] = interners[t].intern(col(eventTexts[t]).pool, values[std::size_t(eventTexts[t])]);

        data.stamps.push_back(dataStamp);
        time.stamps.push_back(timeStamp);
        for (std::size_t t = 0; t < eventTexts.size(); ++t)
            col(eventTexts[t]).text.push_back(texts[t]);
        loadCounter.integers.push_back(rows);
        // m_person is pushed last. recordCount is its size, so the record counts only once all its
        // cells are in.
        m_person.push_back(quint32(person));
        ++rows;
        // When rows is a multiple of 4096 at the end, the same count is reported twice.
        if (progress && rows % kProgressEvery == 0)
            progress(rows);
    }
    if (progress)
        progress(rows);
    return rows;
}

} // namespace browser
