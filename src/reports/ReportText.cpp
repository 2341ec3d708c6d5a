#include "reports/ReportText.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

namespace reports {

namespace {

// Texts are laid out at 1200 per inch: fine enough that rounding in the font metrics is lost when
// the lines are scaled down to any screen or printer.
constexpr double kLayoutDpi = 1200;

// A paint device that only lends its resolution to the text layout.
const QPaintDevice &layoutDevice()
{
    thread_local const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(kLayoutDpi / 0.0254));
        image.setDotsPerMeterY(qRound(kLayoutDpi / 0.0254));
        return image;
    }();
    return device;
}

Qt::Alignment alignment(HorizontalAlign align)
{
    switch (align) {
    case HorizontalAlign::Right:
        return Qt::AlignRight;
    case HorizontalAlign::Center:
        return Qt::AlignHCenter;
    case HorizontalAlign::Block:
        return Qt::AlignJustify; // QTextLayout leaves each paragraph's last line unjustified
    case HorizontalAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

} // namespace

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

ReportTextLayout::ReportTextLayout(const ReportObject &object, const QString &text, double width)
{
    const QPaintDevice &device = layoutDevice();
    m_scale = device.logicalDpiY() / kReportDpi;
    const QFont font = reportFont(object.font);
    const QFontMetricsF metrics(font, &device);
    QTextOption option;
    option.setWrapMode(object.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setAlignment(alignment(object.hAlign));
    const double lineWidth = std::max(1.0, width * m_scale);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        // An empty or unwrapped paragraph takes one line of the font's height, as a wrapped line does.
        if (paragraph.isEmpty()) {
            m_height += metrics.height();
            continue;
        }
        auto layout = std::make_unique<QTextLayout>(paragraph, font, &device);
        layout->setTextOption(option);
        layout->beginLayout();
        double y = 0;
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(lineWidth);
            line.setPosition(QPointF(0, y));
            y += line.height();
            if (!object.wordWrap)
                break; // one line, cut at the box
        }
        layout->endLayout();
        m_paragraphs.push_back({std::move(layout), m_height});
        m_height += object.wordWrap ? y : metrics.height();
    }
}

ReportTextLayout::~ReportTextLayout() = default;

void ReportTextLayout::draw(QPainter &painter, QPointF topLeft) const
{
    painter.save();
    painter.translate(topLeft);
    painter.scale(1 / m_scale, 1 / m_scale);
    for (const Paragraph &paragraph : m_paragraphs)
        paragraph.layout->draw(&painter, QPointF(0, paragraph.top));
    painter.restore();
}

double measuredTextHeight(const ReportObject &object, const QString &text, QPaintDevice *)
{
    return ReportTextLayout(object, text, object.rect.width() - 2 * object.gapX).height();
}

} // namespace reports
