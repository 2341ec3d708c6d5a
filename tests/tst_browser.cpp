// ctest-label: gui
// The main window as the operator browses: a search from the dialog fills the result table and the
// card, moving through the rows refills the card, the quick filter and the reset.
#include "app/DateBox.h"
#include "app/StatusLamp.h"
#include "app/WaitText.h"
#include "browser/EmployeeCard.h"
#include "browser/PersonsGrid.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "main/UMain.h"
#include "search/PopupComboBox.h"
#include "search/USearch.h"
#include "support/AcsFixture.h"
#include "support/MainWindowFixture.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using browser::PersonsColumn;

namespace {

// Ids that the events-mode test compares Emp_ID against. The search for "ив" returns the employees
// Иванов and Сивцев from the fixture.
const QString kIvanovId = QStringLiteral("{00000000-0000-0000-0000-00000000E101}");
const QString kSivtsevId = QStringLiteral("{00000000-0000-0000-0000-00000000E102}");

} // namespace

// Each test gets a new main window built on one fixture database. The database is created once in
// initTestCase. init and cleanup put a window up before each test and close the windows after it.
class TestBrowser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void searchFillsTableAndCard();
    void eventsModeShowsEventColumnsAndCopiesDays();
    void movingThroughRowsRefillsCardPerEmployee();
    void quickFilterFromToolbar();
    void resetEmptiesEverything();

private:
    // The grid belongs to the window opened in init, so it is valid only between init and cleanup.
    browser::PersonsGrid *grid() const { return m_window->cxGrid1TabPersons; }
    // Runs a search through the dialog. The mask box is ticked, the days are 23 to 25 Aug 2024,
    // and events is optional.
    void searchLastName(const QString &text, bool events = false);

    std::unique_ptr<TestEnvironment> m_env;
    QString m_file;
    // A QPointer, so it reads null once the window is destroyed instead of dangling.
    QPointer<TFMain> m_window;
};

void TestBrowser::initTestCase()
{
    // The environment must exist first, because the fixture file is placed in its folder.
    m_env = std::make_unique<TestEnvironment>();
    // The fixture is built once from search.sql and shared by every test. The tests only read it,
    // except for opening and closing the connection.
    m_file = createAcsFixture(m_env->folder() + QStringLiteral("/search.sqlite"), {QStringLiteral("search.sql")});
}

void TestBrowser::init()
{
    // Cleared so that each test's checks for "no messages" see only the messages that test
    // produced.
    m_env->messages.clear();
    // The clock is fixed at 24 Aug 2024 09:30, so the dialog's days 23 to 25 Aug surround "now".
    m_env->setNow(QDateTime(QDate(2024, 8, 24), QTime(9, 30)));
    m_window = createMainWindowOn(m_file);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestBrowser::cleanup()
{
    // No window survives into the next test, because init then builds a fresh main window.
    closeAllWindows();
}

void TestBrowser::searchLastName(const QString &text, bool events)
{
    // The click opens the dialog as the global FSearch. The QVERIFYs stop the helper if it did not
    // appear.
    QTest::mouseClick(m_window->cxButSearch, Qt::LeftButton);
    QVERIFY(FSearch);
    QVERIFY(FSearch->isVisible());
    // With the mask box ticked, "ив" matches two fixture employees, Иванов and Сивцев. The tests
    // rely on that count of 2.
    FSearch->cxLookBoxFAM->setCurrentText(text);
    FSearch->cxCheckMaska->setChecked(true);
    FSearch->cxCheckEvents->setChecked(events);
    FSearch->cxDateS->setDate(QDate(2024, 8, 23));
    FSearch->cxDatePo->setDate(QDate(2024, 8, 25));
    // This button runs the search. On success the dialog hides itself, as the check after the
    // search shows.
    QTest::mouseClick(FSearch->cxButFiltr1, Qt::LeftButton);
}

void TestBrowser::searchFillsTableAndCard()
{
    // The filter row is hidden before any search. A successful search shows it, as the check
    // further down confirms.
    QVERIFY(!grid()->isFilterRowShown());
    searchLastName(QStringLiteral("ив"));

    QVERIFY(m_env->messages.isEmpty());
    QVERIFY(!FSearch->isVisible());
    QCOMPARE(grid()->recordCount(), 2);
    QCOMPARE(grid()->focusedRow(), 0);
    // Rows are display positions and records are data positions. recordOfRow maps between them
    // because sorting and filtering can reorder rows.
    const int record = grid()->recordOfRow(0);
    // The card and Emp_ID follow the focused row, which a search sets to row 0.
    QCOMPARE(m_window->Emp_ID(), grid()->cellValue(record, PersonsColumn::Id).toString());
    QCOMPARE(m_window->card->cxTextFam->text(), grid()->cellText(record, PersonsColumn::LastName));
    QCOMPARE(m_window->card->cxTextTabNum->text(), grid()->cellText(record, PersonsColumn::TabNumber));
    QVERIFY(m_window->dxBarSubExport->isEnabled());
    QVERIFY(m_window->dxBarButEmpEventInOut->isEnabled());
    QVERIFY(m_window->cxButOtchety->isEnabled());
    QVERIFY(grid()->isFilterRowShown());
    // The Message column appears only in events mode. Employee mode hides it.
    QVERIFY(!grid()->isColumnShown(PersonsColumn::Message));
    QCOMPARE(app::StatusText::text(), QString());
    // The record count in the footer lives inside cxGrid1 and shows the number of rows, here 2.
    QVERIFY(m_window->cxGrid1->isAncestorOf(grid()->footerCount()));
    QCOMPARE(grid()->footerCount()->text(), QStringLiteral("2"));
}

void TestBrowser::eventsModeShowsEventColumnsAndCopiesDays()
{
    // Set to 2020 on purpose. After the search the field reads 23 Aug, which proves the dialog's
    // days were copied into the main window.
    m_window->cxDateS->setDate(QDate(2020, 1, 1));
    searchLastName(QStringLiteral("ив"), true);

    // One row per event, in time order, the same employee in several rows.
    QCOMPARE(grid()->recordCount(), 6);
    // In events mode the event columns Message and Turniket are shown.
    QVERIFY(grid()->isColumnShown(PersonsColumn::Message));
    QVERIFY(grid()->isColumnShown(PersonsColumn::Turniket));
    QCOMPARE(m_window->cxDateS->date(), QDate(2024, 8, 23));
    QCOMPARE(m_window->cxDatePo->date(), QDate(2024, 8, 25));

    // A second search in employee mode goes back to one row per employee and hides the Message
    // column again.
    searchLastName(QStringLiteral("ив"));
    QCOMPARE(grid()->recordCount(), 2);
    QVERIFY(!grid()->isColumnShown(PersonsColumn::Message));
}

void TestBrowser::movingThroughRowsRefillsCardPerEmployee()
{
    searchLastName(QStringLiteral("ив"), true);
    // Sorted by last name the two employees' events stand together: Иванов ×3, then Сивцев ×3.
    grid()->sortByColumn(int(PersonsColumn::LastName), Qt::AscendingOrder);
    // Focus and card are set explicitly for row 0, so the keyboard moves below start from Иванов.
    m_window->focusRow(0);
    m_window->OpenTabRecord(0);
    QCOMPARE(m_window->Emp_ID(), kIvanovId);

    // The grid takes focus so that the key clicks reach it.
    grid()->setFocus();
    // This text is a marker. It survives a row change only if the card is not refilled.
    m_window->card->cxTextFam->setText(QStringLiteral("typed by the operator"));
    QTest::keyClick(grid(), Qt::Key_Down);
    QCOMPARE(grid()->focusedRow(), 1);
    // The same employee: the card is not refilled, so the typed text stays.
    QCOMPARE(m_window->card->cxTextFam->text(), QStringLiteral("typed by the operator"));

    // Two more Down presses go from row 1 to row 3. Rows 0 to 2 are Иванов, so row 3 is Сивцев's
    // first event and the card is refilled.
    QTest::keyClick(grid(), Qt::Key_Down);
    QTest::keyClick(grid(), Qt::Key_Down);
    QCOMPARE(grid()->focusedRow(), 3);
    QCOMPARE(m_window->Emp_ID(), kSivtsevId);
    QCOMPARE(m_window->card->cxTextFam->text(), QStringLiteral("Сивцев"));

    // Up goes back to row 2, Иванов's last event. The employee changes, so the card is refilled
    // with his name.
    QTest::keyClick(grid(), Qt::Key_Up);
    QCOMPARE(m_window->Emp_ID(), kIvanovId);
    QCOMPARE(m_window->card->cxTextFam->text(), QStringLiteral("Иванов"));
}

void TestBrowser::quickFilterFromToolbar()
{
    searchLastName(QStringLiteral("ив"));
    // "СИВ" in capitals matches Сивцев but not Иванов. The footer follows the displayed rows, 1,
    // not the 2 records.
    typeText(m_window->cxButTabSearch, QStringLiteral("СИВ"));
    QCOMPARE(grid()->displayedRowCount(), 1);
    QCOMPARE(grid()->cellText(grid()->recordOfRow(0), PersonsColumn::LastName), QStringLiteral("Сивцев"));
    QCOMPARE(grid()->footerCount()->text(), QStringLiteral("1"));
    // Clearing the quick filter shows both rows again.
    m_window->cxButTabSearch->clear();
    QCOMPARE(grid()->displayedRowCount(), 2);

    // A new search starts unfiltered by the quick filter.
    typeText(m_window->cxButTabSearch, QStringLiteral("нет такого"));
    // Text that matches nobody hides every row while the records stay.
    QCOMPARE(grid()->displayedRowCount(), 0);
    // The new search clears the quick-filter box, so both rows are displayed.
    searchLastName(QStringLiteral("ив"));
    QCOMPARE(m_window->cxButTabSearch->text(), QString());
    QCOMPARE(grid()->displayedRowCount(), 2);
}

void TestBrowser::resetEmptiesEverything()
{
    searchLastName(QStringLiteral("ив"));
    QVERIFY(m_window->FDConnectionKovantis->isOpen());
    // Quick-filter text is set so that the reset can be seen to clear it.
    typeText(m_window->cxButTabSearch, QStringLiteral("ив"));
    // The action closes the connection and empties the grid, footer, card and quick filter. It
    // also disables the export and report controls and turns the lamp off.
    m_window->dxBarButConnectClose->trigger();

    QCOMPARE(grid()->recordCount(), 0);
    QCOMPARE(grid()->footerCount()->text(), QStringLiteral("0"));
    QCOMPARE(m_window->Emp_ID(), QString());
    QCOMPARE(m_window->card->cxTextFam->text(), QString());
    QCOMPARE(m_window->cxButTabSearch->text(), QString());
    QVERIFY(!m_window->dxBarSubExport->isEnabled());
    QVERIFY(!m_window->cxButFiltrReport->isEnabled());
    QVERIFY(!m_window->FDConnectionKovantis->isOpen());
    QVERIFY(!m_window->statusLamp->isOn());

    // The next search reconnects on its own.
    searchLastName(QStringLiteral("ив"));
    QCOMPARE(grid()->recordCount(), 2);
    QVERIFY(m_window->FDConnectionKovantis->isOpen());
}

// QTEST_MAIN creates a full QApplication, which these widget tests need.
QTEST_MAIN(TestBrowser)
#include "tst_browser.moc"
