// ctest-label: gui
// The companion window's tab "Частые спутники" on the companion fixture: passes together and days per
// person (a pass near two of the employee's counts twice, two near one count once, namesakes stay
// apart, the employee never lists himself), the order and its ties, sorting, the refresh on "ОК", a
// double click or Enter that puts the person in the main window's card, and the export of the tab.
#include "app/DateBox.h"
#include "app/Error.h"
#include "browser/EmployeeCard.h"
#include "browser/PersonsGrid.h"
#include "companions/CompanionModel.h"
#include "companions/FrequentCompanionModel.h"
#include "companions/FrequentCompanions.h"
#include "companions/UTabs.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "main/UMain.h"
#include "reports/TableSource.h"
#include "search/PopupComboBox.h"
#include "search/USearch.h"
#include "support/AcsFixture.h"
#include "support/MainWindowFixture.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTabWidget>
#include <QTest>

using companions::FrequentCompanion;
using companions::FrequentCompanionModel;
using companions::FrequentCompanions;

namespace {

QString guid(const char *tail)
{
    return QStringLiteral("{00000000-0000-0000-0000-0000000%1}").arg(QLatin1String(tail));
}

const QString kOrlov = guid("0E201");
const QString kSokolova = guid("0E205");
const QString kNamesake = guid("0E206"); // Соколова too, removed and locked
const QString kZuev = guid("0E203");
const QDate kFirstDay(2024, 8, 20);
const QDate kSecondDay(2024, 8, 21);
const QDate kBusyDay(2024, 8, 24);

// "last name (department) times days first .. last" of a person, times to the second or to the
// millisecond where the fixture has them.
QString describe(const FrequentCompanion &c)
{
    const auto when = [](const QDateTime &t) {
        return t.toString(t.time().msec() ? QStringLiteral("dd HH:mm:ss.zzz") : QStringLiteral("dd HH:mm:ss"));
    };
    return QStringLiteral("%1 (%2) %3 %4 %5 .. %6")
        .arg(c.fullName.section(u' ', 0, 0), c.group)
        .arg(c.timesTogether)
        .arg(c.days)
        .arg(when(c.first), when(c.last));
}

// The displayed column of the tab's grid, top to bottom.
QStringList shownColumn(const QTableView *view, int column)
{
    QStringList texts;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        texts << view->model()->index(row, column).data().toString();
    return texts;
}

} // namespace

class TestFrequentCompanions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void countsPassesAndDays_data();
    void countsPassesAndDays();
    void orderOfEquals();
    void sortsAndKeepsTiesInOrder();
    void refreshedByOkOnly();
    void doubleClickFocusesThePersonsRow();
    void personOutsideTheTableFilledById();
    void exportsTheTabShown();

private:
    TFTabs *openWindow(const QString &employee = kOrlov);
    void search(const QDate &from, const QDate &to, int before = 3, int after = 3);
    // A main window on the fixture after a search in the dialog, shown.
    TFMain *mainWindowAfterSearch(const QString &lastName, bool events, const QDate &from, const QDate &to);
    // The row of the tab's grid that shows `employeeId`, or -1.
    int frequentRowOf(const QString &employeeId) const;

    std::unique_ptr<TestEnvironment> m_env;
    QString m_file;
    QString m_brokenFile;
    std::unique_ptr<db::Connection> m_connection;
};

void TestFrequentCompanions::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_file = createAcsFixture(m_env->folder() + QStringLiteral("/acs.sqlite"), {QStringLiteral("companions.sql")});
    m_brokenFile = createAcsFixture(m_env->folder() + QStringLiteral("/broken.sqlite"),
                                    {QStringLiteral("companions.sql"), QStringLiteral("DROP TABLE Log;")});
}

void TestFrequentCompanions::init()
{
    m_env->messages.clear();
    m_env->openedUrls.clear();
    m_env->setNow(QDateTime(kBusyDay.addDays(1), QTime(9, 30)));
    m_connection = std::make_unique<db::Connection>();
    m_connection->setConnectionString(testConnectionString(m_file));
}

void TestFrequentCompanions::cleanup()
{
    closeAllWindows();
    m_connection.reset();
}

TFTabs *TestFrequentCompanions::openWindow(const QString &employee)
{
    if (!FTabs)
        FTabs = new TFTabs(*m_connection);
    FTabs->Open_Form(employee, {}, {});
    FTabs->show();
    return FTabs;
}

void TestFrequentCompanions::search(const QDate &from, const QDate &to, int before, int after)
{
    FTabs->cxDateS->setDate(from);
    FTabs->cxDatePo->setDate(to);
    FTabs->cxSpinPo->setValue(before);
    FTabs->cxSpinS->setValue(after);
    FTabs->cxCheckBox1->setChecked(true);
    QTest::mouseClick(FTabs->cxButOK, Qt::LeftButton);
}

TFMain *TestFrequentCompanions::mainWindowAfterSearch(const QString &lastName, bool events, const QDate &from,
                                                      const QDate &to)
{
    auto *window = createMainWindowOn(m_file);
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return nullptr;
    searchFromDialog(window, lastName, events, from, to);
    return window;
}

int TestFrequentCompanions::frequentRowOf(const QString &employeeId) const
{
    const QAbstractItemModel *shown = FTabs->cxGridTabFrequent->model();
    for (int row = 0; row < shown->rowCount(); ++row) {
        const int source = FTabs->DataFrequentSorted->mapToSource(shown->index(row, 0)).row();
        if (FTabs->DataFrequent->companion(source).employeeId == employeeId)
            return row;
    }
    return -1;
}

void TestFrequentCompanions::countsPassesAndDays_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("before");
    QTest::addColumn<QStringList>("expected");

    // Орлов passes at 08:00 and 18:00 on the 20th and at 08:00 on the 21st. Соколова's second pass at
    // 08:00:02 lies near the same pass of his as her first; her namesake is another person.
    QTest::newRow("three passes on two days, and one")
        << kFirstDay << kSecondDay << 3
        << QStringList{"Соколова (Склад) 3 2 20 08:00:01 .. 21 07:59:59",
                       "Соколова (Охрана) 1 1 21 08:00:02 .. 21 08:00:02",
                       "Зуев (Охрана) 1 1 20 18:00:01 .. 20 18:00:01"};
    // Белова's pass at 12:00:02 lies near his 12:00:00 and 12:00:04 and counts for both; her two passes
    // near his 10:00:00 count once. Her midnight pass is near his pass of the evening before.
    QTest::newRow("a pass near two of his") << kBusyDay << kBusyDay << 5
                                            << QStringList{"Белова (Склад) 5 1 24 00:00:00 .. 24 23:59:53.500",
                                                           "Зуев (Охрана) 1 1 24 10:00:03 .. 24 10:00:03"};
    // Зуев's passes at 23:59:59.5 and at 00:00:01.5 the next day lie near the same pass of Орлов's:
    // once together, on two days. Зуев and Соколова then share three passes each: the one seen with
    // him last comes first.
    QTest::newRow("equals by the last time together")
        << kFirstDay << kBusyDay.addDays(1) << 5
        << QStringList{
               "Белова (Склад) 5 1 24 00:00:00 .. 24 23:59:53.500", "Зуев (Охрана) 3 3 20 18:00:01 .. 25 00:00:01.500",
               "Соколова (Склад) 3 2 20 08:00:01 .. 21 07:59:59", "Соколова (Охрана) 1 1 21 08:00:02 .. 21 08:00:02"};
    QTest::newRow("nobody with him") << kBusyDay.addDays(10) << kBusyDay.addDays(10) << 5 << QStringList();
}

void TestFrequentCompanions::countsPassesAndDays()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, before);
    QFETCH(QStringList, expected);

    TFTabs *window = openWindow();
    QAbstractItemModelTester tester(window->DataFrequent, QAbstractItemModelTester::FailureReportingMode::QtTest);
    search(from, to, before, 3);
    QVERIFY(m_env->messages.isEmpty());

    QStringList found;
    const FrequentCompanionModel &model = *window->DataFrequent;
    for (int row = 0; row < model.rowCount(); ++row) {
        found << describe(model.companion(row));
        QVERIFY(model.companion(row).employeeId != kOrlov);
    }
    QCOMPARE(found, expected);
    // The grid shows the grouping's order: most passes together first.
    QCOMPARE(shownColumn(window->cxGridTabFrequent, FrequentCompanionModel::TimesTogether).size(), expected.size());
    for (int row = 0; row < model.rowCount(); ++row) {
        QCOMPARE(window->cxGridTabFrequent->model()->index(row, FrequentCompanionModel::FullName).data().toString(),
                 model.companion(row).fullName);
    }
    QCOMPARE(window->cxGridTabFrequent->horizontalHeader()->sortIndicatorSection(),
             int(FrequentCompanionModel::TimesTogether));
}

void TestFrequentCompanions::orderOfEquals()
{
    const QDateTime ten(kFirstDay, QTime(10, 0));
    const QDateTime eleven(kFirstDay, QTime(11, 0));
    FrequentCompanions grouping(kOrlov);
    const auto add = [&](const QString &id, const QString &name, std::initializer_list<int> passes,
                         const QDateTime &last) {
        for (const int pass : passes)
            grouping.add(id, QString::number(pass), last, name, QStringLiteral("Склад"), QString());
    };
    add(guid("0A009"), QStringLiteral("Яковлев Ян"), {1, 2}, ten);
    add(guid("0A002"), QStringLiteral("Андреев Петр"), {3, 4}, ten);
    add(guid("0A001"), QStringLiteral("Андреев Петр"), {5, 6}, ten); // a namesake: by id
    add(guid("0A005"), QStringLiteral("Борисов Олег"), {7, 8}, eleven);
    add(guid("0A007"), QStringLiteral("Юдин Илья"), {9, 9, 9, 10, 11}, ten);
    add(kOrlov, QStringLiteral("Орлов Олег Олегович"), {1, 2, 3, 4}, eleven);

    QStringList order;
    for (const FrequentCompanion &c : grouping.result())
        order << c.employeeId.mid(33, 4) + u' ' + QString::number(c.timesTogether);
    QCOMPARE(order, (QStringList{"A007 3", "A005 2", "A001 2", "A002 2", "A009 2"}));
}

void TestFrequentCompanions::sortsAndKeepsTiesInOrder()
{
    TFTabs *window = openWindow();
    QAbstractItemModelTester tester(window->DataFrequentSorted, QAbstractItemModelTester::FailureReportingMode::QtTest);
    search(kFirstDay, kBusyDay.addDays(1), 5);
    QTableView *grid = window->cxGridTabFrequent;
    window->cxTabControlOtchet->setCurrentWidget(window->cxGrid3);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QHeaderView *header = grid->horizontalHeader();
    const auto clickHeader = [&](int column) {
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    const QStringList grouped{"Белова", "Зуев", "Соколова", "Соколова"};
    const auto lastNames = [&] {
        QStringList names;
        for (const QString &name : shownColumn(grid, FrequentCompanionModel::FullName))
            names << name.section(u' ', 0, 0);
        return names;
    };
    QCOMPARE(lastNames(), grouped);

    // Ascending by times together: the equals Зуев and Соколова keep their order.
    clickHeader(FrequentCompanionModel::TimesTogether);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(shownColumn(grid, FrequentCompanionModel::TimesTogether), (QStringList{"1", "3", "3", "5"}));
    QCOMPARE(lastNames(), (QStringList{"Соколова", "Зуев", "Соколова", "Белова"}));
    clickHeader(FrequentCompanionModel::TimesTogether);
    QCOMPARE(lastNames(), grouped);

    // By the last time together, then by name.
    clickHeader(FrequentCompanionModel::Last);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(lastNames(), (QStringList{"Соколова", "Соколова", "Белова", "Зуев"}));
    QCOMPARE(frequentRowOf(kSokolova), 0);
    clickHeader(FrequentCompanionModel::FullName);
    QCOMPARE(lastNames(), (QStringList{"Белова", "Зуев", "Соколова", "Соколова"}));
    QCOMPARE(frequentRowOf(kSokolova), 2); // the namesakes in the grouping's order
}

void TestFrequentCompanions::refreshedByOkOnly()
{
    TFTabs *window = openWindow();
    search(kFirstDay, kSecondDay);
    QCOMPARE(window->DataFrequent->rowCount(), 3);

    // Opened for another employee, the tab keeps Орлов's companions until "ОК".
    openWindow(kSokolova);
    QCOMPARE(window->DataFrequent->rowCount(), 3);
    QCOMPARE(frequentRowOf(kSokolova), 0);
    search(kFirstDay, kSecondDay);
    QCOMPARE(frequentRowOf(kSokolova), -1);
    // From her side, her passes at 08:00:01 and 08:00:02 are two passes near his one.
    QCOMPARE(window->DataFrequent->companion(0).fullName, QStringLiteral("Орлов Олег Олегович"));
    QCOMPARE(window->DataFrequent->companion(0).timesTogether, 4);

    // A failed search empties both tabs.
    m_connection->close();
    m_connection->setConnectionString(testConnectionString(m_brokenFile));
    search(kFirstDay, kSecondDay);
    QCOMPARE(m_env->messages.size(), 1);
    QCOMPARE(m_env->messages[0].title, QStringLiteral("Запрос на сервер!"));
    QVERIFY(m_env->messages[0].parent == window);
    QCOMPARE(window->DataFrequent->rowCount(), 0);
    QCOMPARE(window->FDQOtchet1->rowCount(), 0);
}

void TestFrequentCompanions::doubleClickFocusesThePersonsRow()
{
    // Every employee of the site but the removed one, Орлов on the card.
    TFMain *window = mainWindowAfterSearch(QString(), false, kFirstDay, kSecondDay);
    QVERIFY(window);
    browser::PersonsGrid &persons = *window->cxGrid1TabPersons;
    int orlovRow = -1;
    persons.forEachDisplayedRow([&](int row, int record) {
        if (persons.cellValue(record, browser::PersonsColumn::Id).toString() == kOrlov)
            orlovRow = row;
    });
    QVERIFY(orlovRow >= 0);
    persons.focusRow(orlovRow);
    window->OpenTabRecord(orlovRow);
    window->dxBarButEmpEventInOut->trigger();
    QVERIFY(FTabs);
    search(kFirstDay, kSecondDay);
    FTabs->cxTabControlOtchet->setCurrentWidget(FTabs->cxGrid3);
    QTableView *grid = FTabs->cxGridTabFrequent;
    QVERIFY(QTest::qWaitForWindowExposed(FTabs));

    // Соколова is in the table: her row takes the focus and fills the card.
    const int row = frequentRowOf(kSokolova);
    const QRect cell = grid->visualRect(grid->model()->index(row, FrequentCompanionModel::FullName));
    // A double click as the system sends it: a click, then the second press as a double click.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(window->Emp_ID(), kSokolova);
    QCOMPARE(persons.cellValue(persons.focusedRecord(), browser::PersonsColumn::Id).toString(), kSokolova);
    QCOMPARE(window->card->cxTextTabNum->text(), QStringLiteral("205"));
    QCOMPARE(window->card->cxTextEmpGroup->text(), QStringLiteral("Склад"));

    // Enter on Зуев does the same.
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(frequentRowOf(kZuev), 0));
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(window->Emp_ID(), kZuev);
    QCOMPARE(window->card->cxTextFam->text(), QStringLiteral("Зуев"));
    QCOMPARE(persons.cellValue(persons.focusedRecord(), browser::PersonsColumn::Id).toString(), kZuev);
    QVERIFY(m_env->messages.isEmpty());
}

void TestFrequentCompanions::personOutsideTheTableFilledById()
{
    // Орлов's passes of the two days, the first focused; the event list loads with every card.
    TFMain *window = mainWindowAfterSearch(QStringLiteral("Орлов"), true, kFirstDay, kSecondDay);
    QVERIFY(window);
    window->cxCheckBoxEmp_Events->setChecked(true);
    window->cxDateS->setDate(kFirstDay);
    window->cxDatePo->setDate(kSecondDay);
    const int records = window->cxGrid1TabPersons->recordCount();
    QCOMPARE(records, 3);
    window->dxBarButEmpEventInOut->trigger();
    QVERIFY(FTabs);
    search(kFirstDay, kSecondDay);
    QVERIFY(frequentRowOf(kNamesake) >= 0);

    // The namesake is removed, so no search found her: the card is filled from the database.
    FTabs->cxGridTabFrequentDblClick(FTabs->cxGridTabFrequent->model()->index(frequentRowOf(kNamesake), 0));
    QVERIFY(m_env->messages.isEmpty());
    QCOMPARE(window->Emp_ID(), kNamesake);
    const browser::EmployeeCard &card = *window->card;
    QCOMPARE(card.cxTextFam->text(), QStringLiteral("Соколова"));
    QCOMPARE(card.cxTextTabNum->text(), QStringLiteral("206"));
    QCOMPARE(card.cxTextEmpGroup->text(), QStringLiteral("Охрана"));
    QCOMPARE(card.cxTextPosition->text(), QStringLiteral("Охранник"));
    QCOMPARE(card.cxLabIsLocked->text(), QStringLiteral("ЗАБЛОКИРОВАН"));
    QCOMPARE(window->cxGrid2->model()->rowCount(), 1); // her one pass of the two days
    QCOMPARE(window->cxGrid1TabPersons->recordCount(), records);
    QVERIFY(window->dxBarButEmpEventInOut->isEnabled());
    QVERIFY(window->cxButOtchety->isEnabled());

    // The companion window opens for her, not with the focused row's pass, which is Орлов's.
    FTabs->cxCheckBox1->setChecked(false);
    window->dxBarButEmpEventInOut->trigger();
    QCOMPARE(FTabs->Emp_ID(), kNamesake);
    QVERIFY(FTabs->cxCheckBox1->isChecked());
    QCOMPARE(FTabs->cxDatePo->date(), kSecondDay);
    QVERIFY(FTabs->cxLabInf->text().startsWith(QStringLiteral("Соколова Мария Ивановна (Охрана")));

    // An id nobody has changes nothing.
    QVERIFY_THROWS_EXCEPTION(velmora::Error, window->Open_Card(guid("0EEEE")));
    QCOMPARE(window->Emp_ID(), kNamesake);
}

void TestFrequentCompanions::exportsTheTabShown()
{
    TFMain *window = mainWindowAfterSearch(QStringLiteral("Орлов"), false, kFirstDay, kSecondDay);
    QVERIFY(window);
    window->dxBarButEmpEventInOut->trigger();
    QVERIFY(FTabs);
    search(kFirstDay, kBusyDay.addDays(1), 5);
    const QString file = QDir(m_env->folder()).filePath(QStringLiteral("HTML.html"));
    const auto exported = [&] {
        QFile page(file);
        return page.open(QIODevice::ReadOnly) ? QString::fromUtf8(page.readAll()) : QString();
    };

    FTabs->HTML1->trigger();
    QVERIFY(exported().contains(QStringLiteral("Имя устройства")));
    QVERIFY(!exported().contains(QStringLiteral("Раз вместе")));

    // The tab as shown: its columns without the hidden one, its rows in their sorted order.
    FTabs->cxTabControlOtchet->setCurrentWidget(FTabs->cxGrid3);
    FTabs->cxGridTabFrequent->setColumnHidden(FrequentCompanionModel::Position, true);
    FTabs->cxGridTabFrequent->sortByColumn(FrequentCompanionModel::FullName, Qt::DescendingOrder);
    FTabs->HTML1->trigger();
    QVERIFY(m_env->messages.isEmpty());
    QCOMPARE(m_env->openedUrls.size(), 2);
    const QString page = exported();
    QVERIFY(!page.contains(QStringLiteral("Имя устройства")));
    QVERIFY(!page.contains(QStringLiteral("Должность")));
    QVERIFY(!page.contains(QStringLiteral("Орлов")));
    qsizetype at = 0;
    for (const char *text : {"ФИО", "Подразделение", "Раз вместе", "Дней", "Первый раз", "Последний раз", "Соколова",
                             "Соколова", "Зуев", "Белова"}) {
        const qsizetype next = page.indexOf(QString::fromUtf8(text), at);
        QVERIFY2(next > at, text);
        at = next + 1;
    }
    QVERIFY(page.contains(QStringLiteral(">5</td>"))); // Белова's count, as a number

    // Excel and xlsx take the same tab.
    QList<quint8> kinds;
    QList<reports::TableColumn> columns;
    qint64 rows = 0;
    auto *bare = new TFTabs(*m_connection, [&](quint8 kind, const reports::TableSource &table) {
        kinds << kind;
        columns = table.columns();
        rows = table.rowCount();
    });
    FTabs = bare;
    openWindow();
    search(kFirstDay, kSecondDay);
    bare->cxTabControlOtchet->setCurrentIndex(1);
    bare->Excel1->trigger();
    bare->ExcelXlsx1->trigger();
    QCOMPARE(kinds, (QList<quint8>{1, 3}));
    QCOMPARE(rows, qint64(3));
    QCOMPARE(columns.size(), 7);
    QCOMPARE(columns[FrequentCompanionModel::TimesTogether].kind, reports::ColumnKind::Number);
    QCOMPARE(columns[FrequentCompanionModel::Last].kind, reports::ColumnKind::DateTime);
    QCOMPARE(columns[FrequentCompanionModel::Last].caption, QStringLiteral("Последний раз"));
}

QTEST_MAIN(TestFrequentCompanions)
#include "tst_frequentcompanions.moc"
