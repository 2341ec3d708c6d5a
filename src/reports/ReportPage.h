#pragma once

#include "reports/ReportTemplate.h"

#include <QByteArray>
#include <QSizeF>
#include <vector>

namespace reports {

// One thing printed on a page, at its final place (pixels at 96 per inch from the paper's top left
// corner). The object carries the look: font, alignment, fill, frame.
struct PageItem
{
    ObjectKind kind = ObjectKind::Text;
    QRectF rect;
    const ReportObject *object = nullptr; // owned by the layout's template
    QString text;                         // text: the printed text
    QByteArray picture;                   // picture: the encoded image, empty for none
};

struct ReportPage
{
    QSizeF size;      // the paper, in pixels at 96 per inch
    QRectF printable; // the paper within its margins
    std::vector<PageItem> items;
};

} // namespace reports
