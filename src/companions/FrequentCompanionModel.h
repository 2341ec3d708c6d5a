#pragma once

#include "companions/FrequentCompanions.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

namespace companions {

// The rows of the tab "Частые спутники", in the grouping's order. Qt::UserRole gives each cell's
// own value (text, number, date-time) for sorting and export.
class FrequentCompanionModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { FullName, Group, Position, TimesTogether, Days, First, Last, ColumnCount };
    static constexpr int ValueRole = Qt::UserRole;

    explicit FrequentCompanionModel(QObject *parent = nullptr);

    void setCompanions(std::vector<FrequentCompanion> companions);
    void clear();

    const FrequentCompanion &companion(int row) const { return m_rows[std::size_t(row)]; }
    // A cell's own value: text, int or QDateTime; invalid out of range.
    QVariant value(int row, Column column) const;
    static QString caption(Column column);
    static bool isNumber(Column column) { return column == TimesTogether || column == Days; }
    static bool isDateTime(Column column) { return column == First || column == Last; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<FrequentCompanion> m_rows;
};

// Sorts the tab by a column's own values (names by the locale, numbers and times as such). Rows that
// compare equal keep the grouping's order in both directions, so sorting by "Раз вместе" descending
// gives the grouping's order back.
class FrequentCompanionSort : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit FrequentCompanionSort(QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

} // namespace companions
