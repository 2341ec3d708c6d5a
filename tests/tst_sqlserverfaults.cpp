// ctest-label: gui
// Faults on the way to SQL Server, over Qt's ODBC plugin, FreeTDS and velmora-tdsd: a connection
// dropped in the middle of an answer, a server that stops answering, a refused login. The program
// shows the error, loses nothing it had read, and can go on.
#include "app/Messages.h"
#include "app/StatusLamp.h"
#include "browser/PersonsGrid.h"
#include "companions/UTabs.h"
#include "db/Connection.h"
#include "db/UConnectBD.h"
#include "gallery/UGridPanelImg.h"
#include "main/UMain.h"
#include "support/AcsFixture.h"
#include "support/MainWindowFixture.h"
#include "support/TdsServer.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTest>

namespace {

// The day both clocks are set to, the program's through the environment and the server's through
// --now, so a search's "today" is the same day on both sides.
const QDate kToday(2024, 8, 24);
// How long the server holds a faulted statement. It is far beyond the settings' one-second
// QueryTimeout, so an elapsed time under it shows that the client ended the wait.
constexpr int kStallSeconds = 30;

} // namespace

// init gives each test function and data row a fresh server, so faults commanded in one never
// reach the next.
class TestSqlServerFaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void droppedSearchKeepsTheRowsRead();
    void stalledServerTimesOut_data();
    void stalledServerTimesOut();
    void refusedLoginShowsTheServersMessage_data();
    void refusedLoginShowsTheServersMessage();

private:
    // The program's settings for this server; the password is typed in the connection dialog.
    void writeSettings(const QString &database = QStringLiteral("KovantisDB"));
    TFMain *openWindow();
    void connectFromDialog(TFMain *window);

    std::unique_ptr<TestEnvironment> m_env;
    QString m_file;
    std::unique_ptr<TdsServer> m_server;
};

// The SQLite fixture is built once, and every per-test server is started on this same file.
void TestSqlServerFaults::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_file = createAcsFixture(m_env->folder() + QStringLiteral("/acs.sqlite"), {QStringLiteral("events.sql")});
}

// Messages are cleared and both clocks are set before the server starts. The settings are written
// last because they need the running server's name and login.
void TestSqlServerFaults::init()
{
    m_env->messages.clear();
    m_env->setNow(QDateTime(kToday, QTime(9, 30)));
    TdsServer::Options options;
    options.databaseFile = m_file;
    options.extraArguments << QStringLiteral("--now") << QStringLiteral("2024-08-24T09:30:00");
    m_server = std::make_unique<TdsServer>(options);
    QString problem;
    QVERIFY2(m_server->start(&problem), qPrintable(problem));
    writeSettings();
}

// Windows are closed before the server is stopped, and the test fails unless stop() returns 0.
void TestSqlServerFaults::cleanup()
{
    closeAllWindows();
    QCOMPARE(m_server->stop(), 0);
}

// QueryTimeout=1 is the one second that stalledServerTimesOut relies on. No password is written,
// so connecting again has to go through the dialog.
void TestSqlServerFaults::writeSettings(const QString &database)
{
    m_env->writeSettings(QStringLiteral("[Connect]\nDriver=MSSQL\nServer=%1\nDataBase=%2\nUser=%3\nQueryTimeout=1\n")
                             .arg(m_server->serverName(), database, m_server->options().login)
                             .toUtf8());
}

TFMain *TestSqlServerFaults::openWindow()
{
    auto *window = new TFMain;
    // The connect timer is stopped before the window is shown, so nothing it would start can run
    // on its own during the test.
    window->TimerConnect->stop();
    // The connection is pointed at this test's server directly, without going through the dialog.
    window->FDConnectionKovantis->setConnectionString(m_server->connectionString());
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("the main window was not shown");
    return window;
}

// A failed check here returns from this helper only; the caller goes on, and its own later checks
// fail.
void TestSqlServerFaults::connectFromDialog(TFMain *window)
{
    window->dxBarButConnectBD->trigger();
    QVERIFY(FConnectBD && FConnectBD->isVisible());
    FConnectBD->findChild<QLineEdit *>(QStringLiteral("cxMaskPassword"))->setText(m_server->options().password);
    QTest::mouseClick(FConnectBD->findChild<QPushButton *>(QStringLiteral("cxButOpen")), Qt::LeftButton);
}

void TestSqlServerFaults::droppedSearchKeepsTheRowsRead()
{
    // The fault applies to the statement whose text contains "FROM Employee e1"; with the next
    // command the server cuts the connection after sending two of that statement's rows.
    m_server->command(QStringLiteral("--fault-on FROM Employee e1"));
    m_server->command(QStringLiteral("--drop-after-rows 2"));
    TFMain *window = openWindow();
    // An event-mode search over yesterday and today with no name; it sends the statement the fault
    // matches.
    searchFromDialog(window, QString(), true, QDate(2024, 8, 23), kToday);

    QCOMPARE(m_env->messages.size(), 1);
    QCOMPARE(m_env->messages.first().title, QStringLiteral("Поиск!"));
    // The two rows received before the drop must stay in the grid.
    QCOMPARE(window->cxGrid1TabPersons->recordCount(), 2);
    QVERIFY(!window->FDConnectionKovantis->isOpen());
    QVERIFY(!window->statusLamp->isOn());

    // "Соединить" opens the connection again and the same search reads every row.
    m_server->command(QStringLiteral("--clear-faults"));
    m_env->messages.clear();
    // Reconnecting through the dialog must raise no message and turn the lamp back on.
    connectFromDialog(window);
    QVERIFY2(m_env->messages.isEmpty(), qPrintable(m_env->messages.value(0).text));
    QVERIFY(window->FDConnectionKovantis->isOpen());
    QVERIFY(window->statusLamp->isOn());
    searchFromDialog(window, QString(), true, QDate(2024, 8, 23), kToday);
    QVERIFY2(m_env->messages.isEmpty(), qPrintable(m_env->messages.value(0).text));
    // With the fault cleared, the same search must return more than the two rows that got through
    // before.
    QVERIFY(window->cxGrid1TabPersons->recordCount() > 2);
}

// Each row gives a text found in one window's statement only, and the step that sends that
// statement.
void TestSqlServerFaults::stalledServerTimesOut_data()
{
    QTest::addColumn<QString>("faultOn");
    QTest::addColumn<QString>("step");

    // Each text is found in its window's statement only.
    QTest::newRow("card fill") << QStringLiteral("SELECT EmployeeID, Photo FROM EmployeePhoto") << QStringLiteral("card");
    QTest::newRow("event list") << QStringLiteral("FROM Log l1") << QStringLiteral("events");
    QTest::newRow("gallery page") << QStringLiteral("SELECT _ID, PHOTO FROM EmployeePhoto") << QStringLiteral("gallery");
    QTest::newRow("companion search") << QStringLiteral("FORCE ORDER") << QStringLiteral("companions");
}

void TestSqlServerFaults::stalledServerTimesOut()
{
    QFETCH(QString, faultOn);
    QFETCH(QString, step);

    TFMain *window = openWindow();
    // Only the companion step searches in event mode first. The card step runs no search
    // beforehand because its stalled statement is sent by the search itself.
    const bool events = step == QLatin1String("companions");
    if (step != QLatin1String("card"))
        searchFromDialog(window, QStringLiteral("Абрамов"), events, QDate(2024, 8, 23), kToday);
    QVERIFY2(m_env->messages.isEmpty(), qPrintable(m_env->messages.value(0).text));

    // The fault is set only after the preparatory search has succeeded, so only the step below
    // meets the stall.
    m_server->command(QStringLiteral("--fault-on ") + faultOn);
    m_server->command(QStringLiteral("--stall-seconds %1").arg(kStallSeconds));
    // Timing starts just before the step, so the elapsed time covers the stalled statement alone.
    QElapsedTimer waited;
    waited.start();
    if (step == QLatin1String("card")) {
        searchFromDialog(window, QStringLiteral("Абрамов"), false, QDate(2024, 8, 23), kToday);
    } else if (step == QLatin1String("events")) {
        QTest::mouseClick(window->cxButFiltrReport, Qt::LeftButton);
    } else if (step == QLatin1String("gallery")) {
        window->dxBarButPanelImages->trigger();
    } else {
        // The companion action opens FTabs, and its OK button sends the statement under test.
        window->dxBarButEmpEventInOut->trigger();
        QVERIFY(FTabs);
        QTest::mouseClick(FTabs->cxButOK, Qt::LeftButton);
    }

    // The query time-out of the settings (1 s) ends the wait, not the server.
    QVERIFY2(waited.elapsed() < kStallSeconds * 1000, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(m_env->messages.size(), 1);
    // The one message must mention a time-out, in whatever case it is spelled.
    QVERIFY2(m_env->messages.first().text.contains(QStringLiteral("imeout"), Qt::CaseInsensitive),
             qPrintable(m_env->messages.first().text));

    // The connection outlives the time-out: the next statement runs.
    m_server->command(QStringLiteral("--clear-faults"));
    m_env->messages.clear();
    // The connection must still be open after the time-out, with no reconnect in between.
    QVERIFY(window->FDConnectionKovantis->isOpen());
    searchFromDialog(window, QStringLiteral("Абрамов"), false, QDate(2024, 8, 23), kToday);
    QVERIFY2(m_env->messages.isEmpty(), qPrintable(m_env->messages.value(0).text));
    // The plain search for that name finds exactly one person.
    QCOMPARE(window->cxGrid1TabPersons->recordCount(), 1);
}

void TestSqlServerFaults::refusedLoginShowsTheServersMessage_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");

    // The first row keeps the right database with a wrong password. The second has an unknown
    // database and an empty password; the test replaces the empty password with the server's own,
    // so only the database is wrong.
    QTest::newRow("wrong password") << QStringLiteral("KovantisDB") << QStringLiteral("не тот")
                                    << QStringLiteral("Login failed for user 'velmora'.");
    QTest::newRow("unknown database") << QStringLiteral("NoSuchDB") << QString()
                                      << QStringLiteral("Cannot open database \"NoSuchDB\" requested by the login.");
}

void TestSqlServerFaults::refusedLoginShowsTheServersMessage()
{
    QFETCH(QString, database);
    QFETCH(QString, password);
    QFETCH(QString, message);

    // This overwrites the settings that init wrote, so the dialog connects to the row's database.
    writeSettings(database);
    TFMain *window = openWindow();
    window->dxBarButConnectBD->trigger();
    QVERIFY(FConnectBD && FConnectBD->isVisible());
    FConnectBD->findChild<QLineEdit *>(QStringLiteral("cxMaskPassword"))
        ->setText(password.isEmpty() ? m_server->options().password : password);
    QTest::mouseClick(FConnectBD->findChild<QPushButton *>(QStringLiteral("cxButOpen")), Qt::LeftButton);

    QCOMPARE(m_env->messages.size(), 1);
    // The message must be marked as coming from the database.
    QVERIFY(m_env->messages.first().database);
    QVERIFY2(m_env->messages.first().text.contains(message), qPrintable(m_env->messages.first().text));
    // A refused login leaves the connection closed and the lamp off.
    QVERIFY(!window->FDConnectionKovantis->isOpen());
    QVERIFY(!window->statusLamp->isOn());
    // The dialog stays open with what the operator typed.
    QVERIFY(FConnectBD->isVisible());
}

QTEST_MAIN(TestSqlServerFaults)
#include "tst_sqlserverfaults.moc"
