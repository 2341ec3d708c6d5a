/*
 * Builds the export button and its drop-down menu. The button is parented to the caller's widget
 * and owns the menu, and each of the three actions carries data 1, 2 or 3 so that one handler can
 * tell which format was picked.
 */
#include "reports/ExportButton.h"

#include "app/Named.h"

#include <QMenu>
#include <QPushButton>

namespace reports {

ExportButton createExportButton(QWidget *parent, bool canExport)
{
    using app::named;
    ExportButton b;
    b.cxButExport = named(new QPushButton(QStringLiteral("Экспорт"), parent), "cxButExport");
    b.PopupMenu1 = named(new QMenu(b.cxButExport), "PopupMenu1");
    b.Excel1 = named(b.PopupMenu1->addAction(QStringLiteral("Excel")), "Excel1");
    b.Excel1->setData(1);
    b.HTML1 = named(b.PopupMenu1->addAction(QStringLiteral("HTML")), "HTML1");
    b.HTML1->setData(2);
    b.ExcelXlsx1 = named(b.PopupMenu1->addAction(QStringLiteral("Excel 2007+ (xlsx)")), "ExcelXlsx1");
    b.ExcelXlsx1->setData(3);
    // All three items share one enabled state, so a window with nothing to export still shows the
    // menu but cannot pick from it.
    for (QAction *item : {b.Excel1, b.HTML1, b.ExcelXlsx1})
        item->setEnabled(canExport);
    b.cxButExport->setMenu(b.PopupMenu1);
    return b;
}

} // namespace reports
