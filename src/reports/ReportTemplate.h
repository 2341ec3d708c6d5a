#pragma once

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QString>
#include <vector>

namespace reports {

// The band report templates the operators keep from their previous report engine: the subset of
// its XML layout that simple reports use (docs/report-templates.md). Object positions are in
// pixels at 96 per inch, page sizes and margins in millimetres.

constexpr double kReportDpi = 96.0;
constexpr double kPixelsPerMm = kReportDpi / 25.4;

enum class BandKind { ReportTitle, ReportSummary, PageHeader, PageFooter, Header, MasterData, Footer };
enum class ObjectKind { Text, Picture, Line };
enum class HorizontalAlign { Left, Right, Center, Block };
enum class VerticalAlign { Top, Center, Bottom };

struct ReportFont
{
    QString family = QStringLiteral("Arial");
    double pixelHeight = 13; // character height in pixels at 96 per inch
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = Qt::black;
};

struct ReportFrame
{
    enum Side { Left = 1, Right = 2, Top = 4, Bottom = 8 };
    int sides = 0; // Side bits
    double width = 1;
    QColor color = Qt::black;
};

struct ReportObject
{
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF rect; // within its band
    // Text: the text with its [expressions] still unresolved.
    QString text;
    ReportFont font;
    HorizontalAlign hAlign = HorizontalAlign::Left;
    VerticalAlign vAlign = VerticalAlign::Top;
    QColor fill; // invalid: no fill
    ReportFrame frame;
    bool stretches = false; // grows (or shrinks) to its text's height
    bool shifts = true;     // moves down when an object above it grows
    bool wordWrap = true;
    double gapX = 2;
    double gapY = 1;
    // Picture: the field that holds the image.
    QString dataSet;
    QString dataField;
    // Line: from the rectangle's top left to its bottom right corner, in the frame's colour and width.
};

struct ReportBand
{
    BandKind kind = BandKind::MasterData;
    QString name;
    double top = 0; // orders the bands on the design page
    double height = 0;
    bool stretched = false;
    QString dataSet; // master data only
    std::vector<ReportObject> objects;
};

struct ReportPageSetup
{
    double paperWidthMm = 210;
    double paperHeightMm = 297;
    double leftMarginMm = 10;
    double rightMarginMm = 10;
    double topMarginMm = 10;
    double bottomMarginMm = 10;
    bool landscape = false; // the paper size is already given as oriented
    std::vector<ReportBand> bands;
};

struct ReportTemplate
{
    std::vector<ReportPageSetup> pages;

    // Reads the XML layout. Elements and attributes outside the subset are skipped; XML that is not
    // well-formed, or a root other than the report, throws velmora::Error naming line and column.
    static ReportTemplate fromXml(const QByteArray &xml);
    // An unreadable file throws velmora::Error.
    static ReportTemplate fromFile(const QString &path);
};

} // namespace reports
