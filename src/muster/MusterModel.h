#pragma once

#include "muster/MusterStatement.h"
#include "reports/TableSource.h"

#include <QAbstractTableModel>

namespace muster {

// The muster list as a table: one row a person on site. Qt::DisplayRole gives the texts shown,
// Qt::EditRole the values the export writes (the entry as a date-time), kSortRole what sorting compares.
class MusterModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { FullName, TableNumber, Department, Position, Entered, EntryDevice, LastEvent, ColumnCount };

    static constexpr int kSortRole = Qt::UserRole;

    using QAbstractTableModel::QAbstractTableModel;

    static QString caption(Column column);
    static QList<reports::ColumnKind> columnKinds();

    void setPeople(QList<OnSite> people);
    void clear();
    const QList<OnSite> &people() const { return m_people; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<OnSite> m_people;
};

} // namespace muster
