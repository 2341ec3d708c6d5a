// ctest-label: gui
// The event list of the employee on the card, in the main window against a small ACS database: the
// range of whole days, devices without a name, "ОК" and Enter, the tab, the "События сотрудника"
// box, the days an events-mode search leaves, the columns, and a load that fails.
#include "app/DateBox.h"
#include "app/Error.h"
#include "app/Messages.h"
#include "app/TabControl.h"
#include "app/WaitText.h"
#include "browser/EmployeeCard.h"
#include "browser/EventHistory.h"
#include "browser/EventListGrid.h"
#include "browser/PersonsGrid.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "main/UMain.h"
#include "search/PopupComboBox.h"
#include "search/USearch.h"
#include "support/AcsFixture.h"
#include "support/DateBoxCheck.h"
#include "support/MainWindowFixture.h"
#include "support/TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

using browser::EventListModel;
using browser::PersonsColumn;

namespace {

// Pastes the tail after seven zeros: guid("0E001") gives "{00000000-0000-0000-0000-00000000E001}",
// the same form the employee report test uses.
QString guid(const char *tail)
{
    return QStringLiteral("{00000000-0000-0000-0000-0000000%1}").arg(QLatin1String(tail));
}

// The three fixture employees; a search for "ов" lists them in this order.
const QString kAbramov = guid("0E001");
const QString kBorisov = guid("0E002");
const QString kVolkov = guid("0E003");

// The fixture's current day; init sets the clock to 09:30 on it, and search ends its range here.
const QDate kToday(2024, 8, 24);

} // namespace

// Each slot starts with a new window on the good fixture, and a model tester watches the event
// list model for the whole slot.
class TestEventHistory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void rangeOfWholeDays_data();
    void rangeOfWholeDays();
    void gridIsDetachedWhileRowsArrive();
    void columnsAndTheirMenu();
    void enterInDateBoxPressesOk();
    void eventsSearchLeavesItsDays();
    void tickedBoxLoadsEveryNewEmployee();
    void tabChangeRunsOk();
    void resetEmptiesList();
    void loadForChosenRange();
    void emptiedDateIsRefused();
    void failedLoadShowsDatabaseError();

private:
    // The window's event list, the object under test.
    browser::EventHistory *events() const { return m_window->events; }
    void openWindow(const QString &file);
    void search(const QString &lastName, bool eventsMode = false);
    // The loaded events as "yyyy-MM-dd HH:mm:ss.zzz device".
    QStringList loaded() const;
    // The set of employees the loaded rows belong to, going by their event ids.
    QSet<QString> loadedEmployees() const;

    std::unique_ptr<TestEnvironment> m_env;
    QString m_file;
    // The same fixture with the Property table dropped.
    QString m_brokenFile;
    // A QPointer turns null when the window is destroyed elsewhere, so openWindow's delete is
    // never applied to a destroyed window.
    QPointer<TFMain> m_window;
    // Checks every model change of DataReport against the item model rules and fails the running
    // test on a breach.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestEventHistory::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    // Built once and shared by every slot; each test reopens a window on it.
    m_file = createAcsFixture(m_env->folder() + QStringLiteral("/events.sqlite"), {QStringLiteral("events.sql")});
    // Every statement but the list's works on this site.
    m_brokenFile = createAcsFixture(m_env->folder() + QStringLiteral("/broken.sqlite"),
                                    {QStringLiteral("events.sql"), QStringLiteral("DROP TABLE Property;")});
}

void TestEventHistory::init()
{
    m_env->messages.clear();
    m_env->setNow(QDateTime(kToday, QTime(9, 30)));
    // Every slot therefore starts with a fresh window and no employee on the card.
    openWindow(m_file);
}

void TestEventHistory::openWindow(const QString &file)
{
    // The tester is dropped before the old window goes, because it watches that window's model.
    m_tester.reset();
    if (m_window)
        delete m_window;
    m_window = createMainWindowOn(file);
    // The new tester is attached before the window is shown, so even the first load is checked.
    m_tester = std::make_unique<QAbstractItemModelTester>(events()->DataReport,
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestEventHistory::cleanup()
{
    // Dropped before the windows close, for the same reason as in openWindow.
    m_tester.reset();
    closeAllWindows();
}

// Runs a search from the window's search button for the given last name over 23-24 August;
// eventsMode ticks cxCheckEvents, and the form must be hidden once the filter is applied.
void TestEventHistory::search(const QString &lastName, bool eventsMode)
{
    QTest::mouseClick(m_window->cxButSearch, Qt::LeftButton);
    QVERIFY(FSearch);
    FSearch->cxLookBoxFAM->setCurrentText(lastName);
    FSearch->cxCheckMaska->setChecked(true);
    FSearch->cxCheckEvents->setChecked(eventsMode);
    FSearch->cxDateS->setDate(QDate(2024, 8, 23));
    FSearch->cxDatePo->setDate(kToday);
    QTest::mouseClick(FSearch->cxButFiltr1, Qt::LeftButton);
    QVERIFY(!FSearch->isVisible());
}

QStringList TestEventHistory::loaded() const
{
    QStringList texts;
    // Milliseconds are kept, so events such as 23:59:59.997 and 23:59:59.500 stay distinct from
    // whole seconds.
    for (const browser::EventRow &row : events()->rows())
        texts << browser::stampDateTime(row.dateTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) + row.device;
    return texts;
}

QSet<QString> TestEventHistory::loadedEmployees() const
{
    // Abramov's event ids are 11-17, Borisov's 21-22.
    QSet<QString> owners;
    for (const browser::EventRow &row : events()->rows())
        owners << (row.id < 20 ? kAbramov : kBorisov);
    return owners;
}

void TestEventHistory::rangeOfWholeDays_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("expected");

    const QStringList today{QStringLiteral("2024-08-24 00:00:00.000 Проходная 1"),
                            QStringLiteral("2024-08-24 12:00:00.000 Турникет 2"),
                            QStringLiteral("2024-08-24 23:59:59.000 Проходная 1")};
    // 13:00 was logged at a device without a name, 23:59:59.500 lies after the last whole second.
    QTest::newRow("today") << kToday << kToday << today;
    // One day back adds the 23rd's 23:59:59.997 event, milliseconds and all.
    QTest::newRow("from the day before") << kToday.addDays(-1) << kToday
                                         << QStringList{QStringLiteral("2024-08-23 23:59:59.997 Турникет 2")} + today;
    // One day ahead adds the 24th's 23:59:59.500 and midnight on the 25th.
    QTest::newRow("to the day after") << kToday << kToday.addDays(1)
                                      << today + QStringList{QStringLiteral("2024-08-24 23:59:59.500 Проходная 1"),
                                                             QStringLiteral("2024-08-25 00:00:00.000 Проходная 1")};
    // A start after the end gives an empty list, with no error.
    QTest::newRow("start after end") << kToday.addDays(1) << kToday << QStringList{};
}

void TestEventHistory::rangeOfWholeDays()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, expected);

    search(QStringLiteral("Абрамов"));
    QCOMPARE(m_window->Emp_ID(), kAbramov);
    QCOMPARE(events()->rows().size(), 0); // the box is not ticked: nothing loads with the card
    m_window->cxDateS->setDate(from);
    m_window->cxDatePo->setDate(to);
    // cxButFiltrReport is the "ОК" button; only this click loads the list.
    QTest::mouseClick(m_window->cxButFiltrReport, Qt::LeftButton);

    QCOMPARE(loaded(), expected);
    // The list counts as open even when the range holds no events.
    QVERIFY(events()->isOpen());
    QVERIFY(m_env->messages.isEmpty());
    QCOMPARE(app::StatusText::text(), QString());
    QVERIFY(!QApplication::overrideCursor());
    // The grid shows what was loaded, the time in the system's short format.
    QTableView *grid = m_window->cxGrid2;
    QCOMPARE(grid->model(), events()->DataReport);
    QCOMPARE(grid->model()->rowCount(), expected.size());
    if (!expected.isEmpty()) {
        // left(23) takes exactly "yyyy-MM-dd HH:mm:ss.zzz" (10 + 1 + 8 + 1 + 3 characters) and
        // drops the device name.
        const QDateTime first =
            QDateTime::fromString(expected.first().left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        QCOMPARE(grid->model()->index(0, EventListModel::DateTime).data().toString(),
                 QLocale::system().toString(first, QLocale::ShortFormat));
    }
}

// The grid's model is recorded at each modelAboutToBeReset: the last one recorded must not be
// DataReport, which shows the grid was detached before the reset, and it must be attached again
// afterwards.
void TestEventHistory::gridIsDetachedWhileRowsArrive()
{
    search(QStringLiteral("Абрамов"));
    QList<QAbstractItemModel *> gridModelWhileLoading;
    connect(events()->DataReport, &QAbstractItemModel::modelAboutToBeReset, this,
            [&] { gridModelWhileLoading << m_window->cxGrid2->model(); });
    QTest::mouseClick(m_window->cxButFiltrReport, Qt::LeftButton);

    QCOMPARE(events()->rows().size(), 3);
    QVERIFY(!gridModelWhileLoading.isEmpty());
    QVERIFY(gridModelWhileLoading.last() != events()->DataReport);
    QCOMPARE(m_window->cxGrid2->model(), events()->DataReport);
}

void TestEventHistory::columnsAndTheirMenu()
{
    QTableView *grid = m_window->cxGrid2;
    QHeaderView *header = grid->horizontalHeader();
    const QStringList captions{"ID", "Дата/Время", "Событие", "Детали", "Имя устройства"};
    // The headers are checked in column order against the captions.
    for (int column = 0; column < EventListModel::ColumnCount; ++column)
        QCOMPARE(grid->model()->headerData(column, Qt::Horizontal).toString(), captions[column]);
    QVERIFY(grid->isColumnHidden(EventListModel::Id));
    QVERIFY(grid->isColumnHidden(EventListModel::Details));
    QVERIFY(!grid->isColumnHidden(EventListModel::DateTime));
    // The date and time of an event are never cut off.
    const QString widest =
        QLocale::system().toString(QDateTime(QDate(2024, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat);
    QVERIFY(header->sectionSize(EventListModel::DateTime) > grid->fontMetrics().horizontalAdvance(widest));

    // The operator shows "Детали" from the header's menu; it stays shown through the next load.
    std::unique_ptr<QMenu> menu(events()->grid()->createColumnMenu(grid));
    QCOMPARE(menu->actions().size(), int(EventListModel::ColumnCount));
    menu->actions().at(EventListModel::Details)->trigger();
    QVERIFY(!grid->isColumnHidden(EventListModel::Details));
    // A width of 200 is set so the reload below can show it is kept.
    header->resizeSection(EventListModel::Message, 200);

    search(QStringLiteral("Абрамов"));
    QTest::mouseClick(m_window->cxButFiltrReport, Qt::LeftButton);
    QCOMPARE(events()->rows().size(), 3);
    QVERIFY(!grid->isColumnHidden(EventListModel::Details));
    QVERIFY(grid->isColumnHidden(EventListModel::Id));
    QCOMPARE(header->sectionSize(EventListModel::Message), 200);
    // With Details shown, the first row's details are visible.
    QCOMPARE(grid->model()->index(0, EventListModel::Details).data().toString(), QStringLiteral("Карта 1001"));

    // Rows cannot be edited.
    const QModelIndex cell = grid->model()->index(0, EventListModel::Message);
    // Cells are not editable, and setData refuses a change.
    QVERIFY(!(cell.flags() & Qt::ItemIsEditable));
    QVERIFY(!grid->model()->setData(cell, QStringLiteral("changed")));
}

void TestEventHistory::enterInDateBoxPressesOk()
{
    // "ОК" is the default button, which is how Enter reaches it.
    QVERIFY(m_window->cxButFiltrReport->isDefault());
    // No employee on the card: the button is disabled and Enter loads nothing.
    m_window->cxDateS->setFocus();
    QTest::keyClick(m_window->cxDateS, Qt::Key_Return);
    QVERIFY(!events()->isOpen());

    search(QStringLiteral("Абрамов"));
    QTest::mouseClick(m_window->cxButFiltrReport, Qt::LeftButton);
    QCOMPARE(events()->rows().size(), 3);

    // Changing the days does not reload; Enter in a date box does, with the days as typed.
    m_window->activateWindow();
    m_window->cxDatePo->setFocus();
    // Only setting the date: the list keeps its 3 rows until Enter.
    m_window->cxDatePo->setDate(kToday.addDays(1));
    QCOMPARE(events()->rows().size(), 3);
    QTest::keyClick(m_window->cxDatePo, Qt::Key_Enter);
    // 5 rows: today's 3 plus 23:59:59.500 on the 24th and midnight on the 25th.
    QCOMPARE(events()->rows().size(), 5);

    m_window->cxDateS->setFocus();
    // From and to both on the 25th leaves only its midnight event.
    m_window->cxDateS->setDate(kToday.addDays(1));
    QTest::keyClick(m_window->cxDateS, Qt::Key_Return);
    QCOMPARE(loaded(), QStringList{QStringLiteral("2024-08-25 00:00:00.000 Проходная 1")});
    QVERIFY(m_env->messages.isEmpty());
}

void TestEventHistory::eventsSearchLeavesItsDays()
{
    // A far-off start date first, so the check below proves the search replaced it.
    m_window->cxDateS->setDate(QDate(2020, 1, 1));
    search(QStringLiteral("Абрамов"), true);
    QCOMPARE(m_window->cxDateS->date(), QDate(2024, 8, 23));
    QCOMPARE(m_window->cxDatePo->date(), kToday);
    QCOMPARE(m_window->Emp_ID(), kAbramov);

    QTest::mouseClick(m_window->cxButFiltrReport, Qt::LeftButton);
    // The same events as the search found, in the same order.
    const browser::PersonsGrid *table = m_window->cxGrid1TabPersons;
    QList<QDateTime> searched;
    // The Data column gives the date and the Time column gives the time of each found record.
    for (int record = 0; record < table->recordCount(); ++record) {
        const QDate date = table->cellValue(record, PersonsColumn::Data).toDateTime().date();
        const QTime time = table->cellValue(record, PersonsColumn::Time).toDateTime().time();
        searched << QDateTime(date, time);
    }
    QList<QDateTime> listed;
    for (const browser::EventRow &row : events()->rows())
        listed << browser::stampDateTime(row.dateTime);
    // 4 events: today's 3 plus 23:59:59.997 on the 23rd, in the same order as the search found
    // them.
    QCOMPARE(listed.size(), 4);
    QCOMPARE(listed, searched);
}

void TestEventHistory::tickedBoxLoadsEveryNewEmployee()
{
    m_window->cxCheckBoxEmp_Events->setChecked(true);
    search(QStringLiteral("ов")); // Абрамов, Борисов, Волков
    browser::PersonsGrid *table = m_window->cxGrid1TabPersons;
    QCOMPARE(table->recordCount(), 3);
    QCOMPARE(m_window->Emp_ID(), kAbramov);
    // The list's tab (index 0) is current, and the first employee's events are loaded at once.
    QCOMPARE(m_window->cxTabControl_Emp->currentIndex(), 0);
    QCOMPARE(loadedEmployees(), QSet<QString>{kAbramov});
    QCOMPARE(events()->rows().size(), 3);

    table->setFocus();
    // Moving down to Borisov loads his events; the 18:00 event of the 23rd seen in
    // loadForChosenRange is not among them, so the range here is narrower than the search form's.
    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(m_window->Emp_ID(), kBorisov);
    QCOMPARE(loaded(), QStringList{QStringLiteral("2024-08-24 09:00:00.000 Проходная 1")});

    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(m_window->Emp_ID(), kVolkov);
    // Volkov has no events: the list is open but empty.
    QVERIFY(events()->isOpen());
    QVERIFY(events()->rows().isEmpty());

    // Unticked, a new employee leaves the list closed and empty.
    m_window->cxCheckBoxEmp_Events->setChecked(false);
    QTest::keyClick(table, Qt::Key_Up);
    QCOMPARE(m_window->Emp_ID(), kBorisov);
    QVERIFY(!events()->isOpen());
    QVERIFY(events()->rows().isEmpty());
    QVERIFY(m_env->messages.isEmpty());
    QCOMPARE(app::StatusText::text(), QString());
}

void TestEventHistory::tabChangeRunsOk()
{
    search(QStringLiteral("Абрамов"));
    QVERIFY(events()->rows().isEmpty());
    // The pane has one tab; a second one stands for any change of the selected tab.
    QTabBar *tabs = m_window->cxTabControl_Emp->tabBar();
    tabs->addTab(QStringLiteral("second"));
    tabs->setCurrentIndex(1);
    // Changing tabs runs "ОК": Abramov's 3 events load.
    QCOMPARE(events()->rows().size(), 3);

    // A ticked box selects the list's tab again for the next employee, loading once.
    m_window->cxCheckBoxEmp_Events->setChecked(true);
    int resets = 0;
    // Counts only the resets that end with rows, so exactly one means the new employee's list was
    // loaded once.
    connect(events()->DataReport, &QAbstractItemModel::modelReset, this, [&] {
        if (!events()->rows().isEmpty())
            ++resets;
    });
    search(QStringLiteral("Борисов"));
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(loadedEmployees(), QSet<QString>{kBorisov});
    QCOMPARE(resets, 1);
}

void TestEventHistory::resetEmptiesList()
{
    search(QStringLiteral("Абрамов"));
    QTest::mouseClick(m_window->cxButFiltrReport, Qt::LeftButton);
    QCOMPARE(events()->rows().size(), 3);

    // Closing the connection empties and closes the list, clears its employee and disables "ОК".
    m_window->dxBarButConnectClose->trigger();
    QVERIFY(events()->rows().isEmpty());
    QVERIFY(!events()->isOpen());
    QCOMPARE(events()->employee(), QString());
    QVERIFY(!m_window->cxButFiltrReport->isEnabled());
    // Without an employee "ОК" loads nothing and says nothing.
    events()->cxButFiltrReportClick();
    QVERIFY(events()->rows().isEmpty());
    QVERIFY(m_env->messages.isEmpty());
}

void TestEventHistory::emptiedDateIsRefused()
{
    search(QStringLiteral("Борисов"));
    const auto ok = [this] { QTest::mouseClick(m_window->cxButFiltrReport, Qt::LeftButton); };
    // The shared helper empties the date box and expects the "ОК" click to be refused under the
    // standard error title.
    checkEmptiedDateIsRefused(*m_env, m_window->cxDateS, ok, app::kStandardErrorTitle);
    QVERIFY(events()->rows().isEmpty());
}

void TestEventHistory::loadForChosenRange()
{
    // No search ran, so the connection is opened by hand before load is called directly.
    m_window->FDConnectionKovantis->open();
    events()->load(kBorisov, QDate(2024, 8, 23), kToday);
    QCOMPARE(loaded(), (QStringList{QStringLiteral("2024-08-23 18:00:00.000 Турникет 2"),
                                    QStringLiteral("2024-08-24 09:00:00.000 Проходная 1")}));
    QCOMPARE(m_window->cxGrid2->model()->rowCount(), 2);
    QCOMPARE(events()->rows().first().message, QStringLiteral("Выход"));
    // The first row is id 22 (18:00 on the 23rd), ahead of id 21 on the 24th: rows follow time,
    // not id.
    QCOMPARE(events()->rows().first().id, qint64(22));

    // A day that is no date stops the load with a conversion error and leaves the list empty.
    QVERIFY_THROWS_EXCEPTION(velmora::Error, events()->load(kBorisov, QDate(), kToday));
    // After the throw the list is empty and closed, and the grid is attached to DataReport again.
    QVERIFY(events()->rows().isEmpty());
    QVERIFY(!events()->isOpen());
    QCOMPARE(m_window->cxGrid2->model(), events()->DataReport);
}

void TestEventHistory::failedLoadShowsDatabaseError()
{
    // Reopened on the broken fixture; the search still works, since only the list's statement
    // fails.
    openWindow(m_brokenFile);
    search(QStringLiteral("Абрамов"));
    QCOMPARE(m_window->Emp_ID(), kAbramov);
    QVERIFY(m_env->messages.isEmpty());

    QTest::mouseClick(m_window->cxButFiltrReport, Qt::LeftButton);
    QCOMPARE(m_env->messages.size(), 1);
    // The message is flagged as a database error, and its text names the missing table.
    QVERIFY(m_env->messages.first().database);
    QVERIFY(m_env->messages.first().text.contains(QStringLiteral("Property")));
    QVERIFY(events()->rows().isEmpty());
    QVERIFY(!events()->isOpen());
    // Status text, cursor and grid are all restored after the failure.
    QCOMPARE(app::StatusText::text(), QString());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(m_window->cxGrid2->model(), events()->DataReport);
    // The card and the connection are untouched.
    QVERIFY(m_window->FDConnectionKovantis->isOpen());
    QCOMPARE(m_window->Emp_ID(), kAbramov);
}

QTEST_MAIN(TestEventHistory)
#include "tst_eventhistory.moc"
