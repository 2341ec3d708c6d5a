// The main window's side of the search and the browser: the result table, the card fill and the
// reset, as the search dialog and the table's focus hook use them.
#include "main/UMain.h"

#include "app/Clock.h"
#include "app/DateBox.h"
#include "app/TabControl.h"
#include "browser/CardRecord.h"
#include "browser/CardRecordById.h"
#include "browser/EmployeeCard.h"
#include "browser/EventHistory.h"
#include "browser/PersonsGrid.h"
#include "db/Connection.h"
#include "main/StatusProgress.h"
#include "search/USearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabBar>


void TFMain::cxButSearchClick()
{
    // Created once with this window as its search target; later clicks show the same dialog.
    if (!FSearch)
        FSearch = new TFSearch(*this, this);
    FSearch->show();
    FSearch->raise();
    FSearch->activateWindow();
}

void TFMain::cxButTabSearchPropertiesChange(const QString &text)
{
    cxGrid1TabPersons->setQuickFilter(text);
}

void TFMain::cxGrid1TabPersonsCanFocusRecord(int row)
{
    // The table's focus hook passes a displayed row, which OpenTabRecord maps to a record.
    OpenTabRecord(row);
}

db::Connection &TFMain::connection()
{
    return *FDConnectionKovantis;
}

void TFMain::Sbros()
{
    card->reset();
    setEmployeeCommandsEnabled(false);
    cxButTabSearch->clear();
    cxGrid1TabPersons->clearRecords();
}

void TFMain::setEventColumnsShown(bool shown)
{
    cxGrid1TabPersons->setEventColumnsShown(shown);
}

void TFMain::setEventDates(const QDate &from, const QDate &to)
{
    cxDateS->setDate(from);
    cxDatePo->setDate(to);
}

void TFMain::loadRecords(db::Query &answer)
{
    // The panel appears only after 200 ms of loading. It hides when progress leaves scope at the
    // end of this call, also when loading throws.
    mainwindow::StatusProgress progress(statusProgressPanel);
    cxGrid1TabPersons->loadRecords(answer, [&](int rows) { progress.update(rows); });
}

int TFMain::recordCount() const
{
    return cxGrid1TabPersons->recordCount();
}

int TFMain::displayedRowCount() const
{
    return cxGrid1TabPersons->displayedRowCount();
}

void TFMain::focusRow(int row)
{
    cxGrid1TabPersons->focusRow(row);
}

void TFMain::OpenTabRecord(int aRecordIndex)
{
    // Commands follow the record count even when the row is out of range and nothing else happens.
    setEmployeeCommandsEnabled(recordCount() > 0);
    if (aRecordIndex < 0 || aRecordIndex >= displayedRowCount())
        return;
    // Displayed rows and stored records differ once the quick filter hides rows, so the row is
    // mapped first.
    const int record = cxGrid1TabPersons->recordOfRow(aRecordIndex);
    const browser::CardRecord cells = browser::cardRecordOf(cxGrid1TabPersons->table(), record);
    // If the card refuses the record, or the events box is unchecked, the event list stays as it
    // was.
    if (!card->fill(cells) || !cxCheckBoxEmp_Events->isChecked())
        return;
    // Selecting the list's tab here is no tab change of the operator's: "ОК" runs once.
    {
        const QSignalBlocker quiet(cxTabControl_Emp->tabBar());
        cxTabControl_Emp->tabBar()->setCurrentIndex(0);
    }
    // Runs the event list's "ОК" for the employee now on the card.
    events->cxButFiltrReportClick();
}
