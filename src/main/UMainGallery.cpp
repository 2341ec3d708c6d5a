// The main window's side of the photo gallery: "Панель с фотографиями".
#include "main/UMain.h"

#include "browser/PersonsGrid.h"
#include "gallery/UGridPanelImg.h"

void TFMain::dxBarButPanelImagesClick()
{
    if (cxGrid1TabPersons->displayedRowCount() == 0)
        return;
    if (!FGridPanelImg)
        FGridPanelImg = new TFGridPanelImg(
            *cxGrid1TabPersons, *FDConnectionKovantis, [this](int row) { OpenTabRecord(row); }, this);
    FGridPanelImg->show();
    FGridPanelImg->raise();
    FGridPanelImg->activateWindow();
    FGridPanelImg->Open_Form();
}
