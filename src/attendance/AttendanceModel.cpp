/*
 * Flattens an attendance sheet into a table of employee blocks: each employee's day rows, absences
 * optional, followed by one summary row. rebuildRows takes the sheet's rows and records where each
 * employee's block starts. rebuildDisplay then orders employees, applies filters, sorts days
 * within each block and builds the display list, whose entries point into m_rows or m_summaries.
 * Setting the sheet or toggling absences runs both steps; filters and sorting run only the second.
 * Every rebuild resets the model and emits displayedRowsChanged.
 */
#include "attendance/AttendanceModel.h"

#include "browser/PersonsColumnTexts.h"

#include <algorithm>
#include <QBrush>
#include <QCollator>
#include <QColor>
#include <QFont>

namespace attendance {

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kTimeFormat = QStringLiteral("HH:mm:ss");
const QColor kSummaryBackground(232, 236, 244);
const QColor kAbsenceBackground(255, 236, 236);

// Relies on the column order: employee columns come before Date, and every column from Date up to
// ColumnCount belongs to a day.
bool isDayColumn(int column)
{
    return column >= AttendanceModel::Date && column < AttendanceModel::ColumnCount;
}

// A day column's order: absences (no time, no count) come before every day with events.
qint64 dayKey(const AttendanceDay &day, int column)
{
    switch (column) {
    case AttendanceModel::Date:
        return day.date.toJulianDay();
    case AttendanceModel::FirstTime:
        // -1 lies below every time and duration, so ascending order puts absences first and
        // descending order puts them last.
        return day.isAbsence() ? -1 : day.first.msecsSinceStartOfDay();
    case AttendanceModel::LastTime:
        return day.isAbsence() ? -1 : day.last.msecsSinceStartOfDay();
    case AttendanceModel::OnSite:
        return day.isAbsence() ? -1 : day.minutesOnSite();
    case AttendanceModel::EventCount:
        return day.events;
    default:
        return 0;
    }
}

} // namespace

AttendanceModel::AttendanceModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

QString AttendanceModel::caption(Column column)
{
    static const std::array<QString, ColumnCount> captions{
        QStringLiteral("ФИО"),
        QStringLiteral("Табельный номер"),
        QStringLiteral("Подразделение"),
        QStringLiteral("Должность"),
        QStringLiteral("Дата"),
        QStringLiteral("Первое событие"),
        QStringLiteral("Где"),
        QStringLiteral("Последнее событие"),
        QStringLiteral("Где"),
        QStringLiteral("На объекте"),
        QStringLiteral("Событий"),
    };
    // An out-of-range column gives an empty caption, which headerData passes on as is.
    return column >= 0 && column < ColumnCount ? captions[std::size_t(column)] : QString();
}

QString AttendanceModel::longCaption(Column column)
{
    // Both device columns share one short caption. The long form adds the lowercased caption of
    // the matching time column in parentheses to tell them apart.
    if (column == FirstDevice || column == LastDevice)
        return QStringLiteral("%1 (%2)").arg(caption(column), caption(column == FirstDevice ? FirstTime : LastTime).toLower());
    return caption(column);
}

void AttendanceModel::setSheet(AttendanceSheet sheet, const QDate &today)
{
    m_sheet = std::move(sheet);
    m_today = today;
    rebuildRows();
}

void AttendanceModel::clear()
{
    // The reference date stays as it was; only the sheet is emptied.
    setSheet({}, m_today);
}

void AttendanceModel::setAbsencesShown(bool shown)
{
    // An unchanged value skips the rebuild and the model reset.
    if (shown == m_absences)
        return;
    m_absences = shown;
    rebuildRows();
}

void AttendanceModel::setColumnFilter(Column column, const QString &text)
{
    // Out-of-range columns and unchanged texts are ignored. The folded form is stored once, so
    // rebuilds fold only the cell texts.
    if (column < 0 || column >= ColumnCount || m_filters[std::size_t(column)] == text)
        return;
    m_filters[std::size_t(column)] = text;
    m_foldedFilters[std::size_t(column)] = browser::foldForSearch(text);
    rebuildDisplay();
}

void AttendanceModel::sort(int column, Qt::SortOrder order)
{
    // -1 means unsorted: employees and days keep the sheet's order.
    m_sortColumn = column >= 0 && column < ColumnCount ? column : -1;
    m_sortOrder = order;
    rebuildDisplay();
}

void AttendanceModel::rebuildRows()
{
    // The block scheme requires each employee's rows to be contiguous and their employee indexes
    // to lie below the employee count.
    m_rows = m_sheet.rows(m_absences, m_today);
    const std::size_t employees = m_sheet.employees().size();
    // Every slot starts at the end, the backward scan leaves each employee's first row, and the
    // min pass fills the gaps. Example: rows of employees [0,0,2] among 3 employees give
    // [3,3,3,3], then [0,3,2,3], then [0,2,2,3], so employee 1 has the empty range 2..2.
    m_blockStart.assign(employees + 1, m_rows.size());
    for (std::size_t i = m_rows.size(); i-- > 0;)
        m_blockStart[std::size_t(m_rows[i].employee)] = i;
    // An employee without rows starts where the next one does.
    for (std::size_t e = employees; e-- > 0;)
        m_blockStart[e] = std::min(m_blockStart[e], m_blockStart[e + 1]);
    rebuildDisplay();
}

std::vector<int> AttendanceModel::employeeOrder() const
{
    // Sheet order is kept when nothing or a day column is sorted.
    std::vector<int> order(m_sheet.employees().size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    if (m_sortColumn < 0 || !isEmployeeColumn(Column(m_sortColumn)))
        return order;
    // Numeric mode orders digit runs by value, so table number 9 comes before 10; case is ignored.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::vector<QString> keys(order.size());
    // Keys are computed once, not in every comparison.
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = employeeText(int(i), Column(m_sortColumn));
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    // A stable sort keeps sheet order among equal keys.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = collator.compare(keys[std::size_t(a)], keys[std::size_t(b)]);
        return descending ? c > 0 : c < 0;
    });
    return order;
}

void AttendanceModel::rebuildDisplay()
{
    beginResetModel();
    m_display.clear();
    m_summaries.clear();

    // Employee columns are tested once per employee, day columns once per row.
    const auto employeePasses = [this](int employee) {
        for (int c = FullName; c <= Position; ++c) {
            const QString &filter = m_foldedFilters[std::size_t(c)];
            if (!filter.isEmpty() && !browser::foldForSearch(employeeText(employee, Column(c))).contains(filter))
                return false;
        }
        return true;
    };
    // Day sorting works inside each block, and employees keep their order. Only one sort column
    // exists, so an employee column and a day column are never sorted together.
    const bool sortDays = m_sortColumn >= 0 && isDayColumn(m_sortColumn);
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    std::vector<int> shown;
    for (const int employee : employeeOrder()) {
        if (!employeePasses(employee))
            continue;
        shown.clear();
        // An employee's rows are the half-open range from its own start to the next employee's
        // start.
        for (std::size_t i = m_blockStart[std::size_t(employee)]; i < m_blockStart[std::size_t(employee) + 1]; ++i) {
            if (passes(m_rows[i]))
                shown.push_back(int(i));
        }
        // An employee with no passing rows vanishes, summary included, so a day filter can hide
        // whole employees.
        if (shown.empty())
            continue;
        if (sortDays) {
            std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) {
                const qint64 ka = dayKey(m_rows[std::size_t(a)], m_sortColumn);
                const qint64 kb = dayKey(m_rows[std::size_t(b)], m_sortColumn);
                return descending ? ka > kb : ka < kb;
            });
        }
        Summary summary;
        summary.employee = employee;
        for (const int i : shown) {
            const AttendanceDay &day = m_rows[std::size_t(i)];
            m_display.push_back({day.isAbsence() ? RowKind::Absence : RowKind::Day, i});
            // Absences count toward neither days, minutes nor events.
            if (!day.isAbsence()) {
                ++summary.days;
                summary.minutes += day.minutesOnSite();
                summary.events += day.events;
            }
        }
        // The summary follows its block, and its index points into m_summaries.
        m_display.push_back({RowKind::Summary, int(m_summaries.size())});
        m_summaries.push_back(summary);
    }
    endResetModel();
    Q_EMIT displayedRowsChanged();
}

bool AttendanceModel::passes(const AttendanceDay &day) const
{
    for (int c = Date; c < ColumnCount; ++c) {
        const QString &filter = m_foldedFilters[std::size_t(c)];
        // A filter matches as a substring of the folded cell text. Absences have empty text
        // outside the date column, so any filter set on those columns hides them.
        if (!filter.isEmpty() && !browser::foldForSearch(dayText(day, Column(c))).contains(filter))
            return false;
    }
    return true;
}

QString AttendanceModel::employeeText(int employee, Column column) const
{
    // The index is not checked; callers pass only employees from the sheet.
    const AttendanceEmployee &e = m_sheet.employees()[std::size_t(employee)];
    switch (column) {
    case FullName:
        return e.fullName;
    case TableNumber:
        return e.tableNumber;
    case Department:
        return e.department;
    case Position:
        return e.position;
    default:
        return {};
    }
}

QString AttendanceModel::dayText(const AttendanceDay &day, Column column) const
{
    // The date is shown for absences too; every other day column is empty for them.
    if (column == Date)
        return day.date.toString(kDateFormat);
    if (day.isAbsence())
        return {};
    switch (column) {
    case FirstTime:
        return day.first.toString(kTimeFormat);
    case FirstDevice:
        return day.firstDevice;
    case LastTime:
        return day.last.toString(kTimeFormat);
    case LastDevice:
        return day.lastDevice;
    case OnSite:
        return hoursMinutes(day.minutesOnSite());
    case EventCount:
        return QString::number(day.events);
    default:
        return {};
    }
}

int AttendanceModel::employeeOf(int row) const
{
    const Entry &entry = m_display[std::size_t(row)];
    // Summary entries index m_summaries, which store their employee; day entries index m_rows.
    return entry.kind == RowKind::Summary ? m_summaries[std::size_t(entry.index)].employee
                                          : m_rows[std::size_t(entry.index)].employee;
}

AttendanceModel::RowKind AttendanceModel::rowKind(int row) const
{
    return m_display[std::size_t(row)].kind;
}

QString AttendanceModel::text(int row, Column column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount)
        return {};
    const Entry &entry = m_display[std::size_t(row)];
    // A summary names its employee and leaves the rest of the person to the rows above it.
    if (isEmployeeColumn(column))
        return entry.kind != RowKind::Summary || column == FullName ? employeeText(employeeOf(row), column) : QString();
    if (entry.kind != RowKind::Summary)
        return dayText(m_rows[std::size_t(entry.index)], column);
    const Summary &summary = m_summaries[std::size_t(entry.index)];
    switch (column) {
    // The date column carries the count of days, and the other day columns stay empty.
    case Date:
        return QStringLiteral("Итого дней: %1").arg(summary.days);
    case OnSite:
        return hoursMinutes(summary.minutes);
    case EventCount:
        return QString::number(summary.events);
    default:
        return {};
    }
}

QVariant AttendanceModel::value(int row, Column column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount)
        return {};
    const Entry &entry = m_display[std::size_t(row)];
    // Summary events and minutes stay numbers for export, while the other columns pass their shown
    // text, or null when it is empty.
    if (entry.kind == RowKind::Summary) {
        if (column == EventCount)
            return m_summaries[std::size_t(entry.index)].events;
        if (column == OnSite)
            return m_summaries[std::size_t(entry.index)].minutes;
        const QString shown = text(row, column);
        return shown.isEmpty() ? QVariant() : QVariant(shown);
    }
    const AttendanceDay &day = m_rows[std::size_t(entry.index)];
    if (column == Date)
        return day.date;
    // An absence carries only its date and the employee columns.
    if (day.isAbsence() && !isEmployeeColumn(column))
        return {};
    switch (column) {
    case FirstTime:
        return day.first;
    case LastTime:
        return day.last;
    case OnSite:
        return day.minutesOnSite();
    case EventCount:
        return day.events;
    default: {
        const QString shown = text(row, column);
        return shown.isEmpty() ? QVariant() : QVariant(shown);
    }
    }
}

AttendanceModel::Totals AttendanceModel::totals() const
{
    // Counts only what the filters left shown, since the summaries are built per display rebuild.
    Totals totals;
    totals.employees = int(m_summaries.size());
    for (const Summary &summary : m_summaries) {
        totals.days += summary.days;
        totals.minutes += summary.minutes;
    }
    return totals;
}

int AttendanceModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_display.size());
}

int AttendanceModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AttendanceModel::data(const QModelIndex &index, int role) const
{
    // A flat table: indexes with a parent, or out of range, get no data.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto column = Column(index.column());
    const RowKind kind = rowKind(index.row());
    switch (role) {
    case Qt::DisplayRole:
    // The tooltip repeats the cell text, so truncated cells can still be read.
    case Qt::ToolTipRole:
        return text(index.row(), column);
    case Qt::TextAlignmentRole:
        // Times, durations and counts align right, so their digits line up.
        if (column == FirstTime || column == LastTime || column == OnSite || column == EventCount)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole:
        if (kind == RowKind::Summary) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::BackgroundRole:
        if (kind == RowKind::Summary)
            return QBrush(kSummaryBackground);
        if (kind == RowKind::Absence)
            return QBrush(kAbsenceBackground);
        return {};
    default:
        return {};
    }
}

QVariant AttendanceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Roles other than display go to the base class.
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The rows' header is the row indicator: no numbers.
    return orientation == Qt::Horizontal ? QVariant(caption(Column(section))) : QVariant();
}

} // namespace attendance
