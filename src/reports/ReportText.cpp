#include "reports/ReportText.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QTextLayout>

namespace reports {

QFont reportFont(const ReportFont &font)
{
    QFont result(font.family);
    result.setPointSizeF(std::max(1.0, font.pixelHeight * 72.0 / kReportDpi));
    result.setBold(font.bold);
    result.setItalic(font.italic);
    result.setUnderline(font.underline);
    result.setStrikeOut(font.strikeOut);
    return result;
}

double measuredTextHeight(const ReportObject &object, const QString &text, QPaintDevice *device)
{
    const double scale = (device ? device->logicalDpiY() : kReportDpi) / kReportDpi;
    const QFont font = reportFont(object.font);
    const QFontMetricsF metrics(font, device);
    const double width = std::max(1.0, (object.rect.width() - 2 * object.gapX) * scale);
    double height = 0;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        if (paragraph.isEmpty() || !object.wordWrap) {
            height += metrics.lineSpacing();
            continue;
        }
        QTextLayout layout(paragraph, font, device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            height += line.height();
        }
        layout.endLayout();
    }
    return height / scale;
}

} // namespace reports
