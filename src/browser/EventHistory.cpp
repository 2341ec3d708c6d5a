#include "browser/EventHistory.h"

#include "app/DateBox.h"
#include "app/Error.h"
#include "app/VelmoraApplication.h"
#include "app/WaitText.h"
#include "browser/EventListGrid.h"

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

namespace browser {

namespace {

const QString kWaitText = QStringLiteral("Ждите, идет открытие таблицы...");
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

QList<EventRow> readRows(db::Query &query)
{
    const int id = query.fieldIndex(QStringLiteral("_id"));
    const int dateTime = query.fieldIndex(QStringLiteral("DateTime"));
    const int message = query.fieldIndex(QStringLiteral("Message"));
    const int details = query.fieldIndex(QStringLiteral("Details"));
    const int device = query.fieldIndex(QStringLiteral("Value"));
    QList<EventRow> rows;
    while (query.next()) {
        EventRow row;
        row.id = query.value(id).toLongLong();
        row.dateTime = toStamp(query.value(dateTime));
        row.message = query.value(message).toString();
        row.details = query.value(details).toString();
        row.device = query.value(device).toString();
        rows.append(std::move(row));
    }
    return rows;
}

QString day(const QDate &date)
{
    if (!date.isValid())
        throw velmora::Error(QStringLiteral("Не задана дата периода"));
    return date.toString(kDayFormat);
}

} // namespace

EventHistory::EventHistory(db::Connection &connection, QObject *parent)
    : QObject(parent)
    , FDQReport(connection)
    , DataReport(new EventListModel(this))
{
    DataReport->setObjectName(QStringLiteral("DataReport"));
    FDQReport.setSql(statement());
}

EventHistory::~EventHistory() = default;

const QStringList &EventHistory::statement()
{
    // A day ends at 23:59:59 exactly: an event in the fraction of a second after it is not listed.
    static const QStringList lines{
        QStringLiteral("SELECT l1._id, l1.DateTime, l1.Message, l1.Details, p1.Value FROM Log l1 "),
        QStringLiteral("inner join Property p1 on l1.DriverID = p1._idResource "),
        QStringLiteral("WHERE (p1.PropertyName = 'Name') AND (l1.EmployeeID = :EmployeeID) AND "),
        QStringLiteral("(l1.DateTime BETWEEN CAST(:S_DATE AS DATETIME2) AND  CAST(:PO_DATE AS DATETIME2)) "),
        QStringLiteral("ORDER BY l1.DateTime"),
    };
    return lines;
}

QString EventHistory::dayStart(const QDate &date)
{
    return day(date) + QStringLiteral(" 00:00:00");
}

QString EventHistory::dayEnd(const QDate &date)
{
    return day(date) + QStringLiteral(" 23:59:59");
}

void EventHistory::attach(QTableView *grid, app::DateBox *from, app::DateBox *to, QPushButton *ok)
{
    m_grid = new EventListGrid(grid, DataReport, this);
    cxDateS = from;
    cxDatePo = to;
    cxButFiltrReport = ok;
    // A main window has no default button of its own: the pane's button draws as one and takes
    // Enter while focused, and Enter in a date box presses it.
    ok->setAutoDefault(true);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &EventHistory::pressOk);
    from->installEventFilter(this);
    to->installEventFilter(this);
}

void EventHistory::setEmployee(const QString &empId)
{
    close();
    m_empId = empId;
    FDQReport.setParam(QStringLiteral("EmployeeID"), empId);
}

void EventHistory::close()
{
    FDQReport.close();
    DataReport->clear();
    m_open = false;
}

void EventHistory::cxButFiltrReportClick()
{
    app::WaitText wait(kWaitText);
    close();
    // The emptied list and the wait text are painted before the query runs.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Open_Report();
}

void EventHistory::Open_Report()
{
    if (m_empId.isEmpty() || !cxDateS || !cxDatePo)
        return;
    load(m_empId, cxDateS->date(), cxDatePo->date());
}

void EventHistory::load(const QString &empId, const QDate &from, const QDate &to)
{
    close();
    if (empId.isEmpty())
        return;
    // Detached, the grid neither repaints nor asks for rows while they are read.
    if (m_grid)
        m_grid->detach();
    try {
        FDQReport.setParam(QStringLiteral("S_DATE"), dayStart(from));
        FDQReport.setParam(QStringLiteral("PO_DATE"), dayEnd(to));
        FDQReport.setParam(QStringLiteral("EmployeeID"), empId);
        FDQReport.open();
        DataReport->setRows(readRows(FDQReport));
        m_open = true;
    } catch (...) {
        close();
        if (m_grid)
            m_grid->attach();
        throw;
    }
    if (m_grid)
        m_grid->attach();
}

void EventHistory::pressOk()
{
    // Runs from a signal: the error is shown here instead of crossing the event loop.
    try {
        cxButFiltrReportClick();
    } catch (const std::exception &e) {
        VelmoraApplication::showUncaught(e);
    }
}

void EventHistory::cxTabControl_EmpChange(int index)
{
    if (index >= 0)
        pressOk();
}

bool EventHistory::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && cxButFiltrReport && (watched == cxDateS || watched == cxDatePo)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The box takes what was typed before the list loads; a disabled button (no employee on
            // the card) ignores the key as it would a click. The key goes on to the box.
            static_cast<QDateEdit *>(watched)->interpretText();
            cxButFiltrReport->click();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace browser
