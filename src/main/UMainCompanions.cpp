// The main window's side of the companion window: "[ С кем зашел / вышел ]", and the card of a person
// picked in its tab "Частые спутники".
#include "main/UMain.h"

#include "app/Error.h"
#include "app/TabControl.h"
#include "browser/CardRecordById.h"
#include "browser/EmployeeCard.h"
#include "browser/EventHistory.h"
#include "browser/PersonsGrid.h"
#include "companions/UTabs.h"

#include <QCheckBox>
#include <QTabBar>

using browser::PersonsColumn;

void TFMain::dxBarButEmpEventInOutClick()
{
    const browser::PersonsGrid &grid = *cxGrid1TabPersons;
    if (grid.displayedRowCount() == 0)
        return;
    if (!FTabs) {
        FTabs = new TFTabs(
            *FDConnectionKovantis,
            [this](quint8 kind, const reports::TableSource &table) { GridExportLinks(kind, table); },
            [this](const QString &employeeId) { Open_Card(employeeId); }, this);
    }
    // A row of an events-mode search names its pass's device and day; in employee mode both are empty.
    // A card filled from the companion window may show someone else than the focused row: then that
    // row's pass is not the card's employee's.
    const int record = grid.focusedRecord();
    QString device;
    QDate day;
    if (record >= 0 && grid.eventColumnsShown() && grid.cellValue(record, PersonsColumn::Id).toString() == Emp_ID()) {
        device = grid.cellValue(record, PersonsColumn::Turniket).toString();
        day = grid.cellValue(record, PersonsColumn::Data).toDateTime().date();
    }
    FTabs->Open_Form(Emp_ID(), day, device);
    FTabs->show();
    FTabs->raise();
    FTabs->activateWindow();
}

void TFMain::Open_Card(const QString &aEmp_ID)
{
    browser::PersonsGrid &grid = *cxGrid1TabPersons;
    int row = -1;
    grid.forEachDisplayedRow([&](int displayed, int record) {
        if (row < 0 && grid.cellValue(record, PersonsColumn::Id).toString() == aEmp_ID)
            row = displayed;
    });
    if (row >= 0) {
        focusRow(row);
        OpenTabRecord(row);
        return;
    }
    const std::optional<browser::CardRecord> cells = browser::CardRecordById::load(*FDConnectionKovantis, aEmp_ID);
    if (!cells)
        throw velmora::Error(QStringLiteral("Сотрудник не найден в базе данных."));
    // The card holds an employee: the commands that act on him are usable, whatever the table holds.
    setEmployeeCommandsEnabled(true);
    if (!card->fill(*cells) || !cxCheckBoxEmp_Events->isChecked())
        return;
    {
        const QSignalBlocker quiet(cxTabControl_Emp->tabBar());
        cxTabControl_Emp->tabBar()->setCurrentIndex(0);
    }
    events->cxButFiltrReportClick();
}
