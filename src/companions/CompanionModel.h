#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>
#include <vector>

namespace db {
class Query;
}

namespace companions {

// The rows of the companion search, as the window's grid shows them: each row copied out of the
// forward-only answer. The employee id marks the analysed employee's own rows (yellow background);
// it can change without a new search, as the window is opened for another employee.
class CompanionModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The answer's fields in grid column order. EmployeeID is never shown.
    enum Column { EmployeeID, DateTime, Message, Turniket, Details, FullName, Group, Position, ColumnCount };

    explicit CompanionModel(QObject *parent = nullptr);

    // Replaces the rows with every row the query still has to give. An error propagates and leaves the
    // rows as they were.
    void load(db::Query &query);
    void clear();

    void setEmployeeId(const QString &employeeId);
    const QString &employeeId() const { return m_employeeId; }
    bool isOwnRow(int row) const;
    // The log id, as text, of the analysed employee's pass that a row lies near (field EmpLogID): a
    // number on the embedded database, which a site's server may keep as a GUID. Empty out of range.
    QString employeePass(int row) const;

    // A cell as stored: text, or a date-time for DateTime.
    QVariant value(int row, Column column) const;
    // The field a column is filled from and the caption over it.
    static QString fieldName(Column column);
    static QString caption(Column column);
    // Date and time in the system's short date format and its time format with seconds.
    static QString dateTimeText(const QDateTime &value);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Row
    {
        QString employeeId;
        QString employeePass;
        QDateTime dateTime;
        QString texts[ColumnCount]; // Message .. Position; the first two unused
    };

    std::vector<Row> m_rows;
    QString m_employeeId;
};

} // namespace companions
