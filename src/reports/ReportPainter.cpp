/*
 * Draws laid-out report pages with QPainter and sends a document to a paged device such as a
 * printer or PDF writer. paintReportPage walks a page's items in order, drawing fill, content and
 * frame for texts and pictures and a single stroke for lines, each inside save and restore so pens
 * and clips do not leak between items. renderReport opens the painter on the first page and calls
 * newPage for each later one. Every sheet gets its page's paper through pageLayoutOf and a
 * report-to-device transform through pageTransform.
 */
#include "reports/ReportPainter.h"

#include "app/Error.h"
#include "reports/ReportLayout.h"
#include "reports/ReportText.h"

#include <QImage>
#include <QPagedPaintDevice>
#include <QPageLayout>
#include <QPainter>

namespace reports {

namespace {

// A report pixel is 72/kReportDpi points, which turns a page size in pixels into the point size
// QPageSize takes.
constexpr double kPointsPerPixel = 72.0 / kReportDpi;

void paintText(QPainter &painter, const PageItem &item)
{
    const ReportObject &object = *item.object;
    // The gaps inset the text on each side; the clip below still uses the whole rectangle.
    const QRectF area = item.rect.adjusted(object.gapX, object.gapY, -object.gapX, -object.gapY);
    if (item.text.isEmpty() || area.width() <= 0)
        return;
    const ReportTextLayout text(object, item.text, area.width());
    double top = 0;
    // Negative when the text is taller than its area.
    const double spare = area.height() - text.height();
    if (object.vAlign == VerticalAlign::Center)
        top = spare / 2;
    else if (object.vAlign == VerticalAlign::Bottom)
        top = spare;
    top = std::max(0.0, top); // a text taller than its box shows its beginning

    painter.save();
    // Keeps text that overflows inside its own box.
    painter.setClipRect(item.rect, Qt::IntersectClip);
    // An invalid colour means none was set, and black is used.
    painter.setPen(object.font.color.isValid() ? object.font.color : QColor(Qt::black));
    text.draw(painter, area.topLeft() + QPointF(0, top));
    painter.restore();
}

void paintFrame(QPainter &painter, const QRectF &rect, const ReportFrame &frame)
{
    // No sides or no width draws nothing.
    if (!frame.sides || frame.width <= 0)
        return;
    QPen pen(frame.color.isValid() ? frame.color : QColor(Qt::black), frame.width);
    // Square caps extend each side by half the pen width, so the corners where two sides meet are
    // filled.
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    if (frame.sides & ReportFrame::Left)
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
    if (frame.sides & ReportFrame::Right)
        painter.drawLine(rect.topRight(), rect.bottomRight());
    if (frame.sides & ReportFrame::Top)
        painter.drawLine(rect.topLeft(), rect.topRight());
    if (frame.sides & ReportFrame::Bottom)
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

void paintPicture(QPainter &painter, const PageItem &item)
{
    // An empty or undecodable picture gives an empty target and nothing is drawn.
    const QRectF target = pictureRect(item);
    if (target.isEmpty())
        return;
    const QImage image = QImage::fromData(item.picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
}

void paintLine(QPainter &painter, const PageItem &item)
{
    const ReportFrame &frame = item.object->frame;
    // A negative width becomes 0, which QPen draws as a cosmetic line one device pixel wide.
    QPen pen(frame.color.isValid() ? frame.color : QColor(Qt::black), std::max(0.0, frame.width));
    painter.setPen(pen);
    // Drawn corner to corner: a zero-height rectangle gives a horizontal line, a zero-width one a
    // vertical line.
    painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
}

// QPageSize takes portrait dimensions with the orientation set apart: a page 1123 wide and 794
// high is transposed and marked Landscape. Margins are zero because the items already carry their
// places.
QPageLayout pageLayoutOf(const ReportPage &page)
{
    const QSizeF points = page.size * kPointsPerPixel;
    const bool landscape = points.width() > points.height();
    const QSizeF portrait = landscape ? points.transposed() : points;
    return QPageLayout(QPageSize(portrait, QPageSize::Point),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Point);
}

// Report pixels to the device's: the page at its size from the paintable area's corner when it
// fits, else shrunk in proportion and centred.
QTransform pageTransform(const ReportPage &page, const QPaintDevice &device)
{
    const double scaleX = device.logicalDpiX() / kReportDpi;
    const double scaleY = device.logicalDpiY() / kReportDpi;
    const QSizeF available(device.width(), device.height());
    const QSizeF needed(page.size.width() * scaleX, page.size.height() * scaleY);
    QTransform transform;
    // One device pixel of slack absorbs rounding in the device's size.
    if (needed.width() <= available.width() + 1 && needed.height() <= available.height() + 1)
        return transform.scale(scaleX, scaleY);
    // The smaller ratio makes both sides fit: 1000×1400 on 900×1300 gives 0.9, a 900×1260 page,
    // centred 20 pixels down.
    const double fit = std::min(available.width() / needed.width(), available.height() / needed.height());
    const QSizeF shrunk = needed * fit;
    transform.translate((available.width() - shrunk.width()) / 2, (available.height() - shrunk.height()) / 2);
    return transform.scale(scaleX * fit, scaleY * fit);
}

} // namespace

QRectF pictureRect(const PageItem &item)
{
    if (item.picture.isEmpty() || item.rect.isEmpty())
        return {};
    const QImage image = QImage::fromData(item.picture);
    if (image.isNull())
        return {};
    // The image keeps its aspect ratio and is centred, so it fills one dimension of the rectangle.
    const QSizeF size = QSizeF(image.size()).scaled(item.rect.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(item.rect.center());
    return target;
}

void paintReportPage(QPainter &painter, const ReportPage &page)
{
    for (const PageItem &item : page.items) {
        // An item without its object has no look to draw and is skipped.
        if (!item.object)
            continue;
        const ReportObject &object = *item.object;
        painter.save();
        switch (item.kind) {
        case ObjectKind::Text:
            if (object.fill.isValid())
                painter.fillRect(item.rect, object.fill);
            paintText(painter, item);
            paintFrame(painter, item.rect, object.frame);
            break;
        case ObjectKind::Picture:
            if (object.fill.isValid())
                painter.fillRect(item.rect, object.fill);
            paintPicture(painter, item);
            paintFrame(painter, item.rect, object.frame);
            break;
        case ObjectKind::Line:
            paintLine(painter, item);
            break;
        }
        painter.restore();
    }
}

void renderReport(const ReportDocument &document, QPagedPaintDevice &device, int firstPage, int lastPage)
{
    const int count = int(document.pages.size());
    // Clamps to 1..count; a lastPage of 0 or less means the last page.
    firstPage = std::max(1, firstPage);
    lastPage = lastPage <= 0 ? count : std::min(lastPage, count);
    // Also returns for an empty document, where lastPage becomes 0.
    if (firstPage > lastPage)
        return;

    QPainter painter;
    for (int number = firstPage; number <= lastPage; ++number) {
        const ReportPage &page = document.pages[std::size_t(number - 1)];
        if (number == firstPage) {
            // Set before begin so the first sheet already has this page's paper.
            device.setPageLayout(pageLayoutOf(page));
            if (!painter.begin(&device))
                throw velmora::Error(QStringLiteral("Не удалось начать печать: устройство недоступно."));
        } else {
            // A new sheet takes its layout right after newPage(), before anything is drawn on it.
            if (!device.newPage())
                throw velmora::Error(QStringLiteral("Не удалось начать новую страницу при печати."));
            device.setPageLayout(pageLayoutOf(page));
        }
        // A device that cannot take the paper (a printer's sizes and margins) keeps its own.
        painter.setTransform(pageTransform(page, device));
        painter.setRenderHint(QPainter::Antialiasing);
        paintReportPage(painter, page);
    }
    // end closes the last sheet.
    if (!painter.end())
        throw velmora::Error(QStringLiteral("Не удалось завершить печать."));
}

} // namespace reports
