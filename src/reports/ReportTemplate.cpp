/*
 * Turns a report template's XML into the plain structs of ReportTemplate: one page setup per
 * TfrxReportPage, and the bands and objects inside it. TemplateReader wraps a single
 * QXmlStreamReader and reads top-down: read() calls readPage(), readPage() calls readBand(), and
 * readBand() calls readObject(). Every reader takes its values from the attributes of the start
 * element the stream is on, then reads on to that element's end. Unknown elements are skipped with
 * their whole subtree. Malformed XML or a wrong root throws velmora::Error through fail(), which
 * names the reader's line and column.
 */
#include "reports/ReportTemplate.h"

#include "app/Error.h"
#include "reports/ReportColor.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <QFile>
#include <QLocale>
#include <QXmlStreamReader>

namespace reports {

namespace {

// The C locale reads numbers with a dot, such as "12.5", whatever the system locale is.
const QLocale kNumbers = QLocale::c();

class TemplateReader
{
public:
    explicit TemplateReader(const QByteArray &xml)
        : m_xml(xml)
    {}

    ReportTemplate read()
    {
        ReportTemplate result;
        if (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"TfrxReport")
                fail(QStringLiteral("ожидался элемент TfrxReport, а не %1").arg(m_xml.name()));
            // readNextStartElement() returns false at the end tag of the current element, so this
            // loop stops at the root's end.
            while (m_xml.readNextStartElement()) {
                if (m_xml.name() == u"TfrxReportPage")
                    result.pages.push_back(readPage());
                else
                    m_xml.skipCurrentElement();
            }
        }
        // Read on to the end so that anything malformed after the root is reported too.
        while (!m_xml.atEnd())
            m_xml.readNext();
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return result;
    }

private:
    // The line and column are where the reader stands when fail() is called, so for a wrong root
    // they point at that root element.
    [[noreturn]] void fail(const QString &what) const
    {
        throw velmora::Error(QStringLiteral("Шаблон отчета не прочитан: %1 (строка %2, столбец %3)")
                                 .arg(what)
                                 .arg(m_xml.lineNumber())
                                 .arg(m_xml.columnNumber()));
    }

    QStringView attribute(QStringView name) const { return m_xml.attributes().value(name.toString()); }

    // A missing or unparsable attribute gives the fallback, so callers pass the struct's own
    // default to keep it.
    double number(QStringView name, double fallback) const
    {
        bool ok = false;
        const double value = kNumbers.toDouble(attribute(name).trimmed(), &ok);
        return ok ? value : fallback;
    }

    // Comparison ignores case, so "true" and "TRUE" count. Any other value, or none, gives the
    // fallback.
    bool flag(QStringView name, bool fallback) const
    {
        const QStringView value = attribute(name);
        if (value.compare(u"True", Qt::CaseInsensitive) == 0)
            return true;
        if (value.compare(u"False", Qt::CaseInsensitive) == 0)
            return false;
        return fallback;
    }

    QString dataSetName() const
    {
        const QStringView name = attribute(u"DataSetName");
        // DataSetName is preferred; DataSet is read only when DataSetName is empty or missing.
        return (name.isEmpty() ? attribute(u"DataSet") : name).toString();
    }

    ReportPageSetup readPage()
    {
        ReportPageSetup page;
        page.paperWidthMm = number(u"PaperWidth", page.paperWidthMm);
        page.paperHeightMm = number(u"PaperHeight", page.paperHeightMm);
        page.leftMarginMm = number(u"LeftMargin", page.leftMarginMm);
        page.rightMarginMm = number(u"RightMargin", page.rightMarginMm);
        page.topMarginMm = number(u"TopMargin", page.topMarginMm);
        page.bottomMarginMm = number(u"BottomMargin", page.bottomMarginMm);
        // Example: a landscape page given as 210 by 297 becomes 297 by 210. A landscape page that
        // is already wider than tall stays as it is.
        page.landscape = attribute(u"Orientation") == u"poLandscape";
        if (page.landscape && page.paperWidthMm < page.paperHeightMm)
            std::swap(page.paperWidthMm, page.paperHeightMm);
        while (m_xml.readNextStartElement()) {
            if (const auto kind = bandKind(m_xml.name()))
                page.bands.push_back(readBand(*kind));
            else
                m_xml.skipCurrentElement();
        }
        return page;
    }

    static std::optional<BandKind> bandKind(QStringView element)
    {
        static const std::pair<QStringView, BandKind> kinds[] = {
            {u"TfrxReportTitle", BandKind::ReportTitle}, {u"TfrxReportSummary", BandKind::ReportSummary},
            {u"TfrxPageHeader", BandKind::PageHeader},   {u"TfrxPageFooter", BandKind::PageFooter},
            {u"TfrxHeader", BandKind::Header},           {u"TfrxMasterData", BandKind::MasterData},
            {u"TfrxFooter", BandKind::Footer},
        };
        for (const auto &[name, kind] : kinds)
            if (element == name)
                return kind;
        return std::nullopt;
    }

    ReportBand readBand(BandKind kind)
    {
        ReportBand band;
        band.kind = kind;
        band.name = attribute(u"Name").toString();
        band.top = number(u"Top", 0);
        band.height = number(u"Height", 0);
        band.stretched = flag(u"Stretched", false);
        if (kind == BandKind::MasterData)
            band.dataSet = dataSetName();
        while (m_xml.readNextStartElement()) {
            const QStringView element = m_xml.name();
            std::optional<ObjectKind> objectKind;
            if (element == u"TfrxMemoView")
                objectKind = ObjectKind::Text;
            else if (element == u"TfrxPictureView")
                objectKind = ObjectKind::Picture;
            else if (element == u"TfrxLineView")
                objectKind = ObjectKind::Line;
            if (objectKind)
                band.objects.push_back(readObject(*objectKind));
            else
                m_xml.skipCurrentElement();
        }
        return band;
    }

    // Each object reads its geometry and frame the same way, then the fields of its kind.
    ReportObject readObject(ObjectKind kind)
    {
        ReportObject object;
        object.kind = kind;
        object.name = attribute(u"Name").toString();
        object.rect = QRectF(number(u"Left", 0), number(u"Top", 0), number(u"Width", 0), number(u"Height", 0));
        // Frame.Typ holds ReportFrame::Side bits; for example, 5 means Left and Top.
        object.frame.sides = int(number(u"Frame.Typ", 0));
        object.frame.width = number(u"Frame.Width", 1);
        object.frame.color = reportColor(attribute(u"Frame.Color"), Qt::black);
        object.shifts = attribute(u"ShiftMode") != u"smDontShift";
        if (kind == ObjectKind::Text)
            readText(object);
        else if (kind == ObjectKind::Picture) {
            object.dataSet = dataSetName();
            object.dataField = attribute(u"DataField").toString();
        } else {
            // A line takes its colour from Color, with the Frame.Color value as the second
            // argument to reportColor.
            object.frame.color = reportColor(attribute(u"Color"), object.frame.color);
        }
        // Any children of the object are skipped. This leaves the stream at the object's end tag,
        // so readBand's loop goes on with the next sibling instead of descending.
        m_xml.skipCurrentElement();
        return object;
    }

    void readText(ReportObject &object) const
    {
        object.text = memoText();
        object.font.family =
            attribute(u"Font.Name").isEmpty() ? object.font.family : attribute(u"Font.Name").toString();
        // Font.Height is usually stored negative. Example: -16 gives 16, and a missing value gives
        // -13, which abs() turns back into the default 13.
        object.font.pixelHeight = std::abs(number(u"Font.Height", -object.font.pixelHeight));
        // Style bits: 1 bold, 2 italic, 4 underline, 8 strike-out. For example, 5 gives bold and
        // underlined.
        const int style = int(number(u"Font.Style", 0));
        object.font.bold = style & 1;
        object.font.italic = style & 2;
        object.font.underline = style & 4;
        object.font.strikeOut = style & 8;
        object.font.color = reportColor(attribute(u"Font.Color"), Qt::black);
        const QStringView hAlign = attribute(u"HAlign");
        object.hAlign = hAlign == u"haRight"    ? HorizontalAlign::Right
                        : hAlign == u"haCenter" ? HorizontalAlign::Center
                        : hAlign == u"haBlock"  ? HorizontalAlign::Block
                                                : HorizontalAlign::Left;
        const QStringView vAlign = attribute(u"VAlign");
        object.vAlign = vAlign == u"vaCenter"   ? VerticalAlign::Center
                        : vAlign == u"vaBottom" ? VerticalAlign::Bottom
                                                : VerticalAlign::Top;
        // Fill.BackColor is read with the Color attribute's colour as the second argument, and
        // Color with an invalid QColor, which ReportObject treats as no fill.
        object.fill = reportColor(attribute(u"Fill.BackColor"), reportColor(attribute(u"Color"), QColor()));
        object.stretches = attribute(u"StretchMode") == u"smActualHeight";
        object.wordWrap = flag(u"WordWrap", true);
        object.gapX = number(u"GapX", object.gapX);
        object.gapY = number(u"GapY", object.gapY);
    }

    // The text of a memo: Memo.UTF8W holds it as written, Memo.UTF8 as its UTF-8 bytes one
    // character each, Text as written.
    QString memoText() const
    {
        QString text;
        // The attribute's presence is checked rather than its emptiness, so an empty Memo.UTF8W
        // still takes priority over the other two.
        if (m_xml.attributes().hasAttribute(QStringLiteral("Memo.UTF8W"))) {
            text = attribute(u"Memo.UTF8W").toString();
        } else if (m_xml.attributes().hasAttribute(QStringLiteral("Memo.UTF8"))) {
            text = attribute(u"Memo.UTF8").toString();
            // Only a string whose characters all fit in one byte is re-decoded. Example: U+00D0
            // U+00A2 becomes the bytes 0xD0 0xA2, which decode to a single character. A string
            // with any character above 255 is kept as written.
            const bool bytes = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 256; });
            if (bytes)
                text = QString::fromUtf8(text.toLatin1());
        } else {
            text = attribute(u"Text").toString();
        }
        // CRLF is replaced first; otherwise each CR and LF would become two separate breaks and
        // add an empty line.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        // A memo's text ends with a line break in that format; it is no extra line.
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text;
    }

    QXmlStreamReader m_xml;
};

} // namespace

// A temporary reader is used per call, so reads share no state.
ReportTemplate ReportTemplate::fromXml(const QByteArray &xml)
{
    return TemplateReader(xml).read();
}

ReportTemplate ReportTemplate::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw velmora::Error(
            QStringLiteral("Не удалось открыть шаблон отчета \"%1\": %2").arg(path, file.errorString()));
    // The whole file is read into memory before parsing.
    return fromXml(file.readAll());
}

} // namespace reports
