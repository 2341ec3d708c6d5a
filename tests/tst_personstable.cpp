// ctest-label: core
// The result table's records and displayed rows: loading an answer, sorting, the quick filter, the
// column filters, and the row/record mapping they leave behind.
#include "app/Error.h"
#include "browser/PersonsView.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Query.h"
#include "support/AcsFixture.h"
#include "support/ProgramStatements.h"
#include "support/TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using browser::PersonsColumn;
using C = browser::PersonsColumn;

namespace {

// Builds a braced GUID whose last group is n in decimal, zero-padded to 12 digits, so guid(2)
// gives {00000000-0000-0000-0000-000000000002}, the id kSite gives Ёлкин; tests compare Id cells
// against it.
QString guid(int n)
{
    return QStringLiteral("{00000000-0000-0000-0000-%1}").arg(n, 12, 10, QLatin1Char('0'));
}

// Five employees of one department; sorted by a reader: елисеев, Ёлкин, Жуков, ИВАНОВА, Яковлев.
// Ёлкин has nothing but names (every nullable field NULL); ИВАНОВА's table number is the only "7777".
const char *const kSite = R"(
INSERT INTO EmployeeGroup (_id, Name, ParentID, IsAccessLevelsInherited) VALUES
    ('{00000000-0000-0000-0000-0000000000A1}', 'Цех', NULL, 1);
INSERT INTO EmployeePosition (_id, Name) VALUES ('{00000000-0000-0000-0000-0000000000B1}', 'Инженер');
INSERT INTO Employee (_id, LastName, FirstName, SecondName, PassportDateOfBirth, TableNumber, CreationDateTime,
                      ModificationDateTime, IsLocked, IsRemoved, EmployeeGroupID, EmployeePositionID) VALUES
    ('{00000000-0000-0000-0000-000000000001}', 'Жуков', 'Глеб', 'Ильич', '1990-05-06 13:45:00.000', '101',
     '2023-12-01 08:00:00.000', '2024-01-15 09:30:00.000', 1, 0,
     '{00000000-0000-0000-0000-0000000000A1}', '{00000000-0000-0000-0000-0000000000B1}'),
    ('{00000000-0000-0000-0000-000000000002}', 'Ёлкин', 'Ефим', 'Петрович', NULL, NULL,
     NULL, NULL, NULL, 0, '{00000000-0000-0000-0000-0000000000A1}', NULL),
    ('{00000000-0000-0000-0000-000000000003}', 'елисеев', 'Пётр', 'Ёсипович', '1985-11-30 00:00:00.000', '103',
     '2024-01-15 10:00:00.000', '2024-02-01 00:00:00.000', 0, 0,
     '{00000000-0000-0000-0000-0000000000A1}', '{00000000-0000-0000-0000-0000000000B1}'),
    ('{00000000-0000-0000-0000-000000000004}', 'ИВАНОВА', 'Анна', 'Сергеевна', '1970-01-02 00:00:00.000', '7777',
     '2022-06-01 00:00:00.000', '2022-06-01 00:00:00.000', 0, 0,
     '{00000000-0000-0000-0000-0000000000A1}', '{00000000-0000-0000-0000-0000000000B1}'),
    ('{00000000-0000-0000-0000-000000000005}', 'Яковлев', 'Иван', 'Иванович', '2000-02-29 00:00:00.000', '105',
     '2024-03-01 00:00:00.000', '2024-03-01 00:00:00.000', 0, 0,
     '{00000000-0000-0000-0000-0000000000A1}', '{00000000-0000-0000-0000-0000000000B1}');
INSERT INTO Property (_idResource, PropertyName, Value) VALUES
    ('{00000000-0000-0000-0000-0000000000D1}', 'Name', 'Турникет 1 (вход)');
INSERT INTO Log (_id, DateTime, Message, Details, EmployeeID, DriverID) VALUES
    (1, '2024-03-01 08:15:30.250', 'Вход', 'Карта 11', '{00000000-0000-0000-0000-000000000002}',
     '{00000000-0000-0000-0000-0000000000D1}'),
    (2, '2024-03-01 08:15:31.000', 'Вход', 'Карта 12', '{00000000-0000-0000-0000-000000000001}',
     '{00000000-0000-0000-0000-0000000000D1}'),
    (3, '2024-03-02 17:40:00.000', 'Выход', 'Карта 11', '{00000000-0000-0000-0000-000000000002}',
     '{00000000-0000-0000-0000-0000000000D1}');
)";

// The search statement of either mode with no criterion.
QStringList searchStatement(bool events)
{
    // The second argument is an empty criterion set; load() then binds the IsRemoved parameter the
    // statement takes.
    return statements::employeeSearch(events, {});
}

// One answer row written as literals: every field of the search's answer, each overridable.
QString literalRow(const QHash<QString, QString> &overrides)
{
    // A list of pairs rather than a hash keeps the field order fixed, which UNION ALL needs
    // because it matches columns by position: every row loadLiteral joins must list the same
    // fields in the same order.
    const QList<std::pair<QString, QString>> defaults{{"_id", "'" + guid(1) + "'"},
                                                      {"LastName", "'Жуков'"},
                                                      {"FirstName", "'Глеб'"},
                                                      {"SecondName", "'Ильич'"},
                                                      {"ResidentialAddress", "NULL"},
                                                      {"PassportDateOfBirth", "NULL"},
                                                      {"TableNumber", "'101'"},
                                                      {"Comment", "NULL"},
                                                      {"IsAccessLevelsInherited", "1"},
                                                      {"CreationDateTime", "NULL"},
                                                      {"ModificationDateTime", "NULL"},
                                                      {"IsLocked", "0"},
                                                      {"EmployeeGroupID", "'g'"},
                                                      {"EmpGroup", "'Цех'"},
                                                      {"PARENTID", "NULL"},
                                                      {"IsGROUPAccessLevelsInherited", "0"},
                                                      {"EmpPosition", "NULL"},
                                                      {"Vozrast", "NULL"},
                                                      {"PAUL", "'М'"},
                                                      {"LogData", "'2024-03-01'"},
                                                      {"LogTime", "'08:00:00.000'"},
                                                      {"Message", "'Вход'"},
                                                      {"Details", "''"},
                                                      {"Turniket", "'Т1'"}};
    QStringList fields;
    // Walks the defaults only, so an override replaces a literal by field name and keeps its
    // place; a key that names no default is ignored. For example, {{"IsLocked", "1"}} yields "...
    // 1 AS IsLocked ..." where the default gives "0 AS IsLocked".
    for (const auto &[name, value] : defaults)
        fields << overrides.value(name, value) + " AS " + name;
    // A SELECT with no FROM yields exactly one row built from the literals.
    return "SELECT " + fields.join(", ");
}

} // namespace

// Each private slot is one QtTest case; init() runs before each, so every case starts with a fresh
// table and view over the one fixture database opened in initTestCase().
class TestPersonsTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void employeeModeConvertsAsTheColumnsSay();
    void eventsModeSharesEmployeeCellsBetweenRows();
    void rowsOfOneIdWithOtherCellsStaySeparate();
    void badValueStopsTheLoadKeepingEarlierRows();
    void sortsAsAReaderExpects_data();
    void sortsAsAReaderExpects();
    void quickFilter_data();
    void quickFilter();
    void filtersCombine();
    void rowsAndRecordsMapBothWays();

private:
    // Loads an answer into the view.
    void load(bool events);
    // Loads literal rows joined into one query and does not check progress, unlike load().
    void loadLiteral(const QStringList &rows);
    // Texts of one column in displayed row order, i.e. after the view's sort and filters.
    QStringList shown(PersonsColumn column) const;
    // Record index of the first record with that last name, searched in load order; -1 when none
    // matches.
    int recordOf(const QString &lastName) const;

    // Environment and connection live for the whole run; table, view and tester are rebuilt per
    // case in init().
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<db::Connection> m_connection;
    std::unique_ptr<browser::PersonsTable> m_table;
    std::unique_ptr<browser::PersonsView> m_view;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// The fixture file is written once, from kSite, and the connection is opened once; cases only read
// it.
void TestPersonsTable::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    const QString file = createAcsFixture(m_env->folder() + "/acs.sqlite", {QString::fromUtf8(kSite)});
    m_connection = std::make_unique<db::Connection>();
    m_connection->setConnectionString(db::sqliteConnectionString(file));
    m_connection->open();
}

void TestPersonsTable::init()
{
    // A fixed "now" makes ages and employee mode's event date deterministic: Жуков, born 6 May
    // 1990, is 34 on 24 Aug 2024.
    m_env->setNow(QDateTime(QDate(2024, 8, 24), QTime(9, 5, 7)));
    // The tester watches the view and the view is built on *m_table, so both go before the table
    // is replaced, leaving neither to outlive what it was built on.
    m_tester.reset();
    m_view.reset();
    m_table = std::make_unique<browser::PersonsTable>();
    m_view = std::make_unique<browser::PersonsView>(*m_table);
    // QtTest reporting turns any model-consistency breach the tester sees during a case into a
    // failure of that case.
    m_tester = std::make_unique<QAbstractItemModelTester>(m_view.get(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestPersonsTable::load(bool events)
{
    db::Query query(*m_connection);
    query.setSql(searchStatement(events));
    // Removed employees are left out of the answer.
    query.setParam(QStringLiteral("IsRemoved"), false);
    query.open();
    m_view->clearRecords();
    QList<int> progress;
    // The callback collects each progress report; the checks below require at least one report,
    // the last equal to the final record count.
    m_view->loadRecords(query, [&](int rows) { progress << rows; });
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last(), m_table->recordCount());
}

void TestPersonsTable::loadLiteral(const QStringList &rows)
{
    db::Query query(*m_connection);
    // UNION ALL, not UNION, so identical literal rows stay separate rows of the answer.
    query.setSql({rows.join(QStringLiteral(" UNION ALL "))});
    query.open();
    m_view->clearRecords();
    // No progress callback is passed here.
    m_view->loadRecords(query);
}

QStringList TestPersonsTable::shown(PersonsColumn column) const
{
    QStringList texts;
    // Counts rows of the view, not records of the table, so filtered-out records are absent.
    for (int row = 0; row < m_view->rowCount(); ++row)
        texts << m_view->displayText(row, column);
    return texts;
}

int TestPersonsTable::recordOf(const QString &lastName) const
{
    // Records are in load order, independent of the view's sort.
    for (int record = 0; record < m_table->recordCount(); ++record) {
        if (m_table->value(record, C::LastName).toString() == lastName)
            return record;
    }
    return -1;
}

void TestPersonsTable::employeeModeConvertsAsTheColumnsSay()
{
    load(false);
    QCOMPARE(m_table->recordCount(), 5);
    const QLocale locale = QLocale::system();
    // The date-time that NULL date-times become, checked below for Ёлкин.
    const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));

    const int zhukov = recordOf(QStringLiteral("Жуков"));
    const int yolkin = recordOf(QStringLiteral("Ёлкин"));
    QVERIFY(zhukov >= 0 && yolkin >= 0);
    // Employee mode orders by name within the department: the record index counts in that order.
    for (int record = 0; record < 5; ++record)
        QCOMPARE(m_table->value(record, C::RecordIndex), QVariant(record));

    QCOMPARE(m_table->value(zhukov, C::Id), QVariant(guid(1)));
    // The birth date becomes text: the locale's short date, a space, then its short time, so 13:45
    // stays visible.
    QCOMPARE(m_table->value(zhukov, C::DateOfBirth).toString(),
             locale.toString(QDate(1990, 5, 6), QLocale::ShortFormat) + ' ' +
                 locale.toString(QTime(13, 45), QLocale::ShortFormat));
    QCOMPARE(m_table->value(zhukov, C::TimeCreat), QVariant(QDateTime(QDate(2023, 12, 1), QTime(8, 0))));
    QCOMPARE(m_table->value(zhukov, C::IsLocked), QVariant(true));
    QCOMPARE(m_table->value(zhukov, C::Vozrast).toInt(), 34);
    QCOMPARE(m_table->value(zhukov, C::Paul), QVariant(QStringLiteral("М")));
    QCOMPARE(m_table->value(zhukov, C::EmpPosition), QVariant(QStringLiteral("Инженер")));
    QCOMPARE(m_table->value(zhukov, C::GroupAccLevInherit).toInt(), 1);
    // Employee mode: the event date is the database's today, the event texts empty.
    QCOMPARE(m_table->value(zhukov, C::Data), QVariant(QDateTime(QDate(2024, 8, 24), QTime(0, 0))));
    QCOMPARE(m_table->value(zhukov, C::Message), QVariant(QString()));

    // NULLs: date-times become the zero date-time, IsLocked false, the birth date an empty text;
    // the other columns keep the null.
    QCOMPARE(m_table->value(yolkin, C::TimeCreat), QVariant(zero));
    QCOMPARE(m_table->value(yolkin, C::TimeEdit), QVariant(zero));
    QCOMPARE(m_table->value(yolkin, C::IsLocked), QVariant(false));
    const QVariant birth = m_table->value(yolkin, C::DateOfBirth);
    QVERIFY(!birth.isNull());
    QCOMPARE(birth.toString(), QString());
    // Each column that must stay null is checked, its name used as the failure message.
    for (const PersonsColumn column : {C::EmpPosition, C::TabNumber, C::Address, C::Comment, C::Vozrast, C::ParentID})
        QVERIFY2(m_table->value(yolkin, column).isNull(), browser::columnInfo(column).name);
    // The zero date-time is shown in the locale's short format, not as an empty cell.
    QCOMPARE(m_table->displayText(yolkin, C::TimeCreat), locale.toString(zero, QLocale::ShortFormat));
}

void TestPersonsTable::eventsModeSharesEmployeeCellsBetweenRows()
{
    // Events mode makes one record per Log row: three rows for two distinct employees.
    load(true);
    QCOMPARE(m_table->recordCount(), 3);
    QCOMPARE(m_table->personCount(), 2);
    // In time order: Ёлкин, Жуков, Ёлкин again.
    QCOMPARE(shown(C::LastName), QStringList({"Ёлкин", "Жуков", "Ёлкин"}));
    QCOMPARE(m_table->value(0, C::Data), QVariant(QDateTime(QDate(2024, 3, 1), QTime(0, 0))));
    // The event time carries the zero date with the time of day, milliseconds kept: 08:15:30.250.
    QCOMPARE(m_table->value(0, C::Time), QVariant(QDateTime(QDate(1899, 12, 30), QTime(8, 15, 30, 250))));
    QCOMPARE(m_table->value(2, C::Message), QVariant(QStringLiteral("Выход")));
    QCOMPARE(m_table->value(2, C::Details), QVariant(QStringLiteral("Карта 11")));
    // The turnstile name is the Name property of the Log row's DriverID.
    QCOMPARE(m_table->value(2, C::Turniket), QVariant(QStringLiteral("Турникет 1 (вход)")));
    QCOMPARE(m_table->value(2, C::RecordIndex), QVariant(2));
    QCOMPARE(m_table->value(2, C::Id), QVariant(guid(2)));
    // Data is displayed as a date only, without its midnight time.
    QCOMPARE(m_table->displayText(1, C::Data), QLocale::system().toString(QDate(2024, 3, 1), QLocale::ShortFormat));
}

void TestPersonsTable::rowsOfOneIdWithOtherCellsStaySeparate()
{
    // All five rows carry guid(1); rows 0 and 2 are identical, the rest differ in one field each,
    // and each still becomes its own row.
    loadLiteral({literalRow({}), literalRow({{"LastName", "'Жукова'"}}), literalRow({}),
                 literalRow({{"IsLocked", "1"}}), literalRow({{"CreationDateTime", "'2024-01-01 00:00:00.000'"}})});
    QCOMPARE(shown(C::LastName), QStringList({"Жуков", "Жукова", "Жуков", "Жуков", "Жуков"}));
    QCOMPARE(m_table->value(3, C::IsLocked), QVariant(true));
    QCOMPARE(m_table->value(2, C::IsLocked), QVariant(false));
    QCOMPARE(m_table->value(4, C::TimeCreat), QVariant(QDateTime(QDate(2024, 1, 1), QTime(0, 0))));
}

// Rows: default, id 'x', an unparseable creation time, default; the load throws at the third and
// the first two remain.
void TestPersonsTable::badValueStopsTheLoadKeepingEarlierRows()
{
    db::Query query(*m_connection);
    query.setSql({QStringList{literalRow({}), literalRow({{"_id", "'x'"}}),
                              literalRow({{"CreationDateTime", "'вчера'"}}), literalRow({})}
                      .join(QStringLiteral(" UNION ALL "))});
    query.open();
    QVERIFY_THROWS_EXCEPTION(velmora::Error, m_view->loadRecords(query));
    // An id that is not a GUID ('x') is accepted; only the date-time text stops the load.
    QCOMPARE(m_table->recordCount(), 2);
    QCOMPARE(m_view->rowCount(), 2);
    QCOMPARE(m_table->value(1, C::Id), QVariant(QStringLiteral("x")));
}

// Columns and orders are stored as ints and cast back in the test.
void TestPersonsTable::sortsAsAReaderExpects_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("lastNames");
    QTest::newRow("last name, Ё beside Е, case ignored")
        << int(C::LastName) << int(Qt::AscendingOrder)
        << QStringList{"елисеев", "Ёлкин", "Жуков", "ИВАНОВА", "Яковлев"};
    // Descending is the exact reverse of the ascending last-name order above.
    QTest::newRow("last name descending") << int(C::LastName) << int(Qt::DescendingOrder)
                                          << QStringList{"Яковлев", "ИВАНОВА", "Жуков", "Ёлкин", "елисеев"};
    // 1 Dec 2023 before 15 Jan 2024 whatever the short date format; NULL is the zero date-time.
    QTest::newRow("creation time by value") << int(C::TimeCreat) << int(Qt::AscendingOrder)
                                            << QStringList{"Ёлкин", "ИВАНОВА", "Жуков", "елисеев", "Яковлев"};
    // By date: Ёлкин's empty birth text first, then 1970, 1985, 1990, 2000.
    QTest::newRow("birth date by date, not by its text")
        << int(C::DateOfBirth) << int(Qt::AscendingOrder)
        << QStringList{"Ёлкин", "ИВАНОВА", "елисеев", "Жуков", "Яковлев"};
    // Ages on 24 Aug 2024: 54, 38, 34, 24 (Яковлев, born 29 Feb 2000), and Ёлкин's null last.
    QTest::newRow("age as a number") << int(C::Vozrast) << int(Qt::DescendingOrder)
                                     << QStringList{"ИВАНОВА", "елисеев", "Жуков", "Яковлев", "Ёлкин"};
    // The empty list stands for load order, filled from the table in the test.
    QTest::newRow("№: load order") << int(C::Num) << int(Qt::AscendingOrder) << QStringList{};
}

void TestPersonsTable::sortsAsAReaderExpects()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QStringList, lastNames);
    load(false);
    // For the № row the expectation is the records' own load order.
    if (lastNames.isEmpty()) {
        for (int record = 0; record < m_table->recordCount(); ++record)
            lastNames << m_table->displayText(record, C::LastName);
    }
    m_view->sort(column, Qt::SortOrder(order));
    QCOMPARE(shown(C::LastName), lastNames);
    // № numbers displayed rows 1..5 whatever the sort, so it never travels with the records.
    QCOMPARE(shown(C::Num), QStringList({"1", "2", "3", "4", "5"}));
}

void TestPersonsTable::quickFilter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("searchAlso");
    QTest::addColumn<QStringList>("lastNames");
    // Matches ИВАНОВА by last name and Яковлев by his first name Иван and patronymic Иванович.
    QTest::newRow("case ignored") << "иван" << QList<int>{} << QStringList{"ИВАНОВА", "Яковлев"};
    QTest::newRow("ё typed finds е") << "ёлис" << QList<int>{} << QStringList{"елисеев"};
    QTest::newRow("е typed finds ё") << "ЕЛК" << QList<int>{} << QStringList{"Ёлкин"};
    QTest::newRow("patronymic ё") << "есип" << QList<int>{} << QStringList{"елисеев"};
    // "7777" is only in TableNumber, a column not searched by default, so no row matches.
    QTest::newRow("only in a hidden column") << "7777" << QList<int>{} << QStringList{};
    QTest::newRow("that column shown") << "7777" << QList<int>{int(C::TabNumber)} << QStringList{"ИВАНОВА"};
    // № holds 1..5, yet no row matches: № is not searched, and the other digits sit in columns not
    // searched.
    QTest::newRow("№ is not searched") << "1" << QList<int>{} << QStringList{};
    // Details is an events-mode column, so this row loads events; "карта 12" matches "Карта 12"
    // regardless of case.
    QTest::newRow("event column shown") << "карта 12" << QList<int>{int(C::Details)} << QStringList{"Жуков"};
    // Empty text filters nothing: all three event rows in time order.
    QTest::newRow("empty shows all") << "" << QList<int>{} << QStringList{"Ёлкин", "Жуков", "Ёлкин"};
}

void TestPersonsTable::quickFilter()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, searchAlso);
    QFETCH(QStringList, lastNames);
    // Events mode is chosen when Details is searched or the text is empty; otherwise employee
    // mode.
    const bool events = searchAlso.contains(int(C::Details)) || text.isEmpty();
    load(events);
    for (const int column : searchAlso)
        m_view->setColumnSearched(PersonsColumn(column), true);
    QSignalSpy changed(m_view.get(), &browser::PersonsView::displayedRowsChanged);
    m_view->setQuickFilter(text);
    QCOMPARE(shown(C::LastName), lastNames);
    // The signal is checked only for non-empty text: one emission carrying the displayed row
    // count.
    if (!text.isEmpty()) {
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().at(0).toInt(), lastNames.size());
    }
}

void TestPersonsTable::filtersCombine()
{
    load(false);
    m_view->sort(int(C::LastName), Qt::AscendingOrder);
    // Quick filter and sort both apply to the five records.
    m_view->setQuickFilter(QStringLiteral("ва")); // ИВАНОВА, and Яковлев by his patronymic
    QCOMPARE(shown(C::LastName), QStringList({"ИВАНОВА", "Яковлев"}));
    // Value filter on a hidden column: 7777 and 101 keep ИВАНОВА and Жуков; ANDed with the quick
    // filter only ИВАНОВА remains.
    m_view->setValueFilter(C::TabNumber, {QStringLiteral("7777"), QStringLiteral("101")}); // a hidden column
    QCOMPARE(shown(C::LastName), QStringList({"ИВАНОВА"}));
    // Distinct texts ignore the filters and are sorted, Ёлкин's NULL table number as "".
    QCOMPARE(m_view->distinctTexts(C::TabNumber), QStringList({"", "101", "103", "105", "7777"}));

    // The filters stay over a new load and apply to the new rows.
    load(false);
    QCOMPARE(shown(C::LastName), QStringList({"ИВАНОВА"}));
    m_view->setQuickFilter(QString());
    // Without the quick filter the value filter alone keeps Жуков (101) and ИВАНОВА (7777), still
    // in last-name order.
    QCOMPARE(shown(C::LastName), QStringList({"Жуков", "ИВАНОВА"}));
    m_view->setColumnFilter(C::FirstName, QStringLiteral("АН")); // Анна, Иван
    // "АН" matches Анна and Иван regardless of case; ANDed with the value filter only ИВАНОВА
    // remains.
    QCOMPARE(shown(C::LastName), QStringList({"ИВАНОВА"}));
    m_view->clearValueFilter(C::TabNumber);
    // With the value filter gone, the column filter alone keeps ИВАНОВА and Яковлев.
    QCOMPARE(shown(C::LastName), QStringList({"ИВАНОВА", "Яковлев"}));
    m_view->setColumnFilter(C::FirstName, QString());
    // An empty column filter clears it, leaving no filter and all five rows.
    QCOMPARE(m_view->rowCount(), 5);
}

void TestPersonsTable::rowsAndRecordsMapBothWays()
{
    load(false);
    m_view->sort(int(C::LastName), Qt::DescendingOrder);
    // "е" also matches ё; every employee has one somewhere.
    m_view->setQuickFilter(QStringLiteral("е")); // елисеев, Ёлкин, Яковлев, Жуков (Глеб), ИВАНОВА (Сергеевна)
    // "ов" in the last name keeps Яковлев, ИВАНОВА and Жуков, shown in descending order.
    m_view->setColumnFilter(C::LastName, QStringLiteral("ов"));
    QCOMPARE(shown(C::LastName), QStringList({"Яковлев", "ИВАНОВА", "Жуков"}));
    for (int row = 0; row < m_view->rowCount(); ++row) {
        // recordOfRow and rowOfRecord must invert each other for every displayed row.
        const int record = m_view->recordOfRow(row);
        QCOMPARE(m_view->rowOfRecord(record), row);
        QCOMPARE(m_view->data(m_view->index(row, int(C::LastName))).toString(),
                 m_table->displayText(record, C::LastName));
        // Column 0's RecordIndexRole gives the record behind the row, whatever the sort.
        QCOMPARE(m_view->data(m_view->index(row, 0), browser::PersonsView::RecordIndexRole).toInt(), record);
    }
    // A record hidden by the filters has no row: -1.
    QCOMPARE(m_view->rowOfRecord(recordOf(QStringLiteral("Ёлкин"))), -1);
    // Record numbers outside 0..recordCount()-1 also give -1; 5 is one past the last of five
    // records.
    QCOMPARE(m_view->rowOfRecord(-1), -1);
    QCOMPARE(m_view->rowOfRecord(5), -1);
}

// Generates main(), which runs every private slot as a test case.
QTEST_MAIN(TestPersonsTable)
#include "tst_personstable.moc"
