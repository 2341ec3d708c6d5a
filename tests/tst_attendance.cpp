// ctest-label: gui
// The attendance sheet on a fixture week: each day's first and last pass with their own devices, one
// pass a day, days with passes only at a device without a name, a stay across midnight, absences,
// the summary rows under sorting and filtering, the employees of the search's criteria (exactly the
// search's, an injection-shaped one finding nothing), and the window with the main window's command.
#include "app/DateBox.h"
#include "app/Error.h"
#include "app/WaitText.h"
#include "attendance/AttendanceModel.h"
#include "attendance/AttendanceSheet.h"
#include "attendance/AttendanceStatement.h"
#include "attendance/UAttendance.h"
#include "browser/PersonsFilterHeader.h"
#include "browser/PersonsGrid.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Query.h"
#include "main/UMain.h"
#include "search/PopupComboBox.h"
#include "search/SearchStatement.h"
#include "search/USearch.h"
#include "support/AcsFixture.h"
#include "support/DateBoxCheck.h"
#include "support/MainWindowFixture.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using attendance::AttendanceDay;
using attendance::AttendanceModel;
using attendance::AttendanceSheet;
using search::SearchCriteria;

// Checks attendance sheets read from an SQLite fixture week, from AttendanceStatement::read
// through AttendanceSheet::rows and AttendanceModel up to the TFAttendance window opened by
// TFMain's command. initTestCase builds the fixture once, together with a copy that lacks the Log
// table. init gives each test a fresh Connection and a clock fixed at kLater. Helpers turn sheet
// days and model rows into compact strings, so whole tables compare as string lists. Employee
// lists are cross-checked against the ids that SearchStatement's own query returns. The metatype
// declaration lets SearchCriteria serve as a data-driven column.
Q_DECLARE_METATYPE(SearchCriteria)

namespace {

// Monday to Sunday of the fixture week; these are the default range of sheetFor.
const QDate kMonday(2024, 3, 4);
const QDate kSunday(2024, 3, 10);
const QDate kLater(2024, 3, 20); // "today": the whole week lies in the past
// Employee ids as compared with AttendanceSheet::employees and with the _id column of the search
// query.
const QString kAndreev = QStringLiteral("{00000000-0000-0000-0000-00000000E301}");
const QString kBorisova = QStringLiteral("{00000000-0000-0000-0000-00000000E302}");
const QString kVolkov = QStringLiteral("{00000000-0000-0000-0000-00000000E303}");
const QString kDemin = QStringLiteral("{00000000-0000-0000-0000-00000000E305}");

// "dd.MM first firstDevice - last lastDevice, events, h:mm"; an absence is "dd.MM -".
QString rowText(const AttendanceDay &day)
{
    // In the expectations, for example, a day from 08:55:10 to 18:05:30 with 4 events reads "04.03
    // 08:55:10 Проходная - 18:05:30 Проходная, 4, 9:10".
    const QString date = day.date.toString(QStringLiteral("dd.MM"));
    if (day.isAbsence())
        return date + QStringLiteral(" -");
    return QStringLiteral("%1 %2 %3 - %4 %5, %6, %7")
        .arg(date, day.first.toString(QStringLiteral("HH:mm:ss")), day.firstDevice,
             day.last.toString(QStringLiteral("HH:mm:ss")), day.lastDevice)
        .arg(day.events)
        .arg(attendance::hoursMinutes(day.minutesOnSite()));
}

// The employee number matches the position in sheet.employees(); in the default sheet 0 is
// Борисова, 1 Андреев and 2 Дёмин.
QStringList rowsOf(const std::vector<AttendanceDay> &rows, int employee)
{
    QStringList texts;
    for (const AttendanceDay &day : rows) {
        if (day.employee == employee)
            texts << rowText(day);
    }
    return texts;
}

QStringList employeeIds(const AttendanceSheet &sheet)
{
    QStringList ids;
    for (const attendance::AttendanceEmployee &e : sheet.employees())
        ids << e.id;
    return ids;
}

// The table as displayed, one line per row: the employee's name, then the day columns.
QStringList displayed(const AttendanceModel &model)
{
    QStringList lines;
    for (int row = 0; row < model.rowCount(); ++row) {
        // Only the first word of the full name is kept, which keeps each line short.
        QStringList cells{model.text(row, AttendanceModel::FullName).section(u' ', 0, 0)};
        for (int c = AttendanceModel::Date; c < AttendanceModel::ColumnCount; ++c)
            cells << model.text(row, AttendanceModel::Column(c));
        // Trailing empty cells are dropped, so an absence row ends after its date, as in
        // "Борисова|05.03.2024".
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        lines << cells.join(u'|');
    }
    return lines;
}

} // namespace

class TestAttendance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void daysKeepTheirOwnFirstAndLastDevice();
    void absencesOnPastWorkDaysOnly();
    void employeesAreThoseOfTheSearch_data();
    void employeesAreThoseOfTheSearch();
    void injectionShapedCriterionFindsNothing();
    void missingDateIsReported();
    void summaryRowsFollowSortAndFilter();
    void toolbarCommandFollowsTheLastSearch();
    void windowOpensWithMainWindowDays();
    void windowFiltersExportsAndKeepsGeometry();
    void failedSheetLeavesTableEmpty();
    void emptiedDateIsRefused();

private:
    AttendanceSheet sheetFor(const SearchCriteria &criteria, const QDate &from = kMonday, const QDate &to = kSunday);
    QStringList searchIds(const SearchCriteria &criteria);
    TFMain *mainWindowAfterSearch(const QString &lastName, bool events);

    // The environment and fixture files live for the whole test case; the connection is replaced
    // in init before every test.
    std::unique_ptr<TestEnvironment> m_env;
    QString m_file;
    // Same data with the Log table dropped, so reading a sheet from it fails.
    QString m_brokenFile;
    std::unique_ptr<db::Connection> m_connection;
};

void TestAttendance::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_file = createAcsFixture(m_env->folder() + QStringLiteral("/acs.sqlite"), {QStringLiteral("attendance.sql")});
    m_brokenFile = createAcsFixture(m_env->folder() + QStringLiteral("/broken.sqlite"),
                                    {QStringLiteral("attendance.sql"), QStringLiteral("DROP TABLE Log;")});
}

void TestAttendance::init()
{
    m_env->messages.clear();
    m_env->openedUrls.clear();
    // A fixed clock after the whole week makes every day of it a past day, which decides where
    // absence rows appear.
    m_env->setNow(QDateTime(kLater, QTime(9, 30)));
    m_connection = std::make_unique<db::Connection>();
    m_connection->setConnectionString(testConnectionString(m_file));
}

void TestAttendance::cleanup()
{
    closeAllWindows();
    // Windows are closed first, since TFAttendance windows were built on this connection.
    m_connection.reset();
}

AttendanceSheet TestAttendance::sheetFor(const SearchCriteria &criteria, const QDate &from, const QDate &to)
{
    // kLater is passed as today, matching the clock set in init.
    return attendance::AttendanceStatement::read(*m_connection, criteria, from, to, kLater);
}

QStringList TestAttendance::searchIds(const SearchCriteria &criteria)
{
    db::Query query(*m_connection);
    // The search's own statement, run directly, gives the reference list of ids in its own order.
    search::SearchStatement(criteria, kLater).bindTo(query);
    query.open();
    QStringList ids;
    while (query.next())
        ids << query.value(QStringLiteral("_id")).toString();
    return ids;
}

void TestAttendance::daysKeepTheirOwnFirstAndLastDevice()
{
    // Empty criteria stand for the default search.
    const AttendanceSheet sheet = sheetFor({});
    // Борисова's department sorts first; Дёмин never passed.
    QCOMPARE(employeeIds(sheet), (QStringList{kBorisova, kAndreev, kDemin}));
    QCOMPARE(sheet.employees()[1].fullName, QStringLiteral("Андреев Андрей Андреевич"));
    QCOMPARE(sheet.employees()[1].tableNumber, QStringLiteral("301"));
    QCOMPARE(sheet.employees()[1].department, QStringLiteral("Цех"));
    QCOMPARE(sheet.employees()[1].position, QStringLiteral("Слесарь"));

    // false leaves out absence rows.
    const std::vector<AttendanceDay> rows = sheet.rows(false, kLater);
    QCOMPARE(rowsOf(rows, 1), (QStringList{
                                  // Not Арка and Турникет, the smallest and largest names of the day.
                                  "04.03 08:55:10 Проходная - 18:05:30 Проходная, 4, 9:10",
                                  // Passes of the same moment: the lower event id first, the higher last.
                                  "05.03 09:00:00 Турникет - 17:00:00 Арка, 4, 8:00",
                                  "06.03 10:00:00 Проходная - 10:00:00 Проходная, 1, 0:00",
                                  // Thursday: passes only at the device without a name.
                                  "08.03 20:00:00 Проходная - 23:30:00 Турникет, 2, 3:30",
                                  "09.03 00:30:00 Турникет - 06:00:00 Проходная, 2, 5:30",
                              }));
    // The passes just before and after the week are not in it.
    QCOMPARE(rowsOf(rows, 0), QStringList{"04.03 09:00:00 Арка - 17:30:00 Турникет, 2, 8:30"});
    // Дёмин has no passes, so without absences he has no rows at all.
    QCOMPARE(rowsOf(rows, 2), QStringList());
}

void TestAttendance::absencesOnPastWorkDaysOnly()
{
    const AttendanceSheet sheet = sheetFor({});
    // With absences shown, missing past days appear as "dd.MM -"; in these expectations only
    // Monday to Friday ever do, and Андреев's 09.03 row stays a normal day.
    const std::vector<AttendanceDay> rows = sheet.rows(true, kLater);
    QCOMPARE(rowsOf(rows, 1), (QStringList{
                                  "04.03 08:55:10 Проходная - 18:05:30 Проходная, 4, 9:10",
                                  "05.03 09:00:00 Турникет - 17:00:00 Арка, 4, 8:00",
                                  "06.03 10:00:00 Проходная - 10:00:00 Проходная, 1, 0:00",
                                  "07.03 -",
                                  "08.03 20:00:00 Проходная - 23:30:00 Турникет, 2, 3:30",
                                  "09.03 00:30:00 Турникет - 06:00:00 Проходная, 2, 5:30",
                              }));
    QCOMPARE(rowsOf(rows, 0), (QStringList{"04.03 09:00:00 Арка - 17:30:00 Турникет, 2, 8:30", "05.03 -", "06.03 -",
                                           "07.03 -", "08.03 -"}));
    QCOMPARE(rowsOf(rows, 2), (QStringList{"04.03 -", "05.03 -", "06.03 -", "07.03 -", "08.03 -"}));

    // On Wednesday the rest of the week has not happened yet: nobody is absent on it.
    QCOMPARE(rowsOf(sheet.rows(true, QDate(2024, 3, 6)), 2), (QStringList{"04.03 -", "05.03 -", "06.03 -"}));
    // A range ending before it starts has no days at all.
    QCOMPARE(sheetFor({}, kSunday, kMonday).rows(true, kLater).size(), std::size_t(0));
}

void TestAttendance::employeesAreThoseOfTheSearch_data()
{
    QTest::addColumn<SearchCriteria>("criteria");
    QTest::addColumn<QStringList>("expected");

    // Builds criteria from the defaults plus one setter, since each row changes only a few fields.
    const auto with = [](const std::function<void(SearchCriteria &)> &set) {
        SearchCriteria criteria;
        set(criteria);
        return criteria;
    };
    QTest::newRow("no criterion: not removed, with a department")
        << SearchCriteria{} << QStringList{kBorisova, kAndreev, kDemin};
    // removed = true yields only Волков, who never appears in the default sheet.
    QTest::newRow("removed") << with([](SearchCriteria &c) { c.removed = true; }) << QStringList{kVolkov};
    QTest::newRow("department") << with([](SearchCriteria &c) { c.department = QStringLiteral("Цех"); })
                                << QStringList{kAndreev, kDemin};
    QTest::newRow("department list") << with([](SearchCriteria &c) { c.department = QStringLiteral("|Склад|"); })
                                     << QStringList{kBorisova};
    QTest::newRow("part of the last name") << with([](SearchCriteria &c) {
        // "ЕВ" matches "ев" inside Андреев, so substring matching ignores case.
        c.lastName = QStringLiteral("ЕВ");
        c.substring = true;
    }) << QStringList{kAndreev};
    QTest::newRow("position and table number") << with([](SearchCriteria &c) {
        c.position = QStringLiteral("Слесарь");
        c.tableNumber = QStringLiteral("305");
    }) << QStringList{kDemin};
    // A genderIndex of 2 selects only Борисова.
    QTest::newRow("women") << with([](SearchCriteria &c) { c.genderIndex = 2; }) << QStringList{kBorisova};
    // An events-mode search's criteria give its employees, not one row per event.
    QTest::newRow("events mode") << with([](SearchCriteria &c) {
        c.events = true;
        c.eventFrom = c.eventTo = kMonday;
        c.eventFromTime = QStringLiteral("00:00:00");
        c.eventToTime = QStringLiteral("23:59:59");
        c.department = QStringLiteral("Цех");
    }) << QStringList{kAndreev, kDemin};
}

void TestAttendance::employeesAreThoseOfTheSearch()
{
    QFETCH(SearchCriteria, criteria);
    QFETCH(QStringList, expected);
    const QStringList ids = employeeIds(sheetFor(criteria));
    QCOMPARE(ids, expected);
    // The search is rerun in employee mode, so an events-mode search must yield the same
    // employees, in the same order, as its employee-mode form.
    SearchCriteria employeeMode = criteria;
    employeeMode.events = false;
    QCOMPARE(ids, searchIds(employeeMode));
}

void TestAttendance::injectionShapedCriterionFindsNothing()
{
    // Counts a table's rows so the counts can be compared before and after the reads.
    const auto count = [this](const QString &table) {
        db::Query query(*m_connection);
        query.setSql({QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table)});
        query.open();
        query.next();
        return query.value(QStringLiteral("n")).toInt();
    };
    const int employees = count(QStringLiteral("Employee"));
    const int events = count(QStringLiteral("Log"));
    for (const bool substring : {false, true}) {
        SearchCriteria criteria;
        // Quote characters and SQL text in both criteria must be matched as plain values, with or
        // without substring matching, so nothing is found.
        criteria.lastName = QStringLiteral("x' OR 1=1 --");
        criteria.substring = substring;
        criteria.department = QStringLiteral("x') OR ('1'='1");
        const AttendanceSheet sheet = sheetFor(criteria);
        QCOMPARE(sheet.employees().size(), std::size_t(0));
        QCOMPARE(sheet.days().size(), std::size_t(0));
    }
    // The table counts stay unchanged after the reads.
    QCOMPARE(count(QStringLiteral("Employee")), employees);
    QCOMPARE(count(QStringLiteral("Log")), events);
}

void TestAttendance::missingDateIsReported()
{
    // A null QDate at either end of the range throws velmora::Error instead of producing a sheet.
    QVERIFY_THROWS_EXCEPTION(velmora::Error,
                             attendance::AttendanceStatement::read(*m_connection, {}, QDate(), kSunday, kLater));
    QVERIFY_THROWS_EXCEPTION(velmora::Error,
                             attendance::AttendanceStatement::read(*m_connection, {}, kMonday, QDate(), kLater));
}

void TestAttendance::summaryRowsFollowSortAndFilter()
{
    AttendanceModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The tester checks the model's invariants on every change made below.
    model.setSheet(sheetFor({}), kLater);
    // A summary row counts the displayed days and sums minutes and events: Андреев's 9:10 + 8:00 +
    // 0:00 + 3:30 + 5:30 gives 26:10, and 4 + 4 + 1 + 2 + 2 gives 13.
    QCOMPARE(displayed(model), (QStringList{
                                   "Борисова|04.03.2024|09:00:00|Арка|17:30:00|Турникет|8:30|2",
                                   "Борисова|Итого дней: 1|||||8:30|2",
                                   "Андреев|04.03.2024|08:55:10|Проходная|18:05:30|Проходная|9:10|4",
                                   "Андреев|05.03.2024|09:00:00|Турникет|17:00:00|Арка|8:00|4",
                                   "Андреев|06.03.2024|10:00:00|Проходная|10:00:00|Проходная|0:00|1",
                                   "Андреев|08.03.2024|20:00:00|Проходная|23:30:00|Турникет|3:30|2",
                                   "Андреев|09.03.2024|00:30:00|Турникет|06:00:00|Проходная|5:30|2",
                                   "Андреев|Итого дней: 5|||||26:10|13",
                               }));
    QCOMPARE(model.rowKind(1), AttendanceModel::RowKind::Summary);
    QCOMPARE(model.value(0, AttendanceModel::Date), QVariant(kMonday));
    QCOMPARE(model.value(0, AttendanceModel::FirstTime), QVariant(QTime(9, 0)));
    QCOMPARE(model.value(0, AttendanceModel::EventCount), QVariant(2));

    // Absences: the event columns empty, never counted as days present.
    model.setAbsencesShown(true);
    QCOMPARE(model.rowCount(), 6 + 7 + 6); // Борисова 1 + 4 absences, Андреев 5 + 1, Дёмин 5 absences; each + a summary
    QCOMPARE(model.rowKind(1), AttendanceModel::RowKind::Absence);
    QCOMPARE(displayed(model).at(1), QStringLiteral("Борисова|05.03.2024"));
    QCOMPARE(model.value(1, AttendanceModel::FirstTime), QVariant());
    // Дёмин's summary counts none of his five absences, so every total is zero.
    QCOMPARE(displayed(model).last(), QStringLiteral("Дёмин|Итого дней: 0|||||0:00|0"));

    // A day column orders the days inside each block; the summary stays last, the blocks in place.
    model.setAbsencesShown(false);
    // Sorting orders by time of day, not by date, so 09.03 with 00:30:00 comes last in Андреев's
    // block.
    model.sort(AttendanceModel::FirstTime, Qt::DescendingOrder);
    // Rows 2 to 7 are Андреев's block, after Борисова's day and summary.
    QCOMPARE(displayed(model).mid(2, 6), (QStringList{
                                             "Андреев|08.03.2024|20:00:00|Проходная|23:30:00|Турникет|3:30|2",
                                             "Андреев|06.03.2024|10:00:00|Проходная|10:00:00|Проходная|0:00|1",
                                             "Андреев|05.03.2024|09:00:00|Турникет|17:00:00|Арка|8:00|4",
                                             "Андреев|04.03.2024|08:55:10|Проходная|18:05:30|Проходная|9:10|4",
                                             "Андреев|09.03.2024|00:30:00|Турникет|06:00:00|Проходная|5:30|2",
                                             "Андреев|Итого дней: 5|||||26:10|13",
                                         }));
    // An employee column orders the blocks.
    model.sort(AttendanceModel::FullName, Qt::AscendingOrder);
    // Андреев's five days and summary fill rows 0 to 5, so Борисова's block starts at row 6.
    QCOMPARE(model.text(0, AttendanceModel::FullName), QStringLiteral("Андреев Андрей Андреевич"));
    QCOMPARE(model.text(5, AttendanceModel::Date), QStringLiteral("Итого дней: 5"));
    QCOMPARE(model.text(6, AttendanceModel::FullName), QStringLiteral("Борисова Вера Петровна"));

    // Filters select days; a summary adds up its employee's displayed days.
    model.setColumnFilter(AttendanceModel::LastDevice, QStringLiteral("ТУРНИКЕТ"));
    QCOMPARE(displayed(model), (QStringList{
                                   "Андреев|08.03.2024|20:00:00|Проходная|23:30:00|Турникет|3:30|2",
                                   "Андреев|Итого дней: 1|||||3:30|2",
                                   "Борисова|04.03.2024|09:00:00|Арка|17:30:00|Турникет|8:30|2",
                                   "Борисова|Итого дней: 1|||||8:30|2",
                               }));
    QCOMPARE(model.totals().employees, 2);
    QCOMPARE(model.totals().days, 2);
    // 3:30 plus 8:30 gives 12 hours, or 720 minutes.
    QCOMPARE(model.totals().minutes, 12 * 60);
    model.setColumnFilter(AttendanceModel::FullName, QStringLiteral("демин")); // «ё» read as «е»
    // The device filter is still active and Дёмин has no days, so nothing remains, not even a
    // summary.
    QCOMPARE(model.rowCount(), 0);
    model.setAbsencesShown(true);
    model.setColumnFilter(AttendanceModel::LastDevice, QString());
    // With absences shown and the device filter cleared, Дёмин's five absences plus his summary
    // make 6 rows.
    QCOMPARE(model.rowCount(), 6);
}

TFMain *TestAttendance::mainWindowAfterSearch(const QString &lastName, bool events)
{
    // An existing main window is reused, so repeated searches go to the same window.
    TFMain *window = FMain ? FMain.data() : createMainWindowOn(m_file);
    if (!window->isVisible()) {
        window->show();
        // Returns null if the window is never exposed; callers check the result.
        if (!QTest::qWaitForWindowExposed(window))
            return nullptr;
    }
    searchFromDialog(window, lastName, events, kMonday, kSunday);
    return window;
}

void TestAttendance::toolbarCommandFollowsTheLastSearch()
{
    TFMain *window = createMainWindowOn(m_file);
    QCOMPARE(window->dxBarButAttendance->text(), QStringLiteral("Табель"));
    QVERIFY(!window->dxBarButAttendance->isEnabled()); // no search yet

    QVERIFY(mainWindowAfterSearch(QString(), false));
    QVERIFY(window->dxBarButAttendance->isEnabled());
    // Rows the filter hides are still found employees.
    window->cxButTabSearch->setText(QStringLiteral("нет такого"));
    QCOMPARE(window->cxGrid1TabPersons->displayedRowCount(), 0);
    QVERIFY(window->dxBarButAttendance->isEnabled());
    window->cxButTabSearch->clear();

    // An events-mode search disables the command, so triggering it opens no window.
    mainWindowAfterSearch(QStringLiteral("Андреев"), true); // events mode
    QVERIFY(window->cxGrid1TabPersons->recordCount() > 0);
    QVERIFY(!window->dxBarButAttendance->isEnabled());
    window->dxBarButAttendance->trigger();
    QVERIFY(!FAttendance);

    mainWindowAfterSearch(QStringLiteral("Нет такого"), false);
    QCOMPARE(m_env->messages.size(), 1); // "Поиск не дал результатов."
    QVERIFY(!window->dxBarButAttendance->isEnabled());

    mainWindowAfterSearch(QStringLiteral("Андреев"), false);
    QVERIFY(window->dxBarButAttendance->isEnabled());
    window->dxBarButConnectClose->trigger(); // "Сброс" empties the table
    QVERIFY(!window->dxBarButAttendance->isEnabled());
}

void TestAttendance::windowOpensWithMainWindowDays()
{
    TFMain *window = createMainWindowOn(m_file);
    QVERIFY(mainWindowAfterSearch(QStringLiteral("Андреев"), false));
    // The main window's dates are the ones the sheet window starts with.
    window->cxDateS->setDate(kMonday);
    window->cxDatePo->setDate(kSunday);
    window->dxBarButAttendance->trigger();
    QVERIFY(FAttendance);
    QVERIFY(FAttendance->isVisible());
    QCOMPARE(FAttendance->windowTitle(), QStringLiteral("Первый вход и последний выход"));
    QCOMPARE(FAttendance->cxDateS->date(), kMonday);
    QCOMPARE(FAttendance->cxDatePo->date(), kSunday);
    // Андреев's five days plus his summary make 6 rows.
    QCOMPARE(FAttendance->FDQAttendance->rowCount(), 6);
    QCOMPARE(FAttendance->FDQAttendance->text(5, AttendanceModel::Date), QStringLiteral("Итого дней: 5"));
    QCOMPARE(app::StatusText::text(), QString());

    // The dialog's criteria changed without a search: the sheet keeps the last search's employees.
    // The window's own days and its "ОК" take over from there.
    FSearch->cxLookBoxFAM->setCurrentText(QStringLiteral("Борисова"));
    window->cxDatePo->setDate(kMonday);
    TFAttendance *first = FAttendance;
    // A second trigger reuses the same window and takes the new end date; Monday alone gives one
    // day plus its summary.
    window->dxBarButAttendance->trigger();
    QCOMPARE(FAttendance.data(), first);
    QCOMPARE(FAttendance->cxDatePo->date(), kMonday);
    QCOMPARE(FAttendance->FDQAttendance->rowCount(), 2);
    QCOMPARE(FAttendance->FDQAttendance->text(0, AttendanceModel::FullName),
             QStringLiteral("Андреев Андрей Андреевич"));
    FAttendance->cxDatePo->setDate(kSunday);
    // "ОК" rereads with the window's own dates, giving back the whole week.
    QTest::mouseClick(FAttendance->cxButOK, Qt::LeftButton);
    QCOMPARE(FAttendance->FDQAttendance->rowCount(), 6);
    QTest::mouseClick(FAttendance->cxCheckNoEvents, Qt::LeftButton);
    // The 07.03 absence adds one row, but the totals still count only the five days with events.
    QCOMPARE(FAttendance->FDQAttendance->rowCount(), 7);
    QCOMPARE(FAttendance->cxLabTotals->text(),
             QStringLiteral("Сотрудников: 1    Дней с событиями: 5    На объекте: 26:10"));
    QVERIFY(m_env->messages.isEmpty());
}

void TestAttendance::windowFiltersExportsAndKeepsGeometry()
{
    TFMain *window = createMainWindowOn(m_file);
    QVERIFY(mainWindowAfterSearch(QString(), false));
    window->cxDateS->setDate(kMonday);
    window->cxDatePo->setDate(kSunday);
    window->dxBarButAttendance->trigger();
    TFAttendance *sheet = FAttendance;
    QVERIFY(sheet);
    // Борисова's day and summary plus Андреев's five days and summary make 8; Дёмин has no rows
    // without absences.
    QCOMPARE(sheet->FDQAttendance->rowCount(), 8);

    // Typing in the filter row; a header click sorts.
    QLineEdit *filter = sheet->cxGridAttendanceHeader->editor(AttendanceModel::FirstDevice);
    QVERIFY(filter && filter->isVisible());
    QVERIFY(!filter->accessibleName().isEmpty());
    // Only Борисова's 04.03 day starts at Арка, so that day and its summary remain.
    typeText(filter, QStringLiteral("арка"));
    QTRY_COMPARE(sheet->FDQAttendance->rowCount(), 2);
    QCOMPARE(sheet->FDQAttendance->text(0, AttendanceModel::FullName), QStringLiteral("Борисова Вера Петровна"));
    filter->clear();
    QTRY_COMPARE(sheet->FDQAttendance->rowCount(), 8);
    QHeaderView *header = sheet->cxGridAttendance->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(AttendanceModel::FullName) + 10, header->height() / 4));
    // The header click sorts by FullName in ascending order, bringing Андреев first.
    QCOMPARE(sheet->FDQAttendance->text(0, AttendanceModel::FullName), QStringLiteral("Андреев Андрей Андреевич"));

    // A hidden column takes its filter away; the others stay under their columns after a new "ОК".
    sheet->cxGridAttendance->setColumnHidden(AttendanceModel::TableNumber, true);
    QTest::mouseClick(sheet->cxButOK, Qt::LeftButton);
    // Processing events lets the filter editors move to the new section positions before they are
    // measured.
    QCoreApplication::processEvents();
    for (const int column :
         {int(AttendanceModel::FullName), int(AttendanceModel::Department), int(AttendanceModel::EventCount)}) {
        // Each visible column's filter editor sits at its section's left edge in the viewport.
        QCOMPARE(sheet->cxGridAttendanceHeader->editor(column)->x(), header->sectionViewportPosition(column));
    }
    QVERIFY(!sheet->cxGridAttendanceHeader->editor(AttendanceModel::TableNumber)->isVisible());
    sheet->cxGridAttendance->setColumnHidden(AttendanceModel::TableNumber, false);

    // The export goes through the main window into the program's folder.
    sheet->cxGridAttendance->setColumnHidden(AttendanceModel::Position, true);
    sheet->HTML1->trigger();
    const QString page = QDir(m_env->folder()).filePath(QStringLiteral("HTML.html"));
    // The exported page is opened through the environment, which records the URL.
    QCOMPARE(m_env->openedUrls, QList<QUrl>{QUrl::fromLocalFile(page)});
    QFile file(page);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    QVERIFY(html.contains(QStringLiteral("Итого дней: 5")));
    QVERIFY(html.contains(QStringLiteral("26:10")));
    QVERIFY(html.contains(QStringLiteral("Проходная")));
    QVERIFY(!html.contains(QStringLiteral("Слесарь")));
    sheet->Excel1->trigger();
    QVERIFY(QFileInfo(QDir(m_env->folder()).filePath(QStringLiteral("Excel.xls"))).size() > 0);
    QVERIFY(m_env->messages.isEmpty());

    sheet->resize(700, 420);
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    sheet->close();
    QTRY_VERIFY(!FAttendance);
    // Closing the window writes its geometry under the [FAttendance] section of the settings.
    QVERIFY(m_env->settings().contains("[FAttendance]"));
    QVERIFY(m_env->settings().contains("Width=700"));
    window->dxBarButAttendance->trigger();
    // Reopening the window restores the saved size.
    QCOMPARE(FAttendance->size(), QSize(700, 420));
}

void TestAttendance::emptiedDateIsRefused()
{
    // Built directly on the connection, without the main window, so the test deletes or closes it
    // itself.
    auto *window = new TFAttendance(*m_connection);
    window->Open_Form({}, kMonday, kSunday);
    const auto ok = [window] { QTest::mouseClick(window->cxButOK, Qt::LeftButton); };
    // The helper empties the start date and checks that "ОК" is refused with the "Табель!" title.
    checkEmptiedDateIsRefused(*m_env, window->cxDateS, ok, QStringLiteral("Табель!"));
    // After the refusal the table stays empty.
    QCOMPARE(window->FDQAttendance->rowCount(), 0);
}

void TestAttendance::failedSheetLeavesTableEmpty()
{
    auto *window = new TFAttendance(*m_connection);
    window->Open_Form({}, kMonday, kSunday);
    QCOMPARE(window->FDQAttendance->rowCount(), 8);
    QVERIFY(!window->Excel1->isEnabled()); // no exporter, no export

    m_connection->close();
    // From here on, "ОК" reads from the copy without Log, so the read fails.
    m_connection->setConnectionString(testConnectionString(m_brokenFile));
    QTest::mouseClick(window->cxButOK, Qt::LeftButton);
    QCOMPARE(m_env->messages.size(), 1);
    QCOMPARE(m_env->messages[0].title, QStringLiteral("Табель!"));
    // The error message is parented to the sheet window.
    QVERIFY(m_env->messages[0].parent == window);
    // After the failure the table is empty and neither wait text nor hourglass remains.
    QCOMPARE(window->FDQAttendance->rowCount(), 0);
    QCOMPARE(app::StatusText::text(), QString());
    QVERIFY(!QApplication::overrideCursor());
    // The window was created with new and never closed, so it is deleted here.
    delete window;
}

QTEST_MAIN(TestAttendance)
#include "tst_attendance.moc"
