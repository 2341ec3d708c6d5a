// ctest-label: core
// The application's error conventions: the wait-text protocol of actions, and errors no action caught.
#include "app/Error.h"
#include "app/VelmoraApplication.h"
#include "app/WaitText.h"
#include "db/DbError.h"
#include "support/TestEnvironment.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

// Checks app::runAction and the reporting of exceptions that escape the event loop; each test
// builds its own TestEnvironment, which records messages instead of showing them. Each action is a
// lambda. The first test reads the status label and override cursor from inside it. The second
// throws one of three error types and reads the same state from the message hook, so the wait text
// and hourglass must already be gone when the message appears. The third throws from a zero-delay
// timer, waits for the recorded message, then checks that the event loop still runs.
class TestApplication : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void actionShowsWaitTextThenRestores();
    void actionErrorShownAfterRestoring_data();
    void actionErrorShownAfterRestoring();
    void uncaughtErrorsReachTheirDisplay_data();
    void uncaughtErrorsReachTheirDisplay();
};

void TestApplication::actionShowsWaitTextThenRestores()
{
    TestEnvironment env;
    QLabel status;
    // The local label receives runAction's wait text; it is unregistered at the end of the test,
    // before the label goes out of scope.
    app::StatusText::setLabel(&status);
    QString textDuring;
    bool hourglassDuring = false;
    const bool ok =
        app::runAction(nullptr, QStringLiteral("Поиск!"), QStringLiteral("Ждите, выполняется запрос..."), [&] {
            // Read while runAction's wait state is in force; after it returns, both the text and
            // the cursor must be gone.
            textDuring = status.text();
            hourglassDuring =
                QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        });
    QVERIFY(ok);
    QCOMPARE(textDuring, QStringLiteral("Ждите, выполняется запрос..."));
    QVERIFY(hourglassDuring);
    QVERIFY(status.text().isEmpty());
    QVERIFY(!QApplication::overrideCursor());
    // A successful action records no message at all.
    QVERIFY(env.messages.isEmpty());
    app::StatusText::setLabel(nullptr);
}

void TestApplication::actionErrorShownAfterRestoring_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("program error") << 0;
    QTest::newRow("database error") << 1;
    QTest::newRow("standard library error") << 2;
}

void TestApplication::actionErrorShownAfterRestoring()
{
    QFETCH(int, kind);
    TestEnvironment env;
    QLabel status;
    app::StatusText::setLabel(&status);
    // Start values opposite to the expected ones, so a message hook that never ran fails both
    // later checks.
    QString textAtMessage = QStringLiteral("<not shown>");
    bool hourglassAtMessage = true;
    // The hook runs when the message is recorded, so it captures the label and cursor at exactly
    // that moment.
    env.onMessage = [&](const app::Message &) {
        textAtMessage = status.text();
        hourglassAtMessage = QApplication::overrideCursor() != nullptr;
    };
    const bool ok =
        app::runAction(nullptr, QStringLiteral("Экспорт!"), QStringLiteral("Ждите, идет экспорт таблицы..."), [&] {
            if (kind == 0)
                throw velmora::Error(QStringLiteral("Файл занят"));
            if (kind == 1)
                throw db::DbError(QStringLiteral("Файл занят"));
            // Kind 2, or any other value, throws a standard exception; all three kinds must
            // produce the same message.
            throw std::runtime_error("Файл занят");
        });
    QVERIFY(!ok);
    QCOMPARE(env.messages.size(), 1);
    QCOMPARE(env.messages.first().title, QStringLiteral("Экспорт!"));
    QCOMPARE(env.messages.first().text, QStringLiteral("Файл занят"));
    QCOMPARE(env.messages.first().icon, app::MessageIcon::Error);
    // Even a db::DbError thrown inside an action is shown as a standard message, not with the
    // database display.
    QVERIFY(!env.messages.first().database);
    QVERIFY(textAtMessage.isEmpty());
    QVERIFY(!hourglassAtMessage);
    app::StatusText::setLabel(nullptr);
}

void TestApplication::uncaughtErrorsReachTheirDisplay_data()
{
    QTest::addColumn<bool>("database");
    QTest::newRow("database error: database dialog") << true;
    QTest::newRow("other error: standard message") << false;
}

void TestApplication::uncaughtErrorsReachTheirDisplay()
{
    QFETCH(bool, database);
    TestEnvironment env;
    // Thrown from a timer callback, the exception is outside any action, so only the
    // application-wide handling can report it.
    QTimer::singleShot(0, [database] {
        if (database)
            throw db::DbError(QStringLiteral("Login failed for user 'sa'."));
        throw velmora::Error(QStringLiteral("Сломалось"));
    });
    // QTRY_COMPARE keeps the event loop running until the timer has fired and the message is
    // recorded, or times out.
    QTRY_COMPARE(env.messages.size(), 1);
    QCOMPARE(env.messages.first().database, database);
    QCOMPARE(env.messages.first().text,
             database ? QStringLiteral("Login failed for user 'sa'.") : QStringLiteral("Сломалось"));
    // The program goes on.
    bool ran = false;
    // A second timer that fires shows the event loop survived the exception.
    QTimer::singleShot(0, [&] { ran = true; });
    QTRY_VERIFY(ran);
}

int main(int argc, char **argv)
{
    // Built by hand instead of through QTEST_MAIN, so the tests run inside VelmoraApplication,
    // whose handling of uncaught errors the last test relies on.
    VelmoraApplication application(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
