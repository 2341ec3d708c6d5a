#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStringList>

namespace search {

// The department chooser's list: a check mark and a name per department, in the order read.
class DepartmentList : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColCheck, ColName, ColumnCount }; // cxGrid1TablPodrazdeleniaColCheck, …ColName

    explicit DepartmentList(QObject *parent = nullptr);

    // Replaces the rows by these names, none checked.
    void setNames(const QStringList &names);
    bool isEmpty() const { return m_rows.isEmpty(); }
    QString name(int row) const { return m_rows.at(row).name; }
    bool isChecked(int row) const { return m_rows.at(row).checked; }
    void setChecked(int row, bool checked);
    void clearChecks();
    // "|" and then each checked name followed by "|", in list order: the department box's list form.
    QString checkedList() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // No captions: the list shows no column headers and a bare row indicator.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Row
    {
        bool checked = false;
        QString name;
    };
    QList<Row> m_rows;
};

// Shows the departments whose name matches the pattern "%" + typed text + "%" as LIKE reads it:
// a typed % stands for any run of characters and a typed _ for any one. Letter case is ignored.
class DepartmentFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit DepartmentFilter(QObject *parent = nullptr);

    void setText(const QString &typed);
    static QRegularExpression likePattern(const QString &typed);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QRegularExpression m_pattern;
};

} // namespace search
