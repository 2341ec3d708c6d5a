// ctest-label: core
// The band report engine's first layer: reading the XML band templates and laying their bands out
// over datasets into pages of positioned texts, pictures and lines.

#include "app/Error.h"
#include "reports/ReportLayout.h"
#include "reports/ReportText.h"

#include <QtTest>

using namespace reports;

namespace {

// Fixed so that [Date] and [Time] in templates print the same on every run; layOut passes it as
// options.now.
const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 7));

// A one-page template around the given bands; the paper is A4 unless given.
QByteArray reportXml(const QString &bands,
                     const QString &paper = QStringLiteral(R"(PaperWidth="210" PaperHeight="297")"))
{
    // Every margin is 10 mm; %1 takes the paper attributes and %2 the band XML.
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.0" ScriptLanguage="PascalScript">
  <TfrxReportPage Name="Page1" %1 LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
%2
  </TfrxReportPage>
</TfrxReport>
)")
        .arg(paper, bands)
        .toUtf8();
}

// A text object at 0,0 sized 200 by 20; extra is pasted in as raw attributes.
QString memo(const QString &name, const QString &text, const QString &extra = {})
{
    return QStringLiteral(R"(<TfrxMemoView Name="%1" Left="0" Top="0" Width="200" Height="20" Text="%2" %3/>)")
        .arg(name, text, extra);
}

QString band(const QString &kind, double top, double height, const QString &objects, const QString &extra = {})
{
    // The chained arg calls fill %1 with kind and then both %2 with top, so band("TfrxHeader", 90,
    // 25, ...) yields Name="TfrxHeader90" Top="90" Height="25"; extra and objects fill %4 and %5
    // last.
    return QStringLiteral(R"(<%1 Name="%1%2" Top="%2" Height="%3" %4>%5</%1>)")
        .arg(kind)
        .arg(top)
        .arg(height)
        .arg(extra, objects);
}

// Keeps the laid-out document and flattens it for assertions.
struct Laid
{
    ReportDocument document;
    // Every text item: page index, rectangle and text, in the order printed.
    struct Text
    {
        int page;
        QRectF rect;
        QString text;
    };
    // Walks pages in order and each page's items in stored order, keeping only text items.
    std::vector<Text> texts() const
    {
        std::vector<Text> result;
        for (std::size_t page = 0; page < document.pages.size(); ++page)
            for (const PageItem &item : document.pages[page].items)
                if (item.kind == ObjectKind::Text)
                    result.push_back({int(page), item.rect, item.text});
        return result;
    }
    // The texts alone, without page or position.
    QStringList textList() const
    {
        QStringList result;
        for (const Text &text : texts())
            result << text.text;
        return result;
    }
};

// Parses the template and shares it with layOutReport; fixes the clock and the Russian locale,
// which yields day.month.year dates in the expected strings. With no data given, every data band
// finds no dataset.
Laid layOut(const QByteArray &xml, const ReportData &data = {})
{
    auto source = std::make_shared<const ReportTemplate>(ReportTemplate::fromXml(xml));
    ReportLayoutOptions options;
    options.now = kNow;
    options.locale = QLocale(QLocale::Russian, QLocale::Russia);
    return {layOutReport(source, data, options)};
}

// Rows numbered 1 to rows, each with a January date-time at 08:30 whose day equals N; more than 31
// rows would give invalid dates.
ReportMemoryDataSet numbered(int rows)
{
    ReportMemoryDataSet dataSet({QStringLiteral("N"), QStringLiteral("When")});
    for (int i = 1; i <= rows; ++i)
        dataSet.addRow({i, QDateTime(QDate(2024, 1, i), QTime(8, 30))});
    return dataSet;
}

// Long enough to wrap onto several lines in a 120-px-wide text object.
const QString kLongText = QStringLiteral("Очень длинное название подразделения, которое не помещается в одну строку "
                                         "и переносится по словам на несколько строк подряд");

} // namespace

// Each slot builds a template with the helpers above and checks the parsed model or the laid-out
// pages.
class TestReportLayout : public QObject
{
    Q_OBJECT

private slots:
    void readsTheLayoutSubset()
    {
        // Landscape swaps the paper: 210 by 297 with poLandscape is read as 297 wide and 210 high.
        // Memo.UTF8 carries UTF-8 bytes as numeric character references, which the reader must
        // reassemble into the text asserted below.
        const QByteArray xml = reportXml(
            band(QStringLiteral("TfrxMasterData"), 100, 40,
                 R"(<TfrxMemoView Name="M" Left="11.3" Top="7.5" Width="188" Height="18.9" Font.Name="Times New Roman"
                      Font.Height="-16" Font.Style="5" Font.Color="255" HAlign="haCenter" VAlign="vaBottom"
                      Color="-16777201" Frame.Typ="9" Frame.Width="2" Frame.Color="16711680"
                      StretchMode="smActualHeight" WordWrap="False" Memo.UTF8="&#208;&#148;&#208;&#176;"/>
                    <TfrxPictureView Name="P" Left="1" Top="2" Width="3" Height="4" DataSet="emp" DataField="Photo"/>
                    <TfrxLineView Name="L" Left="0" Top="30" Width="100" Height="0" Color="32768" Frame.Width="3"/>)",
                 R"(DataSetName="emp" Stretched="True")"),
            R"(PaperWidth="210" PaperHeight="297" Orientation="poLandscape")");
        const ReportTemplate source = ReportTemplate::fromXml(xml);
        QCOMPARE(source.pages.size(), 1u);
        const ReportPageSetup &page = source.pages[0];
        QCOMPARE(page.paperWidthMm, 297.0);
        QCOMPARE(page.paperHeightMm, 210.0);
        QVERIFY(page.landscape);
        QCOMPARE(page.bands.size(), 1u);
        const ReportBand &data = page.bands[0];
        QCOMPARE(data.kind, BandKind::MasterData);
        QCOMPARE(data.dataSet, QStringLiteral("emp"));
        QVERIFY(data.stretched);
        QCOMPARE(data.objects.size(), 3u);

        const ReportObject &text = data.objects[0];
        QCOMPARE(text.text, QStringLiteral("Да"));
        QCOMPARE(text.rect, QRectF(11.3, 7.5, 188, 18.9));
        QCOMPARE(text.font.family, QStringLiteral("Times New Roman"));
        // A negative Font.Height of -16 gives a pixel height of 16.
        QCOMPARE(text.font.pixelHeight, 16.0);
        // Font.Style 5 has two bits set, read here as bold and underline.
        QVERIFY(text.font.bold && !text.font.italic && text.font.underline && !text.font.strikeOut);
        QCOMPARE(text.font.color, QColor(255, 0, 0)); // blue-green-red: 255 is red
        QCOMPARE(text.hAlign, HorizontalAlign::Center);
        QCOMPARE(text.vAlign, VerticalAlign::Bottom);
        // This Color is a system color reference, resolved to the fixed shade shown.
        QCOMPARE(text.fill, QColor(0xF0, 0xF0, 0xF0)); // the button face
        // Frame.Typ 9 has two bits set, read as the left and bottom sides.
        QCOMPARE(text.frame.sides, ReportFrame::Left | ReportFrame::Bottom);
        QCOMPARE(text.frame.width, 2.0);
        // Frame.Color 16711680 is 0xFF0000; read as blue-green-red it puts 255 in blue.
        QCOMPARE(text.frame.color, QColor(0, 0, 255));
        // smActualHeight makes the text stretch; WordWrap="False" turns wrapping off.
        QVERIFY(text.stretches);
        QVERIFY(!text.wordWrap);

        // The picture keeps its own DataSet and DataField, apart from the band's.
        QCOMPARE(data.objects[1].kind, ObjectKind::Picture);
        QCOMPARE(data.objects[1].dataSet, QStringLiteral("emp"));
        QCOMPARE(data.objects[1].dataField, QStringLiteral("Photo"));
        QCOMPARE(data.objects[2].kind, ObjectKind::Line);
        // 32768 is 0x008000, 128 in green whichever byte order is used.
        QCOMPARE(data.objects[2].frame.color, QColor(0, 128, 0));
        QCOMPARE(data.objects[2].frame.width, 3.0);
    }

    void skipsWhatItDoesNotKnow()
    {
        const QByteArray xml = QByteArray(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.0" Foo="bar">
  <Datasets><item DataSet="x"/></Datasets>
  <TfrxDataPage Name="Data" Height="1000"><TfrxMemoView Name="Hidden" Text="no"/></TfrxDataPage>
  <TfrxReportPage Name="Page1" Unknown="1">
    <TfrxReportTitle Name="Title" Top="10" Height="30" Script="x">
      <TfrxMemoView Name="T" Left="0" Top="0" Width="100" Height="20" Text="Заголовок" Mystery="1">
        <Formats><item/></Formats>
      </TfrxMemoView>
      <TfrxShapeView Name="S" Left="0" Top="0" Width="10" Height="10"/>
      <TfrxRichView Name="R" Text="rich"/>
    </TfrxReportTitle>
    <TfrxChildBand Name="Child" Top="50" Height="20"><TfrxMemoView Name="C" Text="child"/></TfrxChildBand>
    <TfrxGroupHeader Name="G" Top="60" Height="20"/>
  </TfrxReportPage>
  <TfrxDialogPage Name="Dialog"/>
</TfrxReport>)");
        // The data page, the dialog page, unknown attributes and children, and the shape, rich,
        // child-band and group-header elements all add nothing to the layout.
        const Laid laid = layOut(xml);
        QCOMPARE(laid.document.pages.size(), 1u);
        QCOMPARE(laid.textList(), QStringList{QStringLiteral("Заголовок")});
        // One item on the page shows the unsupported objects made no item at all, text or
        // otherwise.
        QCOMPARE(laid.document.pages[0].items.size(), 1u);
    }

    void malformedTemplateIsAnError_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("where");
        // The message must start with a fixed prefix and say where: a line number for broken XML,
        // the expected root name when the root is wrong.
        QTest::newRow("unclosed element") << QByteArray("<TfrxReport>\n<TfrxReportPage>\n</TfrxReport>") << "строка 3";
        QTest::newRow("broken attribute")
            << QByteArray("<TfrxReport>\n\n<TfrxReportPage Name=\"P></TfrxReport>") << "строка 3";
        QTest::newRow("not a report") << QByteArray("<html>\n</html>") << "TfrxReport";
        QTest::newRow("junk after the root") << QByteArray("<TfrxReport/>\n<x/>") << "строка 2";
        QTest::newRow("empty file") << QByteArray() << "строка 1";
    }

    void malformedTemplateIsAnError()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, where);
        try {
            ReportTemplate::fromXml(xml);
            // Reached only if fromXml returned instead of throwing.
            QFAIL("no error");
        } catch (const velmora::Error &error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("Шаблон отчета не прочитан")),
                     qPrintable(error.message()));
            QVERIFY2(error.message().contains(where), qPrintable(error.message()));
        }
    }

    void missingFileIsAnError()
    {
        // A file that cannot be read throws the same error type as bad XML.
        QVERIFY_THROWS_EXCEPTION(velmora::Error, ReportTemplate::fromFile(QStringLiteral("/nonexistent/Otchet1.fr3")));
    }

    void stretchedTextGrowsItsBand_data()
    {
        QTest::addColumn<bool>("stretched");
        QTest::newRow("stretched band") << true;
        QTest::newRow("fixed band") << false;
    }

    void stretchedTextGrowsItsBand()
    {
        QFETCH(bool, stretched);
        // Two rows: the first wraps onto several lines, the second fits on one.
        ReportMemoryDataSet dataSet({QStringLiteral("Name")});
        dataSet.addRow({kLongText});
        dataSet.addRow({QStringLiteral("Коротко")});
        // Below sits under V's width, 10 to 110 inside 0 to 120; Beside starts at 130, clear of V.
        const QString objects = QStringLiteral(
            R"(<TfrxMemoView Name="V" Left="0" Top="4" Width="120" Height="20" StretchMode="smActualHeight"
                               Text="[ds.&quot;Name&quot;]"/>
                             <TfrxMemoView Name="Below" Left="10" Top="26" Width="100" Height="18" Text="ниже"/>
                             <TfrxMemoView Name="Beside" Left="130" Top="26" Width="100" Height="18" Text="сбоку"/>)");
        const Laid laid =
            layOut(reportXml(band(QStringLiteral("TfrxMasterData"), 10, 50, objects,
                                  QStringLiteral(R"(DataSet="ds" Stretched="%1")").arg(stretched ? "True" : "False"))),
                   {{QStringLiteral("ds"), &dataSet}});
        const auto texts = laid.texts();
        // Two rows times three texts.
        QCOMPARE(texts.size(), 6u);
        const auto &value = texts[0];
        QCOMPARE(value.text, kLongText);
        const double top = laid.document.pages[0].printable.top();
        // Bands stack from the printable top, so only the object's Top of 4 counts here, not the
        // band's Top of 10.
        QCOMPARE(value.rect.top(), top + 4);
        const auto &below = texts[1];
        const auto &beside = texts[2];
        const auto &nextRow = texts[3];
        // Beside does not share V's columns, so V's growth does not move it.
        QCOMPARE(beside.rect.top(), top + 26); // not under the grown text: stays
        if (stretched) {
            QVERIFY2(value.rect.height() > 40, qPrintable(QString::number(value.rect.height())));
            // The text below moves down by the growth; the band ends under it.
            QCOMPARE(below.rect.top(), top + 26 + value.rect.height() - 20);
            // The row after starts 4 px above its text; with V over 40 px tall its growth exceeds
            // 20, so Below's bottom passes the template's 50 px and the band ends there.
            QCOMPARE(nextRow.rect.top() - 4, below.rect.bottom());
            // The short text needs one line, and shifts what is below it only by what it grew.
            QVERIFY(nextRow.rect.height() < value.rect.height() / 2);
            QCOMPARE(texts[4].rect.top(), nextRow.rect.top() - 4 + 26 + std::max(0.0, nextRow.rect.height() - 20));
        } else {
            // In a fixed band the text keeps its template height and nothing moves; the next row
            // starts 50 px lower.
            QCOMPARE(value.rect.height(), 20.0);
            QCOMPARE(below.rect.top(), top + 26);
            QCOMPARE(nextRow.rect.top(), top + 50 + 4);
        }
    }

    void overflowGoesToTheNextPageWithPageHeaderAndFooter()
    {
        // Paper 50 mm high with 10 mm margins: 30 mm (113.4 px) to print on; header and footer take 40 px,
        // so two 30 px rows fit on each page.
        const ReportMemoryDataSet dataSet = numbered(7);
        const QString bands =
            band(QStringLiteral("TfrxPageHeader"), 0, 20, memo(QStringLiteral("H"), QStringLiteral("Шапка"))) +
            band(QStringLiteral("TfrxMasterData"), 40, 30,
                 memo(QStringLiteral("R"), QStringLiteral("[ds.&quot;N&quot;]")),
                 QStringLiteral(R"(DataSetName="ds")")) +
            band(QStringLiteral("TfrxPageFooter"), 100, 20, memo(QStringLiteral("F"), QStringLiteral("Низ")));
        const Laid laid = layOut(reportXml(bands, QStringLiteral(R"(PaperWidth="100" PaperHeight="50")")),
                                 {{QStringLiteral("ds"), &dataSet}});
        // 7 rows at two per page fill three pages and put the last row on a fourth.
        QCOMPARE(laid.document.pages.size(), 4u);
        const auto texts = laid.texts();
        QStringList rows;
        for (std::size_t p = 0; p < laid.document.pages.size(); ++p) {
            const ReportPage &page = laid.document.pages[p];
            // Page size is the paper size in millimetres times kPixelsPerMm.
            QCOMPARE(page.size, QSizeF(100, 50) * kPixelsPerMm);
            QStringList onPage;
            // Tracks the lowest row bottom on this page, a row being 30 px tall.
            double lastBottom = 0;
            for (const auto &text : texts) {
                if (text.page != int(p))
                    continue;
                if (text.text == QStringLiteral("Шапка")) {
                    // The page header prints at the printable top and the page footer flush with
                    // the printable bottom.
                    QCOMPARE(text.rect.top(), page.printable.top());
                } else if (text.text == QStringLiteral("Низ")) {
                    QCOMPARE(text.rect.top(), page.printable.bottom() - 20);
                } else {
                    onPage << text.text;
                    // Rows start below the 20-px page header.
                    QVERIFY(text.rect.top() >= page.printable.top() + 20);
                    lastBottom = text.rect.top() + 30;
                }
            }
            // Rows end above the footer; the 0.01 absorbs rounding in the millimetre-to-pixel
            // conversion.
            QVERIFY(lastBottom <= page.printable.bottom() - 20 + 0.01);
            // Header and footer appear exactly once on every page.
            QCOMPARE(
                std::count_if(texts.begin(), texts.end(),
                              [&](const auto &t) { return t.page == int(p) && t.text == QStringLiteral("Шапка"); }),
                1);
            QCOMPARE(std::count_if(texts.begin(), texts.end(),
                                   [&](const auto &t) { return t.page == int(p) && t.text == QStringLiteral("Низ"); }),
                     1);
            // Two rows on each of the first three pages, one on the last.
            QCOMPARE(onPage.size(), p < 3 ? 2 : 1);
            rows << onPage;
        }
        QCOMPARE(rows, (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
    }

    void headerBeforeAndFooterAfterItsDataBand()
    {
        const ReportMemoryDataSet dataSet = numbered(3);
        // Written out of order: the bands print by their Top, the title first and the summary last.
        const QString bands =
            band(QStringLiteral("TfrxReportSummary"), 0, 20, memo(QStringLiteral("S"), QStringLiteral("Итог"))) +
            band(QStringLiteral("TfrxFooter"), 150, 20, memo(QStringLiteral("F"), QStringLiteral("Подвал [Line#]"))) +
            band(QStringLiteral("TfrxMasterData"), 120, 20,
                 memo(QStringLiteral("R"), QStringLiteral("[Line#]: [ds.&quot;N&quot;] [ds.&quot;When&quot;]")),
                 QStringLiteral(R"(DataSet="ds")")) +
            band(QStringLiteral("TfrxHeader"), 90, 25, memo(QStringLiteral("H"), QStringLiteral("Заголовок таблицы"))) +
            band(QStringLiteral("TfrxReportTitle"), 200, 30,
                 memo(QStringLiteral("T"), QStringLiteral("Отчет на [Date] [Time]")));
        const Laid laid = layOut(reportXml(bands), {{QStringLiteral("ds"), &dataSet}});
        // Order is title, table header, rows, footer, summary; [Line#] counts rows from 1, and the
        // footer prints 3.
        QCOMPARE(laid.textList(),
                 (QStringList{QStringLiteral("Отчет на 05.03.2024 14:07"), QStringLiteral("Заголовок таблицы"),
                              QStringLiteral("1: 1 01.01.2024 08:30"), QStringLiteral("2: 2 02.01.2024 08:30"),
                              QStringLiteral("3: 3 03.01.2024 08:30"),
                              QStringLiteral("Подвал 3"), // the footer still sees the last row
                              QStringLiteral("Итог")}));
        const auto texts = laid.texts();
        const double top = laid.document.pages[0].printable.top();
        // Each top is the sum of the bands above: title 30, header 25, then rows at 55, 75 and 95,
        // footer at 115 and summary at 135.
        const double expectedTops[] = {0, 30, 55, 75, 95, 115, 135};
        for (std::size_t i = 0; i < texts.size(); ++i)
            QCOMPARE(texts[i].rect.top(), top + expectedTops[i]);
    }

    void twoMasterBandsPrintOneAfterTheOther()
    {
        const ReportMemoryDataSet first = numbered(2);
        ReportMemoryDataSet second({QStringLiteral("Name"), QStringLiteral("Photo")});
        second.addRow({QStringLiteral("А"), QByteArray("png-1")});
        second.addRow({QStringLiteral("Б"), QByteArray()});
        second.addRow({QStringLiteral("В"), QByteArray("png-3")});
        const QString bands =
            band(QStringLiteral("TfrxMasterData"), 10, 20,
                 memo(QStringLiteral("A"), QStringLiteral("a[Line#]=[one.&quot;N&quot;]")),
                 QStringLiteral(R"(DataSetName="one")")) +
            band(
                QStringLiteral("TfrxMasterData"), 40, 20,
                memo(QStringLiteral("B"),
                     QStringLiteral("b[Line#]=[two.&quot;Name&quot;] [two.&quot;Nope&quot;] [other.&quot;N&quot;]")) +
                    R"(<TfrxPictureView Name="P" Left="300" Top="0" Width="20" Height="20" DataSet="two" DataField="Photo"/>)",
                QStringLiteral(R"(DataSetName="two")"));
        // Each band runs its own dataset to the end before the next band starts.
        const Laid laid = layOut(reportXml(bands), {{QStringLiteral("one"), &first}, {QStringLiteral("two"), &second}});
        // References to an unknown field or dataset are printed as written, with the entities
        // turned to quotes.
        const QString unknown = QStringLiteral(R"( [two."Nope"] [other."N"])");
        QCOMPARE(laid.textList(), (QStringList{"a1=1", "a2=2", "b1=А" + unknown, "b2=Б" + unknown, "b3=В" + unknown}));
        QList<QByteArray> pictures;
        for (const PageItem &item : laid.document.pages[0].items)
            if (item.kind == ObjectKind::Picture)
                pictures << item.picture;
        // One picture per row of the second dataset, with the empty byte array kept for the row
        // that has no photo.
        QCOMPARE(pictures, (QList<QByteArray>{"png-1", QByteArray(), "png-3"}));
        const auto texts = laid.texts();
        // Both bands are 20 px, and the second starts right below the first, so every text is 20
        // px below the one before it.
        for (std::size_t i = 1; i < texts.size(); ++i)
            QCOMPARE(texts[i].rect.top(), texts[i - 1].rect.top() + 20);
    }

    void emptyDataSetPrintsNoCopy()
    {
        const ReportMemoryDataSet empty = numbered(0);
        const ReportMemoryDataSet employee = numbered(1);
        const QString bands =
            band(QStringLiteral("TfrxMasterData"), 10, 20, memo(QStringLiteral("E"), QStringLiteral("Сотрудник")),
                 QStringLiteral(R"(DataSet="employee")")) +
            band(QStringLiteral("TfrxHeader"), 40, 20, memo(QStringLiteral("H"), QStringLiteral("События"))) +
            band(QStringLiteral("TfrxMasterData"), 70, 20, memo(QStringLiteral("R"), QStringLiteral("Событие")),
                 QStringLiteral(R"(DataSet="events")")) +
            band(QStringLiteral("TfrxFooter"), 100, 20, memo(QStringLiteral("F"), QStringLiteral("Конец"))) +
            band(QStringLiteral("TfrxMasterData"), 130, 20, memo(QStringLiteral("U"), QStringLiteral("Неизвестный")),
                 QStringLiteral(R"(DataSet="missing")"));
        // The events dataset is empty and missing is not supplied at all.
        const Laid laid =
            layOut(reportXml(bands), {{QStringLiteral("employee"), &employee}, {QStringLiteral("events"), &empty}});
        // Only the employee row prints: neither the empty dataset nor the missing one produces a
        // copy of its data band, its header or its footer.
        QCOMPARE(laid.document.pages.size(), 1u);
        QCOMPARE(laid.textList(), QStringList{QStringLiteral("Сотрудник")});
    }

    void headerKeepsItsFirstRowAndATallBandPrintsAlone()
    {
        // 113.4 px to print on: the title leaves room for the header but not for its first row, and the
        // second data band is taller than a page.
        const ReportMemoryDataSet rows = numbered(1);
        // The 70-px title leaves 43.4 px, too little for the 20-px header plus the 30-px row, so
        // both move to page 1. The 200-px band is taller than a page's 113.4 px and takes page 2
        // alone, and the summary follows on page 3.
        const QString bands =
            band(QStringLiteral("TfrxReportTitle"), 0, 70, memo(QStringLiteral("T"), QStringLiteral("Титул"))) +
            band(QStringLiteral("TfrxHeader"), 100, 20, memo(QStringLiteral("H"), QStringLiteral("Шапка"))) +
            band(QStringLiteral("TfrxMasterData"), 130, 30, memo(QStringLiteral("R"), QStringLiteral("Строка")),
                 QStringLiteral(R"(DataSet="ds")")) +
            band(QStringLiteral("TfrxMasterData"), 170, 200, memo(QStringLiteral("B"), QStringLiteral("Большая")),
                 QStringLiteral(R"(DataSet="ds")")) +
            band(QStringLiteral("TfrxReportSummary"), 400, 20, memo(QStringLiteral("S"), QStringLiteral("Итог")));
        const Laid laid = layOut(reportXml(bands, QStringLiteral(R"(PaperWidth="100" PaperHeight="50")")),
                                 {{QStringLiteral("ds"), &rows}});
        QStringList placed;
        for (const auto &text : laid.texts())
            placed << QStringLiteral("%1:%2").arg(text.page).arg(text.text);
        // Pages are counted from 0 here.
        QCOMPARE(placed, (QStringList{"0:Титул", "1:Шапка", "1:Строка", "2:Большая", "3:Итог"}));
    }

    void pageNumbersAreRightOnEveryPage()
    {
        const ReportMemoryDataSet dataSet = numbered(25);
        const QString bands =
            band(QStringLiteral("TfrxPageHeader"), 0, 20, memo(QStringLiteral("H"), QStringLiteral("Лист [Page#]"))) +
            band(QStringLiteral("TfrxMasterData"), 40, 30,
                 memo(QStringLiteral("R"), QStringLiteral("[ds.&quot;N&quot;] на [Page#]")),
                 QStringLiteral(R"(DataSetName="ds")")) +
            band(QStringLiteral("TfrxPageFooter"), 100, 20,
                 memo(QStringLiteral("F"), QStringLiteral("Стр. [Page#] из [TotalPages#]")));
        // At two 30-px rows per page, 25 rows need 13 pages, the last holding one row.
        const Laid laid = layOut(reportXml(bands, QStringLiteral(R"(PaperWidth="100" PaperHeight="50")")),
                                 {{QStringLiteral("ds"), &dataSet}});
        QCOMPARE(laid.document.pages.size(), 13u);
        int row = 0;
        for (const auto &text : laid.texts()) {
            const int page = text.page + 1;
            if (text.text.startsWith(QStringLiteral("Лист")))
                QCOMPARE(text.text, QStringLiteral("Лист %1").arg(page));
            else if (text.text.startsWith(QStringLiteral("Стр.")))
                QCOMPARE(text.text, QStringLiteral("Стр. %1 из 13").arg(page));
            else
                QCOMPARE(text.text, QStringLiteral("%1 на %2").arg(++row).arg(page));
        }
        QCOMPARE(row, 25);
    }

    void textsAreMeasuredOnTheDevice()
    {
        // Heights come back in template pixels whatever the device's resolution.
        ReportObject object;
        object.rect = QRectF(0, 0, 120, 20);
        QImage screen(10, 10, QImage::Format_RGB32);
        QImage printer(10, 10, QImage::Format_RGB32);
        // 600 dpi in dots per metre is 600 / 0.0254, about 23622.
        printer.setDotsPerMeterX(qRound(600 / 0.0254));
        printer.setDotsPerMeterY(qRound(600 / 0.0254));
        const double oneLine = measuredTextHeight(object, QStringLiteral("Да"), &screen);
        const double onScreen = measuredTextHeight(object, kLongText, &screen);
        const double onPrinter = measuredTextHeight(object, kLongText, &printer);
        QVERIFY(oneLine > 10 && oneLine < 25);
        QVERIFY2(onScreen > 3 * oneLine, qPrintable(QString::number(onScreen)));
        // The printer's height, turned back to template pixels, stays within one line of the
        // screen's.
        QVERIFY2(std::abs(onPrinter - onScreen) < oneLine,
                 qPrintable(QStringLiteral("%1 %2").arg(onScreen).arg(onPrinter)));
        // The empty middle line counts, so "a\n\nb" is exactly three lines tall.
        QCOMPARE(measuredTextHeight(object, QStringLiteral("a\n\nb"), &screen), 3 * oneLine);
    }
};

QTEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
