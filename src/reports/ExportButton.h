#pragma once

class QAction;
class QMenu;
class QPushButton;
class QWidget;

namespace reports {

// The "Экспорт" button of a window that hands its table to the main window's table export: its menu
// offers Excel, HTML and xlsx, each item's data the export kind (1, 2, 3). Without an export to hand
// the table to, the items are disabled. The widgets carry their component names.
struct ExportButton
{
    QPushButton *cxButExport = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Excel1 = nullptr;
    QAction *HTML1 = nullptr;
    QAction *ExcelXlsx1 = nullptr;
};

ExportButton createExportButton(QWidget *parent, bool canExport);

} // namespace reports
