// ctest-label: gui
// Exporting the result table as the operator arranged it: the file in the program's folder, what it
// holds, and the error path; times of day and time on site as time cells in both workbooks, from an
// events search and from the attendance sheet.
#include "app/DateBox.h"
#include "app/WaitText.h"
#include "attendance/AttendanceModel.h"
#include "attendance/UAttendance.h"
#include "browser/PersonsGrid.h"
#include "companions/UTabs.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "main/UMain.h"
#include "search/PopupComboBox.h"
#include "search/USearch.h"
#include "support/AcsFixture.h"
#include "support/ExternalReaders.h"
#include "support/MainWindowFixture.h"
#include "support/TestEnvironment.h"

#include <cmath>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using browser::PersonsColumn;

namespace {

// Every row of the first sheet as text, cells joined by "|".
const QString kReadRows = QStringLiteral(R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
sheet = book.sheet_by_index(0)
for r in range(sheet.nrows):
    cells = []
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_NUMBER and cell.value == int(cell.value):
            cells.append(str(int(cell.value)))
        else:
            cells.append(str(cell.value))
    print("|".join(cells))
)");

// kDateFormat and kTimeFormat format both the grid's values and readAs's results, so each
// comparison puts two strings of the same shape side by side.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

// What a date, time or duration cell as xlrd read it shows: a date as a day, a time of day (below one
// day) as a time, a duration as hours and minutes; any other cell as its type and value.
enum class Reading { Date, TimeOfDay, Duration };

// The cell is a [type, value] array, and a date cell's value is a day count from 1899-12-30. An
// empty or null cell gives an empty string, which matches an empty table cell. A date cell that
// does not fit the requested reading, such as a fractional day read as Date or a value of 1 or
// more read as TimeOfDay, falls through to the last line and comes out as its type and raw number,
// so it cannot match a formatted value.
QString readAs(const QJsonValue &value, Reading reading)
{
    const QJsonArray cell = value.toArray();
    if (cell.isEmpty())
        return {};
    const double days = cell.at(1).toDouble();
    if (cell.at(0).toString() == u"date") {
        switch (reading) {
        case Reading::Date:
            // Only a whole day count counts as a date. Serial 2, for example, is 1899-12-30 plus
            // two days, which gives 01.01.1900.
            if (days == std::floor(days))
                return QDate(1899, 12, 30).addDays(qint64(days)).toString(kDateFormat);
            break;
        case Reading::TimeOfDay:
            // Example: 0.5 days is 43,200,000 ms, which shows as 12:00:00. Rounding to the
            // millisecond absorbs floating-point error in the stored day fraction.
            if (days >= 0 && days < 1)
                return QTime::fromMSecsSinceStartOfDay(int(std::lround(days * 86400000))).toString(kTimeFormat);
            break;
        case Reading::Duration: {
            // Minutes are rounded first and then split. 26 h 10 min is 1570/1440 ≈ 1.0903 days,
            // which rounds back to 1570 minutes, then 1570/60 = 26 and 1570%60 = 10, giving 26:10.
            // Hours are neither padded nor wrapped at 24, so 5 minutes gives 0:05.
            const long minutes = std::lround(days * 1440);
            return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
        }
        }
    }
    // Fallback for every non-date cell and every date that did not fit, for example "number 42".
    return cell.at(0).toString() + u' ' + cell.at(1).toVariant().toString();
}

// One test row for each workbook the program writes, by its file's name.
void addWorkbookRows()
{
    // Each data-driven test that uses these rows gets a "file" column and picks the matching
    // export action by the file's suffix.
    QTest::addColumn<QString>("file");
    QTest::newRow("xls") << QStringLiteral("Excel.xls");
    QTest::newRow("xlsx") << QStringLiteral("Excel.xlsx");
}

// Takes row 0 and keeps the second element of each cell, its text. The tests find columns by
// heading rather than by position, because the exported order follows the grid.
QStringList headingsOf(const QJsonArray &sheet)
{
    QStringList headings;
    for (const QJsonValue &cell : sheet.at(0).toArray())
        headings << cell.toArray().at(1).toString();
    return headings;
}

} // namespace

// Drives the program's export actions from real windows and reads the written files back with xlrd
// and LibreOffice. It checks the files against what the grid or the attendance model shows.
class TestTableExport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void excelHoldsTheTableAsArranged();
    void htmlPageIsWrittenAndOpened();
    void failedWriteShowsTheBoxAndOpensNothing();
    void companionGridReplacesTheResultTable();
    void eventTimesGoAsTimes_data();
    void eventTimesGoAsTimes();
    void attendanceTimesAndTotalsGoAsTimes_data();
    void attendanceTimesAndTotalsGoAsTimes();

private:
    QStringList excelRows() const;

    // Created once for the whole run. Its folder holds both fixture databases and every exported
    // file.
    std::unique_ptr<TestEnvironment> m_env;
    QString m_file;
    // Only the attendance test opens a window on this fixture; every other test uses m_file.
    QString m_attendanceFile;
    // A QPointer reads as null once the window is destroyed, rather than dangling between tests.
    QPointer<TFMain> m_window;
};

void TestTableExport::initTestCase()
{
    // Both fixtures are built once per run, and init opens a fresh window on the search fixture
    // before each test.
    m_env = std::make_unique<TestEnvironment>();
    m_file = createAcsFixture(m_env->folder() + QStringLiteral("/search.sqlite"), {QStringLiteral("search.sql")});
    m_attendanceFile =
        createAcsFixture(m_env->folder() + QStringLiteral("/attendance.sqlite"), {QStringLiteral("attendance.sql")});
}

void TestTableExport::init()
{
    // Clearing the recorded messages and opened URLs first keeps each test's isEmpty and size
    // checks about that test alone.
    m_env->messages.clear();
    m_env->openedUrls.clear();
    m_env->setNow(QDateTime(QDate(2024, 8, 24), QTime(9, 30)));
    m_window = createMainWindowOn(m_file);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // Every employee who is not removed, by department and name.
    m_window->cxButSearchClick();
    QTest::mouseClick(FSearch->cxButFiltr1, Qt::LeftButton);
    // Later counts rely on exactly ten employees: for example, the full export in
    // excelHoldsTheTableAsArranged expects 11 rows, ten plus the heading.
    QCOMPARE(m_window->cxGrid1TabPersons->recordCount(), 10);
}

void TestTableExport::cleanup()
{
    closeAllWindows();
    // Deleting both workbooks stops excelRows in the next test from reading a file left by an
    // earlier one. QDir::remove deletes files only, so a folder of the same name has to be removed
    // by the test that made it.
    QDir(m_env->folder()).remove(QStringLiteral("Excel.xls"));
    QDir(m_env->folder()).remove(QStringLiteral("Excel.xlsx"));
}

QStringList TestTableExport::excelRows() const
{
    // Reads Excel.xls only, through kReadRows, which prints whole numbers without a decimal point.
    // If Python fails, the list is empty and the callers' size comparisons fail. SkipEmptyParts
    // drops the empty piece after the final newline.
    QByteArray output;
    if (!runPython(kReadRows, {QDir(m_env->folder()).filePath(QStringLiteral("Excel.xls"))}, output))
        return {};
    return QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts);
}

void TestTableExport::excelHoldsTheTableAsArranged()
{
    browser::PersonsGrid *grid = m_window->cxGrid1TabPersons;
    // The operator filters, shows the table number, moves it first and selects nothing in particular.
    typeText(m_window->cxButTabSearch, QStringLiteral("цев"));
    const int shown = grid->displayedRowCount();
    // The quick filter must leave some rows but not all of them, so the export has to write what
    // is shown rather than every record.
    QVERIFY(shown > 1 && shown < 10);
    grid->setColumnShown(PersonsColumn::TabNumber, true);
    QHeaderView *header = grid->horizontalHeader();
    // Moves the table number from its logical position to the first visual column. The expected
    // heading row shows that the export follows the visual order.
    header->moveSection(header->visualIndex(int(PersonsColumn::TabNumber)), 0);
    // Focusing one row must not narrow the export to that row; every shown row is still expected.
    grid->focusRow(1);

    m_window->dxBarButExpEH->trigger();

    QVERIFY(m_env->messages.isEmpty());
    const QString file = QDir(m_env->folder()).filePath(QStringLiteral("Excel.xls"));
    QCOMPARE(m_env->openedUrls, QList<QUrl>{QUrl::fromLocalFile(file)});
    QCOMPARE(app::StatusText::text(), QString());
    const QStringList rows = excelRows();
    QCOMPARE(rows.size(), shown + 1);
    QCOMPARE(rows.first(), QStringLiteral("Таб. номер|№|Фамилия|Имя|Отчетсво|Подразделение|Должность"));
    for (int row = 0; row < shown; ++row) {
        // recordOfRow maps display order to a record, so rows are checked in the grid's order. The
        // second cell is the running number from 1 to shown.
        const int record = grid->recordOfRow(row);
        const QStringList cells = rows[row + 1].split(u'|');
        QCOMPARE(cells.value(0), grid->cellText(record, PersonsColumn::TabNumber));
        QCOMPARE(cells.value(1), QString::number(row + 1));
        QCOMPARE(cells.value(2), grid->cellText(record, PersonsColumn::LastName));
    }

    // A second export replaces the file: now with the quick filter emptied, every row.
    m_window->cxButTabSearch->clear();
    m_window->dxBarButExpEH->trigger();
    // 11 rows means the file was rewritten from scratch with ten employees and the heading, not
    // appended to.
    QCOMPARE(excelRows().size(), 11);
}

void TestTableExport::htmlPageIsWrittenAndOpened()
{
    // This action writes HTML.html and opens it. The page must carry the title and the employees
    // found, and leave out the removed one.
    m_window->dxBarButton3->trigger();
    const QString file = QDir(m_env->folder()).filePath(QStringLiteral("HTML.html"));
    QCOMPARE(m_env->openedUrls, QList<QUrl>{QUrl::fromLocalFile(file)});
    QFile page(file);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    QVERIFY(html.contains(QStringLiteral("<title>HTML</title>")));
    QVERIFY(html.contains(QStringLiteral("Сивцев")));
    QVERIFY(!html.contains(QStringLiteral("Смирнов"))); // removed, so not found
}

void TestTableExport::failedWriteShowsTheBoxAndOpensNothing()
{
    // A folder where the file should go cannot be replaced by a file.
    QVERIFY(QDir(m_env->folder()).mkdir(QStringLiteral("Excel.xlsx")));
    // With a directory at the target path the write fails. Exactly one error box must appear on
    // the main window and name the file, nothing is opened, and the status text and the override
    // cursor end up reset.
    m_window->dxBarButExpXlsx->trigger();
    QCOMPARE(m_env->messages.size(), 1);
    QCOMPARE(m_env->messages.first().title, QStringLiteral("Экспорт!"));
    QCOMPARE(m_env->messages.first().icon, app::MessageIcon::Error);
    QVERIFY(m_env->messages.first().parent == m_window); // the main window's own box
    QVERIFY(m_env->messages.first().text.contains(QStringLiteral("Excel.xlsx")));
    QVERIFY(m_env->openedUrls.isEmpty());
    QCOMPARE(app::StatusText::text(), QString());
    QVERIFY(!QApplication::overrideCursor());
    // rmdir is needed because cleanup's QDir::remove deletes only files, and a leftover folder
    // would make the next xlsx export fail the same way.
    QVERIFY(QDir(m_env->folder()).rmdir(QStringLiteral("Excel.xlsx")));
}

void TestTableExport::companionGridReplacesTheResultTable()
{
    m_window->dxBarButExpEH->trigger();
    // The main grid's heading row, without the table number column. The companion export below
    // writes to this same Excel.xls.
    QCOMPARE(excelRows().value(0), QStringLiteral("№|Фамилия|Имя|Отчетсво|Подразделение|Должность"));

    // The first employee's passes of the day, exported from the companion window to the same file.
    m_window->dxBarButEmpEventInOut->trigger();
    QVERIFY(FTabs);
    // Runs the companion window's query, so its row count is taken only after the passes are
    // loaded.
    FTabs->cxButOKClick();
    const int passes = FTabs->cxGridDBTabOtchet1->model()->rowCount();
    QVERIFY(passes > 0);
    FTabs->Excel1->trigger();
    QVERIFY(m_env->messages.isEmpty());
    const QStringList rows = excelRows();
    QCOMPARE(rows.value(0), QStringLiteral("Дата, время|Событие|Имя устройства|Детали|ФИО|Подразделение|Должность"));
    QCOMPARE(rows.size(), passes + 1);
    // Both exports opened the file they wrote, hence two URLs. The row count above shows the
    // companion's rows replaced the main table's.
    QCOMPARE(m_env->openedUrls.size(), 2);
}

void TestTableExport::eventTimesGoAsTimes_data()
{
    addWorkbookRows();
}

void TestTableExport::eventTimesGoAsTimes()
{
    QFETCH(QString, file);
    // Searches events from 23 to 25 August through the dialog, so each grid row has Data and Time
    // values. At least three rows are required.
    searchFromDialog(m_window, QString(), true, QDate(2024, 8, 23), QDate(2024, 8, 25));
    browser::PersonsGrid *grid = m_window->cxGrid1TabPersons;
    const int shown = grid->displayedRowCount();
    QVERIFY(shown > 2);
    (file.endsWith(u"xlsx") ? m_window->dxBarButExpXlsx : m_window->dxBarButExpEH)->trigger();
    QVERIFY(m_env->messages.isEmpty());
    const QString path = QDir(m_env->folder()).filePath(file);

    const QJsonArray sheet = readFirstSheetWithXlrd(path);
    QCOMPARE(sheet.size(), shown + 1);
    const QStringList headings = headingsOf(sheet);
    const qsizetype dateColumn = headings.indexOf(QStringLiteral("Дата"));
    const qsizetype timeColumn = headings.indexOf(QStringLiteral("Время"));
    // On failure, the actual headings are printed to show which column is missing.
    QVERIFY2(dateColumn >= 0 && timeColumn >= 0, qPrintable(headings.join(u'|')));
    QStringList inTable;
    QStringList inFile;
    QStringList tableTimes;
    // For each shown row, the grid's date and time are formatted and compared with xlrd's reading
    // of the date cell as a whole day and of the time cell as a time below one day. A time written
    // as text or as a full date-time comes back through readAs's fallback and does not match.
    for (int row = 0; row < shown; ++row) {
        const int record = grid->recordOfRow(row);
        const QDate date = grid->cellValue(record, PersonsColumn::Data).toDateTime().date();
        const QTime time = grid->cellValue(record, PersonsColumn::Time).toDateTime().time();
        tableTimes << time.toString(kTimeFormat);
        inTable << date.toString(kDateFormat) + u' ' + tableTimes.last();
        const QJsonArray cells = sheet[row + 1].toArray();
        inFile << readAs(cells.at(dateColumn), Reading::Date) + u' ' + readAs(cells.at(timeColumn), Reading::TimeOfDay);
    }
    QCOMPARE(inFile, inTable);

    // The xlrd comparison has already run by this point; only the LibreOffice check is skipped
    // when soffice is missing.
    if (soffice().isEmpty())
        QSKIP("LibreOffice (soffice) is not installed: scripts/setup-deps installs it");
    const QList<QJsonArray> sheets = readWithLibreOffice({path}, m_env->folder());
    QCOMPARE(sheets.size(), 1);
    QStringList shownTimes;
    for (int row = 0; row < shown; ++row)
        shownTimes << withoutLocale(sheets[0].at(row + 1).toArray().at(timeColumn).toString());
    QCOMPARE(shownTimes, tableTimes);
}

void TestTableExport::attendanceTimesAndTotalsGoAsTimes_data()
{
    addWorkbookRows();
}

void TestTableExport::attendanceTimesAndTotalsGoAsTimes()
{
    QFETCH(QString, file);
    // A week in which one employee spends more than 24 hours on site.
    closeAllWindows();
    TFMain *window = createMainWindowOn(m_attendanceFile);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QDate monday(2024, 3, 4);
    const QDate sunday(2024, 3, 10);
    searchFromDialog(window, QString(), false, monday, sunday);
    // The main window's own date range is set to the same week before the attendance action runs.
    window->cxDateS->setDate(monday);
    window->cxDatePo->setDate(sunday);
    window->dxBarButAttendance->trigger();
    QVERIFY(FAttendance);
    const attendance::AttendanceModel &model = *FAttendance->FDQAttendance;
    (file.endsWith(u"xlsx") ? FAttendance->ExcelXlsx1 : FAttendance->Excel1)->trigger();
    QVERIFY(m_env->messages.isEmpty());
    const QString path = QDir(m_env->folder()).filePath(file);

    // The first and last pass as times of day, the time on site as a duration, summaries included.
    using Column = attendance::AttendanceModel::Column;
    // The two pass times are read as times of day and the time on site as a duration.
    const std::pair<Column, Reading> columns[] = {{Column::FirstTime, Reading::TimeOfDay},
                                                  {Column::LastTime, Reading::TimeOfDay},
                                                  {Column::OnSite, Reading::Duration}};
    const QJsonArray sheet = readFirstSheetWithXlrd(path);
    // One line per model row, summary rows included, plus the heading.
    QCOMPARE(sheet.size(), model.rowCount() + 1);
    const QStringList headings = headingsOf(sheet);
    QStringList inTable;
    QStringList inFile;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList table;
        QStringList written;
        for (const auto &[column, reading] : columns) {
            table << model.text(row, column);
            // Each cell is located through the model's caption for the column, so the check does
            // not depend on column order.
            written << readAs(sheet[row + 1].toArray().at(headings.indexOf(model.caption(column))), reading);
        }
        inTable << table.join(u'|');
        inFile << written.join(u'|');
    }
    // At least one row must have empty first and last times and a total of 26:10. A time-of-day
    // format would wrap that total past 24 hours to 2:10, so this row proves it is written as a
    // duration.
    QVERIFY(inTable.contains(QStringLiteral("||26:10")));
    QCOMPARE(inFile, inTable);

    // LibreOffice shows them as the table does.
    if (soffice().isEmpty())
        QSKIP("LibreOffice (soffice) is not installed: scripts/setup-deps installs it");
    const QList<QJsonArray> sheets = readWithLibreOffice({path}, m_env->folder());
    QCOMPARE(sheets.size(), 1);
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (const auto &[column, reading] : columns) {
            // Durations show the same in every locale.
            const QString text = sheets[0].at(row + 1).toArray().at(headings.indexOf(model.caption(column))).toString();
            cells << (reading == Reading::Duration ? text : withoutLocale(text));
        }
        shown << cells.join(u'|');
    }
    // LibreOffice's display of every row must match the model's own text, the same strings the
    // xlrd check used.
    QCOMPARE(shown, inTable);
}

// QTEST_MAIN creates a full QApplication, which the windows need.
QTEST_MAIN(TestTableExport)
#include "tst_tableexport.moc"
