// ctest-label: gui
// Employee searches run through the search dialog on a fixture database: what is found, what the
// result table and card are asked to do, and how failures and repeated requests are handled.
#include "app/DateBox.h"
#include "app/WaitText.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "search/SearchStatement.h"
#include "search/SearchTarget.h"
#include "search/USearch.h"
#include "support/AcsFixture.h"
#include "support/DateBoxCheck.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>

#include "search/PopupComboBox.h"

namespace {

// The title every search message carries, and the text shown when a search finds nothing.
const QString kSearchTitle = QStringLiteral("Поиск!");
const QString kNothingFound = QStringLiteral("Поиск не дал результатов.");

// The result table and card as the search sees them: records what it is asked and keeps the rows.
class FakeTarget : public search::SearchTarget
{
public:
    // One record per answer row, holding the columns the tests compare.
    struct Row
    {
        QString tableNumber;
        QString lastName;
        QString group;
        QString logData;
        QString logTime;
    };

    // A real connection, so the dialog's statements run against the fixture database.
    db::Connection &connection() override { return m_connection; }

    // Records the state at the moment the table is cleared: the status text and whether the search
    // button is enabled. Tests can then see how the dialog looks mid-search. duringSbros lets a
    // test act inside that moment.
    void Sbros() override
    {
        calls << QStringLiteral("Sbros");
        statusAtSbros = app::StatusText::text();
        buttonEnabledAtSbros = button && button->isEnabled();
        rows.clear();
        if (duringSbros)
            duringSbros();
    }
    void setEventColumnsShown(bool shown) override
    {
        calls << (shown ? QStringLiteral("show event columns") : QStringLiteral("hide event columns"));
    }
    void setEventDates(const QDate &from, const QDate &to) override
    {
        calls << QStringLiteral("event dates %1 %2").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
    }
    // Reads the whole answer into rows. When failAfter is set, it throws before adding the row
    // past that count. For example, 2 throws before the third row and keeps the first two.
    void loadRecords(db::Query &answer) override
    {
        calls << QStringLiteral("load");
        statusAtLoad = app::StatusText::text();
        while (answer.next()) {
            if (failAfter >= 0 && rows.size() == failAfter)
                throw db::DbError(QStringLiteral("Обрыв связи при чтении"));
            rows << Row{answer.string(QStringLiteral("TableNumber")), answer.string(QStringLiteral("LastName")),
                        answer.string(QStringLiteral("EmpGroup")), answer.string(QStringLiteral("LogData")),
                        answer.string(QStringLiteral("LogTime"))};
        }
    }
    int recordCount() const override { return int(rows.size()); }
    // With filterHidesAll set, the records stay loaded but the visible row count is 0, as if the
    // grid's filter row hid every record.
    int displayedRowCount() const override { return filterHidesAll ? 0 : int(rows.size()); }
    void focusRow(int row) override { calls << QStringLiteral("focus %1").arg(row); }
    void OpenTabRecord(int row) override { calls << QStringLiteral("card %1").arg(row); }

    QStringList tableNumbers() const
    {
        QStringList numbers;
        for (const Row &row : rows)
            numbers << row.tableNumber;
        return numbers;
    }

    // Every call the dialog makes on the target, in order and as text, so a test can compare the
    // whole sequence.
    QStringList calls;
    QList<Row> rows;
    QString statusAtSbros;
    QString statusAtLoad;
    // Starts true; Sbros replaces it with the real state.
    bool buttonEnabledAtSbros = true;
    // Becomes null if the button is destroyed, which Sbros checks before reading it.
    QPointer<QWidget> button;
    bool filterHidesAll = false;
    // -1 means loading never fails; any other value is the number of rows to read before throwing.
    int failAfter = -1;
    std::function<void()> duringSbros;

private:
    db::Connection m_connection;
};

} // namespace

class TestSearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void finds_data();
    void finds();
    void foundRowIsFocusedAndShownOnCard();
    void nothingFoundSaysSo_data();
    void nothingFoundSaysSo();
    void sixtiethBirthday();
    void eventsModeListsEveryEventInTimeOrder();
    void injectionShapedTextFindsNothing();
    void rowsHiddenByFilterRowGiveNoMessage();
    void errors_data();
    void errors();
    void errorWhileLoadingKeepsLoadedRecords();
    void requestDuringSearchIsIgnored();
    void emptiedDateIsRefused();
    void everyStatementPassesTheReadOnlyCheck();

private:
    void search();

    // Created once in initTestCase, not in init, so init must clear its recorded messages for each
    // test.
    std::unique_ptr<TestEnvironment> m_env;
    QString m_file;
    std::unique_ptr<FakeTarget> m_target;
    // cleanup deletes the dialog through this pointer. If the dialog is already gone, the pointer
    // is null and the delete does nothing.
    QPointer<TFSearch> m_dialog;
    std::unique_ptr<QLabel> m_status;
};

void TestSearch::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    // Builds the SQLite fixture once from the search.sql script; every test reads that file.
    m_file = createAcsFixture(m_env->folder() + QStringLiteral("/search.sqlite"), {QStringLiteral("search.sql")});
}

void TestSearch::init()
{
    m_env->messages.clear();
    // A fixed clock makes the age criteria give the same answer on every run; the birthday test
    // depends on it.
    m_env->setNow(QDateTime(QDate(2024, 8, 24), QTime(9, 30)));
    m_status = std::make_unique<QLabel>();
    // Wait texts go to this label, so tests can check that they were shown and then cleared.
    app::StatusText::setLabel(m_status.get());
    m_target = std::make_unique<FakeTarget>();
    m_target->connection().setConnectionString(testConnectionString(m_file));
    // Each test gets a new dialog working on a new target. The search button is handed to the
    // target so Sbros can see whether it was disabled.
    m_dialog = new TFSearch(*m_target);
    m_target->button = m_dialog->cxButFiltr1;
    m_dialog->show();
}

void TestSearch::cleanup()
{
    // The dialog is deleted before the target it works on, and the label is detached before it is
    // freed.
    delete m_dialog.data();
    m_target.reset();
    app::StatusText::setLabel(nullptr);
    m_status.reset();
}

// Presses "Поиск" as the operator does.
void TestSearch::search()
{
    // A real mouse click, so the full click path runs: the button is disabled, the wait texts and
    // cursor are shown, and everything is restored afterwards.
    QTest::mouseClick(m_dialog->cxButFiltr1, Qt::LeftButton);
}

void TestSearch::finds_data()
{
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("department");
    QTest::addColumn<bool>("substring");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QStringList>("tableNumbers");

    // Employee mode orders by department, then by name.
    QTest::newRow("no criterion") << QString() << QString() << false << false
                                  << QStringList{"102", "101", "103", "109", "110", "105", "104", "106", "108", "107"};
    QTest::newRow("removed") << QString() << QString() << false << true << QStringList{"111"};
    // As a part, "ив" matches inside last names. Whole-name mode needs the entire last name, so
    // "ив" finds nobody there, but "иванов" finds Иванов in any case.
    QTest::newRow("ив as a part") << QStringLiteral("ив") << QString() << true << false << QStringList{"102", "101"};
    QTest::newRow("ив whole") << QStringLiteral("ив") << QString() << false << false << QStringList();
    QTest::newRow("иванов whole, other case") << QStringLiteral("иванов") << QString() << false << false
                                              << QStringList{"101"};
    // A department list is written with "|" before, between and after the names.
    QTest::newRow("two departments") << QString() << QStringLiteral("|Водоканал|Бухгалтерия|") << false << false
                                     << QStringList{"102", "101", "103"};
    QTest::newRow("one department in a list, other case") << QString() << QStringLiteral("|водоканал|") << true
                                                          << false << QStringList{"101", "103"};
    // Names holding LIKE wildcards match themselves only.
    QTest::newRow("Цех [1] in a list") << QString() << QStringLiteral("|Цех [1]|") << false << false
                                       << QStringList{"104"};
    // "_" in Цех_2 is not treated as a wildcard, so "Цех-2" finds only its own department.
    QTest::newRow("Цех-2 in a list, not Цех_2") << QString() << QStringLiteral("|Цех-2|") << false << false
                                                << QStringList{"108"};
    QTest::newRow("Склад 5 in a list, not Склад %") << QString() << QStringLiteral("|Склад 5|") << false << false
                                                    << QStringList{"110"};
    // Names holding "%" and "_" find only themselves, in department-then-name order.
    QTest::newRow("Склад % and Цех_2 in a list") << QString() << QStringLiteral("|Склад %|Цех_2|") << false << false
                                                 << QStringList{"109", "107"};
    // A single name typed without the bars is still matched as one department.
    QTest::newRow("Цех [1] typed alone") << QString() << QStringLiteral("Цех [1]") << false << false
                                         << QStringList{"104"};
    // Criteria combine. Last names containing "ов" are kept only in the listed departments.
    QTest::newRow("name and department") << QStringLiteral("ов") << QStringLiteral("|Водоканал|Склад 5|") << true
                                         << false << QStringList{"101", "103", "110"};
}

void TestSearch::finds()
{
    QFETCH(QString, lastName);
    QFETCH(QString, department);
    QFETCH(bool, substring);
    QFETCH(bool, removed);
    QFETCH(QStringList, tableNumbers);
    m_dialog->cxLookBoxFAM->setEditText(lastName);
    m_dialog->cxTextPodr->setText(department);
    m_dialog->cxCheckMaska->setChecked(substring);
    m_dialog->cxCheckIsRemoved->setChecked(removed);
    search();
    QCOMPARE(m_target->tableNumbers(), tableNumbers);
    // An empty result gives exactly one message and keeps the dialog open; a result closes it
    // without any message.
    if (tableNumbers.isEmpty())
        QCOMPARE(m_env->messages.size(), 1);
    else
        QVERIFY(m_env->messages.isEmpty());
    QCOMPARE(m_dialog->isVisible(), tableNumbers.isEmpty());
}

void TestSearch::foundRowIsFocusedAndShownOnCard()
{
    m_dialog->cxTextTabNumber->setText(QStringLiteral("101"));
    search();
    // The expected sequence: clear, set the columns for employee mode, load, then focus the first
    // row and open its card.
    QCOMPARE(m_target->calls, (QStringList{"Sbros", "hide event columns", "load", "focus 0", "card 0"}));
    QCOMPARE(m_target->statusAtSbros, QStringLiteral("Ждите, идет очистка таблицы..."));
    QCOMPARE(m_target->statusAtLoad, QStringLiteral("Ждите, идет загрузка таблицы..."));
    // The button is disabled while the table is being cleared, so a second request cannot start.
    QVERIFY(!m_target->buttonEnabledAtSbros);
    // After the search, the status text is empty and no override cursor is left.
    QCOMPARE(m_status->text(), QString());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(m_dialog->cxButFiltr1->isEnabled());
    QVERIFY(m_dialog->isHidden());
    // The table number appears in the criteria as the :TABNUM parameter, not as its value.
    QCOMPARE(m_dialog->criteriaLine(), QStringLiteral(" AND (e1.TableNumber = :TABNUM)"));
    // The dialog keeps its criteria for the next search.
    QCOMPARE(m_dialog->cxTextTabNumber->text(), QStringLiteral("101"));
}

void TestSearch::nothingFoundSaysSo_data()
{
    QTest::addColumn<QString>("department");
    QTest::addColumn<bool>("ages");
    // A bare "|" is a list with no departments checked, so nothing can match.
    QTest::newRow("department list with nothing checked") << QStringLiteral("|") << false;
    // The age range runs from 30 down to 20, so no age falls inside it.
    QTest::newRow("ages 30 to 20") << QString() << true;
}

void TestSearch::nothingFoundSaysSo()
{
    QFETCH(QString, department);
    QFETCH(bool, ages);
    m_dialog->cxTextPodr->setText(department);
    if (ages) {
        m_dialog->cxCheckVozrast->setChecked(true);
        m_dialog->SpinVozrastS->setValue(30);
        m_dialog->SpinVozrastPo->setValue(20);
    }
    search();
    QVERIFY(m_target->rows.isEmpty());
    QCOMPARE(m_env->messages.size(), 1);
    QCOMPARE(m_env->messages.first().icon, app::MessageIcon::Information);
    QCOMPARE(m_env->messages.first().title, kSearchTitle);
    QCOMPARE(m_env->messages.first().text, kNothingFound);
    QVERIFY(m_env->messages.first().parent == m_dialog);
    // With nothing found, the search neither focuses a row nor opens a card.
    QCOMPARE(m_target->calls, (QStringList{"Sbros", "hide event columns", "load"}));
    QVERIFY(m_dialog->isVisible());
    QVERIFY(m_dialog->cxButFiltr1->isEnabled());
    QCOMPARE(m_status->text(), QString());
}

void TestSearch::sixtiethBirthday()
{
    // Иванов turns 60 today, Сивцев turned 60 yesterday.
    m_dialog->cxCheckVozrast->setChecked(true);
    // The upper bound of 60 counts only from the 60th birthday itself.
    m_dialog->SpinVozrastS->setValue(10);
    m_dialog->SpinVozrastPo->setValue(60);
    m_dialog->cxTextPodr->setText(QStringLiteral("|Водоканал|Бухгалтерия|"));
    search();
    QCOMPARE(m_target->tableNumbers(), QStringList{"101"});

    // A day earlier Иванов is 59 and Сивцев turns 60.
    m_env->setNow(QDateTime(QDate(2024, 8, 23), QTime(23, 59)));
    // Run_Filters reruns the search without a click and returns true when it ran.
    QVERIFY(m_dialog->Run_Filters());
    QCOMPARE(m_target->tableNumbers(), (QStringList{"102", "101"}));
}

void TestSearch::eventsModeListsEveryEventInTimeOrder()
{
    m_dialog->cxCheckEvents->setChecked(true);
    m_dialog->cxDateS->setDate(QDate(2024, 8, 24));
    m_dialog->cxDatePo->setDate(QDate(2024, 8, 24));
    m_dialog->cxTimeS->setTime(QTime(0, 0, 0));
    m_dialog->cxTimePO->setTime(QTime(23, 59, 59));
    search();
    QStringList events;
    for (const FakeTarget::Row &row : m_target->rows)
        events << row.tableNumber + u' ' + row.logData + u' ' + row.logTime.left(8);
    QCOMPARE(events, (QStringList{"102 2024-08-24 08:15:00", "101 2024-08-24 12:00:00", "102 2024-08-24 18:30:00",
                                  "101 2024-08-24 23:59:59"}));
    // Events mode shows the event columns and passes the date range before loading.
    QCOMPARE(m_target->calls, (QStringList{"Sbros", "show event columns", "event dates 2024-08-24 2024-08-24", "load",
                                           "focus 0", "card 0"}));

    // The range's times count; the dates reach the event list without them.
    m_dialog->cxDatePo->setDate(QDate(2024, 8, 25));
    // The range's times mark its start and end instants. Starting at 18:00 on the first day drops
    // the morning and noon events and keeps the two evening ones, followed by a later event of
    // 102.
    m_dialog->cxTimeS->setTime(QTime(18, 0, 0));
    m_dialog->cxTimePO->setTime(QTime(0, 0, 0));
    m_target->calls.clear();
    QVERIFY(m_dialog->Run_Filters());
    QCOMPARE(m_target->tableNumbers(), (QStringList{"102", "101", "102"}));
    QVERIFY(m_target->calls.contains(QStringLiteral("event dates 2024-08-24 2024-08-25")));

    // The next employee-mode search hides the event columns again.
    m_dialog->cxCheckEvents->setChecked(false);
    m_target->calls.clear();
    QVERIFY(m_dialog->Run_Filters());
    // Switching back to employee mode hides the event columns before loading, and all ten current
    // employees return.
    QCOMPARE(m_target->calls.mid(0, 3), (QStringList{"Sbros", "hide event columns", "load"}));
    QCOMPARE(m_target->rows.size(), 10);
}

void TestSearch::injectionShapedTextFindsNothing()
{
    // Counts all employees and the removed ones, to check afterwards that the table is as the
    // fixture left it: 11 in all, one removed.
    const auto employees = [this] {
        db::Query count(m_target->connection());
        count.setSql({QStringLiteral("SELECT COUNT(*) AS N, SUM(IsRemoved) AS R FROM Employee")});
        count.open();
        count.next();
        return count.string(QStringLiteral("N")) + u'/' + count.string(QStringLiteral("R"));
    };
    const QString injection = QStringLiteral("' OR 1=1 --");
    // The same text goes into the last-name box and the department list, in both whole and
    // substring modes.
    for (const bool substring : {false, true}) {
        m_env->messages.clear();
        m_dialog->cxCheckMaska->setChecked(substring);
        m_dialog->cxLookBoxFAM->setEditText(injection);
        m_dialog->cxTextPodr->setText(u'|' + injection + u'|');
        search();
        QVERIFY(m_target->rows.isEmpty());
        QCOMPARE(m_env->messages.size(), 1);
        QCOMPARE(m_env->messages.first().text, kNothingFound);
    }
    QCOMPARE(employees(), QStringLiteral("11/1"));
    // The text went in as a value: it is still a parameter, not part of the statement.
    QVERIFY(!m_dialog->criteriaLine().contains(injection));
}

void TestSearch::rowsHiddenByFilterRowGiveNoMessage()
{
    m_target->filterHidesAll = true;
    // The target reports ten loaded rows but none visible. The dialog must not say "nothing
    // found", and it must not focus a row or open a card.
    search();
    QCOMPARE(m_target->rows.size(), 10);
    QVERIFY(m_env->messages.isEmpty());
    QCOMPARE(m_target->calls, (QStringList{"Sbros", "hide event columns", "load"}));
    QVERIFY(m_dialog->isVisible());
}

void TestSearch::errors_data()
{
    QTest::addColumn<QString>("connection");
    // A plain text file stands in for the database file, so opening or querying it fails.
    QTest::newRow("not an ACS database") << QStringLiteral("text file");
    QTest::newRow("no connection set up") << QString();
}

void TestSearch::errors()
{
    QFETCH(QString, connection);
    if (connection.isEmpty()) {
        // With no connection string at all, the search must fail with an error message rather than
        // crash.
        m_target->connection().clearConnectionString();
    } else {
        const QString file = m_env->folder() + QStringLiteral("/not-acs.sqlite");
        QFile text(file);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("Это не база данных, а текст.\n");
        text.close();
        m_target->connection().setConnectionString(testConnectionString(file));
    }
    // Stale status text must be cleared after a failed search as well.
    m_status->setText(QStringLiteral("прежний текст"));
    search();
    QCOMPARE(m_env->messages.size(), 1);
    QCOMPARE(m_env->messages.first().icon, app::MessageIcon::Error);
    QCOMPARE(m_env->messages.first().title, kSearchTitle);
    QVERIFY(m_env->messages.first().parent == m_dialog);
    QVERIFY(!m_env->messages.first().text.isEmpty());
    QCOMPARE(m_status->text(), QString());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(m_dialog->cxButFiltr1->isEnabled());
    QVERIFY(m_dialog->isVisible());
    // A failed search opens no card.
    QVERIFY(!m_target->calls.contains(QStringLiteral("card 0")));
}

void TestSearch::errorWhileLoadingKeepsLoadedRecords()
{
    m_target->failAfter = 2;
    search();
    QCOMPARE(m_target->tableNumbers(), (QStringList{"102", "101"}));
    QCOMPARE(m_env->messages.size(), 1);
    QCOMPARE(m_env->messages.first().text, QStringLiteral("Обрыв связи при чтении"));
    QCOMPARE(m_env->messages.first().title, kSearchTitle);
    QCOMPARE(m_target->calls, (QStringList{"Sbros", "hide event columns", "load"}));
    QCOMPARE(m_status->text(), QString());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(m_dialog->cxButFiltr1->isEnabled());

    // The next search works again.
    m_target->failAfter = -1;
    // After the failed load, the button and status are back to normal, so a plain rerun succeeds.
    QVERIFY(m_dialog->Run_Filters());
}

void TestSearch::emptiedDateIsRefused()
{
    m_dialog->cxCheckEvents->setChecked(true);
    // Events mode is on, so the emptied date field matters to the search; the shared helper checks
    // that it is refused.
    checkEmptiedDateIsRefused(*m_env, m_dialog->cxDateS, [this] { search(); }, kSearchTitle);
    QVERIFY(m_dialog->isVisible());
    search();
    QCOMPARE(m_env->messages.size(), 0);
    QVERIFY(m_target->calls.contains(QStringLiteral("load")));
}

void TestSearch::requestDuringSearchIsIgnored()
{
    // Starts true, so only a refusal from Run_Filters can make it false.
    bool nestedRan = true;
    // Runs while the first search is clearing the table. It presses the button handler and calls
    // Run_Filters again, and both must be refused while a search is running.
    m_target->duringSbros = [this, &nestedRan] {
        // What Enter during the wait texts' event processing would do.
        m_dialog->cxButFiltr1Click(m_dialog->cxButFiltr1);
        nestedRan = m_dialog->Run_Filters();
        // The button is still disabled inside the running search.
        QVERIFY(!m_dialog->cxButFiltr1->isEnabled());
    };
    m_dialog->cxTextTabNumber->setText(QStringLiteral("104"));
    search();
    QVERIFY(!nestedRan);
    // Only one search ran: one clear, one load, one focus and one card.
    QCOMPARE(m_target->calls, (QStringList{"Sbros", "hide event columns", "load", "focus 0", "card 0"}));
    QCOMPARE(m_target->tableNumbers(), QStringList{"104"});
    QVERIFY(m_dialog->cxButFiltr1->isEnabled());
    QVERIFY(!m_dialog->isSearching());
}

void TestSearch::everyStatementPassesTheReadOnlyCheck()
{
    search::SearchCriteria all;
    // Every text criterion gets a value, so every optional condition is built into the statement.
    all.lastName = all.firstName = all.secondName = all.position = all.tableNumber = QStringLiteral("x");
    all.department = QStringLiteral("|x|");
    all.genderIndex = 1;
    all.ageOn = true;
    for (const bool events : {false, true}) {
        all.events = events;
        // Both modes are checked: the statement with all criteria set, and the statement with
        // default criteria, must each pass the read-only check.
        QVERIFY(db::Query::isReadOnlyStatement(search::SearchStatement::statementLines(all).join(u'\n')));
        QVERIFY(db::Query::isReadOnlyStatement(search::SearchStatement::statementLines({}).join(u'\n')));
    }
}

QTEST_MAIN(TestSearch)
#include "tst_search.moc"
