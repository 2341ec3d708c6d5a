#pragma once

#include "reports/ReportTemplate.h"

#include <memory>
#include <QFont>
#include <QTextLayout>
#include <vector>

class QPaintDevice;
class QPainter;

namespace reports {

// The font of a template's text, sized in points so that it keeps its size on any paint device.
QFont reportFont(const ReportFont &font);

// A template text broken into lines as the report prints it, with the object's font and alignment.
// The lines are laid out at one fixed fine resolution rather than on the device at hand: hinted font
// metrics round differently at each resolution (a 13-pixel line is 3 % taller at 300 dpi than at 96,
// and words wrap elsewhere at 600 dpi), so a height measured on one device would cut the last lines
// off on another. Measured and drawn this way, the layout's heights hold on the screen, the printer
// and the PDF alike.
class ReportTextLayout
{
public:
    // width: the text's width in pixels at 96 per inch (the object's width without its gaps).
    ReportTextLayout(const ReportObject &object, const QString &text, double width);
    ~ReportTextLayout();

    // The lines' height in pixels at 96 per inch.
    double height() const { return m_height / m_scale; }
    // Draws the lines from topLeft (pixels at 96 per inch in the painter's user space) in its pen.
    void draw(QPainter &painter, QPointF topLeft) const;

private:
    struct Paragraph
    {
        std::unique_ptr<QTextLayout> layout;
        double top = 0;
    };
    std::vector<Paragraph> m_paragraphs;
    double m_height = 0; // at the fixed resolution
    double m_scale = 1;  // the fixed resolution's pixels per report pixel
};

// The height, in pixels at 96 per inch, the text needs in the object's width (without its gaps).
// It is the same on every device (see ReportTextLayout); device is not needed and is ignored.
double measuredTextHeight(const ReportObject &object, const QString &text, QPaintDevice *device = nullptr);

} // namespace reports
