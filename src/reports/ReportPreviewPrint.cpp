/*
 * Converts report pages to printer terms. reportPageLayout turns a page's pixel size and printable
 * area into a millimetre page layout. printOnPrinterPaper paints every page with paintReportPage
 * onto whatever paper the printer is set to. A failure to start the job, begin a page or finish
 * throws velmora::Error.
 */
#include "reports/ReportPreviewPrint.h"

#include "app/Error.h"
#include "reports/ReportLayout.h"
#include "reports/ReportPainter.h"

#include <algorithm>
#include <QPainter>
#include <QPrinter>

namespace reports {

QPageLayout reportPageLayout(const ReportPage &page)
{
    constexpr double kMm = 1 / kPixelsPerMm;
    const QSizeF paper = page.size * kMm;
    // QPageSize takes the paper upright and the orientation is passed separately, so a wider page
    // is transposed; for example, 297 by 210 mm becomes 210 by 297 with Landscape.
    const bool landscape = paper.width() > paper.height();
    // An empty printable area means the whole page, which gives zero margins.
    const QRectF printable = page.printable.isEmpty() ? QRectF(QPointF(), page.size) : page.printable;
    const QMarginsF margins(printable.left() * kMm, printable.top() * kMm,
                            (page.size.width() - printable.right()) * kMm,
                            (page.size.height() - printable.bottom()) * kMm);
    return QPageLayout(QPageSize(landscape ? paper.transposed() : paper, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins, QPageLayout::Millimeter);
}

void printOnPrinterPaper(const ReportDocument &document, QPrinter &printer)
{
    if (document.pages.empty())
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        throw velmora::Error(QStringLiteral("Не удалось начать печать: принтер недоступен."));
    // The painter starts at the top left of the printer's paintable area.
    const QSizeF room = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    // The ratio of printer dots to report pixels, which scales the page to the printer's
    // resolution.
    const double toDevice = printer.resolution() / kReportDpi;
    bool first = true;
    for (const ReportPage &page : document.pages) {
        if (!first && !printer.newPage())
            throw velmora::Error(QStringLiteral("Не удалось начать новую страницу при печати."));
        first = false;
        const QRectF source = page.printable.isEmpty() ? QRectF(QPointF(), page.size) : page.printable;
        // Taking the minimum with 1.0 means a page is never enlarged. If the source at device
        // scale is twice as wide as the room, the width ratio of 0.5 wins and the page prints at
        // half size.
        const double scale = toDevice * std::min({1.0, room.width() / (source.width() * toDevice),
                                                  room.height() / (source.height() * toDevice)});
        QTransform transform;
        // The page is centred across the paintable width only; it stays at the top of the
        // paintable area.
        transform.translate((room.width() - source.width() * scale) / 2, 0);
        transform.scale(scale, scale);
        transform.translate(-source.left(), -source.top());
        painter.setTransform(transform);
        painter.setRenderHint(QPainter::Antialiasing);
        paintReportPage(painter, page);
    }
    if (!painter.end())
        throw velmora::Error(QStringLiteral("Не удалось завершить печать."));
}

} // namespace reports
