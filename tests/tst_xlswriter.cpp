// ctest-label: core
// The Excel 97-2003 writer on tables beyond one sheet and beyond the compound document's first
// allocation sectors, read back by xlrd; the date numbers and sheet names it relies on.

#include "reports/MemoryTable.h"
#include "reports/SpreadsheetCell.h"
#include "reports/XlsWriter.h"
#include "support/ExternalReaders.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace reports;

namespace {

// Row i's date is i minutes after this midnight, the same start the Python check uses.
const QDateTime kStart(QDate(2024, 1, 1), QTime(0, 0));

// Row i of the long table; the Python check below computes the same values on its own.
QVariantList longRow(int i)
{
    // Nine values, one for each column in order; e.g. row 3 gives 3, "Строка 3", 1.51, 00:03,
    // true, "Отдел 3", 9, -3, and the comment text.
    return {i,
            QStringLiteral("Строка %1").arg(i),
            i * 0.5 + 0.01,
            kStart.addSecs(qint64(i) * 60),
            i % 2 == 1,
            QStringLiteral("Отдел %1").arg(i % 100),
            i * 3,
            -i,
            QStringLiteral("Комментарий к строке номер %1").arg(i)};
}

// Checks every row of every sheet against the rule above; prints sheets, row count and problems.
const char kCheckLongTable[] = R"(
import sys, json, datetime, xlrd
book = xlrd.open_workbook(sys.argv[1])
headings = sys.argv[2].split("|")
start = datetime.datetime(2024, 1, 1)
n = 0
problems = []
def expect(ok, what):
    if not ok and len(problems) < 5: problems.append(what)
for sh in book.sheets():
    expect([sh.cell_value(0, c) for c in range(sh.ncols)] == headings, "headings of " + sh.name)
    for r in range(1, sh.nrows):
        i = n
        row = sh.row(r)
        expect(row[0].ctype == xlrd.XL_CELL_NUMBER and row[0].value == i, "number %d" % i)
        expect(row[1].ctype == xlrd.XL_CELL_TEXT and row[1].value == "Строка %d" % i, "text %d" % i)
        expect(row[2].ctype == xlrd.XL_CELL_NUMBER and row[2].value == i * 0.5 + 0.01, "fraction %d" % i)
        expect(row[3].ctype == xlrd.XL_CELL_DATE and
               xlrd.xldate.xldate_as_datetime(row[3].value, book.datemode) == start + datetime.timedelta(minutes=i),
               "date %d" % i)
        expect(row[4].ctype == xlrd.XL_CELL_BOOLEAN and row[4].value == (i % 2), "bool %d" % i)
        expect(row[5].value == "Отдел %d" % (i % 100), "department %d" % i)
        expect(row[6].value == i * 3 and row[7].value == -i, "numbers %d" % i)
        expect(row[8].value == "Комментарий к строке номер %d" % i, "comment %d" % i)
        n += 1
json.dump({"sheets": [[sh.name, sh.nrows] for sh in book.sheets()], "rows": n, "problems": problems},
          sys.stdout, ensure_ascii=False)
)";

} // namespace

// Checks the XLS writer by reading its output back with xlrd through runPython, and checks its
// date and sheet-name helpers directly.
class TestXlsWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void longTableContinuesOnFurtherSheets();
    void emptyTableHasItsHeadings();
    void serialDays_data();
    void serialDays();
    void sheetNames_data();
    void sheetNames();
};

void TestXlsWriter::longTableContinuesOnFurtherSheets()
{
    const QList<TableColumn> columns{
        {QStringLiteral("№"), ColumnKind::Number, 40},         {QStringLiteral("Фамилия"), ColumnKind::Text, 120},
        {QStringLiteral("Доля"), ColumnKind::Number, 60},      {QStringLiteral("Дата"), ColumnKind::DateTime, 120},
        {QStringLiteral("Флаг"), ColumnKind::Boolean, 40},     {QStringLiteral("Отдел"), ColumnKind::Text, 100},
        {QStringLiteral("Три"), ColumnKind::Number, 50},       {QStringLiteral("Минус"), ColumnKind::Number, 50},
        {QStringLiteral("Комментарий"), ColumnKind::Text, 200}};
    // More rows than the 65,536 an Excel 97-2003 sheet holds, so the writer has to start a second
    // sheet: 70000-65535=4465 data rows follow its headings.
    constexpr int kRows = 70000;
    MemoryTable table(QStringLiteral("Excel"), columns, QStringLiteral("Да"), QStringLiteral("Нет"));
    table.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        table.addRow(longRow(i));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Excel.xls"));
    QList<qint64> reported;
    // The progress callback must always report the full row count as its total; every written
    // count is collected to check its order afterwards.
    XlsWriter::write(table, path, [&](qint64 written, qint64 total) {
        QCOMPARE(total, qint64(kRows));
        reported.append(written);
    });
    // Progress is reported more than ten times, never goes backwards and ends at the full count.
    QVERIFY(reported.size() > 10);
    QVERIFY(std::is_sorted(reported.begin(), reported.end()));
    QCOMPARE(reported.last(), qint64(kRows));

    // The table is big enough that the allocation table needs sectors beyond the header's 109.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The compound file header is the first 512 bytes, and the 32-bit value at 0x48 is its count
    // of DIFAT sectors; the header itself lists only 109 allocation sectors, about 7 MB of
    // 512-byte sectors.
    const QByteArray header = file.read(512);
    QVERIFY2(qFromLittleEndian<quint32>(header.constData() + 0x48) > 0, "the file has no DIFAT sector");

    QStringList headings;
    for (const TableColumn &column : columns)
        headings << column.caption;
    QByteArray output;
    // The path and the headings joined with '|' become the script's two arguments; its row counter
    // carries on across sheets, so the second sheet's first row must be row 65535.
    QVERIFY(runPython(QString::fromUtf8(kCheckLongTable), {path, headings.join(u'|')}, output));
    const QJsonObject result = QJsonDocument::fromJson(output).object();
    // The script records at most five problems, so an empty list means every cell of every row
    // matched.
    QCOMPARE(result.value(u"problems").toArray(), QJsonArray());
    QCOMPARE(result.value(u"rows").toInt(), kRows);
    // 65,535 rows under the headings on the first sheet, the rest under repeated headings.
    QCOMPARE(result.value(u"sheets").toArray(),
             (QJsonArray{QJsonArray{QStringLiteral("Excel"), 65536}, QJsonArray{QStringLiteral("Excel (2)"), 4466}}));
}

void TestXlsWriter::emptyTableHasItsHeadings()
{
    // One text column and no rows at all.
    MemoryTable table(QStringLiteral("Excel"), {{QStringLiteral("Фамилия"), ColumnKind::Text, 100}},
                      QStringLiteral("Да"), QStringLiteral("Нет"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Excel.xls"));
    XlsWriter::write(table, path);
    const char dump[] = R"(
import sys, json, xlrd
sh = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
json.dump([sh.name, sh.nrows, sh.cell_value(0, 0)], sys.stdout, ensure_ascii=False)
)";
    QByteArray output;
    QVERIFY(runPython(QString::fromUtf8(dump), {path}, output));
    // One row in the sheet: only the headings.
    QCOMPARE(QJsonDocument::fromJson(output).array(),
             (QJsonArray{QStringLiteral("Excel"), 1, QStringLiteral("Фамилия")}));
}

void TestXlsWriter::serialDays_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("serial");
    // Day numbers as Excel shows them, its phantom 29 February 1900 included.
    QTest::newRow("first day") << QDate(1900, 1, 1) << true << 1.0;
    QTest::newRow("last February day") << QDate(1900, 2, 28) << true << 59.0;
    QTest::newRow("after the phantom day") << QDate(1900, 3, 1) << true << 61.0;
    QTest::newRow("release day") << QDate(2024, 8, 24) << true << 45528.0;
    QTest::newRow("last day") << QDate(9999, 12, 31) << true << 2958465.0;
    // Dates before 1900 have no day number; the serial in this row is never compared.
    QTest::newRow("before 1900") << QDate(1899, 12, 31) << false << 0.0;
}

void TestXlsWriter::serialDays()
{
    QFETCH(QDate, date);
    QFETCH(bool, valid);
    QFETCH(double, serial);
    double result = -1;
    // 18:00 is three quarters of a day, added to the day number: 45528 becomes 45528.75.
    QCOMPARE(excelSerial(date, QTime(18, 0), result), valid);
    if (valid)
        QCOMPARE(result, serial + 0.75);
    // Not representable: kept as text rather than dropped.
    const SpreadsheetCell cell = spreadsheetCell(QDateTime(date, QTime(18, 0)), ColumnKind::DateTime);
    QCOMPARE(cell.type, valid ? SpreadsheetCell::Type::Date : SpreadsheetCell::Type::Text);
}

void TestXlsWriter::sheetNames_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::newRow("as it is") << QStringLiteral("Excel") << 0 << QStringLiteral("Excel");
    // Index 0 keeps the document name; later indexes add their number counting from one, so index
    // 1 is "(2)".
    QTest::newRow("second sheet") << QStringLiteral("Excel") << 1 << QStringLiteral("Excel (2)");
    QTest::newRow("forbidden characters") << QStringLiteral("a[b]:c*d?e/f\\g") << 0 << QStringLiteral("a_b__c_d_e_f_g");
    // Apostrophes at the start and end are dropped.
    QTest::newRow("apostrophes at the ends") << QStringLiteral("'x'") << 0 << QStringLiteral("x");
    // 40 letters are cut to 26 so that, with " (12)" added, the name is 31 characters long, the
    // longest a sheet name may be.
    QTest::newRow("too long") << QString(40, u'я') << 11 << QString(26, u'я') + QStringLiteral(" (12)");
    // An empty document name falls back to "Лист".
    QTest::newRow("empty") << QString() << 0 << QStringLiteral("Лист");
}

void TestXlsWriter::sheetNames()
{
    QFETCH(QString, document);
    QFETCH(int, index);
    QFETCH(QString, name);
    QCOMPARE(sheetName(document, index), name);
}

QTEST_GUILESS_MAIN(TestXlsWriter)
#include "tst_xlswriter.moc"
