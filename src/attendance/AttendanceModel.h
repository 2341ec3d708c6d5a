#pragma once

#include "attendance/AttendanceSheet.h"

#include <array>
#include <QAbstractTableModel>
#include <vector>

namespace attendance {

// The attendance sheet as the window's table shows it: each employee's days (and absences, when
// shown) followed by a summary row with the employee's days present and time on site. A summary row
// belongs to its employee's block and stays under it whatever the order: sorting by an employee
// column orders the blocks, sorting by a day column orders the days inside each block. The filter
// row's texts select day rows; a summary adds up the displayed days of its employee and shows while
// at least one of them does.
class AttendanceModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        FullName,
        TableNumber,
        Department,
        Position,
        Date,
        FirstTime,
        FirstDevice,
        LastTime,
        LastDevice,
        OnSite,
        EventCount,
        ColumnCount
    };
    enum class RowKind { Day, Absence, Summary };

    explicit AttendanceModel(QObject *parent = nullptr);

    // Replaces the sheet; absences are counted up to `today`, never for days still to come.
    void setSheet(AttendanceSheet sheet, const QDate &today);
    void clear();
    const AttendanceSheet &sheet() const { return m_sheet; }
    // The day up to which absences count.
    const QDate &today() const { return m_today; }

    void setAbsencesShown(bool shown);
    bool absencesShown() const { return m_absences; }

    // Day rows whose text in the column contains `text`, ignoring case, «ё» read as «е».
    void setColumnFilter(Column column, const QString &text);
    QString columnFilter(Column column) const { return m_filters[std::size_t(column)]; }

    RowKind rowKind(int row) const;
    // The employee a displayed row belongs to: an index into the sheet's employees().
    int employeeOf(int row) const;
    // A cell for the export: a date, a time, a number (time on site in minutes) or text; null where
    // the table shows nothing.
    QVariant value(int row, Column column) const;
    QString text(int row, Column column) const;
    static QString caption(Column column);
    // The caption, told apart where two columns share it (the two "Где").
    static QString longCaption(Column column);
    static bool isEmployeeColumn(Column column) { return column <= Position; }

    // Over the displayed rows: employees shown, days with events and minutes on site.
    struct Totals
    {
        int employees = 0;
        int days = 0;
        int minutes = 0;
    };
    Totals totals() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

Q_SIGNALS:
    // After every change of the displayed rows (sheet, absences, filter, sort).
    void displayedRowsChanged();

private:
    struct Summary
    {
        int employee = -1;
        int days = 0;
        int minutes = 0;
        int events = 0;
    };
    struct Entry
    {
        RowKind kind;
        int index; // into m_rows, or into m_summaries for a summary
    };

    void rebuildRows();
    void rebuildDisplay();
    bool passes(const AttendanceDay &day) const;
    QString dayText(const AttendanceDay &day, Column column) const;
    QString employeeText(int employee, Column column) const;
    std::vector<int> employeeOrder() const;

    AttendanceSheet m_sheet;
    QDate m_today;
    bool m_absences = false;
    std::vector<AttendanceDay> m_rows;      // the days (and absences) by employee, then date
    std::vector<std::size_t> m_blockStart;  // per employee, its first place in m_rows; one more at the end
    std::vector<Summary> m_summaries;
    std::vector<Entry> m_display;
    std::array<QString, ColumnCount> m_filters;       // as typed
    std::array<QString, ColumnCount> m_foldedFilters; // as compared
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace attendance
