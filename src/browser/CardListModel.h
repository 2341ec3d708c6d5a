#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QVariant>

namespace db {
class Query;
}

namespace browser {

// One column of a card drop-down list: the answer field, its caption and how it shows.
struct CardListColumn
{
    enum Kind { Text, DateTime, Integer };
    QString field;
    QString caption;
    Kind kind = Text;
};

// The rows of one card query, as its drop-down grid shows them. It holds a copy of every row,
// so the grid and the texts built from the rows never go back to the forward-only query.
class CardListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    CardListModel(const QList<CardListColumn> &columns, QObject *parent = nullptr);

    // Replaces the rows with every row the query still has to give.
    void load(db::Query &query);
    void clear();

    // The stored value of a cell, unformatted.
    QVariant value(int row, int column) const;
    int columnOf(const QString &field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // How a cell of the given kind reads: date-times in the system locale's short formats
    // (the date alone at midnight), integers as whole numbers, the rest as text.
    static QString displayText(const QVariant &value, CardListColumn::Kind kind);

private:
    QList<CardListColumn> m_columns;
    QList<QVariantList> m_rows;
};

// The access text: every level's name followed by ", ", the last one too.
QString joinedNames(const CardListModel &model, const QString &field);

} // namespace browser
