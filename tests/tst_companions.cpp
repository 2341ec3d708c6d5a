// ctest-label: gui
// The companion window on a fixture site: opened for an employee (header, device list, choice of
// device and days), the seconds editors, the search with its row marking, the error path, the export
// menu, the geometry, and the main window's toolbar button that opens it from the focused row.
#include "app/DateBox.h"
#include "app/WaitText.h"
#include "browser/PersonsGrid.h"
#include "companions/CompanionModel.h"
#include "companions/CompanionRowMarking.h"
#include "companions/UTabs.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "main/UMain.h"
#include "reports/TableSource.h"
#include "search/PopupComboBox.h"
#include "search/USearch.h"
#include "support/AcsFixture.h"
#include "support/DateBoxCheck.h"
#include "support/MainWindowFixture.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

using companions::CompanionModel;

namespace {

// Id of Орлов, the employee the companion window opens for by default.
const QString kOrlov = QStringLiteral("{00000000-0000-0000-0000-00000000E201}");
// init sets "now" to the day after this, 25 Aug 09:30, so kDay is yesterday in the window's terms.
const QDate kDay(2024, 8, 24);
// Background of rows that belong to the employee the window is open for.
const QColor kYellow(255, 255, 0);

// Collects every item text in order, so a comparison checks both the list and its order.
QStringList comboItems(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

// Each test opens the global FTabs window on a per-test connection to the fixture database.
// cleanup closes the windows and then drops that connection.
class TestCompanions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void openFormPreparesWindow();
    void unknownEmployeeGivesSeparatorsOnly();
    void secondsNeverBelowThree();
    void searchListsAndMarksOwnRows();
    void selectedRowDrawnBoldBlackOnWhite();
    void failedSearchLeavesGridEmpty();
    void emptiedDateIsRefused();
    void exportHandsTheGridAsDisplayed();
    void geometryKeptUnderFTabs();
    void toolbarButtonOpensForFocusedRow();

private:
    // Without a day and a device, Open_Form is asked for every device and leaves the days as they
    // are. The tests below check this.
    TFTabs *openWindow(const QString &employee = kOrlov, const QDate &day = {}, const QString &device = {});
    // before and after are the seconds on either side of the employee's pass. An empty device
    // means every device.
    void search(int before, int after, const QString &device = {});
    QStringList listed() const;

    std::unique_ptr<TestEnvironment> m_env;
    QString m_file;
    // Fixture that lacks the Log table. It drives the error path in failedSearchLeavesGridEmpty.
    QString m_brokenFile;
    // Rebuilt in init and handed to each TFTabs. cleanup resets it only after closing the windows.
    std::unique_ptr<db::Connection> m_connection;
};

void TestCompanions::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_file = createAcsFixture(m_env->folder() + QStringLiteral("/acs.sqlite"), {QStringLiteral("companions.sql")});
    // The same script followed by DROP TABLE Log, so a search that reads Log fails with an error
    // naming that table.
    m_brokenFile = createAcsFixture(m_env->folder() + QStringLiteral("/broken.sqlite"),
                                    {QStringLiteral("companions.sql"), QStringLiteral("DROP TABLE Log;")});
}

void TestCompanions::init()
{
    m_env->messages.clear();
    // The clock is fixed at 25 Aug 09:30. The window's own default days then read 25 Aug.
    m_env->setNow(QDateTime(kDay.addDays(1), QTime(9, 30)));
    m_connection = std::make_unique<db::Connection>();
    m_connection->setConnectionString(testConnectionString(m_file));
}

void TestCompanions::cleanup()
{
    closeAllWindows();
    m_connection.reset();
}

TFTabs *TestCompanions::openWindow(const QString &employee, const QDate &day, const QString &device)
{
    // A window is created only if none exists. Later calls reuse the same FTabs and just run
    // Open_Form again.
    if (!FTabs)
        FTabs = new TFTabs(*m_connection);
    FTabs->Open_Form(employee, day, device);
    FTabs->show();
    return FTabs;
}

void TestCompanions::search(int before, int after, const QString &device)
{
    FTabs->cxDateS->setDate(kDay);
    FTabs->cxDatePo->setDate(kDay);
    // cxSpinPo holds the seconds before a pass and cxSpinS the seconds after. Both are set before
    // "ОК".
    FTabs->cxSpinPo->setValue(before);
    FTabs->cxSpinS->setValue(after);
    // A ticked box means every device. Unticked, the combo's text limits the search to that
    // device.
    FTabs->cxCheckBox1->setChecked(device.isEmpty());
    if (!device.isEmpty())
        FTabs->cxComboBox1->setCurrentText(device);
    QTest::mouseClick(FTabs->cxButOK, Qt::LeftButton);
}

// "time last-name" of each row, as the grid shows them.
QStringList TestCompanions::listed() const
{
    QStringList rows;
    const CompanionModel &model = *FTabs->FDQOtchet1;
    for (int row = 0; row < model.rowCount(); ++row) {
        // Each row becomes "time last-name". The time has milliseconds and the last name is the
        // first word of FullName, for example "10:00:00.000 Орлов".
        rows << model.value(row, CompanionModel::DateTime).toDateTime().toString(QStringLiteral("HH:mm:ss.zzz")) +
                    u' ' + model.value(row, CompanionModel::FullName).toString().section(u' ', 0, 0);
    }
    return rows;
}

void TestCompanions::openFormPreparesWindow()
{
    TFTabs *window = openWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("С кем зашел / вышел"));
    QCOMPARE(window->Emp_ID(), kOrlov);
    // The header reads "full name (department . position)". An unknown employee leaves only the
    // separators.
    QCOMPARE(window->cxLabInf->text(), QStringLiteral("Орлов Олег Олегович (Охрана . Охранник)"));
    // Devices with passes yesterday or today (2024-08-24 and 25), by name; no device: every device.
    const QStringList devices{"Турникет 1", "Турникет 2", "Шлагбаум"};
    QCOMPARE(comboItems(window->cxComboBox1), devices);
    QVERIFY(window->cxCheckBox1->isChecked());
    // Opened without a device, both days are set to today, 25 Aug.
    QCOMPARE(window->cxDateS->date(), kDay.addDays(1));
    QCOMPARE(window->cxDatePo->date(), kDay.addDays(1));

    // From a pass at a device: its day and device; the list is refilled, not added to.
    openWindow(kOrlov, kDay, QStringLiteral("Турникет 2"));
    // The same window object is reused and its device list is rebuilt, still with three entries.
    QCOMPARE(FTabs.data(), window);
    QCOMPARE(comboItems(window->cxComboBox1), devices);
    QCOMPARE(window->cxComboBox1->currentText(), QStringLiteral("Турникет 2"));
    QVERIFY(!window->cxCheckBox1->isChecked());
    QCOMPARE(window->cxDateS->date(), kDay);
    QCOMPARE(window->cxDatePo->date(), kDay);

    // A device with no pass in the last two days is still the one chosen.
    openWindow(kOrlov, kDay.addDays(-2), QStringLiteral("Ворота"));
    // A device missing from the list is still put in the combo as the current text.
    QCOMPARE(window->cxComboBox1->currentText(), QStringLiteral("Ворота"));
    QCOMPARE(window->cxDateS->date(), kDay.addDays(-2));

    // Without a device the days stay as they are.
    openWindow(kOrlov);
    QCOMPARE(comboItems(window->cxComboBox1), devices);
    QVERIFY(window->cxCheckBox1->isChecked());
    // Without a device the days keep 22 Aug, set by the previous opening.
    QCOMPARE(window->cxDateS->date(), kDay.addDays(-2));
    QVERIFY(m_env->messages.isEmpty());
}

void TestCompanions::unknownEmployeeGivesSeparatorsOnly()
{
    // An id with no employee gives an empty header, no rows and no error message.
    TFTabs *window = openWindow(QStringLiteral("{00000000-0000-0000-0000-00000000EEEE}"));
    QCOMPARE(window->cxLabInf->text(), QStringLiteral(" ( . )"));
    search(5, 3);
    QCOMPARE(window->FDQOtchet1->rowCount(), 0);
    QVERIFY(m_env->messages.isEmpty());
}

void TestCompanions::secondsNeverBelowThree()
{
    TFTabs *window = openWindow();
    window->activateWindow();
    // The window must be active so that Tab really moves focus out of the spin box.
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Both editors start at 3 and have no upper limit. A "1" typed and left with Tab comes back as
    // 3.
    for (QSpinBox *box : {window->cxSpinPo, window->cxSpinS}) {
        QCOMPARE(box->value(), 3);
        QCOMPARE(box->maximum(), std::numeric_limits<int>::max());
        box->setValue(10);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("1"));
        QTest::keyClick(box, Qt::Key_Tab);
        QVERIFY(!box->hasFocus());
        QCOMPARE(box->value(), 3);
    }
    // A 1 typed and "ОК" pressed at once searches with 3 seconds as well.
    window->cxSpinPo->setValue(10);
    // The "1" is typed but not committed. cxButOKClick is then called directly, and it must still
    // search with 3.
    window->cxSpinPo->setFocus();
    window->cxSpinPo->selectAll();
    QTest::keyClicks(window->cxSpinPo, QStringLiteral("1"));
    window->cxDateS->setDate(kDay);
    window->cxDatePo->setDate(kDay);
    window->cxButOKClick();
    QCOMPARE(window->cxSpinPo->value(), 3);
    // Белова at 09:59:56 is 4 s before Орлов's 10:00:00, outside 3 s. Зуев at 10:00:03 is within
    // the default 3 s after.
    QVERIFY(!listed().contains(QStringLiteral("09:59:56.000 Белова"))); // 4 s before: not within 3
    QVERIFY(listed().contains(QStringLiteral("10:00:03.000 Зуев")));
}

void TestCompanions::searchListsAndMarksOwnRows()
{
    TFTabs *window = openWindow();
    // Checks the model's consistency through every change made below and reports failures through
    // QtTest.
    QAbstractItemModelTester tester(window->FDQOtchet1, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTableView *grid = window->cxGridDBTabOtchet1;
    QVERIFY(grid->isColumnHidden(CompanionModel::EmployeeID));
    QCOMPARE(grid->model()->headerData(CompanionModel::DateTime, Qt::Horizontal).toString(),
             QStringLiteral("Дата, время"));
    QCOMPARE(grid->horizontalHeader()->sectionSize(CompanionModel::FullName), 120);

    // Searches with 5 s before each of Орлов's passes and 3 s after.
    search(5, 3);
    QCOMPARE(app::StatusText::text(), QString());
    QVERIFY(m_env->messages.isEmpty());
    const QStringList rows = listed();
    // Белова at 12:00:02 is listed twice. It is 2 s after the 12:00:00 pass and 2 s before
    // 12:00:04, and each window lists its rows separately. That gives 12 rows in all.
    QVERIFY(rows.contains(QStringLiteral("09:59:56.000 Белова")));  // 4 s before Орлов's 10:00:00
    QVERIFY(!rows.contains(QStringLiteral("10:00:04.000 Зуев")));   // 4 s after
    QCOMPARE(rows.count(QStringLiteral("12:00:02.000 Белова")), 2); // in the windows of 12:00:00 and 12:00:04
    QCOMPARE(rows.count(QStringLiteral("10:00:00.000 Орлов")), 1);
    QCOMPARE(rows.size(), 12);

    // Own rows, and only those, on yellow; the hidden id carries it.
    const CompanionModel &model = *window->FDQOtchet1;
    // Yellow only where FullName starts with Орлов. Other rows carry no background, compared as an
    // invalid QColor.
    for (int row = 0; row < model.rowCount(); ++row) {
        const bool own = model.value(row, CompanionModel::FullName).toString().startsWith(QStringLiteral("Орлов"));
        const QVariant background = model.index(row, CompanionModel::Message).data(Qt::BackgroundRole);
        QCOMPARE(background.isValid() ? background.value<QBrush>().color() : QColor(), own ? kYellow : QColor());
    }

    // A chosen device limits the others' passes only: Орлов at Турникет 2 still opens a window.
    search(5, 3, QStringLiteral("Турникет 1"));
    QCOMPARE(listed().count(QStringLiteral("12:00:02.000 Белова")), 2);
    QVERIFY(!listed().contains(QStringLiteral("12:00:04.000 Орлов")));
    QVERIFY(!listed().contains(QStringLiteral("09:59:55.000 Белова")));
    QCOMPARE(model.rowCount(), 10);

    // Opened for another employee, the rows stay until "ОК" and are marked against the new one.
    openWindow(QStringLiteral("{00000000-0000-0000-0000-00000000E202}"));
    QCOMPARE(model.rowCount(), 10);
    QVERIFY(!model.isOwnRow(2));
    QVERIFY(model.isOwnRow(0)); // Белова at midnight
}

void TestCompanions::selectedRowDrawnBoldBlackOnWhite()
{
    TFTabs *window = openWindow();
    search(5, 3);
    QTableView *grid = window->cxGridDBTabOtchet1;
    // The window is enlarged so the cells lie inside the grabbed viewport.
    window->resize(1200, 600);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    grid->selectRow(1); // Белова, 09:59:55
    // Reads the painted pixel 2 px inside the Details cell of a row.
    const auto backgroundAt = [grid](int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, CompanionModel::Details));
        return grid->viewport()->grab().toImage().pixelColor(cell.left() + 2, cell.top() + 2);
    };
    // The selected row is painted white, not in the style's highlight colour.
    QCOMPARE(backgroundAt(1), QColor(Qt::white));
    QCOMPARE(backgroundAt(3), kYellow); // Орлов, 10:00:00
    QVERIFY(backgroundAt(2) != kYellow);

    // Applied to a bare style option, mark makes selected rows bold, black on white, and drops
    // State_Selected.
    QStyleOptionViewItem selected;
    selected.state = QStyle::State_Selected | QStyle::State_Enabled;
    companions::CompanionRowMarking::mark(selected);
    QVERIFY(selected.font.bold());
    QVERIFY(!(selected.state & QStyle::State_Selected));
    QCOMPARE(selected.palette.color(QPalette::Text), QColor(Qt::black));
    QCOMPARE(selected.backgroundBrush.color(), QColor(Qt::white));
    // A selected own row is also bold but keeps its yellow.
    QStyleOptionViewItem ownSelected = selected;
    ownSelected.state = QStyle::State_Selected;
    ownSelected.font.setBold(false);
    ownSelected.backgroundBrush = QBrush(kYellow);
    companions::CompanionRowMarking::mark(ownSelected);
    QVERIFY(ownSelected.font.bold());
    QCOMPARE(ownSelected.backgroundBrush.color(), kYellow);
    // An unselected option with no brush is left as it was.
    QStyleOptionViewItem plain;
    companions::CompanionRowMarking::mark(plain);
    QVERIFY(!plain.font.bold());
    QCOMPARE(plain.backgroundBrush.style(), Qt::NoBrush);
}

void TestCompanions::emptiedDateIsRefused()
{
    TFTabs *window = openWindow();
    const auto ok = [window] { QTest::mouseClick(window->cxButOK, Qt::LeftButton); };
    // The helper empties the end date and presses "ОК". It expects a message titled "Запрос на
    // сервер!".
    checkEmptiedDateIsRefused(*m_env, window->cxDatePo, ok, QStringLiteral("Запрос на сервер!"));
    // No search ran, so no rows were filled.
    QCOMPARE(window->FDQOtchet1->rowCount(), 0);
}

void TestCompanions::failedSearchLeavesGridEmpty()
{
    TFTabs *window = openWindow();
    search(5, 3);
    // A working search first, so the later empty grid shows rows were cleared, not just never
    // filled.
    QVERIFY(window->FDQOtchet1->rowCount() > 0);

    m_connection->close();
    // Points the closed connection at the fixture without Log, so the next search fails there.
    m_connection->setConnectionString(testConnectionString(m_brokenFile));
    search(5, 3);
    // Exactly one error message is parented to the window and names the missing table. Afterwards
    // the rows are gone, the status text is empty and no override cursor remains.
    QCOMPARE(m_env->messages.size(), 1);
    QCOMPARE(m_env->messages[0].title, QStringLiteral("Запрос на сервер!"));
    QCOMPARE(m_env->messages[0].icon, app::MessageIcon::Error);
    QVERIFY(m_env->messages[0].parent == window);
    QVERIFY2(m_env->messages[0].text.contains(QLatin1String("Log")), qPrintable(m_env->messages[0].text));
    QCOMPARE(window->FDQOtchet1->rowCount(), 0);
    QCOMPARE(app::StatusText::text(), QString());
    QVERIFY(!QApplication::overrideCursor());
}

void TestCompanions::exportHandsTheGridAsDisplayed()
{
    TFTabs *bare = openWindow();
    // With no search yet, both export actions are disabled.
    QVERIFY(!bare->Excel1->isEnabled());
    QVERIFY(!bare->HTML1->isEnabled());
    // The window is deleted so that a new TFTabs can be built with an export callback.
    delete bare;

    QList<quint8> kinds;
    QStringList captions;
    qint64 rows = 0;
    QVariantList firstRow;
    // The callback records each export kind and copies the captions, the row count and the first
    // row it is handed.
    FTabs = new TFTabs(*m_connection, [&](quint8 kind, const reports::TableSource &table) {
        kinds << kind;
        captions.clear();
        for (const reports::TableColumn &column : table.columns())
            captions << column.caption;
        rows = table.rowCount();
        firstRow.clear();
        table.forEachRow([&](const QVariantList &cells) {
            if (firstRow.isEmpty())
                firstRow = cells;
        });
    });
    TFTabs *window = openWindow();
    search(5, 3);
    // The action's data is the kind handed to the callback: 1 for Excel1, 2 for HTML1.
    QCOMPARE(window->Excel1->data().toInt(), 1);
    QCOMPARE(window->HTML1->data().toInt(), 2);
    // Details is hidden before the export. The captions below lack it, as well as the hidden
    // EmployeeID.
    window->cxGridDBTabOtchet1->setColumnHidden(CompanionModel::Details, true);
    window->Excel1->trigger();
    window->HTML1->trigger();
    QCOMPARE(kinds, (QList<quint8>{1, 2}));
    QCOMPARE(captions, (QStringList{"Дата, время", "Событие", "Имя устройства", "ФИО", "Подразделение", "Должность"}));
    QCOMPARE(rows, qint64(12));
    // The first exported row is Белова's pass at midnight on kDay.
    QCOMPARE(firstRow.value(0).toDateTime(), QDateTime(kDay, QTime(0, 0)));
    QCOMPARE(firstRow.value(3).toString(), QStringLiteral("Белова Анна Петровна"));
}

void TestCompanions::geometryKeptUnderFTabs()
{
    TFTabs *window = openWindow();
    window->resize(700, 450);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->close();
    // Closing deletes the window later, so the test waits until FTabs reads null before checking
    // the saved settings.
    QTRY_VERIFY(!FTabs);
    QVERIFY(m_env->settings().contains("[FTabs]"));
    QVERIFY(m_env->settings().contains("Width=700"));

    TFTabs *again = openWindow();
    QCOMPARE(again->size(), QSize(700, 450));
    // Size is restored from the settings, but the days start again from today.
    QCOMPARE(again->cxDateS->date(), kDay.addDays(1)); // a new window starts from today
}

void TestCompanions::toolbarButtonOpensForFocusedRow()
{
    auto *window = createMainWindowOn(m_file);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // Nothing to analyse without a displayed row.
    window->dxBarButEmpEventInOutClick();
    QVERIFY(!FTabs);

    const auto searchOrlov = [window](bool events) {
        searchFromDialog(window, QStringLiteral("Орлов"), events, kDay, kDay);
    };
    // In events mode the focused row is a pass, carrying its device and day.
    searchOrlov(true);
    QCOMPARE(window->cxGrid1TabPersons->focusedRow(), 0);
    // The quick filter hides every row, so the action opens nothing even though row 0 was focused.
    window->cxButTabSearch->setText(QStringLiteral("нет такого"));
    QCOMPARE(window->cxGrid1TabPersons->displayedRowCount(), 0);
    window->dxBarButEmpEventInOut->trigger();
    QVERIFY(!FTabs);
    window->cxButTabSearch->clear();
    // Restores the rows and focuses Орлов's first pass again.
    window->cxGrid1TabPersons->focusRow(0);

    // The first of Орлов's passes that day: 10:00:00 at Турникет 1.
    window->dxBarButEmpEventInOut->trigger();
    QVERIFY(FTabs);
    QVERIFY(FTabs->isVisible());
    QCOMPARE(FTabs->Emp_ID(), kOrlov);
    // The pass's device is chosen and the box unticked, and both days are set to the pass's day.
    QCOMPARE(FTabs->cxComboBox1->currentText(), QStringLiteral("Турникет 1"));
    QVERIFY(!FTabs->cxCheckBox1->isChecked());
    QCOMPARE(FTabs->cxDateS->date(), kDay);
    QCOMPARE(FTabs->cxDatePo->date(), kDay);
    TFTabs *first = FTabs;

    // An employee-mode row: every device, the days as they were.
    searchOrlov(false);
    // Changes the existing window's start day, to show that an employee-mode row leaves it alone.
    FTabs->cxDateS->setDate(kDay.addDays(-3));
    window->dxBarButEmpEventInOut->trigger();
    // The open window is reused, set to every device, with the days kept.
    QCOMPARE(FTabs.data(), first);
    QVERIFY(FTabs->cxCheckBox1->isChecked());
    QCOMPARE(FTabs->cxDateS->date(), kDay.addDays(-3));
    QVERIFY(m_env->messages.isEmpty());
}

QTEST_MAIN(TestCompanions)
#include "tst_companions.moc"
