#pragma once

#include "reports/ReportPage.h"

#include <QRectF>

class QPagedPaintDevice;
class QPainter;

namespace reports {

struct ReportDocument;

// Draws one laid-out page: fills, texts (laid out on the painter's device as they were measured, so
// their heights hold), frames, lines and pictures; a picture that does not decode draws nothing.
// The painter's user space must be the paper in report pixels (96 per inch) from its top left
// corner; the caller scales for the device's resolution and zoom.
void paintReportPage(QPainter &painter, const ReportPage &page);

// Where a picture item's image lands: kept in proportion and centred in the item's rectangle. Empty
// when the bytes are not an image.
QRectF pictureRect(const PageItem &item);

// Prints pages firstPage..lastPage (from 1; lastPage 0: to the end) on a paged device (a printer, a
// PDF writer), each on a sheet of its own paper size, scaled to fit the device's paintable area when
// that differs from the page. Throws velmora::Error when the device cannot be painted on.
void renderReport(const ReportDocument &document, QPagedPaintDevice &device, int firstPage = 1, int lastPage = 0);

} // namespace reports
