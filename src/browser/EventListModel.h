#pragma once

#include "browser/PersonsStamp.h"

#include <QAbstractTableModel>
#include <QList>
#include <QLocale>

namespace browser {

// One pass event of the employee's event list.
struct EventRow
{
    qint64 id = 0;
    Stamp dateTime = kNoStamp;
    QString message;
    QString details;
    QString device;
};

// The loaded events as the event list shows them; read only. The columns follow the answer's fields.
class EventListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Id, DateTime, Message, Details, Value, ColumnCount };

    explicit EventListModel(QObject *parent = nullptr);

    void setRows(QList<EventRow> rows);
    void clear();
    const QList<EventRow> &rows() const { return m_rows; }

    // The answer field a column shows.
    static QString field(int column);
    // A date-time as the list writes it: the system locale's short date and time.
    QString dateTimeText(Stamp stamp) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QString text(const EventRow &row, int column) const;

    QList<EventRow> m_rows;
    QLocale m_locale;
};

} // namespace browser
