// ctest-label: core
// The band report engine's output: the painter on raster images, printing onto paged devices, and
// the PDF, HTML and RTF exports read back by programs that share none of their code.

#include "app/Error.h"
#include "reports/ReportExport.h"
#include "reports/ReportLayout.h"
#include "reports/ReportPainter.h"
#include "reports/ReportText.h"
#include "support/ExternalReaders.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace reports;

namespace {

// The three pure colours that fills, frames, lines and pictures are painted in. The checks compare
// pixels to them exactly, so only unblended pixels in the middle of a shape match.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);

// Wraps the band markup in a one-page report template with 10 mm margins. The page defaults to 210
// by 297 mm unless another paper attribute string is passed. The first argument fills %2 and the
// paper fills %1, so the two arguments to arg() go in the order paper, bands.
QByteArray reportXml(const QString &bands,
                     const QString &paper = QStringLiteral(R"(PaperWidth="210" PaperHeight="297")"))
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.0">
  <TfrxReportPage Name="Page1" %1 LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
%2
  </TfrxReportPage>
</TfrxReport>
)")
        .arg(paper, bands)
        .toUtf8();
}

// A title band of the given height around objects.
QString title(const QString &objects, double height = 200)
{
    // The height goes through its own arg() call before the objects. A height of 40 therefore
    // yields the literal Height="40"> that one test later rewrites with replace().
    return QStringLiteral(R"(<TfrxReportTitle Name="Title" Top="0" Height="%1">%2</TfrxReportTitle>)")
        .arg(height)
        .arg(objects);
}

// Only the text is HTML-escaped, because it lands inside a double-quoted XML attribute. The
// geometry and extra attributes are pasted raw and must already be valid markup.
QString memo(const QString &geometry, const QString &text, const QString &extra = {})
{
    return QStringLiteral(R"(<TfrxMemoView Name="M" %1 Text="%2" %3/>)").arg(geometry, text.toHtmlEscaped(), extra);
}

// The layout gets a fixed clock and a Russian locale. Dates in the output then format as
// dd.MM.yyyy HH:mm on every machine, which the PDF test's row pattern relies on.
ReportDocument layOut(const QByteArray &xml, const ReportData &data = {})
{
    auto source = std::make_shared<const ReportTemplate>(ReportTemplate::fromXml(xml));
    ReportLayoutOptions options;
    options.now = QDateTime(QDate(2024, 3, 5), QTime(14, 7));
    options.locale = QLocale(QLocale::Russian, QLocale::Russia);
    return layOutReport(source, data, options);
}

// The page painted on a white image at the given resolution (report pixels scaled to it).
QImage painted(const ReportPage &page, double dpi = kReportDpi)
{
    // Report coordinates are scaled by dpi / kReportDpi. The image size, and every pixel position
    // a test reads, must be multiplied by the same factor.
    const double scale = dpi / kReportDpi;
    QImage image((page.size * scale).toSize(), QImage::Format_RGB32);
    // Dots per metre is dots per inch divided by 0.0254 m per inch. For example, 300 dpi gives
    // about 11811. Text drawn on the image then sees the asked-for resolution.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    paintReportPage(painter, page);
    return image;
}

QColor pixel(const QImage &image, QPointF at)
{
    // toPoint() rounds, so a coordinate on a box edge picks the pixel nearest that edge.
    return image.pixelColor(at.toPoint());
}

bool isDark(QRgb rgb)
{
    // The threshold is half of qGray's 0–255 range. Pure red (gray 76) and pure blue count as
    // dark, so coloured ink and pictures are found too, not only black text.
    return qGray(rgb) < 128;
}

// The bounds of the dark pixels within a rectangle of the image (empty when none).
QRect darkBounds(const QImage &image, const QRect &within)
{
    // The bounds start empty and are united with each dark pixel's 1×1 rectangle. Uniting with an
    // empty QRect just yields the other rectangle. Both edges of within are inclusive, and every
    // pixel is visited, so the cost grows with the area.
    QRect bounds;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (isDark(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

QByteArray pngOf(QSize size, const QColor &color)
{
    // Builds an encoded PNG of one flat colour, used as picture data in the data sets. The picture
    // tests check that exact colour in the painted result and in exported images.
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const PageItem &onlyItem(const ReportDocument &document, ObjectKind kind)
{
    // Returns the first item of that kind on the first page. qFatal aborts the whole test run when
    // none exists, so callers need not check.
    for (const PageItem &item : document.pages.at(0).items)
        if (item.kind == kind)
            return item;
    qFatal("no such item");
}

const QString kWrapped = QStringLiteral("Съешь же ещё этих мягких французских булок да выпей чаю, "
                                        "а потом ещё раз съешь этих булок и снова выпей чаю");

// A program's standard output, or an empty array with a warning when it cannot run.
QByteArray runTool(const QString &program, const QStringList &arguments)
{
    // Waits up to 120000 ms, which is two minutes. A timeout, crash or non-zero exit code all log
    // the program's error text and return an empty array. Callers then fail on missing content
    // rather than hang.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << program << "failed:" << process.errorString() << process.readAllStandardError();
        return {};
    }
    return process.readAllStandardOutput();
}

// pdftotext -layout: the text of each page.
QStringList pdfPages(const QString &pdf)
{
    // Passing "-" makes pdftotext write to standard output. It ends each page with a form feed, so
    // splitting on '\f' gives one string per page plus an empty tail.
    QStringList pages =
        QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                                QStringLiteral("UTF-8"), pdf, QStringLiteral("-")}))
            .split(QLatin1Char('\f'));
    // Drops the empty piece after the final form feed so the list length equals the page count.
    // When the tool failed, the single empty string is dropped too and the list is empty.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// pdfinfo's "Key: value" lines, over the given pages' sizes too.
QHash<QString, QString> pdfInfo(const QString &pdf, int lastPage = 1)
{
    // pdfinfo prints page sizes only for the range given by -f and -l. A test that wants "Page N
    // size" must pass N as lastPage.
    QHash<QString, QString> info;
    const QString output =
        QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                              QStringLiteral("-l"), QString::number(lastPage), pdf}));
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        // Only the first colon splits a line, so values that contain colons stay whole. colon > 0
        // skips lines with no key.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            info.insert(line.left(colon).simplified(), line.mid(colon + 1).trimmed());
    }
    return info;
}

bool havePoppler()
{
    // Both tools must be found on PATH. The PDF tests use both pdftotext and pdfinfo.
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

// An employee report in small: a title with a photo, a page header, one row per event and a page
// footer with the page number, over as many events as asked.
struct EventReport
{
    // Each data set declares its column names up front. addRow takes values in that column order,
    // and the templates refer to the columns by these names.
    ReportMemoryDataSet employee{{QStringLiteral("LastName"), QStringLiteral("Photo")}};
    ReportMemoryDataSet events{{QStringLiteral("DateTime"), QStringLiteral("Message")}};
    // The laid-out pages. They are built in the constructor after both data sets are filled, so
    // the declaration order of these members matters.
    ReportDocument document;

    // With 80 events the report runs to two pages or more on A4. The paper string replaces the
    // template's paper attributes unchanged.
    explicit EventReport(int eventCount, const QString &paper = QStringLiteral(R"(PaperWidth="210" PaperHeight="297")"))
    {
        employee.addRow({QStringLiteral("Иванов-Щукин"), pngOf(QSize(30, 40), kRed)});
        // Event i is stamped i minutes after a fixed start time, and its message carries i. The
        // PDF test recomputes both values from its own running count to check order.
        for (int i = 1; i <= eventCount; ++i)
            events.addRow({QDateTime(QDate(2024, 2, 1), QTime(8, 0)).addSecs(i * 60),
                           QStringLiteral("Проход разрешён №%1").arg(i)});
        // The dataset names emp and ev in the expressions must match the keys in the ReportData
        // below. Frame.Typ="15" frames all four sides, as the frame test's bit order shows.
        const QString bands = QStringLiteral(R"(
            <TfrxReportTitle Name="T" Top="0" Height="150">
              <TfrxMemoView Name="Title" Left="0" Top="0" Width="500" Height="24" Font.Height="-19" Font.Style="1"
                 Text="Отчёт по сотруднику [emp.&quot;LastName&quot;]"/>
              <TfrxPictureView Name="Photo" Left="0" Top="30" Width="90" Height="120" DataSet="emp" DataField="Photo"/>
            </TfrxReportTitle>
            <TfrxPageHeader Name="H" Top="200" Height="22">
              <TfrxMemoView Name="Head" Left="0" Top="0" Width="400" Height="20" Frame.Typ="15" Text="Время и событие"/>
            </TfrxPageHeader>
            <TfrxMasterData Name="D" Top="300" Height="20" DataSet="ev">
              <TfrxMemoView Name="When" Left="0" Top="0" Width="150" Height="20" Frame.Typ="15" Text="[ev.&quot;DateTime&quot;]"/>
              <TfrxMemoView Name="What" Left="150" Top="0" Width="400" Height="20" Frame.Typ="15" Text="[ev.&quot;Message&quot;]"/>
            </TfrxMasterData>
            <TfrxPageFooter Name="F" Top="400" Height="22">
              <TfrxMemoView Name="Page" Left="0" Top="0" Width="300" Height="20" Text="Страница [Page#] из [TotalPages#]"/>
            </TfrxPageFooter>)");
        // Each name maps to a pointer to a member data set. The data sets must outlive the layout
        // call that reads them.
        document =
            layOut(reportXml(bands, paper), {{QStringLiteral("emp"), &employee}, {QStringLiteral("ev"), &events}});
    }
};

// Mixes HTML-special characters, both quote kinds, RTF's braces and backslash, and non-ASCII
// letters. Each export has to escape or encode at least one of these.
const QString kUnsafe = QStringLiteral("<script>alert('x')</script> & \"кавычки\" {скобки} \\ слеш");

// A report whose title prints a text that markup and RTF must escape, with the events report's rows.
struct UnsafeReport : EventReport
{
    // The base constructor lays out three events first. Then the employee set is replaced, and the
    // document is laid out again with a title-only template.
    UnsafeReport()
        : EventReport(3)
    {
        // The data set is reassigned with the same two columns before the row is added, so the
        // unsafe name is its only row.
        employee = ReportMemoryDataSet({QStringLiteral("LastName"), QStringLiteral("Photo")});
        employee.addRow({kUnsafe, pngOf(QSize(30, 40), kRed)});
        const ReportData data{{QStringLiteral("emp"), &employee}, {QStringLiteral("ev"), &events}};
        // This template has no page header or footer, and its title memo is 700 wide so the whole
        // unsafe string fits on one line.
        document = layOut(reportXml(QStringLiteral(R"(
            <TfrxReportTitle Name="T" Top="0" Height="150">
              <TfrxMemoView Name="Title" Left="0" Top="0" Width="700" Height="24" Text="[emp.&quot;LastName&quot;]"/>
              <TfrxPictureView Name="Photo" Left="0" Top="30" Width="90" Height="120" DataSet="emp" DataField="Photo"/>
            </TfrxReportTitle>
            <TfrxMasterData Name="D" Top="300" Height="20" DataSet="ev">
              <TfrxMemoView Name="When" Left="0" Top="0" Width="150" Height="20" Frame.Typ="15" Text="[ev.&quot;DateTime&quot;]"/>
              <TfrxMemoView Name="What" Left="150" Top="0" Width="400" Height="20" Frame.Typ="15" Text="[ev.&quot;Message&quot;]"/>
            </TfrxMasterData>)")),
                          data);
    }
};

QString readText(const QString &path)
{
    // A file that cannot be opened yields an empty string. Every check on it then fails instead of
    // crashing.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // Strips a leading byte-order mark so checks such as startsWith("<!DOCTYPE html>") or
    // "{\\rtf1" see the first real character.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// The file opened by LibreOffice and saved as UTF-8 text; empty when it could not.
QString libreOfficeText(const QString &file, const QTemporaryDir &folder)
{
    // The output folder is named after the input's suffix, for example text-rtf for report.rtf.
    // The converted file inside is then text-rtf/report.txt.
    const QString out = folder.filePath(QStringLiteral("text-") + QFileInfo(file).suffix());
    // The profile path points inside the temporary folder, so each test's conversions use a
    // directory that is removed with it.
    if (!convertWithLibreOffice({file}, QStringLiteral("txt:Text (encoded):UTF8"), out,
                                folder.filePath(QStringLiteral("profile"))))
        return {};
    return readText(out + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".txt"));
}

} // namespace

class TestReportOutput : public QObject
{
    Q_OBJECT

private slots:

    // initTestCase runs before every other test slot, so the application name is set before any
    // export reads it.
    void initTestCase()
    {
        // What the program calls itself; the exports name it as author and creator.
        QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    }

    void pdfHasTheTextsPagesAndAuthor()
    {
        // Without the poppler tools the test is skipped rather than failed.
        if (!havePoppler())
            QSKIP("pdftotext and pdfinfo (poppler-utils) are not installed");
        // 80 rows cannot fit on one A4 page with the header and footer, which the next check
        // confirms.
        const EventReport report(80);
        const int pageCount = int(report.document.pages.size());
        QVERIFY(pageCount >= 2);
        QTemporaryDir folder;
        // The file name carries non-ASCII letters and a space. The PDF title is expected to be
        // this name without ".pdf".
        const QString path = folder.filePath(QStringLiteral("Отчет Иванов.pdf"));
        exportReportPdf(report.document, path);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A valid PDF begins with the five bytes %PDF-.
        QVERIFY(file.read(5) == "%PDF-");
        const QHash<QString, QString> info = pdfInfo(path, pageCount);
        QCOMPARE(info.value(QStringLiteral("Author")), QStringLiteral("Velmora"));
        QCOMPARE(info.value(QStringLiteral("Creator")), QStringLiteral("Velmora"));
        // The title comes from the file's base name, not from any text printed in the report.
        QCOMPARE(info.value(QStringLiteral("Title")), QStringLiteral("Отчет Иванов"));
        QCOMPARE(info.value(QStringLiteral("Pages")).toInt(), pageCount);
        // 595 by 842 points is A4 (210 mm / 25.4 × 72 ≈ 595). The last page is checked, so the
        // page count passed to pdfInfo must reach it.
        QVERIFY2(info.value(QStringLiteral("Page %1 size").arg(pageCount)).startsWith(QStringLiteral("595 x 842")),
                 qPrintable(info.value(QStringLiteral("Page %1 size").arg(pageCount))));

        const QStringList pages = pdfPages(path);
        QCOMPARE(pages.size(), pageCount);
        QVERIFY2(pages[0].contains(QStringLiteral("Отчёт по сотруднику Иванов-Щукин")), qPrintable(pages[0]));
        int event = 0;
        // Each page must repeat the page header and carry its own "N of total" footer.
        for (int page = 0; page < pageCount; ++page) {
            QVERIFY2(pages[page].contains(QStringLiteral("Время и событие")), qPrintable(pages[page]));
            QVERIFY(pages[page].contains(QStringLiteral("Страница %1 из %2").arg(page + 1).arg(pageCount)));
            // every event once, in order, with its time in the locale's short format
            static const QRegularExpression row(
                QStringLiteral(R"((\d\d\.\d\d\.\d{4} \d\d:\d\d)\s+Проход разрешён №(\d+))"));
            // The event counter runs across all pages. Each match must be exactly the next number,
            // so a missing, repeated or reordered row fails here.
            for (auto match = row.globalMatch(pages[page]); match.hasNext();) {
                const QRegularExpressionMatch found = match.next();
                QCOMPARE(found.captured(2).toInt(), ++event);
                // The expected time is rebuilt from the same start plus event × 60 seconds. Event
                // 1 must therefore show a time one minute after the start.
                QCOMPARE(found.captured(1), QDateTime(QDate(2024, 2, 1), QTime(8, 0))
                                                .addSecs(event * 60)
                                                .toString(QStringLiteral("dd.MM.yyyy HH:mm")));
            }
        }
        // After the loop the count must reach 80. This catches rows that never appeared at all.
        QCOMPARE(event, 80);
        // the photo is in, as JPEG
        const QString images = QString::fromUtf8(runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}));
        QVERIFY2(images.contains(QRegularExpression(QStringLiteral(R"(image\s+30\s+40\s+rgb\s+3\s+8\s+jpeg)"))),
                 qPrintable(images));
    }

    void htmlIsOneSelfContainedEscapedFile()
    {
        // Two reports are written to the same path in turn. The unsafe one checks escaping and the
        // embedded photo, and the 80-event one checks pages.
        const EventReport events(80);
        const UnsafeReport unsafe;
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("report.html"));
        exportReportHtml(unsafe.document, path);
        const QString html = readText(path);
        QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
        QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        // Either apostrophe form is accepted, because the escaper may or may not encode single
        // quotes. The braces and backslash must pass through unchanged in HTML.
        QVERIFY(html.contains(QStringLiteral(
                    "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;кавычки&quot; {скобки} \\ слеш")) ||
                html.contains(QStringLiteral(
                    "&lt;script&gt;alert('x')&lt;/script&gt; &amp; &quot;кавычки&quot; {скобки} \\ слеш")));
        // No raw <script must remain anywhere, which also rules out any script tag the exporter
        // adds of its own.
        QVERIFY(!html.contains(QStringLiteral("<script")));
        // the photo embedded as a PNG that decodes to the photo
        static const QRegularExpression dataUrl(QStringLiteral(R"re(src="data:image/png;base64,([A-Za-z0-9+/=]+)")re"));
        const QRegularExpressionMatch picture = dataUrl.match(html);
        QVERIFY(picture.hasMatch());
        QImage image;
        // Decoding the embedded bytes must give back the 30×40 photo and its red colour. A
        // placeholder or resized image fails here.
        QVERIFY(image.loadFromData(QByteArray::fromBase64(picture.captured(1).toLatin1()), "PNG"));
        QCOMPARE(image.size(), QSize(30, 40));
        QCOMPARE(image.pixelColor(10, 10), kRed);
        // No http image sources and no link elements, so the page pulls nothing from outside the
        // file.
        QVERIFY(!html.contains(QStringLiteral("src=\"http")) && !html.contains(QStringLiteral("<link")));

        // one positioned block per page, at the paper's size
        exportReportHtml(events.document, path);
        const QString pages = readText(path);
        // 793.7 by 1122.52 px is 210 by 297 mm at 96 px per inch (210 / 25.4 × 96 ≈ 793.7).
        // Exactly one such block must exist per laid-out page.
        QCOMPARE(pages.count(QStringLiteral("<div class=\"page\" style=\"width:793.7px;height:1122.52px;\">")),
                 qsizetype(events.document.pages.size()));
        // Every event row appears once in the 80-event file.
        QCOMPARE(pages.count(QStringLiteral("Проход разрешён №")), 80);

        if (soffice().isEmpty())
            QSKIP("LibreOffice is not installed");
        // LibreOffice opens it with every text (it does not place them as a browser does).
        QVERIFY(convertWithLibreOffice({path}, QStringLiteral("odt"), folder.path(),
                                       folder.filePath(QStringLiteral("profile"))));
        QByteArray output;
        // The ODT is a zip archive, and the Python snippet prints its content.xml so the C++ side
        // can search the text.
        QVERIFY(runPython(QStringLiteral(R"(
import sys, zipfile
print(zipfile.ZipFile(sys.argv[1]).read('content.xml').decode('utf-8'))
)"),
                          {folder.filePath(QStringLiteral("report.odt"))}, output));
        const QString content = QString::fromUtf8(output);
        QVERIFY(content.contains(QStringLiteral("Отчёт по сотруднику Иванов-Щукин")));
        // The trailing "<" stops a number from matching a longer one. For example, "№1<" does not
        // match inside "№10<".
        for (int event = 1; event <= 80; ++event)
            QVERIFY2(content.contains(QStringLiteral("Проход разрешён №%1<").arg(event)),
                     qPrintable(QString::number(event)));
    }

    void rtfOpensInLibreOfficeWithTextsTableAndPhoto()
    {
        // The RTF checks all depend on LibreOffice reading the file back, so the whole test is
        // skipped without it.
        if (soffice().isEmpty())
            QSKIP("LibreOffice is not installed");
        const UnsafeReport report;
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("report.rtf"));
        exportReportRtf(report.document, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray rtf = file.readAll();
        QVERIFY(rtf.startsWith("{\\rtf1"));
        // Every byte must be 7-bit ASCII. Cyrillic and other characters must therefore appear as
        // RTF Unicode escapes, as the existing remark says.
        for (char c : rtf)
            QVERIFY(uchar(c) < 0x80); // everything else as \uN

        const QString text = libreOfficeText(path, folder);
        // LibreOffice must read back the original string. This shows the braces, backslash and
        // quotes were escaped, and decoded by a program that shares no code with the exporter.
        QVERIFY2(text.contains(kUnsafe), qPrintable(text.left(500)));
        for (int event = 1; event <= 3; ++event)
            QVERIFY(text.contains(QStringLiteral("Проход разрешён №%1").arg(event)));

        // As a Word document: the events in table rows, the photo as a picture.
        QVERIFY(convertWithLibreOffice({path}, QStringLiteral("docx"), folder.path(),
                                       folder.filePath(QStringLiteral("profile"))));
        QByteArray output;
        // The snippet prints three numbers: media files in word/media, table rows, and table
        // cells. "<w:tc>" and "<w:tc " are counted but not "<w:tcPr", so cell properties do not
        // inflate the count.
        QVERIFY(runPython(QStringLiteral(R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
media = [n for n in z.namelist() if n.startswith('word/media/')]
body = z.read('word/document.xml').decode('utf-8')
print(len(media), body.count('<w:tr'), body.count('<w:tc>') + body.count('<w:tc '))
)"),
                          {folder.filePath(QStringLiteral("report.docx"))}, output));
        // Splitting on single spaces matches the print() output. value() gives an empty array, and
        // toInt() gives 0, for a missing number.
        const QList<QByteArray> counts = output.trimmed().split(' ');
        QCOMPARE(counts.value(0).toInt(), 1);  // the photo
        // Three events need at least three rows, and two cells per row give the floor of six
        // cells.
        QVERIFY(counts.value(1).toInt() >= 3); // a row per event
        QVERIFY(counts.value(2).toInt() >= 6); // time and message in cells of their own
    }

    void failedWriteNamesTheFileAndLeavesNone_data()
    {
        // The format number picks the export function in the switch below: 0 is PDF, 1 is HTML and
        // anything else is RTF.
        QTest::addColumn<int>("format");
        QTest::newRow("PDF") << 0;
        QTest::newRow("HTML") << 1;
        QTest::newRow("RTF") << 2;
    }

    void failedWriteNamesTheFileAndLeavesNone()
    {
        QFETCH(int, format);
        const EventReport report(3);
        QTemporaryDir folder;
        // The parent folder does not exist, so the export cannot create the file.
        const QString path = folder.filePath(QStringLiteral("нет такой папки/отчет.out"));
        // The export must throw the Error type from app/Error.h. Returning normally reaches QFAIL,
        // and any other exception type escapes the catch.
        try {
            switch (format) {
            case 0:
                exportReportPdf(report.document, path);
                break;
            case 1:
                exportReportHtml(report.document, path);
                break;
            default:
                exportReportRtf(report.document, path);
                break;
            }
            QFAIL("no error");
        } catch (const velmora::Error &error) {
            // The message must name the file, so a user can tell which output failed.
            QVERIFY2(error.message().contains(QStringLiteral("отчет.out")), qPrintable(error.message()));
        }
        // The temporary folder must stay empty: no partial file and no leftover temporary file.
        QVERIFY(QDir(folder.path()).isEmpty());

        // A file in the way stays whole until a new one is written in full.
        const QString existing = folder.filePath(QStringLiteral("old.pdf"));
        QFile old(existing);
        // Writes a three-byte placeholder so overwriting can be checked. The write must report all
        // three bytes.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        exportReportPdf(report.document, existing);
        // readText decodes bytes as UTF-8, but the ASCII %PDF- header survives that, so startsWith
        // still works on a PDF.
        QVERIFY(readText(existing).startsWith(QStringLiteral("%PDF-")));
        // Hidden files are listed too, so a temporary file left beside the target would show up
        // and fail the comparison.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.pdf")});
    }

    void emptyReportIsStillAReadableDocument()
    {
        if (!havePoppler())
            QSKIP("pdfinfo (poppler-utils) is not installed");
        // A default-constructed document has no pages. Each export must still produce a file its
        // reader accepts.
        const ReportDocument empty;
        QTemporaryDir folder;
        exportReportPdf(empty, folder.filePath(QStringLiteral("empty.pdf")));
        // Even with no pages, the PDF must report one page.
        QCOMPARE(pdfInfo(folder.filePath(QStringLiteral("empty.pdf"))).value(QStringLiteral("Pages")),
                 QStringLiteral("1"));
        exportReportHtml(empty, folder.filePath(QStringLiteral("empty.html")));
        QVERIFY(readText(folder.filePath(QStringLiteral("empty.html"))).contains(QStringLiteral("</html>")));
        exportReportRtf(empty, folder.filePath(QStringLiteral("empty.rtf")));
        QVERIFY(readText(folder.filePath(QStringLiteral("empty.rtf"))).startsWith(QStringLiteral("{\\rtf1")));
    }

    void printsEachPageOnItsOwnPaper()
    {
        if (!havePoppler())
            QSKIP("pdftotext and pdfinfo (poppler-utils) are not installed");
        // A landscape A5 report of three pages or more, pages 2 and 3 printed.
        const EventReport report(50, QStringLiteral(R"(PaperWidth="210" PaperHeight="148" Orientation="poLandscape")"));
        const int pageCount = int(report.document.pages.size());
        QVERIFY(pageCount >= 3);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("printed.pdf"));
        {
            // The writer lives in its own block so it is destroyed, and the file finished, before
            // pdfinfo reads it.
            QPdfWriter writer(path);
            writer.setResolution(600);
            // The range is 1-based and inclusive: 2 and 3 print the second and third pages, as the
            // footer checks below show.
            renderReport(report.document, writer, 2, 3);
        }
        // Passing 2 as the last page makes pdfinfo list both printed pages' sizes.
        const QHash<QString, QString> info = pdfInfo(path, 2);
        QCOMPARE(info.value(QStringLiteral("Pages")), QStringLiteral("2"));
        for (int page = 1; page <= 2; ++page)
            QVERIFY2(info.value(QStringLiteral("Page %1 size").arg(page)).startsWith(QStringLiteral("595 x 420")),
                     qPrintable(info.value(QStringLiteral("Page %1 size").arg(page))));
        const QStringList pages = pdfPages(path);
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages[0].contains(QStringLiteral("Страница 2 из %1").arg(pageCount)));
        QVERIFY(pages[1].contains(QStringLiteral("Страница 3 из %1").arg(pageCount)));
        // Page 1 held the title, so its text must not appear in the printed range.
        QVERIFY(!pages.join(QString()).contains(QStringLiteral("Отчёт по сотруднику")));
    }
    void paintsFillFrameAndLine()
    {
        // Fill green, frame red 2 px on all sides, a blue line 3 px down the right.
        const ReportDocument document = layOut(reportXml(title(
            memo(QStringLiteral(R"(Left="10" Top="10" Width="100" Height="40")"), {},
                 QStringLiteral(R"(Color="65280" Frame.Typ="15" Frame.Width="2" Frame.Color="255")")) +
            R"(<TfrxLineView Name="L" Left="150" Top="10" Width="0" Height="60" Color="16711680" Frame.Width="3"/>)")));
        const QImage image = painted(document.pages.at(0));
        const QRectF box = onlyItem(document, ObjectKind::Text).rect;
        // The centre shows the fill, and each edge midpoint shows the 2 px frame covering the box
        // outline.
        QCOMPARE(pixel(image, box.center()), kGreen);
        QCOMPARE(pixel(image, QPointF(box.left(), box.center().y())), kRed);
        QCOMPARE(pixel(image, QPointF(box.right(), box.center().y())), kRed);
        QCOMPARE(pixel(image, QPointF(box.center().x(), box.top())), kRed);
        QCOMPARE(pixel(image, QPointF(box.center().x(), box.bottom())), kRed);
        // Five pixels up and left of the box the page stays white, so nothing paints outside the
        // box.
        QCOMPARE(pixel(image, box.topLeft() - QPointF(5, 5)), QColor(Qt::white));
        const QRectF line = onlyItem(document, ObjectKind::Line).rect;
        // The 3 px line covers its left x, and five pixels to the right is white again, so the
        // line is thin and not a filled box.
        QCOMPARE(pixel(image, QPointF(line.left(), line.center().y())), kBlue);
        QCOMPARE(pixel(image, QPointF(line.left() + 5, line.center().y())), QColor(Qt::white));
    }

    void paintsOnlyTheFramedSides_data()
    {
        // Frame.Typ is a bit set: 1 is left, 2 is right, 4 is top and 8 is bottom, matching the
        // order of middles in the test.
        QTest::addColumn<int>("sides");
        QTest::newRow("left") << 1;
        QTest::newRow("right") << 2;
        QTest::newRow("top and bottom") << 12;
        QTest::newRow("none") << 0;
    }

    void paintsOnlyTheFramedSides()
    {
        QFETCH(int, sides);
        const ReportDocument document = layOut(
            reportXml(title(memo(QStringLiteral(R"(Left="10" Top="10" Width="100" Height="40")"), {},
                                 QStringLiteral(R"(Frame.Typ="%1" Frame.Width="2" Frame.Color="255")").arg(sides)))));
        const QImage image = painted(document.pages.at(0));
        const QRectF box = onlyItem(document, ObjectKind::Text).rect;
        // The edge midpoints are listed in bit order, so side i is checked against bit 1 << i of
        // Frame.Typ.
        const QPointF middles[] = {{box.left(), box.center().y()},
                                   {box.right(), box.center().y()},
                                   {box.center().x(), box.top()},
                                   {box.center().x(), box.bottom()}};
        for (int side = 0; side < 4; ++side)
            QCOMPARE(pixel(image, middles[side]), (sides & (1 << side)) ? kRed : QColor(Qt::white));
    }

    void picturesKeepTheirProportionCentred_data()
    {
        // drawn says whether the bytes decode to an image that should be painted.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("drawn");
        // An undecodable header and empty data must both draw nothing rather than a placeholder or
        // an error mark.
        QTest::newRow("wide PNG") << pngOf(QSize(40, 20), kRed) << true;
        QTest::newRow("not an image") << QByteArray("GIF89a broken") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void picturesKeepTheirProportionCentred()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, drawn);
        ReportMemoryDataSet photos({QStringLiteral("Photo")});
        photos.addRow({bytes});
        const ReportDocument document =
            layOut(reportXml(QStringLiteral(R"(<TfrxMasterData Name="D" Top="0" Height="120" DataSet="emp">
                  <TfrxPictureView Name="P" Left="10" Top="10" Width="100" Height="100" DataSet="emp" DataField="Photo"/>
                </TfrxMasterData>)")),
                   {{QStringLiteral("emp"), &photos}});
        const PageItem &item = onlyItem(document, ObjectKind::Picture);
        const QImage image = painted(document.pages.at(0));
        // The box is widened by 2 px on every side, so a stray frame or placeholder drawn on the
        // edge would show up as ink.
        const QRect all = item.rect.toRect().adjusted(-2, -2, 2, 2);
        if (!drawn) {
            // For undecodable data, pictureRect is empty and no dark pixel, red included, appears
            // in or around the box.
            QVERIFY(pictureRect(item).isEmpty());
            QVERIFY(darkBounds(image, all).isEmpty());
            return;
        }
        // 40 x 20 in a 100 x 100 box: 100 x 50, centred vertically.
        QCOMPARE(pictureRect(item), QRectF(item.rect.left(), item.rect.top() + 25, 100, 50));
        QCOMPARE(pixel(image, item.rect.center()), kRed);
        // 35 px above and below the centre lies beyond the 25 px half-height, so those points must
        // be white margin.
        QCOMPARE(pixel(image, item.rect.center() - QPointF(0, 35)), QColor(Qt::white));
        QCOMPARE(pixel(image, item.rect.center() + QPointF(0, 35)), QColor(Qt::white));
        // Near both side edges the picture is red, so it fills the full width.
        QCOMPARE(pixel(image, QPointF(item.rect.left() + 1, item.rect.center().y())), kRed);
        QCOMPARE(pixel(image, QPointF(item.rect.right() - 1, item.rect.center().y())), kRed);
    }

    void textsAlignInTheirBox_data()
    {
        QTest::addColumn<QString>("align");
        // vertical selects which axis the margins are measured on.
        QTest::addColumn<int>("side"); // -1 left or top, 0 centre, 1 right or bottom
        QTest::addColumn<bool>("vertical");
        QTest::newRow("left") << QStringLiteral(R"(HAlign="haLeft")") << -1 << false;
        QTest::newRow("right") << QStringLiteral(R"(HAlign="haRight")") << 1 << false;
        QTest::newRow("centre") << QStringLiteral(R"(HAlign="haCenter")") << 0 << false;
        QTest::newRow("top") << QStringLiteral(R"(VAlign="vaTop")") << -1 << true;
        QTest::newRow("middle") << QStringLiteral(R"(VAlign="vaCenter")") << 0 << true;
        QTest::newRow("bottom") << QStringLiteral(R"(VAlign="vaBottom")") << 1 << true;
    }

    void textsAlignInTheirBox()
    {
        QFETCH(QString, align);
        QFETCH(int, side);
        QFETCH(bool, vertical);
        const ReportDocument document =
            layOut(reportXml(title(memo(QStringLiteral(R"(Left="10" Top="10" Width="300" Height="100")"),
                                        QStringLiteral("Иванов"), align + QStringLiteral(R"( Font.Height="-16")")))));
        const QImage image = painted(document.pages.at(0));
        const QRect box = onlyItem(document, ObjectKind::Text).rect.toRect();
        const QRect ink = darkBounds(image, box);
        QVERIFY(!ink.isEmpty());
        // before and after are the empty margins between the ink and the box, on the chosen axis.
        const int before = vertical ? ink.top() - box.top() : ink.left() - box.left();
        const int after = vertical ? box.bottom() - ink.bottom() : box.right() - ink.right();
        const QByteArray both = QStringLiteral("%1 before, %2 after").arg(before).arg(after).toUtf8();
        // The text must sit at least four times nearer its own side than the other side. Centred
        // text must have margins within 4 px of each other.
        if (side < 0)
            QVERIFY2(before * 4 < after, both.constData());
        else if (side > 0)
            QVERIFY2(after * 4 < before, both.constData());
        else
            QVERIFY2(qAbs(before - after) <= 4, both.constData());
    }

    void textColourUnderlineAndStrikeOut()
    {
        // Font.Color="255" is red, as the pixel count checks. Font.Style="12" asks for the
        // underline and strike-out, which the row count checks.
        const ReportDocument document = layOut(reportXml(
            title(memo(QStringLiteral(R"(Left="10" Top="10" Width="300" Height="40")"), QStringLiteral("ШШШШШШ"),
                       QStringLiteral(R"(Font.Height="-20" Font.Color="255" Font.Style="12")")))));
        const QImage image = painted(document.pages.at(0));
        const QRect box = onlyItem(document, ObjectKind::Text).rect.toRect();
        int red = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                red += image.pixelColor(x, y) == kRed;
        // Over 50 exactly red pixels means the glyphs are drawn in the font colour, not just
        // tinted at the edges.
        QVERIFY(red > 50);
        // Underline and strike-out are unbroken rows of ink across the letters, "Ш" alone has none
        // in its middle.
        const QRect ink = darkBounds(image, box);
        int fullRows = 0;
        for (int y = ink.top(); y <= ink.bottom(); ++y) {
            bool full = true;
            // The scan skips 2 px at each end of the ink, where antialiasing lightens the line
            // ends. A row counts only when every pixel between is dark.
            for (int x = ink.left() + 2; x <= ink.right() - 2 && full; ++x)
                full = isDark(image.pixel(x, y));
            fullRows += full;
        }
        // At least two unbroken rows are needed, one for the underline and one for the strike-out.
        QVERIFY2(fullRows >= 2, qPrintable(QString::number(fullRows)));
    }

    void blockAlignmentJustifiesAllButTheLastLine()
    {
        // replace() marks the title band as stretched. Only the band tag ends in Height="40">,
        // because the memo's Height="20" is followed by a space.
        const ReportDocument document = layOut(reportXml(
            title(memo(QStringLiteral(R"(Left="10" Top="10" Width="240" Height="20")"), kWrapped,
                       QStringLiteral(R"(HAlign="haBlock" StretchMode="smActualHeight")")),
                  40)
                .replace(QStringLiteral("Height=\"40\">"), QStringLiteral("Height=\"40\" Stretched=\"True\">"))));
        const QImage image = painted(document.pages.at(0));
        const QRectF box = onlyItem(document, ObjectKind::Text).rect;
        // The box is inset 2 px at the sides and 1 px at top and bottom, so the strips below
        // measure only the text.
        const QRect area = box.adjusted(2, 1, -2, -1).toRect();
        // The ink of each line, at the line height the text was laid out with.
        const double lineHeight =
            ReportTextLayout(*onlyItem(document, ObjectKind::Text).object, QStringLiteral("Ш"), 100).height();
        QList<QRect> lines;
        // The loop lets the last strip run up to 2 px past the area's bottom, so a final line cut
        // short by rounding is still taken.
        for (double y = area.top(); y + lineHeight <= area.bottom() + 2; y += lineHeight)
            lines << darkBounds(image, QRectF(area.left(), y, area.width(), lineHeight).toRect());
        QVERIFY2(lines.size() >= 3, qPrintable(QString::number(lines.size())));
        // Justified lines must reach within 3 px of the right edge. The loop stops before the last
        // line.
        for (int i = 0; i + 1 < lines.size(); ++i)
            QVERIFY2(area.right() - lines[i].right() <= 3, qPrintable(QString::number(i)));
        // The last line stays left-aligned, so it must end more than 20 px short of the right
        // edge.
        QVERIFY(area.right() - lines.last().right() > 20);
    }

    // The layout measured the wrapped text on the screen; every line must show in its box when it is
    // drawn on the screen or at a printer's resolution.
    void measuredTextFitsOnEveryDevice_data()
    {
        // The three resolutions cover drawing at the layout's own scale and drawing finer than it.
        QTest::addColumn<double>("dpi");
        QTest::newRow("screen") << 96.0;
        QTest::newRow("printer") << 300.0;
        QTest::newRow("preview zoomed") << 150.0;
    }

    void measuredTextFitsOnEveryDevice()
    {
        QFETCH(double, dpi);
        // The marker word is appended so the text ends on a recognisable final line.
        const QString lastWord = QStringLiteral("КОНЕЦ");
        const ReportDocument document = layOut(reportXml(
            QStringLiteral(R"(<TfrxReportTitle Name="T" Top="0" Height="20" Stretched="True">%1</TfrxReportTitle>)")
                .arg(memo(QStringLiteral(R"(Left="0" Top="0" Width="150" Height="20")"),
                          kWrapped + QLatin1Char(' ') + lastWord,
                          QStringLiteral(R"(StretchMode="smActualHeight" Frame.Typ="0")")))));
        const PageItem &item = onlyItem(document, ObjectKind::Text);
        // More than 60 units of height means the text wrapped onto several lines.
        QVERIFY(item.rect.height() > 60); // several lines
        // Drawn again in a box far taller than measured, the ink must still end inside the measured box.
        ReportPage page = document.pages.at(0);
        // The page is a copy, so growing the box by 200 leaves the laid-out document untouched.
        // With the extra room, text drawn with more lines than measured would show below the
        // measured box.
        page.items.at(0).rect.setHeight(item.rect.height() + 200);
        const double scale = dpi / kReportDpi;
        const QImage image = painted(page, dpi);
        // The measured box is scaled to image pixels, and the ink is sought in it plus the 200
        // extra units, also scaled.
        const QRectF box(item.rect.topLeft() * scale, item.rect.size() * scale);
        const QRect ink = darkBounds(image, QRectF(box.topLeft(), box.size() + QSizeF(0, 200 * scale)).toRect());
        QVERIFY(!ink.isEmpty());
        // All ink must end above the measured bottom, so no line was pushed past what the layout
        // allowed for.
        QVERIFY2(ink.bottom() < box.bottom(),
                 qPrintable(QStringLiteral("ink to %1, box to %2").arg(ink.bottom()).arg(box.bottom())));
        // and the measurement is no taller than the text needs: the last line's ink is in its last line
        QVERIFY2(box.bottom() - ink.bottom() < 20 * scale, qPrintable(QString::number(box.bottom() - ink.bottom())));
    }
};

// QTEST_MAIN creates the application object and runs every private slot in order, starting with
// initTestCase.
QTEST_MAIN(TestReportOutput)
#include "tst_reportoutput.moc"
