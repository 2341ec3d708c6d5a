/*
 * Presents a list of OnSite records as a read-only table of seven columns for the grid, its
 * sorting and the export. setPeople replaces the whole list inside a model reset, so views drop
 * every old index at once. data serves three roles: display texts, edit values with the entry as a
 * QDateTime, and a sort role that maps to the edit value except for the last-event column, which
 * sorts by its time rather than by its joined text.
 */
#include "muster/MusterModel.h"

namespace muster {

namespace {

const QString kStampFormat = QStringLiteral("dd.MM.yyyy HH:mm");

QString lastEventText(const OnSite &person)
{
    // No later pass from the left join leaves the time invalid, and the cell stays empty.
    if (!person.lastEvent.isValid())
        return {};
    return person.lastEvent.toString(kStampFormat) + QStringLiteral(", ") + person.lastDevice;
}

} // namespace

QString MusterModel::caption(Column column)
{
    // Indexed by Column, so the captions must stay in the enum's order.
    static const QString captions[ColumnCount] = {QStringLiteral("ФИО"),
                                                  QStringLiteral("Табельный номер"),
                                                  QStringLiteral("Подразделение"),
                                                  QStringLiteral("Должность"),
                                                  QStringLiteral("Вошел"),
                                                  QStringLiteral("Где"),
                                                  QStringLiteral("Последнее событие")};
    return captions[column];
}

QList<reports::ColumnKind> MusterModel::columnKinds()
{
    // Every column exports as text except Entered, which exports as a date-time.
    QList<reports::ColumnKind> kinds(ColumnCount, reports::ColumnKind::Text);
    kinds[Entered] = reports::ColumnKind::DateTime;
    return kinds;
}

void MusterModel::setPeople(QList<OnSite> people)
{
    beginResetModel();
    m_people = std::move(people);
    endResetModel();
}

void MusterModel::clear()
{
    setPeople({});
}

int MusterModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: child indexes have no rows or columns.
    return parent.isValid() ? 0 : int(m_people.size());
}

int MusterModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MusterModel::data(const QModelIndex &index, int role) const
{
    // Guards against indexes left over from before a reset.
    if (!index.isValid() || index.row() >= m_people.size())
        return {};
    const OnSite &person = m_people[index.row()];
    // The text starts with the day, so as text "02.01" would sort before "31.12" of the year
    // before; the raw time sorts correctly.
    if (role == kSortRole && index.column() == LastEvent)
        return person.lastEvent;
    if (role == kSortRole)
        role = Qt::EditRole;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (Column(index.column())) {
    case FullName:
        return person.fullName;
    case TableNumber:
        return person.tableNumber;
    case Department:
        return person.department;
    case Position:
        return person.position;
    case Entered:
        // EditRole, and so the sort role, gives the QDateTime; display gives "dd.MM.yyyy HH:mm".
        return role == Qt::EditRole ? QVariant(person.entered) : QVariant(person.entered.toString(kStampFormat));
    case EntryDevice:
        return person.entryDevice;
    case LastEvent:
        return lastEventText(person);
    case ColumnCount:
        break;
    }
    return {};
}

QVariant MusterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers, other roles and sections out of range fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return caption(Column(section));
}

} // namespace muster
