// The main window's side of the attendance sheet: "Табель".
#include "main/UMain.h"

#include "app/DateBox.h"
#include "attendance/UAttendance.h"
#include "browser/PersonsGrid.h"
#include "browser/PersonsView.h"
#include "search/USearch.h"

#include <QAction>
#include <QDateEdit>

QAction *TFMain::createAttendanceCommand()
{
    dxBarButAttendance = new QAction(QStringLiteral("Табель"), this);
    dxBarButAttendance->setObjectName(QStringLiteral("dxBarButAttendance"));
    dxBarButAttendance->setToolTip(QStringLiteral("Первый вход и последний выход сотрудников поиска по дням"));
    connect(dxBarButAttendance, &QAction::triggered, this, &TFMain::dxBarButAttendanceClick);
    // Every search empties the table first and loads it afterwards; a reset empties it too.
    connect(&cxGrid1TabPersons->view(), &browser::PersonsView::displayedRowsChanged, this,
            &TFMain::updateAttendanceCommand);
    updateAttendanceCommand();
    return dxBarButAttendance;
}

void TFMain::updateAttendanceCommand()
{
    // The table holds only what the last search loaded: its employees when it ran in employee mode.
    dxBarButAttendance->setEnabled(FSearch && !FSearch->lastCriteria().events && recordCount() > 0);
}

void TFMain::dxBarButAttendanceClick()
{
    updateAttendanceCommand();
    if (!dxBarButAttendance->isEnabled())
        return;
    if (!FAttendance) {
        FAttendance = new TFAttendance(
            *FDConnectionKovantis,
            [this](quint8 kind, const reports::TableSource &table) { GridExportLinks(kind, table); }, this);
    }
    FAttendance->show();
    FAttendance->raise();
    FAttendance->activateWindow();
    FAttendance->Open_Form(FSearch->lastCriteria(), cxDateS->date(), cxDatePo->date());
}
