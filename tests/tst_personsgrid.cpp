// ctest-label: gui
// The result table on screen: numbering and footer, the filter row, the column chooser and the focus
// hook that refills the card for the rows the operator reaches.
#include "app/Error.h"
#include "browser/PersonsColumnChooser.h"
#include "browser/PersonsFilterHeader.h"
#include "browser/PersonsGrid.h"
#include "browser/PersonsValueList.h"
#include "browser/PersonsView.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Query.h"
#include "support/TestDatabase.h"
#include "support/AcsFixture.h"
#include "support/TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

using browser::PersonsColumn;
using C = browser::PersonsColumn;

namespace {

// One answer row of the search as literals; the employee id follows the last name.
QString row(const QString &lastName, const QString &firstName, const QString &created = QStringLiteral("NULL"))
{
    // Each row is one SELECT of literals, later joined with UNION ALL. The last name doubles as
    // the braced _id, so each distinct name gives a distinct employee id. `created` goes in
    // unquoted, so callers pass NULL or a quoted literal.
    return QStringLiteral(
               "SELECT '{%1}' AS _id, '%1' AS LastName, '%2' AS FirstName, 'Ильич' AS SecondName, "
               "NULL AS ResidentialAddress, NULL AS PassportDateOfBirth, '1' AS TableNumber, NULL AS Comment, "
               "1 AS IsAccessLevelsInherited, %3 AS CreationDateTime, NULL AS ModificationDateTime, 0 AS IsLocked, "
               "'g' AS EmployeeGroupID, 'Цех' AS EmpGroup, NULL AS PARENTID, 0 AS IsGROUPAccessLevelsInherited, "
               "NULL AS EmpPosition, NULL AS Vozrast, 'М' AS PAUL, '2024-03-01' AS LogData, "
               "'08:00:00.000' AS LogTime, 'Вход' AS Message, '' AS Details, 'Т1' AS Turniket")
        .arg(lastName, firstName, created);
}

// Maps columns to their display captions in the same order, for comparing with the chooser's list.
QStringList captions(const QList<PersonsColumn> &columns)
{
    QStringList list;
    for (const PersonsColumn column : columns)
        list << browser::columnInfo(column).caption;
    return list;
}

} // namespace

// Each slot gets a fresh, shown grid from init and loses it in cleanup, while the connection
// opened once in initTestCase is shared. A QAbstractItemModelTester watches the grid's model for
// the whole of each slot.
class TestPersonsGrid : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void sortingRenumbersAndTheFooterCounts();
    void filterRowAppearsWithTheFirstLoadAndKeepsItsFilters();
    void columnChooserOffersTheRightColumns();
    void operatorFocusChangesRunTheHook();
    void captionsAreWhole();

private:
    void load(const QStringList &rows);
    QStringList shown(PersonsColumn column) const;

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<db::Connection> m_connection;
    std::unique_ptr<browser::PersonsGrid> m_grid;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestPersonsGrid::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    // The fixture needs no extra rows, because the statements built by `row` select literals only
    // and read no table.
    const QString file = createAcsFixture(m_env->folder() + "/acs.sqlite");
    m_connection = std::make_unique<db::Connection>();
    m_connection->setConnectionString(testConnectionString(file));
    m_connection->open();
}

void TestPersonsGrid::init()
{
    // A new grid per slot keeps sort order, filters and column choices from carrying over from one
    // slot to the next.
    m_grid = std::make_unique<browser::PersonsGrid>();
    // Problems in the model's signals and indexes are reported as failures of the running slot.
    m_tester = std::make_unique<QAbstractItemModelTester>(&m_grid->view(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_grid->resize(900, 300);
    m_grid->show();
    // Waiting for exposure gives the header and viewport real geometry before positions are read
    // and clicks are sent.
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
}

void TestPersonsGrid::cleanup()
{
    // The tester goes first because it refers to the model, which the grid owns.
    m_tester.reset();
    m_grid.reset();
}

// All rows go in one statement. The grid is cleared first so only these rows remain, while its
// filters stay as they were.
void TestPersonsGrid::load(const QStringList &rows)
{
    db::Query query(*m_connection);
    query.setSql({rows.join(QStringLiteral(" UNION ALL "))});
    query.open();
    m_grid->clearRecords();
    m_grid->loadRecords(query);
}

// Reads the given column's text for each row in displayed order, that is, after sorting and
// filtering.
QStringList TestPersonsGrid::shown(PersonsColumn column) const
{
    QStringList texts;
    for (int r = 0; r < m_grid->view().rowCount(); ++r)
        texts << m_grid->view().data(m_grid->view().index(r, int(column))).toString();
    return texts;
}

void TestPersonsGrid::sortingRenumbersAndTheFooterCounts()
{
    // Before any load, the footer shows 0 in both its text and its accessible name.
    QLabel *footer = m_grid->footerCount();
    QCOMPARE(footer->text(), QStringLiteral("0"));
    QVERIFY(footer->accessibleName().contains(QStringLiteral("0")));
    QVERIFY(!footer->accessibleDescription().isEmpty());

    load({row("Жуков", "Глеб"), row("Ёлкин", "Ефим"), row("Елисеев", "Пётр")});
    QCOMPARE(footer->text(), QStringLiteral("3"));
    QVERIFY(footer->accessibleName().contains(QStringLiteral("3")));

    // A click on the header sorts; another reverses. "№" numbers the rows as displayed.
    QHeaderView *header = m_grid->horizontalHeader();
    // Clicks the middle of the column's header section, in its top quarter.
    const auto clickHeader = [&](PersonsColumn column) {
        const int x = header->sectionViewportPosition(int(column)) + header->sectionSize(int(column)) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 4));
    };
    clickHeader(C::LastName);
    // Ascending order places Е before Ё before Ж. The № column still numbers 1 to 3 by display
    // position, not by record.
    QCOMPARE(shown(C::LastName), QStringList({"Елисеев", "Ёлкин", "Жуков"}));
    QCOMPARE(shown(C::Num), QStringList({"1", "2", "3"}));
    clickHeader(C::LastName);
    QCOMPARE(shown(C::LastName), QStringList({"Жуков", "Ёлкин", "Елисеев"}));
    QCOMPARE(shown(C::Num), QStringList({"1", "2", "3"}));
    QCOMPARE(footer->text(), QStringLiteral("3"));

    // The count follows the filters and stands under "Фамилия" wherever that column goes.
    m_grid->setQuickFilter(QStringLiteral("ёл"));
    // Only Ёлкин and Елисеев remain, so the quick filter ignores case and lets ё match е.
    QCOMPARE(footer->text(), QStringLiteral("2"));
    // The footer must start where LastName starts in the viewport and be exactly as wide as that
    // column.
    const auto footerUnderLastName = [&] {
        const int x = m_grid->viewport()->geometry().left() + m_grid->columnViewportPosition(int(C::LastName));
        return footer->geometry().left() == x && footer->width() == m_grid->columnWidth(int(C::LastName));
    };
    QVERIFY(footerUnderLastName());
    // Moving LastName to the last visual position, then widening it, must carry the footer along
    // both times.
    header->moveSection(header->visualIndex(int(C::LastName)), header->count() - 1);
    m_grid->setColumnWidth(int(C::LastName), 200);
    QVERIFY(footerUnderLastName());

    // Clearing the rows brings the count back to 0.
    m_grid->clearRecords();
    QCOMPARE(footer->text(), QStringLiteral("0"));
}

void TestPersonsGrid::filterRowAppearsWithTheFirstLoadAndKeepsItsFilters()
{
    browser::PersonsFilterHeader *header = m_grid->filterHeader();
    // Found by object name, before any rows exist.
    auto *filter = m_grid->findChild<QLineEdit *>(QStringLiteral("cxGrid1TabPersonsColLastNameFilter"));
    QVERIFY(filter);
    QVERIFY(!filter->accessibleName().isEmpty());
    QVERIFY(!m_grid->isFilterRowShown());
    QVERIFY(!filter->isVisible());
    // The header height without the filter row, for comparison once the row appears.
    const int plainHeight = header->height();

    // Hidden while loading, shown afterwards.
    db::Query query(*m_connection);
    query.setSql(
        {QStringList{row("Иванов", "Иван"), row("Сивцев", "Андрей"), row("Петров", "Пётр")}.join(" UNION ALL ")});
    query.open();
    bool shownWhileLoading = true;
    // The callback runs during the load, so it sees whether the filter row is shown at that
    // moment.
    m_grid->loadRecords(query, [&](int) { shownWhileLoading = m_grid->isFilterRowShown(); });
    QVERIFY(!shownWhileLoading);
    QVERIFY(m_grid->isFilterRowShown());
    QVERIFY(filter->isVisible());
    QVERIFY(header->height() > plainHeight);
    // The LastName editor lines up with the left edge of its column.
    QCOMPARE(filter->geometry().left(), header->sectionViewportPosition(int(C::LastName)));

    // QTRY_COMPARE waits, since the typed filter may be applied after the key events.
    typeText(filter, QStringLiteral("ив"));
    QTRY_COMPARE(m_grid->displayedRowCount(), 2);
    QCOMPARE(shown(C::LastName), QStringList({"Иванов", "Сивцев"}));

    // A header's list of values, opened from its context menu, narrows the rows further.
    const QPoint firstName(header->sectionViewportPosition(int(C::FirstName)) + 5, 5);
    // The event goes straight to the header viewport, 5 px inside the FirstName section, with the
    // matching global position.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, firstName, header->viewport()->mapToGlobal(firstName));
    QApplication::sendEvent(header->viewport(), &menu);
    auto *popup = m_grid->findChild<browser::PersonsValueList *>();
    QVERIFY(popup);
    QStringList values;
    for (int i = 0; i < popup->list()->count(); ++i)
        values << popup->list()->item(i)->text();
    // The list holds each first name once, sorted. It includes Пётр, whose row the text filter
    // already hides, so the list is built from all loaded rows.
    QCOMPARE(values, QStringList({"Андрей", "Иван", "Пётр"}));
    // Unchecking Андрей and accepting hides Сивцев, leaving only Иванов.
    popup->list()->item(0)->setCheckState(Qt::Unchecked);
    popup->accept();
    QCOMPARE(shown(C::LastName), QStringList({"Иванов"}));
    // The value filter is cleared, so only the text filter is left for the next load.
    m_grid->view().clearValueFilter(C::FirstName);

    // A new load keeps the filter and applies it to the new rows; so does a failed one.
    load({row("Ивлев", "Олег"), row("Жуков", "Глеб")});
    // The text filter survives the reload and hides Жуков; the footer counts the single row shown.
    QCOMPARE(filter->text(), QStringLiteral("ив"));
    QCOMPARE(shown(C::LastName), QStringList({"Ивлев"}));
    QCOMPARE(m_grid->footerCount()->text(), QStringLiteral("1"));

    m_grid->clearRecords();
    db::Query broken(*m_connection);
    // 'не дата' is not a date, so the second row's CreationDateTime fails to convert, while the
    // first row loads.
    broken.setSql({QStringList{row("Ивченко", "Ян"), row("Ивашов", "Ян", "'не дата'")}.join(" UNION ALL ")});
    broken.open();
    // The load throws, yet the filter row stays shown, updates are enabled again, and the row
    // loaded before the bad one is kept. The bad row is not kept, even though it matches 'ив'.
    QVERIFY_THROWS_EXCEPTION(velmora::Error, m_grid->loadRecords(broken));
    QVERIFY(m_grid->isFilterRowShown());
    QVERIFY(m_grid->updatesEnabled());
    QCOMPARE(shown(C::LastName), QStringList({"Ивченко"}));
}

void TestPersonsGrid::columnChooserOffersTheRightColumns()
{
    const QStringList employeeMode{"№",
                                   "Код сотрудника (ID)",
                                   "Фамилия",
                                   "Имя",
                                   "Отчетсво",
                                   "Дата рождения",
                                   "Пол",
                                   "Адрес проживания",
                                   "Таб. номер",
                                   "Подразделение",
                                   "Должность",
                                   "Комментарии",
                                   "Время создания",
                                   "Время изменения",
                                   "Заблокирован",
                                   "Возраст"};
    // In event mode, five event columns follow the ID column, then come the employee captions from
    // Фамилия on.
    const QStringList eventsMode =
        QStringList{"№", "Код сотрудника (ID)", "Дата", "Время", "Событие", "Детали", "Имя устройства"} +
        employeeMode.mid(2);
    // Opens the chooser's list and returns its item texts; if there is no list, the result is
    // empty.
    const auto listed = [&] {
        m_grid->columnChooser()->openList();
        QListWidget *list = m_grid->columnChooser()->list();
        QStringList texts;
        for (int i = 0; list && i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    };
    // The offered columns and the chooser show the same captions in the same order.
    QCOMPARE(captions(m_grid->offeredColumns()), employeeMode);
    QCOMPARE(listed(), employeeMode);

    // Switching the event columns on and off changes both the chooser's list and whether Message
    // is shown.
    m_grid->setEventColumnsShown(true);
    QCOMPARE(listed(), eventsMode);
    QVERIFY(m_grid->isColumnShown(C::Message));
    m_grid->setEventColumnsShown(false);
    QCOMPARE(listed(), employeeMode);
    QVERIFY(!m_grid->isColumnShown(C::Message));

    // Ticking a column shows it, and the quick filter then searches it.
    load({row("Жуков", "Глеб", "'2024-01-15 09:30:00.000'")});
    // No row shows, because the quick filter searches only shown columns and none of this row's
    // shown columns contains '1'.
    m_grid->setQuickFilter(QStringLiteral("1"));
    QCOMPARE(m_grid->displayedRowCount(), 0);
    // Called again only to open the list, whose items are then read directly.
    listed();
    QListWidget *list = m_grid->columnChooser()->list();
    QListWidgetItem *tabNumber = list->findItems(QStringLiteral("Таб. номер"), Qt::MatchExactly).value(0);
    QVERIFY(tabNumber);
    QCOMPARE(tabNumber->checkState(), Qt::Unchecked);
    // Ticking the box takes effect at once: the column shows, and the quick filter finds the row
    // by its table number '1'.
    tabNumber->setCheckState(Qt::Checked);
    QVERIFY(m_grid->isColumnShown(C::TabNumber));
    QCOMPARE(m_grid->displayedRowCount(), 1);
}

void TestPersonsGrid::operatorFocusChangesRunTheHook()
{
    load({row("Иванов", "Иван"), row("Сивцев", "Андрей"), row("Петров", "Пётр"), row("Жуков", "Глеб")});
    // The spy counts emissions; the lambda notes which row was focused when each one fired.
    QSignalSpy hook(m_grid.get(), &browser::PersonsGrid::aboutToFocusRow);
    // The hook sees the row before it is focused.
    int focusedAtHook = -2;
    connect(m_grid.get(), &browser::PersonsGrid::aboutToFocusRow, this,
            [&](int) { focusedAtHook = m_grid->focusedRow(); });

    // Focusing from code emits nothing, which is why the first key press brings the count only to
    // 1.
    m_grid->focusRow(0);
    QCOMPARE(m_grid->focusedRow(), 0);
    QVERIFY(m_grid->isFirstRow());
    // Key presses reach the grid only once it has keyboard focus.
    m_grid->setFocus();
    QTest::keyClick(m_grid.get(), Qt::Key_Down);
    QCOMPARE(m_grid->focusedRow(), 1);
    QCOMPARE(hook.count(), 1);
    QCOMPARE(hook.last().at(0).toInt(), 1);
    // The hook ran while row 0 was still focused.
    QCOMPARE(focusedAtHook, 0);
    // Ctrl+End jumps to the last row, index 3, with one emission.
    QTest::keyClick(m_grid.get(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(hook.last().at(0).toInt(), 3);
    QVERIFY(m_grid->isLastRow());
    QTest::keyClick(m_grid.get(), Qt::Key_Down); // already last: no move, no hook
    QCOMPARE(hook.count(), 2);

    const QRect third = m_grid->visualRect(m_grid->view().index(2, int(C::FirstName)));
    // Clicking a cell in the third row focuses it and emits once, with row 2.
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, third.center());
    QCOMPARE(m_grid->focusedRow(), 2);
    QCOMPARE(hook.count(), 3);
    QCOMPARE(hook.last().at(0).toInt(), 2);
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, third.center()); // same row
    QCOMPARE(hook.count(), 3);

    // What the program does moves the focus silently.
    QVERIFY(m_grid->focusPrevious());
    // focusPrevious, focusNext and focusRecord move the focus without emitting, as the unchanged
    // count at the end shows.
    QCOMPARE(m_grid->focusedRow(), 1);
    QVERIFY(m_grid->focusNext());
    // Records keep the loaded order, so record 0 is Иванов.
    QVERIFY(m_grid->focusRecord(0));
    QCOMPARE(m_grid->focusedRecord(), 0);
    m_grid->view().sort(int(C::LastName), Qt::AscendingOrder); // Жуков, Иванов, Петров, Сивцев
    // Sorting keeps the focus on record 0, which now sits at row 1.
    QCOMPARE(m_grid->focusedRecord(), 0);
    QCOMPARE(m_grid->focusedRow(), 1);
    m_grid->setQuickFilter(QStringLiteral("ив")); // Иванов, Сивцев: the focused record stays
    QCOMPARE(m_grid->focusedRow(), 0);
    QCOMPARE(m_grid->focusedRecord(), 0);
    // recordOfRow maps a displayed row back to its record, and cellText reads that record's
    // LastName.
    QCOMPARE(m_grid->cellText(m_grid->recordOfRow(1), C::LastName), QStringLiteral("Сивцев"));
    QCOMPARE(hook.count(), 3);
}

void TestPersonsGrid::captionsAreWhole()
{
    // "Подразделение" does not fit its designed 102 pixels in every font: the column widens.
    m_grid->setEventColumnsShown(true);
    // Widths are measured against the header's own font.
    const QFontMetrics metrics(m_grid->horizontalHeader()->font());
    for (const PersonsColumn column : m_grid->offeredColumns()) {
        // Each offered column, once shown, must be wider than its caption text.
        m_grid->setColumnShown(column, true);
        const QString caption = browser::columnInfo(column).caption;
        QVERIFY2(m_grid->columnWidth(int(column)) > metrics.horizontalAdvance(caption), qPrintable(caption));
    }
    QVERIFY(m_grid->columnWidth(int(PersonsColumn::LastName)) >= 132);
}

// QTEST_MAIN provides the QApplication the widgets need.
QTEST_MAIN(TestPersonsGrid)
#include "tst_personsgrid.moc"
