/*
 * Writes a laid-out report as an RTF document. The items of each page, apart from lines, are
 * grouped into rows by their top edge. A row becomes a table row when it has several items, a
 * frame or a fill, and a paragraph otherwise. RtfWriter collects fonts and colours into its tables
 * while it writes the body, so the header holding those tables is assembled last and put in front.
 * exportReportRtf writes the result through ExportFile and then commits it.
 */
#include "reports/ExportFile.h"
#include "reports/ReportExport.h"
#include "reports/ReportLayout.h"
#include "reports/ReportPainter.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>

namespace reports {

namespace {

// The word processor's unit: 1/20 of a point, 15 per pixel at 96 per inch.
int twips(double pixels)
{
    // At 96 pixels per inch a pixel is 0.75 point, which is 15 twips; for example, 10 pixels give
    // 150 twips.
    return qRound(pixels * 15);
}

// RTF text: ASCII as is with its control characters escaped, everything else as \uN? (the code
// unit as a signed 16-bit number, "?" for readers without Unicode).
QByteArray rtfText(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if (code == '\\' || code == '{' || code == '}') {
            out += '\\';
            out += char(code);
        } else if (code == '\n') {
            out += "\\line ";
        } else if (code == '\t') {
            out += "\\tab ";
        } else if (code == '\r') {
            // Carriage returns are dropped, so a CRLF pair yields a single \line.
            continue;
        } else if (code >= 0x20 && code < 0x80) {
            out += char(code);
        } else {
            out += "\\u" + QByteArray::number(qint16(code)) + '?';
        }
    }
    return out;
}

// Items that share a top: one line of the report, written as a table row or a paragraph.
struct Row
{
    // The top of the row's first item; a later item joins the row only when its top is within half
    // a pixel of this value.
    double top = 0;
    // The lowest bottom among the row's items; it sets the row height and the point from which the
    // next row's spacing is measured.
    double bottom = 0;
    std::vector<const PageItem *> items; // left to right
};

std::vector<Row> rowsOf(const ReportPage &page)
{
    // Items without an object and line objects are left out of the RTF.
    std::vector<const PageItem *> items;
    for (const PageItem &item : page.items)
        if (item.object && item.kind != ObjectKind::Line)
            items.push_back(&item);
    // Tops within half a pixel count as equal and are then ordered left to right; otherwise the
    // higher item comes first. Exact ties keep their print order.
    std::stable_sort(items.begin(), items.end(), [](const PageItem *a, const PageItem *b) {
        return a->rect.top() < b->rect.top() - 0.5 ||
               (qAbs(a->rect.top() - b->rect.top()) <= 0.5 && a->rect.left() < b->rect.left());
    });
    std::vector<Row> rows;
    for (const PageItem *item : items) {
        Row *row = rows.empty() ? nullptr : &rows.back();
        // A picture stands alone: beside texts it would make their row as tall as the photo. An item
        // mostly over the previous one cannot be a cell beside it either.
        const bool alone =
            item->kind == ObjectKind::Picture || (row && (row->items.front()->kind == ObjectKind::Picture ||
                                                          item->rect.left() < row->items.back()->rect.center().x()));
        // A new row starts for the first item, for an item whose top is more than half a pixel off
        // the row's top, or for an item that must stand alone. Tops of 100.0 and 100.4 share a
        // row; 100.0 and 100.6 do not.
        if (!row || qAbs(item->rect.top() - row->top) > 0.5 || alone) {
            rows.push_back({item->rect.top(), item->rect.bottom(), {item}});
            continue;
        }
        row->items.push_back(item);
        // The row grows down to its tallest item.
        row->bottom = std::max(row->bottom, item->rect.bottom());
    }
    return rows;
}

// Holds font and colour tables that only grow during write, so exportReportRtf uses a fresh writer
// for each export.
class RtfWriter
{
public:
    QByteArray write(const ReportDocument &document)
    {
        QByteArray body;
        for (std::size_t number = 0; number < document.pages.size(); ++number) {
            const ReportPage &page = document.pages[number];
            if (number > 0)
                body += "\\page\n";
            // y is the lowest bottom written so far on this page, starting at the printable top. A
            // row's space before is its gap below y: a previous bottom of 120 and a row top of 130
            // give 10 pixels, which is 150 twips. Overlaps give 0.
            double y = page.printable.top();
            for (const Row &row : rowsOf(page)) {
                const int before = twips(std::max(0.0, row.top - y));
                if (isTable(row))
                    body += tableRow(page, row, before);
                else
                    body += paragraph(page, *row.items.front(), before);
                // Taking the maximum keeps y from moving up when a shorter row follows a taller
                // one.
                y = std::max(y, row.bottom);
            }
        }
        QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i)
            rtf += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset204 " + rtfText(m_fonts[i]) + ";}";
        // The colour table opens with an empty entry, which is why color() adds one to its index.
        rtf += "}\n{\\colortbl;";
        for (const QColor &color : m_colors)
            rtf += "\\red" + QByteArray::number(color.red()) + "\\green" + QByteArray::number(color.green()) +
                   "\\blue" + QByteArray::number(color.blue()) + ';';
        rtf += "}\n";
        // Only the first page's paper and margins are written, as document-wide settings; an empty
        // document gets none.
        if (!document.pages.empty()) {
            const ReportPage &first = document.pages.front();
            rtf += "\\paperw" + QByteArray::number(twips(first.size.width())) + "\\paperh" +
                   QByteArray::number(twips(first.size.height())) + "\\margl" +
                   QByteArray::number(twips(first.printable.left())) + "\\margr" +
                   QByteArray::number(twips(first.size.width() - first.printable.right())) + "\\margt" +
                   QByteArray::number(twips(first.printable.top())) + "\\margb" +
                   QByteArray::number(twips(first.size.height() - first.printable.bottom()));
            if (first.size.width() > first.size.height())
                rtf += "\\landscape";
            rtf += '\n';
        }
        return rtf + body + "}\n";
    }

private:
    // A lone unframed, unfilled text and a picture are paragraphs; anything else keeps its columns in
    // a table row.
    static bool isTable(const Row &row)
    {
        if (row.items.size() > 1)
            return true;
        if (row.items.front()->kind == ObjectKind::Picture)
            return false;
        const ReportObject &object = *row.items.front()->object;
        // A lone text with any framed side or a valid fill goes into a table, so the cell borders
        // and shading can carry them.
        return object.frame.sides != 0 || object.fill.isValid();
    }

    int font(const QString &family)
    {
        // Fonts are numbered in order of first use; a repeated family reuses its index.
        qsizetype index = m_fonts.indexOf(family);
        if (index < 0) {
            index = m_fonts.size();
            m_fonts << family;
        }
        return int(index);
    }

    int color(const QColor &value)
    {
        // An invalid colour is written as black. Converting to RGB lets equal colours given in
        // another colour spec find the same entry.
        const QColor rgb = value.isValid() ? value.toRgb() : QColor(Qt::black);
        qsizetype index = m_colors.indexOf(rgb);
        if (index < 0) {
            index = m_colors.size();
            m_colors << rgb;
        }
        return int(index) + 1; // 0 is the reader's automatic colour
    }

    static QByteArray alignment(HorizontalAlign align)
    {
        switch (align) {
        case HorizontalAlign::Right:
            return "\\qr";
        case HorizontalAlign::Center:
            return "\\qc";
        case HorizontalAlign::Block:
            return "\\qj";
        case HorizontalAlign::Left:
            break;
        }
        return "\\ql";
    }

    // The item's content: its text in its font, or its picture.
    QByteArray content(const PageItem &item)
    {
        if (item.kind == ObjectKind::Picture)
            return picture(item);
        const ReportFont &style = item.object->font;
        // \fs takes half-points: pixels times 72 over kReportDpi gives points, which is then
        // doubled. If kReportDpi is 96, a 16-pixel font is 12 pt and becomes \fs24. Results below
        // 2 are raised to 2.
        QByteArray out = "{\\f" + QByteArray::number(font(style.family)) + "\\fs" +
                         QByteArray::number(std::max(2, qRound(style.pixelHeight * 72.0 / kReportDpi * 2))) + "\\cf" +
                         QByteArray::number(color(style.color));
        if (style.bold)
            out += "\\b";
        if (style.italic)
            out += "\\i";
        if (style.underline)
            out += "\\ul";
        if (style.strikeOut)
            out += "\\strike";
        // The space ends the last control word, so the text that follows is not read as part of
        // it.
        return out + ' ' + rtfText(item.text) + '}';
    }

    static QByteArray picture(const PageItem &item)
    {
        const QRectF target = pictureRect(item);
        // An empty target area gives no picture at all.
        if (target.isEmpty())
            return {};
        // The stored bytes are decoded and then re-encoded as PNG for \pngblip. Bytes that do not
        // decode give a null image, its save fails, and the content is empty.
        const QImage image = QImage::fromData(item.picture);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return {};
        // \picw and \pich are the image's own pixel size, while \picwgoal and \pichgoal give its
        // size on the page in twips.
        QByteArray out = "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich" +
                         QByteArray::number(image.height()) + "\\picwgoal" + QByteArray::number(twips(target.width())) +
                         "\\pichgoal" + QByteArray::number(twips(target.height())) + '\n';
        const QByteArray hex = png.toHex();
        // The hex data is split into 128-character lines to keep the file's lines short; readers
        // skip the newlines inside picture data.
        for (qsizetype at = 0; at < hex.size(); at += 128)
            out += hex.mid(at, 128) + '\n';
        return out + '}';
    }

    QByteArray paragraph(const ReportPage &page, const PageItem &item, int before)
    {
        // \plain resets the character formatting. \li and \ri indent the item from the printable
        // edges, and the right indent is held at 0 when the item overhangs. Pictures are centred.
        // item.object is non-null here because rowsOf keeps only items with an object.
        return "\\pard\\plain\\sb" + QByteArray::number(before) + "\\li" +
               QByteArray::number(twips(item.rect.left() - page.printable.left())) + "\\ri" +
               QByteArray::number(std::max(0, twips(page.printable.right() - item.rect.right()))) +
               alignment(item.kind == ObjectKind::Picture ? HorizontalAlign::Center : item.object->hAlign) +
               border(item.object->frame, ReportFrame::Top, "\\brdrt") +
               border(item.object->frame, ReportFrame::Left, "\\brdrl") +
               border(item.object->frame, ReportFrame::Bottom, "\\brdrb") +
               border(item.object->frame, ReportFrame::Right, "\\brdrr") + ' ' + content(item) + "\\par\n";
    }

    QByteArray border(const ReportFrame &frame, ReportFrame::Side side, const char *keyword)
    {
        // No border is written for a side that is not set or for a width of zero or less.
        if (!(frame.sides & side) || frame.width <= 0)
            return {};
        // The width is kept between 1 and 75 twips: 1 pixel gives 15 twips, while 10 pixels give
        // 150 and are clamped to 75.
        return QByteArray(keyword) + "\\brdrs\\brdrw" + QByteArray::number(std::clamp(twips(frame.width), 1, 75)) +
               "\\brdrcf" + QByteArray::number(color(frame.color));
    }

    QByteArray tableRow(const ReportPage &page, const Row &row, int before)
    {
        const double origin = page.printable.left();
        // \trleft places the row at its first item's offset from the printable left. \trrh gives
        // the row's span as its minimum height. \trgaph0 adds no padding beyond each cell's \li
        // and \ri.
        QByteArray definition = "\\trowd\\trgaph0\\trleft" +
                                QByteArray::number(twips(row.items.front()->rect.left() - origin)) + "\\trrh" +
                                QByteArray::number(twips(row.bottom - row.top));
        QByteArray cells;
        // Space before the row: an empty paragraph of that height, as rows take no \sb of their own.
        QByteArray spacer;
        if (before > 0)
            spacer = "\\pard\\plain\\sl-" + QByteArray::number(before) + "\\slmult0{\\fs2 }\\par\n";
        double x = row.items.front()->rect.left();
        for (const PageItem *item : row.items) {
            // For items at 100–200 and 250–300 pixels, the second item opens an empty cell ending
            // at 250 before its own cell.
            if (item->rect.left() > x + 0.5) { // a gap between items: an empty cell keeps the columns
                definition += "\\cellx" + QByteArray::number(twips(item->rect.left() - origin));
                cells += "\\pard\\intbl\\cell\n";
            }
            const ReportObject &object = *item->object;
            definition += object.vAlign == VerticalAlign::Center   ? "\\clvertalc"
                          : object.vAlign == VerticalAlign::Bottom ? "\\clvertalb"
                                                                   : "\\clvertalt";
            definition += border(object.frame, ReportFrame::Top, "\\clbrdrt") +
                          border(object.frame, ReportFrame::Left, "\\clbrdrl") +
                          border(object.frame, ReportFrame::Bottom, "\\clbrdrb") +
                          border(object.frame, ReportFrame::Right, "\\clbrdrr");
            if (object.fill.isValid())
                definition += "\\clcbpat" + QByteArray::number(color(object.fill));
            const auto next = std::next(std::find(row.items.begin(), row.items.end(), item));
            // A cell ends at its item's right edge or at the next item's left edge, whichever is
            // smaller, so overlapping items still produce cell boundaries that do not cross.
            const double right =
                next == row.items.end() ? item->rect.right() : std::min(item->rect.right(), (*next)->rect.left());
            definition += "\\cellx" + QByteArray::number(twips(right - origin));
            cells += "\\pard\\intbl" + alignment(object.hAlign) + "\\li" + QByteArray::number(twips(object.gapX)) +
                     "\\ri" + QByteArray::number(twips(object.gapX)) + ' ' + content(*item) + "\\cell\n";
            // Moving x to this cell's end makes the gap test for the next item measure from where
            // this cell stopped.
            x = right;
        }
        // The spacer paragraph comes before \trowd, so it stays outside the table row.
        return spacer + definition + '\n' + cells + "\\row\n";
    }

    QStringList m_fonts;
    QList<QColor> m_colors;
};

} // namespace

void exportReportRtf(const ReportDocument &document, const QString &path)
{
    // A fresh writer for each export starts with empty font and colour tables.
    const QByteArray rtf = RtfWriter().write(document);
    ExportFile file(path);
    file.write(rtf);
    file.commit();
}

} // namespace reports
