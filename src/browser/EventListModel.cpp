/*
 * Holds the loaded event rows and presents them to views as a flat, read-only table. A static
 * table pairs each column with its answer field and caption. setRows and clear swap the whole list
 * inside a model reset, and data turns one EventRow field into text for display and hints alike.
 */
#include "browser/EventListModel.h"

namespace browser {

namespace {

struct ColumnInfo
{
    const char *field;
    QString caption;
};

// No range check here: field and headerData check the column before calling.
const ColumnInfo &info(int column)
{
    static const ColumnInfo columns[EventListModel::ColumnCount] = {
        {"_id", QStringLiteral("ID")},
        {"DateTime", QStringLiteral("Дата/Время")},
        {"Message", QStringLiteral("Событие")},
        {"Details", QStringLiteral("Детали")},
        {"Value", QStringLiteral("Имя устройства")},
    };
    return columns[column];
}

} // namespace

EventListModel::EventListModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_locale(QLocale::system())
{}

void EventListModel::setRows(QList<EventRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void EventListModel::clear()
{
    // An empty list is left alone, so repeated closes cause no reset in the attached views.
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QString EventListModel::field(int column)
{
    return column >= 0 && column < ColumnCount ? QLatin1String(info(column).field) : QString();
}

QString EventListModel::dateTimeText(Stamp stamp) const
{
    // An event without a stamp shows an empty cell.
    return stamp == kNoStamp ? QString() : m_locale.toString(stampDateTime(stamp), QLocale::ShortFormat);
}

int EventListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int EventListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString EventListModel::text(const EventRow &row, int column) const
{
    switch (column) {
    case Id:
        return QString::number(row.id);
    case DateTime:
        return dateTimeText(row.dateTime);
    case Message:
        return row.message;
    case Details:
        return row.details;
    case Value:
        return row.device;
    default:
        return {};
    }
}

QVariant EventListModel::data(const QModelIndex &index, int role) const
{
    // checkIndex rejects rows past the end, so m_rows[index.row()] below stays in range.
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    // The hint is the cell's full text; the grid's filter drops it where the text already fits.
    case Qt::ToolTipRole:
        return text(m_rows[index.row()], index.column());
    case Qt::TextAlignmentRole:
        // The number column is right-aligned; the others use the view's default.
        if (index.column() == Id)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant EventListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The row indicator has no texts of its own.
    if (orientation == Qt::Vertical)
        return {};
    // Other roles and out-of-range sections fall back to the base class.
    if (role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return info(section).caption;
}

Qt::ItemFlags EventListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    // Without ItemIsEditable, cells cannot be edited whatever the view's edit triggers.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace browser
