// The main window's side of the companion window: "[ С кем зашел / вышел ]".
#include "main/UMain.h"

#include "browser/PersonsGrid.h"
#include "companions/UTabs.h"

using browser::PersonsColumn;

void TFMain::dxBarButEmpEventInOutClick()
{
    const browser::PersonsGrid &grid = *cxGrid1TabPersons;
    if (grid.displayedRowCount() == 0)
        return;
    if (!FTabs) {
        FTabs = new TFTabs(
            *FDConnectionKovantis,
            [this](quint8 kind, const reports::TableSource &table) { GridExportLinks(kind, table); }, this);
    }
    // A row of an events-mode search names its pass's device and day; in employee mode both are empty.
    const int record = grid.focusedRecord();
    QString device;
    QDate day;
    if (record >= 0 && grid.eventColumnsShown()) {
        device = grid.cellValue(record, PersonsColumn::Turniket).toString();
        day = grid.cellValue(record, PersonsColumn::Data).toDateTime().date();
    }
    FTabs->Open_Form(Emp_ID(), day, device);
    FTabs->show();
    FTabs->raise();
    FTabs->activateWindow();
}
