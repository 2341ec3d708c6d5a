// ctest-label: gui
// Exporting the result table as the operator arranged it: the file in the program's folder, what it
// holds, and the error path.
#include "app/WaitText.h"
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

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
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

} // namespace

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

private:
    QStringList excelRows() const;

    std::unique_ptr<TestEnvironment> m_env;
    QString m_file;
    QPointer<TFMain> m_window;
};

void TestTableExport::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_file = createAcsFixture(m_env->folder() + QStringLiteral("/search.sqlite"), {QStringLiteral("search.sql")});
}

void TestTableExport::init()
{
    m_env->messages.clear();
    m_env->openedUrls.clear();
    m_env->setNow(QDateTime(QDate(2024, 8, 24), QTime(9, 30)));
    m_window = createMainWindowOn(m_file);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // Every employee who is not removed, by department and name.
    m_window->cxButSearchClick();
    QTest::mouseClick(FSearch->cxButFiltr1, Qt::LeftButton);
    QCOMPARE(m_window->cxGrid1TabPersons->recordCount(), 10);
}

void TestTableExport::cleanup()
{
    closeAllWindows();
    QDir(m_env->folder()).remove(QStringLiteral("Excel.xls"));
}

QStringList TestTableExport::excelRows() const
{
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
    QVERIFY(shown > 1 && shown < 10);
    grid->setColumnShown(PersonsColumn::TabNumber, true);
    QHeaderView *header = grid->horizontalHeader();
    header->moveSection(header->visualIndex(int(PersonsColumn::TabNumber)), 0);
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
        const int record = grid->recordOfRow(row);
        const QStringList cells = rows[row + 1].split(u'|');
        QCOMPARE(cells.value(0), grid->cellText(record, PersonsColumn::TabNumber));
        QCOMPARE(cells.value(1), QString::number(row + 1));
        QCOMPARE(cells.value(2), grid->cellText(record, PersonsColumn::LastName));
    }

    // A second export replaces the file: now with the quick filter emptied, every row.
    m_window->cxButTabSearch->clear();
    m_window->dxBarButExpEH->trigger();
    QCOMPARE(excelRows().size(), 11);
}

void TestTableExport::htmlPageIsWrittenAndOpened()
{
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
    m_window->dxBarButExpXlsx->trigger();
    QCOMPARE(m_env->messages.size(), 1);
    QCOMPARE(m_env->messages.first().title, QStringLiteral("Экспорт!"));
    QCOMPARE(m_env->messages.first().icon, app::MessageIcon::Error);
    QVERIFY(m_env->messages.first().parent == m_window); // the main window's own box
    QVERIFY(m_env->messages.first().text.contains(QStringLiteral("Excel.xlsx")));
    QVERIFY(m_env->openedUrls.isEmpty());
    QCOMPARE(app::StatusText::text(), QString());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(QDir(m_env->folder()).rmdir(QStringLiteral("Excel.xlsx")));
}

void TestTableExport::companionGridReplacesTheResultTable()
{
    m_window->dxBarButExpEH->trigger();
    QCOMPARE(excelRows().value(0), QStringLiteral("№|Фамилия|Имя|Отчетсво|Подразделение|Должность"));

    // The first employee's passes of the day, exported from the companion window to the same file.
    m_window->dxBarButEmpEventInOut->trigger();
    QVERIFY(FTabs);
    FTabs->cxButOKClick();
    const int passes = FTabs->cxGridDBTabOtchet1->model()->rowCount();
    QVERIFY(passes > 0);
    FTabs->Excel1->trigger();
    QVERIFY(m_env->messages.isEmpty());
    const QStringList rows = excelRows();
    QCOMPARE(rows.value(0),
             QStringLiteral("Дата, время|Событие|Имя устройства|Детали|ФИО|Подразделение|Должность"));
    QCOMPARE(rows.size(), passes + 1);
    QCOMPARE(m_env->openedUrls.size(), 2);
}

QTEST_MAIN(TestTableExport)
#include "tst_tableexport.moc"
