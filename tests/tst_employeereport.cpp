// ctest-label: gui
// The employee report on a fixture site: the employee's data as the report reads it (gender letter, age,
// one row per photo), the card's report menu (which template each item loads, no employee, no events,
// a missing or malformed template) and the shipped templates printed to PDF and read back.
#include "app/DateBox.h"
#include "app/WaitText.h"
#include "browser/CardRecordById.h"
#include "browser/EventHistory.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Query.h"
#include "main/UMain.h"
#include "reports/EmployeeReport.h"
#include "reports/ReportExport.h"
#include "reports/ReportPreview.h"
#include "search/PopupComboBox.h"
#include "search/SearchStatement.h"
#include "search/USearch.h"
#include "support/AcsFixture.h"
#include "support/MainWindowFixture.h"
#include "support/PreviewSeen.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using reports::EmployeeReport;
using reports::ReportDocument;

namespace {

// Expected title of the error box for an unreadable template; malformedTemplateShowsError compares
// the message's title with it.
const QString kTitleReport = QStringLiteral("Отчет по сотруднику!");
// The fixed day of the fixture events: init sets the clock to 18:00 on it, and
// openWindowOnEmployee sets both date boxes to it so each report covers exactly that day.
const QDate kDay(2024, 8, 24);

// Builds a fixture employee id by zero-padding n to three digits after the "E": employee(1) gives
// "{00000000-0000-0000-0000-00000000E001}" and employee(99) gives "...E099"; a number above 999
// widens the field rather than being cut.
QString employee(int n)
{
    return QStringLiteral("{00000000-0000-0000-0000-00000000E%1}").arg(n, 3, 10, QLatin1Char('0'));
}

// A template whose title names it, with the employee's last name and one row per event.
QByteArray namedTemplate(const QString &title)
{
    // The title goes into the Text attribute as is, so it must hold nothing XML would need
    // escaped; &#34; puts a double quote inside an attribute, so the memo reads
    // [frxDBDataset1."LastName"].
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport>
  <TfrxReportPage Name="Page1">
    <TfrxReportTitle Name="Title" Top="0" Height="20"><TfrxMemoView Left="0" Top="0" Width="400" Height="20" Text="%1"/></TfrxReportTitle>
    <TfrxMasterData Name="Employee" Top="30" Height="20" DataSet="frxDBDataset1"><TfrxMemoView Left="0" Top="0" Width="400" Height="20" Text="[frxDBDataset1.&#34;LastName&#34;]"/></TfrxMasterData>
    <TfrxMasterData Name="Events" Top="60" Height="20" DataSet="frxDBDataset2"><TfrxMemoView Left="0" Top="0" Width="400" Height="20" Text="[frxDBDataset2.&#34;Value&#34;] [frxDBDataset2.&#34;Message&#34;]"/></TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)")
        .arg(title)
        .toUtf8();
}

// Every text printed in the document, in page order.
QStringList printedTexts(const ReportDocument &document)
{
    // Only items of kind Text are kept, so pictures and other objects drop out; a document with no
    // pages gives an empty list, which the missing-template test relies on.
    QStringList texts;
    for (const reports::ReportPage &page : document.pages)
        for (const reports::PageItem &item : page.items)
            if (item.kind == reports::ObjectKind::Text)
                texts << item.text;
    return texts;
}

} // namespace

// Qt Test calls initTestCase once, then init before and cleanup after each slot, so one fixture
// database is shared by every test while the clock, the data folder, the message hooks and the
// windows are reset for each.
class TestEmployeeReport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void genderLetter_data();
    void genderLetter();
    void ageIsTheAgeTheSearchFinds_data();
    void ageIsTheAgeTheSearchFinds();
    void employeeRowHoldsTheReportFields();
    void twoPhotosGiveTwoRows();

    void menuItemsLoadTheirTemplates();
    void noEmployeeShowsNothing();
    void noEventsPrintsEmployeeOnly();
    void missingTemplateGivesEmptyPreview();
    void malformedTemplateShowsError();
    void shippedTemplatesPrintToPdf();

private:
    // Reads one employee straight from the database, with no window involved.
    EmployeeReport loadEmployee(const QString &empId);
    void openWindowOnEmployee();
    void writeTemplate(int number, const QByteArray &content);
    void copyShippedTemplate(int number);
    PreviewSeen report(QAction *item);

    // Owns the test environment: captured messages, the onMessage hook, the settable clock and the
    // data folder the templates are written to.
    std::unique_ptr<TestEnvironment> m_env;
    QString m_file;
    // The window the current test opened; cleanup sets it back to null once the windows are
    // closed, so no test starts with a pointer left over from the previous one.
    TFMain *m_window = nullptr;
};

void TestEmployeeReport::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    // Built once for the whole run; m_file keeps the returned path for every connection and
    // window.
    m_file = createAcsFixture(m_env->folder() + QStringLiteral("/acs.sqlite"), {QStringLiteral("report.sql")});
}

void TestEmployeeReport::init()
{
    // Dropping the hook matters: the one set in malformedTemplateShowsError captures that test's
    // locals by reference and would otherwise fire after they are gone.
    m_env->messages.clear();
    m_env->onMessage = nullptr;
    // A fixed moment keeps ages and the report's "today" stable; tests that need another moment
    // call setNow again.
    m_env->setNow(QDateTime(kDay, QTime(18, 0)));
    // Emptying the data folder keeps Otchet1.fr3 and Otchet2.fr3 from one test out of the next;
    // missingTemplateGivesEmptyPreview needs Otchet2.fr3 to be absent.
    QDir(m_env->dataFolder()).removeRecursively();
    QDir().mkpath(m_env->dataFolder());
}

void TestEmployeeReport::cleanup()
{
    closeAllWindows();
    m_window = nullptr;
}

// Each call opens its own connection on the fixture file; the connection is gone when this
// returns, and the callers still read frxDBDataset1, so they rely on the loaded rows staying in
// the report.
EmployeeReport TestEmployeeReport::loadEmployee(const QString &empId)
{
    db::Connection connection;
    connection.setConnectionString(testConnectionString(m_file));
    EmployeeReport report;
    report.loadEmployee(connection, empId);
    return report;
}

// Each row tag describes the fixture value the letter comes from: "М" for an ending in ч, "Ж" for
// а even with trailing spaces, and "?" for any other letter, an empty value or a missing one.
void TestEmployeeReport::genderLetter_data()
{
    QTest::addColumn<QString>("empId");
    QTest::addColumn<QString>("letter");
    QTest::newRow("ends in ч") << employee(1) << QStringLiteral("М");
    QTest::newRow("ends in а") << employee(2) << QStringLiteral("Ж");
    QTest::newRow("а and spaces") << employee(3) << QStringLiteral("Ж");
    QTest::newRow("other letter") << employee(4) << QStringLiteral("?");
    QTest::newRow("empty") << employee(5) << QStringLiteral("?");
    QTest::newRow("missing") << employee(6) << QStringLiteral("?");
}

void TestEmployeeReport::genderLetter()
{
    QFETCH(QString, empId);
    QFETCH(QString, letter);
    const EmployeeReport report = loadEmployee(empId);
    // A single row is expected here; twoPhotosGiveTwoRows shows the row count growing with the
    // photos.
    QCOMPARE(report.frxDBDataset1().rowCount(), 1);
    QCOMPARE(report.frxDBDataset1().value(0, QStringLiteral("PAUL")).toString(), letter);
}

void TestEmployeeReport::ageIsTheAgeTheSearchFinds_data()
{
    QTest::addColumn<QString>("empId");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QVariant>("age");
    // A null QVariant, the expected age of the employee with no birth date; it also makes the
    // search check below expect no match at all.
    const QVariant none;
    // Лебедев, born 1990-01-01, has seven leap days behind him on his 30th birthday.
    QTest::newRow("30th birthday") << employee(1) << QDateTime(QDate(2020, 1, 1), QTime(0, 0)) << QVariant(30);
    // A minute before midnight on the eve of the 30th birthday still gives 29.
    QTest::newRow("the day before") << employee(1) << QDateTime(QDate(2019, 12, 31), QTime(23, 59)) << QVariant(29);
    // Late in 2024 he is 34, the same age employeeRowHoldsTheReportFields expects at 18:00 on
    // kDay.
    QTest::newRow("late in a year") << employee(1) << QDateTime(QDate(2024, 12, 31), QTime(12, 0)) << QVariant(34);
    // Високосова, born 1996-02-29: in a common year she turns 30 on 1 March, as the search counts.
    QTest::newRow("29 February birth, 28 February") << employee(8) << QDateTime(QDate(2026, 2, 28), QTime(18, 0))
                                                    << QVariant(29);
    QTest::newRow("29 February birth, 1 March") << employee(8) << QDateTime(QDate(2026, 3, 1), QTime(0, 0))
                                                << QVariant(30);
    // On 29 February 2028 she turns 32 on the day itself, since that date exists in a leap year.
    QTest::newRow("29 February birth, leap year") << employee(8) << QDateTime(QDate(2028, 2, 29), QTime(9, 0))
                                                  << QVariant(32);
    // employee(2) has no birth date, so the report, the card and the search column should all give
    // null.
    QTest::newRow("no birth date") << employee(2) << QDateTime(QDate(2024, 8, 24), QTime(9, 0)) << none;
}

// The age on the report, in the search's column and on the card is the age the search by age finds.
void TestEmployeeReport::ageIsTheAgeTheSearchFinds()
{
    QFETCH(QString, empId);
    QFETCH(QDateTime, now);
    QFETCH(QVariant, age);
    // Set before anything loads, so the report and the card compute the age at this row's moment;
    // the search gets the same date through now.date().
    m_env->setNow(now);
    db::Connection connection;
    connection.setConnectionString(testConnectionString(m_file));
    // Turns any non-null value into an int QVariant, so a qlonglong from the dataset and whatever
    // type the card or query yields all compare equal to QVariant(30); a null value stays null and
    // matches the "no birth date" row.
    const auto asWholeNumber = [](const QVariant &value) { return value.isNull() ? QVariant() : QVariant(value.toInt()); };

    QCOMPARE(asWholeNumber(loadEmployee(empId).frxDBDataset1().value(0, QStringLiteral("Vozrast"))), age);
    const std::optional<browser::CardRecord> card = browser::CardRecordById::load(connection, empId);
    // Every row's employee must have a card, the one without a birth date included; its tabNumber
    // narrows the search below.
    QVERIFY(card);
    QCOMPARE(asWholeNumber(card->vozrast), age);

    // Searched by ages from N up, the employee is found from his own age and not one year later.
    const auto foundAtAgesFrom = [&](int ageFrom) {
        search::SearchCriteria criteria;
        criteria.ageOn = true;
        criteria.ageFrom = ageFrom;
        criteria.ageTo = 120;
        criteria.tableNumber = card->tabNumber;
        db::Query query(connection);
        search::SearchStatement(criteria, now.date()).bindTo(query);
        query.open();
        const bool found = query.next();
        if (found)
            [&] { QCOMPARE(asWholeNumber(query.value(QStringLiteral("Vozrast"))), age); }();
        return found;
    };
    if (age.isNull()) {
        // With no birth date the employee is not found even from age 10.
        QVERIFY(!foundAtAgesFrom(10));
        return;
    }
    // The boundary check: on the 30th birthday he is found from 30 and not from 31; on the day
    // before, from 29 and not from 30.
    QVERIFY(foundAtAgesFrom(age.toInt()));
    QVERIFY(!foundAtAgesFrom(age.toInt() + 1));
}

void TestEmployeeReport::employeeRowHoldsTheReportFields()
{
    // employee(1) is Лебедев, the employee the window tests open on.
    const EmployeeReport report = loadEmployee(employee(1));
    const reports::ReportMemoryDataSet &row = report.frxDBDataset1();
    QCOMPARE(row.rowCount(), 1);
    const auto value = [&row](const char *field) { return row.value(0, QLatin1String(field)); };
    QCOMPARE(value("LastName").toString(), QStringLiteral("Лебедев"));
    QCOMPARE(value("FirstName").toString(), QStringLiteral("Андрей"));
    QCOMPARE(value("SecondName").toString(), QStringLiteral("Сергеевич"));
    QCOMPARE(value("TableNumber").toString(), QStringLiteral("3001"));
    QCOMPARE(value("ResidentialAddress").toString(), QStringLiteral("г. Тула, ул. Лесная, д. 5"));
    QCOMPARE(value("EmpGroup").toString(), QStringLiteral("Цех 3"));
    QCOMPARE(value("EmpPosition").toString(), QStringLiteral("Слесарь-ремонтник"));
    QCOMPARE(value("GroupName").toString(), QStringLiteral("Завод/Цех 3"));
    QCOMPARE(value("PassportDateOfBirth"), QVariant(QDate(1990, 1, 1)));
    // Compared with its exact type here, unlike asWholeNumber above: a qlonglong 34, since his
    // birthday on 1 January 1990 has passed by 24 August 2024.
    QCOMPARE(value("Vozrast"), QVariant(qlonglong(34)));
    // The type-0 photo, not the passport picture.
    QVERIFY(value("Photo").toByteArray().startsWith("\x89PNG"));
    // Only the twelve fields are offered, whatever else the statement returns.
    QVERIFY(!row.hasField(QStringLiteral("_id")));
    QVERIFY(!row.hasField(QStringLiteral("IsGROUPAccessLevelsInherited")));

    // A department at the top has no parent: no joined name.
    QVERIFY(loadEmployee(employee(2)).frxDBDataset1().value(0, QStringLiteral("GroupName")).isNull());
    // An unknown employee gives no row, so no employee band prints.
    QCOMPARE(loadEmployee(employee(99)).frxDBDataset1().rowCount(), 0);
}

void TestEmployeeReport::twoPhotosGiveTwoRows()
{
    // employee(7) yields one row per photo, and the other fields repeat on each.
    const EmployeeReport report = loadEmployee(employee(7));
    QCOMPARE(report.frxDBDataset1().rowCount(), 2);
    // A set, because the order of the two rows is not asserted; the two photo blobs must differ
    // and both appear.
    QSet<QByteArray> photos;
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(report.frxDBDataset1().value(row, QStringLiteral("LastName")).toString(), QStringLiteral("Фото"));
        photos << report.frxDBDataset1().value(row, QStringLiteral("Photo")).toByteArray();
    }
    QCOMPARE(photos, (QSet<QByteArray>{QByteArray("\x0A\x0A"), QByteArray("\x0B\x0B")}));
}

// Drives the real main window: it searches for Лебедев with both check boxes cleared, checks that
// the card holds employee(1), and sets both date boxes to kDay. A failed check returns only from
// this helper, but the test is already marked failed.
void TestEmployeeReport::openWindowOnEmployee()
{
    m_window = createMainWindowOn(m_file);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTest::mouseClick(m_window->cxButSearch, Qt::LeftButton);
    // The search form must exist after the click; the following lines fill it in and apply the
    // filter.
    QVERIFY(FSearch);
    FSearch->cxLookBoxFAM->setCurrentText(QStringLiteral("Лебедев"));
    FSearch->cxCheckMaska->setChecked(false);
    FSearch->cxCheckEvents->setChecked(false);
    QTest::mouseClick(FSearch->cxButFiltr1, Qt::LeftButton);
    QCOMPARE(m_window->Emp_ID(), employee(1));
    m_window->cxDateS->setDate(kDay);
    m_window->cxDatePo->setDate(kDay);
}

void TestEmployeeReport::writeTemplate(int number, const QByteArray &content)
{
    // Truncate lets a rewritten template, as in the malformed-then-fixed test, replace the old
    // bytes completely; the write must also store every byte.
    QFile file(QDir(m_env->dataFolder()).filePath(QStringLiteral("Otchet%1.fr3").arg(number)));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

void TestEmployeeReport::copyShippedTemplate(int number)
{
    // Copies the template file from the source tree into the data folder, where the menu items
    // read OtchetN.fr3.
    writeTemplate(number, sourceFileText(QStringLiteral("templates/Otchet%1.fr3").arg(number)).toUtf8());
}

PreviewSeen TestEmployeeReport::report(QAction *item)
{
    // The menu action is triggered inside runAndClosePreview, and the result records whether a
    // preview was shown, whether it was maximized, its page count and its document.
    return runAndClosePreview([item] { item->trigger(); });
}

// Each template prints its own title first, so the first printed text shows which file a menu item
// actually loaded.
void TestEmployeeReport::menuItemsLoadTheirTemplates()
{
    writeTemplate(1, namedTemplate(QStringLiteral("Шаблон один")));
    writeTemplate(2, namedTemplate(QStringLiteral("Шаблон два")));
    openWindowOnEmployee();
    // The labels do not follow the file numbers: N21 reads "Отчет 1 (подробно)" and N11 reads
    // "Отчет 2".
    QCOMPARE(m_window->N21->text(), QStringLiteral("Отчет 1 (подробно)"));
    QCOMPARE(m_window->N11->text(), QStringLiteral("Отчет 2"));
    QVERIFY(m_window->cxButOtchetyMenu->actions().contains(m_window->N21));
    QVERIFY(m_window->cxButOtchetyMenu->actions().contains(m_window->N11));
    // With an employee on the card, the reports button is enabled.
    QVERIFY(m_window->cxButOtchety->isEnabled());

    // "Отчет 1 (подробно)" is report 2 and loads Otchet2.fr3; the day's three events, oldest first.
    const QStringList expected{QStringLiteral("Лебедев"), QStringLiteral("Проходная 1 Вход"),
                               QStringLiteral("Турникет 2 Выход"), QStringLiteral("Турникет 2 Проход запрещен")};
    PreviewSeen seen = report(m_window->N21);
    QVERIFY(seen.shown);
    QVERIFY(seen.maximized);
    QCOMPARE(seen.pageCount, 1);
    // Title band first, then the LastName of the employee band, then one "Value Message" line per
    // event.
    QCOMPARE(printedTexts(seen.document), QStringList{QStringLiteral("Шаблон два")} + expected);
    // The event list shows the rows the report printed.
    QCOMPARE(m_window->events->rows().size(), 3);
    // The first row is event 31, the oldest of the day's three.
    QCOMPARE(m_window->events->rows().first().id, 31);

    seen = report(m_window->N11);
    QVERIFY(seen.shown);
    QCOMPARE(printedTexts(seen.document), QStringList{QStringLiteral("Шаблон один")} + expected);

    // After both reports nothing is left behind: no message, an empty status text and no override
    // cursor.
    QVERIFY(m_env->messages.isEmpty());
    QCOMPARE(app::StatusText::text(), QString());
    QVERIFY(!QApplication::overrideCursor());
}

void TestEmployeeReport::noEmployeeShowsNothing()
{
    writeTemplate(1, namedTemplate(QStringLiteral("Шаблон один")));
    // No search is run, so the card has no employee.
    m_window = createMainWindowOn(m_file);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(m_window->Emp_ID().isEmpty());
    // With no employee, triggering the item shows no preview and reports nothing.
    const PreviewSeen seen = report(m_window->N11);
    QVERIFY(!seen.shown);
    QVERIFY(m_env->messages.isEmpty());
    QCOMPARE(app::StatusText::text(), QString());
    QVERIFY(!QApplication::overrideCursor());
}

void TestEmployeeReport::noEventsPrintsEmployeeOnly()
{
    // The shipped template is used here, so its labels (Подразделение, Должность, ФИО) are checked
    // alongside the data.
    copyShippedTemplate(1);
    openWindowOnEmployee();
    // Three days back to one day back: a range with no events for Лебедев, as the empty event list
    // below confirms.
    m_window->cxDateS->setDate(kDay.addDays(-3));
    m_window->cxDatePo->setDate(kDay.addDays(-1));
    const PreviewSeen seen = report(m_window->N11);
    QVERIFY(seen.shown);
    QCOMPARE(seen.pageCount, 1);
    const QStringList texts = printedTexts(seen.document);
    // Each label and value must appear among the printed texts; QVERIFY2 names the one that is
    // missing.
    for (const char *text : {"Подразделение", "Цех 3", "Должность", "Слесарь-ремонтник", "ФИО", "Лебедев", "Андрей",
                             "Сергеевич"})
        QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
    // No events: neither the list's header nor its footer prints.
    QVERIFY(!texts.contains(QStringLiteral("История движения через турникеты")));
    QVERIFY(!texts.contains(QStringLiteral("Вход")));
    QVERIFY(m_window->events->rows().isEmpty());
    QVERIFY(m_env->messages.isEmpty());
}

void TestEmployeeReport::missingTemplateGivesEmptyPreview()
{
    // Only report 1's file is there; "Отчет 1 (подробно)" asks for Otchet2.fr3.
    writeTemplate(1, namedTemplate(QStringLiteral("Шаблон один")));
    openWindowOnEmployee();
    const PreviewSeen seen = report(m_window->N21);
    QVERIFY(seen.shown);
    // A missing file still opens the preview, but with no pages and no message.
    QCOMPARE(seen.pageCount, 0);
    QVERIFY(seen.document.pages.empty());
    QVERIFY(m_env->messages.isEmpty());
    // The report still reloaded the event list.
    QCOMPARE(m_window->events->rows().size(), 3);
}

void TestEmployeeReport::malformedTemplateShowsError()
{
    writeTemplate(1, "<?xml version=\"1.0\"?>\n<TfrxReport>\n  <TfrxReportPage Name=\"Page1\">\n</TfrxReport>\n");
    openWindowOnEmployee();
    // Starts as "unset" so the empty-status check fails if the hook never ran.
    QString statusAtMessage = QStringLiteral("unset");
    const QCursor *cursorAtMessage = nullptr;
    // The hook records the status text and the override cursor at the moment the box is raised;
    // init removes it before the next test.
    m_env->onMessage = [&](const app::Message &) {
        statusAtMessage = app::StatusText::text();
        cursorAtMessage = QApplication::overrideCursor();
    };
    PreviewSeen seen = report(m_window->N11);
    // A template that cannot be read shows no preview, only the error box.
    QVERIFY(!seen.shown);
    QCOMPARE(m_env->messages.size(), 1);
    const app::Message message = m_env->messages.first();
    QCOMPARE(message.title, kTitleReport);
    QCOMPARE(message.icon, app::MessageIcon::Error);
    QVERIFY2(message.text.contains(QStringLiteral("Шаблон отчета не прочитан")), qPrintable(message.text));
    QVERIFY2(message.text.contains(QStringLiteral("строка 4")), qPrintable(message.text));
    // The status text and the cursor were restored before the box.
    QCOMPARE(statusAtMessage, QString());
    QVERIFY(!cursorAtMessage);

    // The program goes on: the operator fixes the file and asks again.
    m_env->messages.clear();
    writeTemplate(1, namedTemplate(QStringLiteral("Шаблон один")));
    seen = report(m_window->N11);
    QVERIFY(seen.shown);
    QCOMPARE(printedTexts(seen.document).value(0), QStringLiteral("Шаблон один"));
    QVERIFY(m_env->messages.isEmpty());
}

void TestEmployeeReport::shippedTemplatesPrintToPdf()
{
    // Reading the PDF back needs pdftotext; without it the test is skipped, not failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    copyShippedTemplate(1);
    copyShippedTemplate(2);
    openWindowOnEmployee();
    // The templates print "Отчет на" followed by today's date in the locale's short format, so the
    // expected text is built the same way.
    const QString today = QLocale().toString(m_env->now().date(), QLocale::ShortFormat);
    // Each item paired with a pattern for its page number: N11 prints "Стр. 1", N21 "Стр. 1 из 1";
    // \s+ accepts the spacing the extracted text comes with, and \b keeps "1" from matching "10".
    const struct
    {
        QAction *item;
        QString pageNumber;
    } reportsToPrint[] = {{m_window->N11, QStringLiteral(R"(Стр\.\s+1\b)")},
                          {m_window->N21, QStringLiteral(R"(Стр\.\s+1\s+из\s+1\b)")}};
    for (const auto &[item, pageNumber] : reportsToPrint) {
        const PreviewSeen seen = report(item);
        QVERIFY(seen.shown);
        const QString text = pdfText(seen.document, m_env->folder());
        QVERIFY(!text.isEmpty());
        // The employee's name, both devices, the three messages and two event times, formatted
        // with the same locale the report uses.
        const QStringList wanted{QStringLiteral("Отчет на ") + today, QStringLiteral("Лебедев"), QStringLiteral("Андрей"),
                                 QStringLiteral("Сергеевич"), QStringLiteral("Проходная 1"), QStringLiteral("Турникет 2"),
                                 QStringLiteral("Вход"), QStringLiteral("Выход"), QStringLiteral("Проход запрещен"),
                                 QLocale().toString(QDateTime(kDay, QTime(8, 1, 15)), QLocale::ShortFormat),
                                 QLocale().toString(QDateTime(kDay, QTime(17, 45, 40)), QLocale::ShortFormat)};
        for (const QString &w : wanted)
            QVERIFY2(text.contains(w), qPrintable(QStringLiteral("%1: no \"%2\" in\n%3").arg(item->text(), w, text)));
        QVERIFY2(text.contains(QRegularExpression(pageNumber)),
                 qPrintable(QStringLiteral("%1: no page number in\n%2").arg(item->text(), text)));
    }
    QVERIFY(m_env->messages.isEmpty());
}

QTEST_MAIN(TestEmployeeReport)
#include "tst_employeereport.moc"
