/*
 * Renders a laid-out ReportDocument as one HTML page. Each ReportPage becomes a relatively
 * positioned sheet sized in pixels, and each item on it becomes an absolutely placed element built
 * from its rectangle, fill, frame and font. Texts become flex boxes aligned as the object says,
 * pictures are re-encoded as inline PNG data, and lines become small SVGs. The whole page is built
 * in memory, titled with the file's base name, and then written through ExportFile in one go.
 */
#include "reports/ExportFile.h"
#include "reports/ReportExport.h"
#include "reports/ReportLayout.h"
#include "reports/ReportPainter.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>

namespace reports {

namespace {

// Pages are sheets on a grey desk on screen and one sheet each on paper (the grey is for screens only:
// LibreOffice takes the body's background for its pages).
const char kHead[] = R"(<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<title>%1</title>
<style>
body { margin: 0; }
@media screen { body { background: #808080; } }
.page { position: relative; overflow: hidden; background: #fff; margin: 16px auto; box-shadow: 0 0 6px #404040;
        break-after: page; page-break-after: always; }
.page:last-child { break-after: auto; page-break-after: auto; }
.page > * { position: absolute; box-sizing: border-box; margin: 0; }
.text { display: flex; flex-direction: column; overflow: hidden; line-height: normal; }
.text > div { white-space: pre-wrap; overflow-wrap: anywhere; }
.text.nowrap > div { white-space: pre; }
@page { margin: 0; }
@media print { body { background: none; } .page { margin: 0; box-shadow: none; } }
</style>
</head>
<body>
)";

// Rounds to two decimals before adding the unit: 10.256 gives "10.26px".
QString px(double value)
{
    return QString::number(qRound(value * 100) / 100.0) + QLatin1String("px");
}

QString placed(const QRectF &rect)
{
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
        .arg(px(rect.left()), px(rect.top()), px(rect.width()), px(rect.height()));
}

QString cssColor(const QColor &color)
{
    // An invalid colour, such as "none" or "default", falls back to black.
    return color.isValid() ? color.name() : QStringLiteral("#000000");
}

QString fillAndFrame(const ReportObject &object)
{
    QString style;
    if (object.fill.isValid())
        style += QStringLiteral("background:%1;").arg(cssColor(object.fill));
    const ReportFrame &frame = object.frame;
    // Only the sides set in the frame's flags get a border, and all of them share one width and
    // colour.
    if (frame.width > 0) {
        const QString border = QStringLiteral(":%1 solid %2;").arg(px(frame.width), cssColor(frame.color));
        if (frame.sides & ReportFrame::Left)
            style += QLatin1String("border-left") + border;
        if (frame.sides & ReportFrame::Right)
            style += QLatin1String("border-right") + border;
        if (frame.sides & ReportFrame::Top)
            style += QLatin1String("border-top") + border;
        if (frame.sides & ReportFrame::Bottom)
            style += QLatin1String("border-bottom") + border;
    }
    return style;
}

QString fontStyle(const ReportFont &font)
{
    // A family name goes in quotes; quotes and backslashes in it would end them.
    QString family = font.family;
    family.remove(QLatin1Char('\'')).remove(QLatin1Char('\\'));
    QString style = QStringLiteral("font-family:'%1',sans-serif;font-size:%2;color:%3;")
                        .arg(family, px(font.pixelHeight), cssColor(font.color));
    if (font.bold)
        style += QLatin1String("font-weight:bold;");
    if (font.italic)
        style += QLatin1String("font-style:italic;");
    // Both decorations share one text-decoration value, e.g. "underline line-through" when both
    // are set.
    if (font.underline || font.strikeOut)
        style += QStringLiteral("text-decoration:%1%2;")
                     .arg(font.underline ? QStringLiteral("underline ") : QString(),
                          font.strikeOut ? QStringLiteral("line-through") : QString());
    return style;
}

QString textAlign(HorizontalAlign align)
{
    switch (align) {
    case HorizontalAlign::Right:
        return QStringLiteral("right");
    case HorizontalAlign::Center:
        return QStringLiteral("center");
    case HorizontalAlign::Block:
        return QStringLiteral("justify"); // the last line stays on the left
    case HorizontalAlign::Left:
        break;
    }
    return QStringLiteral("left");
}

// Vertical alignment goes through justify-content because the text box is a column flex container.
QString verticalAlign(VerticalAlign align)
{
    switch (align) {
    case VerticalAlign::Center:
        return QStringLiteral("center");
    case VerticalAlign::Bottom:
        return QStringLiteral("flex-end");
    case VerticalAlign::Top:
        break;
    }
    return QStringLiteral("flex-start");
}

void writeText(QString &html, const PageItem &item)
{
    const ReportObject &object = *item.object;
    // The padding shorthand takes the vertical gap first and the horizontal gap second, and the
    // object's alignments are applied on top.
    const QString style =
        placed(item.rect) + fillAndFrame(object) + fontStyle(object.font) +
        QStringLiteral("padding:%1 %2;justify-content:%3;text-align:%4;")
            .arg(px(object.gapY), px(object.gapX), verticalAlign(object.vAlign), textAlign(object.hAlign));
    // The style is escaped as well because it sits in a double-quoted attribute and contains font
    // names. Objects without word wrap get the nowrap class, which switches the inner div to
    // white-space: pre.
    html += QStringLiteral("<div class=\"text%1\" style=\"%2\"><div>%3</div></div>\n")
                .arg(object.wordWrap ? QString() : QStringLiteral(" nowrap"), style.toHtmlEscaped(),
                     item.text.toHtmlEscaped());
}

void writePicture(QString &html, const PageItem &item)
{
    const ReportObject &object = *item.object;
    const QString box = fillAndFrame(object);
    // Fill and frame get their own box covering the object's full rectangle, beneath the image,
    // which is placed at pictureRect's area.
    if (!box.isEmpty())
        html += QStringLiteral("<div style=\"%1\"></div>\n").arg((placed(item.rect) + box).toHtmlEscaped());
    const QRectF target = pictureRect(item);
    if (target.isEmpty())
        return;
    // Re-encoded as PNG, which every browser shows whatever the photo was stored as.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // fromData detects the stored image format; when decoding or PNG encoding fails, the picture
    // is left out and nothing is written for it.
    if (!QImage::fromData(item.picture).save(&buffer, "PNG"))
        return;
    html += QStringLiteral("<img alt=\"\" style=\"%1\" src=\"data:image/png;base64,%2\">\n")
                .arg(placed(target), QString::fromLatin1(png.toBase64()));
}

void writeLine(QString &html, const PageItem &item)
{
    const ReportFrame &frame = item.object->frame;
    // A zero or negative frame width still draws a 0.1px stroke, so the line remains visible.
    const double width = std::max(frame.width, 0.1);
    // An SVG box around the line, wide enough for its stroke.
    const QRectF box = item.rect.normalized().adjusted(-width / 2, -width / 2, width / 2, width / 2);
    const QPointF from = item.rect.topLeft() - box.topLeft();
    const QPointF to = item.rect.bottomRight() - box.topLeft();
    html += QStringLiteral("<svg style=\"%1\" width=\"%2\" height=\"%3\"><line x1=\"%4\" y1=\"%5\" x2=\"%6\" y2=\"%7\" "
                           "stroke=\"%8\" stroke-width=\"%9\"/></svg>\n")
                .arg(placed(box))
                .arg(box.width())
                .arg(box.height())
                .arg(from.x())
                .arg(from.y())
                .arg(to.x())
                .arg(to.y())
                .arg(cssColor(frame.color))
                .arg(width);
}

} // namespace

void exportReportHtml(const ReportDocument &document, const QString &path)
{
    // The page title is the target file's name without its last suffix.
    QString html = QString::fromLatin1(kHead).arg(QFileInfo(path).completeBaseName().toHtmlEscaped());
    for (const ReportPage &page : document.pages) {
        html += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2;\">\n")
                    .arg(px(page.size.width()), px(page.size.height()));
        for (const PageItem &item : page.items) {
            // Items without an object are skipped because every writer reads the object's style.
            if (!item.object)
                continue;
            switch (item.kind) {
            case ObjectKind::Text:
                writeText(html, item);
                break;
            case ObjectKind::Picture:
                writePicture(html, item);
                break;
            case ObjectKind::Line:
                writeLine(html, item);
                break;
            }
        }
        html += QLatin1String("</div>\n");
    }
    html += QLatin1String("</body>\n</html>\n");

    ExportFile file(path);
    file.write(html.toUtf8());
    file.commit();
}

} // namespace reports
