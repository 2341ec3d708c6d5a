#pragma once

#include "browser/EventListModel.h"
#include "db/Query.h"

#include <QObject>
#include <QPointer>

class QDate;
class QPushButton;
class QTableView;

namespace app {
class DateBox;
}

namespace db {
class Connection;
}

namespace browser {

class EventListGrid;

// The event list of the employee on the card: the pass events of a range of whole days with the name
// of the device that logged each, loaded on request only. It only reads.
class EventHistory : public QObject
{
    Q_OBJECT
public:
    explicit EventHistory(db::Connection &connection, QObject *parent = nullptr);
    ~EventHistory() override;

    // The list's statement, as sent to the server: parameters :EmployeeID, :S_DATE and :PO_DATE.
    static const QStringList &statement();
    // The bounds of a range of whole days as the statement takes them: "yyyy-MM-dd 00:00:00" and
    // "yyyy-MM-dd 23:59:59". A missing date raises velmora::Error.
    static QString dayStart(const QDate &day);
    static QString dayEnd(const QDate &day);

    // The pane's controls, which the list does not own: the grid gets the list's rows and columns, the
    // button runs "ОК" and is the pane's default button, Enter in a date box presses it.
    void attach(QTableView *grid, app::DateBox *from, app::DateBox *to, QPushButton *ok);

    // The "ОК" action: the wait text, the list emptied and painted, then Open_Report. Errors propagate;
    // the status text is cleared on every path.
    void cxButFiltrReportClick();
    // Loads the list for the employee on the card and the days of the two date boxes; without an
    // employee it does nothing.
    void Open_Report();
    // Loads the events of `empId` from midnight of `from` to 23:59:59 of `to`, oldest first, into the
    // list (the report reads them through rows()). Errors propagate and leave the list empty.
    void load(const QString &empId, const QDate &from, const QDate &to);
    // Empties the list.
    void close();

    // The employee whose events the list loads; empty while the card is empty.
    const QString &employee() const { return m_empId; }
    bool isOpen() const { return m_open; }
    const QList<EventRow> &rows() const { return DataReport->rows(); }
    EventListGrid *grid() const { return m_grid; }

    db::Query FDQReport;
    EventListModel *DataReport = nullptr;

public Q_SLOTS:
    // The card took over another employee or emptied: the list closes and keeps the new id.
    void setEmployee(const QString &empId);
    // The button (or Enter): "ОК", its error shown as no action catches it.
    void pressOk();
    // The tab of the event pane changed: runs "ОК" as the button does.
    void cxTabControl_EmpChange(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_empId;
    bool m_open = false;
    EventListGrid *m_grid = nullptr;
    QPointer<app::DateBox> cxDateS;
    QPointer<app::DateBox> cxDatePo;
    QPointer<QPushButton> cxButFiltrReport;
};

} // namespace browser
