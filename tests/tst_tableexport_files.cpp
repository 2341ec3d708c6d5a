// ctest-label: core
// The three table writers checked by readers that share none of their code: xlrd reads the
// workbooks cell by cell with their types, LibreOffice opens them, Python's HTML parser reads the page.

#include "app/Error.h"
#include "reports/HtmlTableWriter.h"
#include "reports/MemoryTable.h"
#include "reports/XlsWriter.h"
#include "reports/XlsxWriter.h"
#include "support/ExternalReaders.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace reports;

namespace {

using Writer = std::function<void(const TableSource &, const QString &)>;

// Any format other than xls or xlsx gets the HTML writer, with an empty third argument and a
// Russian locale. The page's expected texts further down assume those settings.
Writer writerFor(const QString &format)
{
    if (format == u"xls")
        return [](const TableSource &s, const QString &p) { XlsWriter::write(s, p); };
    if (format == u"xlsx")
        return [](const TableSource &s, const QString &p) { XlsxWriter::write(s, p); };
    return [](const TableSource &s, const QString &p) {
        HtmlTableWriter::write(s, p, {}, QLocale(QLocale::Russian, QLocale::Russia));
    };
}

// The CR LF pair must come back as a single LF (kTrickyInCell), and the angle brackets, quotes and
// ampersand as plain text, in every format.
const QString kTricky = QStringLiteral("Иванов <b>\"Пётр\"</b> & Co\r\nвторая строка");
// As spreadsheets and pages keep it: one line break.
const QString kTrickyInCell = QStringLiteral("Иванов <b>\"Пётр\"</b> & Co\nвторая строка");
const QDateTime kMoment(QDate(2024, 8, 24), QTime(13, 45, 7));
// Long enough to cross the string table's record boundaries, in 16-bit and in 8-bit characters.
const QString kLongWide = QString(20000, QChar(u'Ж')) + QStringLiteral("конец");
// 10,003 characters in total.
const QString kLongNarrow = QString(10000, u'x') + QStringLiteral("end");

// Six columns, one of each kind. The third value is the width in pixels, which the xls test checks
// as digit widths.
QList<TableColumn> typedColumns()
{
    return {{QStringLiteral("Текст"), ColumnKind::Text, 120},
            {QStringLiteral("Число"), ColumnKind::Number, 60},
            {QStringLiteral("Дата"), ColumnKind::Date, 80},
            {QStringLiteral("Время"), ColumnKind::TimeOfDay, 60},
            {QStringLiteral("Дата и время"), ColumnKind::DateTime, 120},
            {QStringLiteral("Заблокирован"), ColumnKind::Boolean, 40}};
}

// Three rows. The first fills every kind with kMoment. The second holds edge values: a negative
// fraction, a date without time, a time without date, and a date-time in 1900. The third has text
// and a number, and its other four cells are null. The last two constructor strings are what the
// page shows for true and false.
MemoryTable typedTable(const QString &name)
{
    MemoryTable table(name, typedColumns(), QStringLiteral("Да"), QStringLiteral("Нет"));
    table.addRow({kTricky, 42, kMoment, kMoment, kMoment, true});
    table.addRow(
        {kLongWide, -1.25, QDate(1999, 12, 31), QTime(8, 0, 30), QDateTime(QDate(1900, 3, 1), QTime(6, 0)), false});
    table.addRow({kLongNarrow, 1234567.891, QVariant(), QVariant(), QVariant(), QVariant()});
    return table;
}

// The day the table's date-times hold when they hold only a time of day.
const QDate kZeroDate(1899, 12, 30);

// A time or duration cell as the tables hold it, and what each reader makes of it.
struct TimeCase
{
    QString caption;
    ColumnKind kind;
    // A QDateTime on kZeroDate, a QTime, or, for Duration, an int count of minutes.
    QVariant value;
    double serial; // the spreadsheet's number: days since the zero date
    QString shown; // LibreOffice's text of the cell, without its locale's conventions
    QString page;  // the page's text of the cell
};

// Worked serials: 10:15:31 is 36,931 s, about 0.427442 days; 23:59:59 is 86,399/86,400; 18:00 is
// 0.75; 26 h 10 min is 1570/1440, about 1.090278; 5 minutes is about 0.003472. The page drops
// seconds, and a date-time on the zero date keeps that date on the page.
QList<TimeCase> timeCases()
{
    return {
        // A time column read into the table's date-times lands on the zero date.
        {QStringLiteral("Время"), ColumnKind::TimeOfDay, QDateTime(kZeroDate, QTime(10, 15, 31)),
         (10 * 3600 + 15 * 60 + 31) / 86400.0, QStringLiteral("10:15:31"), QStringLiteral("10:15")},
        {QStringLiteral("Первое событие"), ColumnKind::TimeOfDay, QTime(23, 59, 59), 86399 / 86400.0,
         QStringLiteral("23:59:59"), QStringLiteral("23:59")},
        // An empty date-time of the table is the zero date itself.
        {QStringLiteral("Время создания"), ColumnKind::DateTime, QDateTime(kZeroDate, QTime(0, 0)), 0.0,
         QStringLiteral("1899 00:00"), QStringLiteral("30.12.1899 00:00")},
        {QStringLiteral("Время изменения"), ColumnKind::DateTime, QDateTime(kZeroDate, QTime(18, 0)), 0.75,
         QStringLiteral("1899 18:00"), QStringLiteral("30.12.1899 18:00")},
        // Time on site, in minutes: a duration, over 24 hours as well.
        {QStringLiteral("На объекте"), ColumnKind::Duration, 26 * 60 + 10, (26 * 60 + 10) / 1440.0,
         QStringLiteral("26:10"), QStringLiteral("26:10")},
        {QStringLiteral("За день"), ColumnKind::Duration, 5, 5 / 1440.0, QStringLiteral("0:05"),
         QStringLiteral("0:05")},
    };
}

// Every cell of every sheet as xlrd reads it: [type, value], dates as (y, m, d, h, min, s).
const char kDumpWorkbook[] = R"(
import sys, json, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=sys.argv[1].endswith(".xls"))
sheets = []
for sh in book.sheets():
    rows = []
    for r in range(sh.nrows):
        row = []
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            t = cell.ctype
            if t == xlrd.XL_CELL_EMPTY: row.append(None)
            elif t == xlrd.XL_CELL_TEXT: row.append(["text", cell.value])
            elif t == xlrd.XL_CELL_NUMBER: row.append(["number", cell.value])
            elif t == xlrd.XL_CELL_DATE: row.append(["date", list(xlrd.xldate_as_tuple(cell.value, book.datemode))])
            elif t == xlrd.XL_CELL_BOOLEAN: row.append(["bool", bool(cell.value)])
            else: row.append(["other", repr(cell.value)])
        rows.append(row)
    widths = {}
    if book.formatting_info:
        widths = {str(c): info.width for c, info in sh.colinfo_map.items()}
    sheets.append({"name": sh.name, "rows": rows, "widths": widths})
json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)
)";

// These four helpers build expected cells in the [type, value] shape kDumpWorkbook prints, so a
// whole row compares as one QJsonArray. An empty cell is expected as a null QJsonValue.
QJsonValue text(const QString &value)
{
    return QJsonArray{QStringLiteral("text"), value};
}

QJsonValue number(double value)
{
    return QJsonArray{QStringLiteral("number"), value};
}

// The six ints follow xldate_as_tuple. A time with no date reads back with year, month and day all
// 0.
QJsonValue date(int y, int m, int d, int h, int min, int s)
{
    return QJsonArray{QStringLiteral("date"), QJsonArray{y, m, d, h, min, s}};
}

QJsonValue boolean(bool value)
{
    return QJsonArray{QStringLiteral("bool"), value};
}

// The rows of a parsed page: title, headings, then the cells (<br> read as a line break).
const char kReadPage[] = R"(
import sys, json
from html.parser import HTMLParser
class Reader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.title = ""; self.headings = []; self.rows = []; self.where = None; self.cell = None
    def handle_starttag(self, tag, attrs):
        if tag == "title": self.where = "title"
        elif tag == "tr": self.rows.append([])
        elif tag in ("td", "th"): self.cell = ""
        elif tag == "br" and self.cell is not None: self.cell += "\n"
    def handle_endtag(self, tag):
        if tag == "title": self.where = None
        elif tag == "th": self.headings.append(self.cell); self.cell = None
        elif tag == "td": self.rows[-1].append(self.cell); self.cell = None
    def handle_data(self, data):
        if self.where == "title": self.title += data
        elif self.cell is not None: self.cell += data
reader = Reader()
reader.feed(open(sys.argv[1], encoding="utf-8", errors="strict").read())
json.dump({"title": reader.title, "headings": reader.headings, "rows": [r for r in reader.rows if r]},
          sys.stdout, ensure_ascii=False)
)";

// One test row for each file format, by its suffix.
void addFormatRows(std::initializer_list<const char *> formats)
{
    // Each row is named by its suffix, and that suffix is also what writerFor and the file names
    // take.
    QTest::addColumn<QString>("format");
    for (const char *format : formats)
        QTest::newRow(format) << QString::fromLatin1(format);
}

// A table whose rows fail part way, as a query that breaks off would.
class FailingTable : public MemoryTable
{
public:
    using MemoryTable::MemoryTable;
    // Counts rows as they are handed out. The third one throws velmora::Error before it is
    // visited, so the writer has received two rows when the failure arrives.
    void forEachRow(const RowVisitor &visit) const override
    {
        int rows = 0;
        MemoryTable::forEachRow([&](const QVariantList &cells) {
            if (++rows == 3)
                throw velmora::Error(QStringLiteral("обрыв"));
            visit(cells);
        });
    }
};

} // namespace

// Writes MemoryTable contents with each writer into a QTemporaryDir and checks them with readers
// that are independent of the writers: xlrd dumps, unzipped xlsx parts, Python's HTML parser and
// LibreOffice. Two cases cover failure: an unwritable target, and a table that throws mid-write.
class TestTableExportFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spreadsheetsKeepTypes_data();
    void spreadsheetsKeepTypes();
    void spreadsheetsCarryTheDocumentName();
    void libreOfficeOpensBothWorkbooks();
    void timesReadBackAsTimes_data();
    void timesReadBackAsTimes();
    void pageShowsTheTableEscaped();
    void unwritableTarget_data();
    void unwritableTarget();
    void failureKeepsThePreviousFile_data();
    void failureKeepsThePreviousFile();
};

void TestTableExportFiles::spreadsheetsKeepTypes_data()
{
    addFormatRows({"xls", "xlsx"});
}

void TestTableExportFiles::spreadsheetsKeepTypes()
{
    QFETCH(QString, format);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Excel.") + format);
    // The table name "Excel" must become the sheet name.
    writerFor(format)(typedTable(QStringLiteral("Excel")), path);

    QByteArray output;
    QVERIFY(runPython(QString::fromUtf8(kDumpWorkbook), {path}, output));
    const QJsonArray sheets = QJsonDocument::fromJson(output).object().value(u"sheets").toArray();
    QCOMPARE(sheets.size(), 1);
    const QJsonObject sheet = sheets[0].toObject();
    QCOMPARE(sheet.value(u"name").toString(), QStringLiteral("Excel"));
    const QJsonArray rows = sheet.value(u"rows").toArray();
    // Four rows: the heading and the three table rows.
    QCOMPARE(rows.size(), 4);

    QJsonArray headings;
    for (const TableColumn &column : typedColumns())
        headings.append(text(column.caption));
    QCOMPARE(rows[0].toArray(), headings);
    // Every cell must keep its type. kMoment reads back as the full date-time in the Date,
    // TimeOfDay and DateTime columns alike, and the Boolean comes back as a bool, not as the true
    // text.
    QCOMPARE(rows[1].toArray(),
             (QJsonArray{text(kTrickyInCell), number(42), date(2024, 8, 24, 13, 45, 7), date(2024, 8, 24, 13, 45, 7),
                         date(2024, 8, 24, 13, 45, 7), boolean(true)}));
    // QTime(8, 0, 30) comes back with year, month and day 0, meaning a serial below one day. The
    // 1900-03-01 06:00 value comes back exactly.
    QCOMPARE(rows[2].toArray(), (QJsonArray{text(kLongWide), number(-1.25), date(1999, 12, 31, 0, 0, 0),
                                            date(0, 0, 0, 8, 0, 30), date(1900, 3, 1, 6, 0, 0), boolean(false)}));
    // Null values must leave the cells empty rather than write empty text or zero.
    QCOMPARE(rows[3].toArray(), (QJsonArray{text(kLongNarrow), number(1234567.891), QJsonValue(), QJsonValue(),
                                            QJsonValue(), QJsonValue()}));

    // Widths are checked only for xls, because kDumpWorkbook asks xlrd for formatting information
    // only for that suffix.
    if (format == u"xls") {
        // Widths in 1/256 of a digit's width: 120 pixels are about 16.4 digits.
        const QJsonObject widths = sheet.value(u"widths").toObject();
        // Column 0 (120 px) must be within 255 of 16 × 256 = 4096; column 1 (60 px) must be near 8
        // × 256 = 2048.
        QVERIFY2(std::abs(widths.value(u"0").toInt() - 16 * 256) < 256,
                 qPrintable(QString::number(widths.value(u"0").toInt())));
        QVERIFY(std::abs(widths.value(u"1").toInt() - 8 * 256) < 256);
    }
}

// The xlsx is read as a zip. Its core properties must carry the table name as the title, and its
// first sheet must have a frozen pane and an autofilter over A1:F4, which is six columns by the
// heading plus three rows.
void TestTableExportFiles::spreadsheetsCarryTheDocumentName()
{
    QTemporaryDir dir;
    const QString xls = dir.filePath(QStringLiteral("Excel.xls"));
    const QString xlsx = dir.filePath(QStringLiteral("Excel.xlsx"));
    writerFor(QStringLiteral("xls"))(typedTable(QStringLiteral("Excel")), xls);
    writerFor(QStringLiteral("xlsx"))(typedTable(QStringLiteral("Excel")), xlsx);

    const char readParts[] = R"(
import sys, zipfile, json
z = zipfile.ZipFile(sys.argv[1])
json.dump({"core": z.read("docProps/core.xml").decode(), "sheet": z.read("xl/worksheets/sheet1.xml").decode()}, sys.stdout)
)";
    QByteArray output;
    QVERIFY(runPython(QString::fromUtf8(readParts), {xlsx}, output));
    const QJsonObject parts = QJsonDocument::fromJson(output).object();
    QVERIFY(parts.value(u"core").toString().contains(QStringLiteral("<dc:title>Excel</dc:title>")));
    const QString sheet = parts.value(u"sheet").toString();
    QVERIFY2(sheet.contains(QStringLiteral("state=\"frozen\"")), qPrintable(sheet.left(2000)));
    QVERIFY(sheet.contains(QStringLiteral("<autoFilter ref=\"A1:F4\"")));

    // The Excel 97-2003 file keeps its title in the summary information (Unicode, which the
    // file(1) tool cannot read): LibreOffice reads it and carries it into a workbook it saves.
    if (soffice().isEmpty())
        QSKIP("LibreOffice (soffice) is not installed: scripts/setup-deps installs it");
    const QString converted = dir.filePath(QStringLiteral("converted"));
    // Converts the xls to xlsx in a "converted" folder, with a profile folder inside the temporary
    // directory. The converted file keeps the base name Excel.
    QVERIFY(convertWithLibreOffice({xls}, QStringLiteral("xlsx"), converted, dir.filePath(QStringLiteral("profile"))));
    QVERIFY(runPython(QString::fromUtf8(readParts), {converted + QStringLiteral("/Excel.xlsx")}, output));
    QVERIFY(QJsonDocument::fromJson(output).object().value(u"core").toString().contains(
        QStringLiteral("<dc:title>Excel</dc:title>")));
}

void TestTableExportFiles::libreOfficeOpensBothWorkbooks()
{
    if (soffice().isEmpty())
        QSKIP("LibreOffice (soffice) is not installed: scripts/setup-deps installs it");
    QTemporaryDir dir;
    const QString xls = dir.filePath(QStringLiteral("Excel.xls"));
    const QString xlsx = dir.filePath(QStringLiteral("Book.xlsx"));
    writerFor(QStringLiteral("xls"))(typedTable(QStringLiteral("Excel")), xls);
    writerFor(QStringLiteral("xlsx"))(typedTable(QStringLiteral("Excel")), xlsx);
    // Both workbooks go to LibreOffice in one call, and each file must give back the same four
    // rows.
    const QList<QJsonArray> files = readWithLibreOffice({xls, xlsx}, dir.path());
    QCOMPARE(files.size(), 2);
    for (const QJsonArray &rows : files) {
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].toArray().at(4).toString(), QStringLiteral("Дата и время"));
        const QJsonArray first = rows[1].toArray();
        QCOMPARE(first.at(0).toString(), kTrickyInCell);
        QCOMPARE(first.at(1).toString(), QStringLiteral("42"));
        // Only the "24" is checked in the date cell's displayed text.
        QVERIFY2(first.at(2).toString().contains(QStringLiteral("24")), qPrintable(first.at(2).toString()));
        // LibreOffice shows a Boolean of an Excel 97-2003 file in the General format as 1 or 0.
        QVERIFY2(QStringList({QStringLiteral("TRUE"), QStringLiteral("1")}).contains(first.at(5).toString()),
                 qPrintable(first.at(5).toString()));
        QVERIFY2(
            QStringList({QStringLiteral("FALSE"), QStringLiteral("0")}).contains(rows[2].toArray().at(5).toString()),
            qPrintable(rows[2].toArray().at(5).toString()));
        // The 20,005-character string must arrive whole, in the Excel 97-2003 file as well.
        QCOMPARE(rows[2].toArray().at(0).toString(), kLongWide);
        // The number is shown with all of its decimals and no grouping.
        QCOMPARE(rows[3].toArray().at(1).toString(), QStringLiteral("1234567.891"));
    }
}

void TestTableExportFiles::timesReadBackAsTimes_data()
{
    addFormatRows({"xls", "xlsx", "html"});
}

// Builds a one-row table with one 100-pixel column per TimeCase.
void TestTableExportFiles::timesReadBackAsTimes()
{
    QFETCH(QString, format);
    const QList<TimeCase> cases = timeCases();
    QList<TableColumn> columns;
    QVariantList values;
    for (const TimeCase &c : cases) {
        columns.append({c.caption, c.kind, 100});
        values.append(c.value);
    }
    MemoryTable table(QStringLiteral("Excel"), columns, QStringLiteral("Да"), QStringLiteral("Нет"));
    table.addRow(values);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Excel.") + format);
    writerFor(format)(table, path);

    // Each reader's view of a cell, after the column's caption.
    QStringList expected;
    QStringList read;
    // The page is checked against each case's page text and the test returns at once, so no xlrd
    // or LibreOffice check runs for it.
    if (format == u"html") {
        QByteArray output;
        QVERIFY(runPython(QString::fromUtf8(kReadPage), {path}, output));
        // The first entry of rows is the data row, because kReadPage drops the heading row, which
        // holds no td cells.
        const QJsonArray cells = QJsonDocument::fromJson(output).object().value(u"rows").toArray().at(0).toArray();
        for (qsizetype i = 0; i < cases.size(); ++i) {
            expected << cases[i].caption + u' ' + cases[i].page;
            read << cases[i].caption + u' ' + cells.at(i).toString();
        }
        QCOMPARE(read, expected);
        return;
    }

    const QJsonArray cells = readFirstSheetWithXlrd(path).at(1).toArray();
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const QJsonArray cell = cells.at(i).toArray();
        // Every case must be a date cell whatever its kind, Duration included: 26:10 must read as
        // 1.090277778. Nine decimals hide floating-point noise. A cell of another type prints its
        // type and raw value, so a mismatch names the wrong type.
        expected << cases[i].caption + QStringLiteral(" date ") + QString::number(cases[i].serial, 'f', 9);
        const QString type = cell.at(0).toString();
        const QString value =
            type == u"date" ? QString::number(cell.at(1).toDouble(), 'f', 9) : cell.at(1).toVariant().toString();
        read << cases[i].caption + u' ' + type + u' ' + value;
    }
    QCOMPARE(read, expected);

    if (soffice().isEmpty())
        QSKIP("LibreOffice (soffice) is not installed: scripts/setup-deps installs it");
    const QList<QJsonArray> sheets = readWithLibreOffice({path}, dir.path());
    QCOMPARE(sheets.size(), 1);
    const QJsonArray shown = sheets[0].at(1).toArray();
    expected.clear();
    read.clear();
    for (qsizetype i = 0; i < cases.size(); ++i) {
        expected << cases[i].caption + u' ' + cases[i].shown;
        // Durations show the same in every locale.
        const QString text = shown.at(i).toString();
        read << cases[i].caption + u' ' + (cases[i].kind == ColumnKind::Duration ? text : withoutLocale(text));
    }
    QCOMPARE(read, expected);
}

// The title contains markup characters. The parser must return it as the literal text, which
// requires the writer to escape it.
void TestTableExportFiles::pageShowsTheTableEscaped()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("HTML.html"));
    writerFor(QStringLiteral("html"))(typedTable(QStringLiteral("HTML <&>")), path);

    QByteArray output;
    QVERIFY(runPython(QString::fromUtf8(kReadPage), {path}, output));
    const QJsonObject page = QJsonDocument::fromJson(output).object();
    QCOMPARE(page.value(u"title").toString(), QStringLiteral("HTML <&>"));
    QStringList captions;
    for (const TableColumn &column : typedColumns())
        captions << column.caption;
    QCOMPARE(page.value(u"headings").toVariant().toStringList(), captions);
    const QJsonArray rows = page.value(u"rows").toArray();
    QCOMPARE(rows.size(), 3);
    // Dates are expected as dd.MM.yyyy and times as HH:mm without seconds. Booleans appear as the
    // table's true and false texts, and numbers without grouping.
    QCOMPARE(rows[0].toVariant().toStringList(),
             (QStringList{kTrickyInCell, QStringLiteral("42"), QStringLiteral("24.08.2024"), QStringLiteral("13:45"),
                          QStringLiteral("24.08.2024 13:45"), QStringLiteral("Да")}));
    QCOMPARE(rows[1].toVariant().toStringList(),
             (QStringList{kLongWide, QStringLiteral("-1.25"), QStringLiteral("31.12.1999"), QStringLiteral("08:00"),
                          QStringLiteral("01.03.1900 06:00"), QStringLiteral("Нет")}));
    // Null values give empty cells.
    QCOMPARE(rows[2].toVariant().toStringList(),
             (QStringList{kLongNarrow, QStringLiteral("1234567.891"), QString(), QString(), QString(), QString()}));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The raw bytes must start with the doctype, declare UTF-8, and contain the print rules.
    const QByteArray raw = file.readAll();
    QVERIFY(raw.startsWith("<!DOCTYPE html>"));
    QVERIFY(raw.contains("<meta charset=\"utf-8\">"));
    // Printed: the headings repeat on each page and rows are not cut.
    QVERIFY(raw.contains("@media print"));
    QVERIFY(raw.contains("thead { display: table-header-group; }"));
    QVERIFY(raw.contains("page-break-inside: avoid"));
}

void TestTableExportFiles::unwritableTarget_data()
{
    // Six rows: for each format, either the target path is a directory or its parent is a regular
    // file.
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("folderIsAFile");
    for (const char *format : {"xls", "xlsx", "html"}) {
        QTest::addRow("%s, target is a folder", format) << QString::fromLatin1(format) << false;
        QTest::addRow("%s, folder is a file", format) << QString::fromLatin1(format) << true;
    }
}

void TestTableExportFiles::unwritableTarget()
{
    QFETCH(QString, format);
    QFETCH(bool, folderIsAFile);
    QTemporaryDir dir;
    QString path;
    if (folderIsAFile) {
        QFile blocker(dir.filePath(QStringLiteral("folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        // The path runs through a regular file named "folder", so no directory can hold the
        // target.
        path = blocker.fileName() + QStringLiteral("/Export.") + format;
    } else {
        path = dir.filePath(QStringLiteral("Export.") + format);
        // mkpath creates a directory at the target path itself.
        QVERIFY(QDir().mkpath(path));
    }
    // The listing is taken after setup and includes hidden entries, so a temporary or partial file
    // left behind by the writer would show up in the comparison below.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    try {
        writerFor(format)(typedTable(QStringLiteral("Excel")), path);
        QFAIL("no error");
    } catch (const velmora::Error &error) {
        // The error message must name the target in native separators.
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)), qPrintable(error.message()));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    QVERIFY(!QFileInfo(path).isFile());
}

void TestTableExportFiles::failureKeepsThePreviousFile_data()
{
    addFormatRows({"xls", "xlsx", "html"});
}

void TestTableExportFiles::failureKeepsThePreviousFile()
{
    QFETCH(QString, format);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Export.") + format);
    // A good export is written first; its bytes are the file that must survive the failed write.
    writerFor(format)(typedTable(QStringLiteral("Excel")), path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray previous = file.readAll();
    file.close();

    FailingTable failing(QStringLiteral("Excel"), typedColumns(), QStringLiteral("Да"), QStringLiteral("Нет"));
    for (int i = 0; i < 5; ++i)
        failing.addRow({QStringLiteral("строка %1").arg(i), i});
    QVERIFY_THROWS_EXCEPTION(velmora::Error, writerFor(format)(failing, path));

    QVERIFY(file.open(QIODevice::ReadOnly));
    // The failed write must leave the earlier file byte for byte.
    QCOMPARE(file.readAll(), previous);
    // The directory must hold only the target, with no temporary or partial file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QFileInfo(path).fileName()});
}

// No windows are needed here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestTableExportFiles)
#include "tst_tableexport_files.moc"
