/*
 * Presents grouped companions as a seven-column table and sorts them through a proxy. value gives
 * each cell's raw value; data formats it for display and tooltips and passes it unchanged under
 * ValueRole. The sort proxy compares those raw values and falls back to source row order, so ties
 * keep the grouping's order in either direction.
 */
#include "companions/FrequentCompanionModel.h"

#include "companions/CompanionModel.h"

#include <array>

namespace companions {

namespace {

// A function-local static, built on the first call and shared by every model and every caller of
// caption.
const std::array<QString, FrequentCompanionModel::ColumnCount> &captions()
{
    // The first three are the event rows' own captions.
    static const std::array<QString, FrequentCompanionModel::ColumnCount> texts{
        CompanionModel::caption(CompanionModel::FullName),
        CompanionModel::caption(CompanionModel::Group),
        CompanionModel::caption(CompanionModel::Position),
        QStringLiteral("Раз вместе"),
        QStringLiteral("Дней"),
        QStringLiteral("Первый раз"),
        QStringLiteral("Последний раз"),
    };
    return texts;
}

} // namespace

FrequentCompanionModel::FrequentCompanionModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

// A full reset: views re-read every row. The vector is taken by value and moved in, so a caller
// passing a temporary copies nothing.
void FrequentCompanionModel::setCompanions(std::vector<FrequentCompanion> companions)
{
    beginResetModel();
    m_rows = std::move(companions);
    endResetModel();
}

void FrequentCompanionModel::clear()
{
    // A repeated clear on an empty model sends no reset signals.
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QVariant FrequentCompanionModel::value(int row, Column column) const
{
    // Negative or past-the-end rows give an invalid QVariant instead of indexing the vector.
    if (row < 0 || row >= rowCount())
        return {};
    const FrequentCompanion &c = m_rows[std::size_t(row)];
    switch (column) {
    case FullName:
        return c.fullName;
    case Group:
        return c.group;
    case Position:
        return c.position;
    case TimesTogether:
        return c.timesTogether;
    case Days:
        return c.days;
    case First:
        return c.first;
    case Last:
        return c.last;
    default:
        return {};
    }
}

QString FrequentCompanionModel::caption(Column column)
{
    // An out-of-range column, ColumnCount included, gives an empty caption.
    return column >= 0 && column < ColumnCount ? captions()[std::size_t(column)] : QString();
}

int FrequentCompanionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FrequentCompanionModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FrequentCompanionModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid indexes, indexes of another model and those with a parent, so the column
    // cast below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto column = Column(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const QVariant v = value(index.row(), column);
        // First and Last use the event grid's date-time text, so both tabs show times in the same
        // format.
        return isDateTime(column) ? CompanionModel::dateTimeText(v.toDateTime()) : v.toString();
    }
    case Qt::TextAlignmentRole:
        // Counts are right-aligned; every other column leaves the alignment to the view.
        return isNumber(column) ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case ValueRole:
        return value(index.row(), column);
    default:
        return {};
    }
}

QVariant FrequentCompanionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return caption(Column(section));
}

FrequentCompanionSort::FrequentCompanionSort(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // Sorting on raw values instead of display text makes 10 follow 9 and compares times as times,
    // not as formatted strings.
    setSortRole(FrequentCompanionModel::ValueRole);
}

bool FrequentCompanionSort::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant a = left.data(sortRole());
    const QVariant b = right.data(sortRole());
    int order = 0;
    // Strings compare by the locale, so names order as the user's language does. Numbers and
    // date-times use QVariant::compare, where an unordered result counts as equal and so falls to
    // row order.
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
        order = a.toString().localeAwareCompare(b.toString());
    } else {
        const QPartialOrdering compared = QVariant::compare(a, b);
        order = compared == QPartialOrdering::Less ? -1 : compared == QPartialOrdering::Greater ? 1 : 0;
    }
    if (order != 0)
        return order < 0;
    // Descending sorts ask lessThan(right, left): the rows' own order is turned round to survive it.
    return sortOrder() == Qt::AscendingOrder ? left.row() < right.row() : left.row() > right.row();
}

} // namespace companions
