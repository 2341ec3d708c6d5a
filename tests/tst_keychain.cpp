// ctest-label: db
// The operating system's credential store behind "Запомнить пароль". CTest runs this through
// tests/run-with-keyring: a private D-Bus session with a fresh, unlocked gnome-keyring. Without
// that marker the tests that write are skipped, so a run by hand never touches a real keyring.
#include "db/KeychainCredentialStore.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>

namespace {

// Tests KeychainCredentialStore: round trips inside a private keyring session, and error reporting
// when there is no session bus. The no-bus case starts this same executable again with
// kChildArgument and a bus address that leads nowhere. main sees that argument and runs
// reportStoreWithoutBus instead of the test class; it prints four lines, which the parent parses.
// init skips every other test unless VELMORA_PRIVATE_KEYRING is exactly "1". All tests share one
// store under a test-only service name.
const char kChildArgument[] = "--report-store-without-bus";
// Every failure text from a store without a bus begins with this prefix, followed by a reason.
const QString kUnavailablePrefix = QStringLiteral("Хранилище паролей операционной системы недоступно: ");

// The child's part of unavailableWithoutSessionBus: one line per answer of a store that has no bus.
int reportStoreWithoutBus()
{
    // Built in the child, whose environment the parent has pointed at a bus that does not exist.
    db::KeychainCredentialStore store(QStringLiteral("VelmoraTest"));
    const db::CredentialKey key{QStringLiteral("srv"), QStringLiteral("db"), QStringLiteral("sa")};
    const db::CredentialStore::ReadResult read = store.read(key);
    // Four lines in a fixed order: the reason, the read status as a number, the read error and the
    // write result. The final newline makes the parent's split produce a fifth, empty part.
    const QString lines = store.unavailableReason() + u'\n' + QString::number(int(read.status)) + u'\n' +
                          read.error + u'\n' + store.write(key, QStringLiteral("pw")) + u'\n';
    std::fputs(lines.toUtf8().constData(), stdout);
    return 0;
}

bool insidePrivateKeyring()
{
    // Only the exact value "1" counts; unset or any other value leaves the write tests skipped.
    return qEnvironmentVariable("VELMORA_PRIVATE_KEYRING") == QStringLiteral("1");
}

} // namespace

class TestKeychain : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void answersInsideTheSession();
    void keepsPasswordsUnchanged_data();
    void keepsPasswordsUnchanged();
    void keepsOneEntryPerServerDatabaseAndLogin();
    void removeForgetsTheEntry();
    void unavailableWithoutSessionBus();

private:
    db::KeychainCredentialStore m_store{QStringLiteral("VelmoraTest")};
};

void TestKeychain::init()
{
    // Only the no-bus test runs outside the private session, because it writes through a child
    // that has no bus.
    const bool needsKeyring = QTest::currentTestFunction() != QByteArray("unavailableWithoutSessionBus");
    if (needsKeyring && !insidePrivateKeyring())
        QSKIP("writes to a keyring: run through tests/run-with-keyring");
}

void TestKeychain::answersInsideTheSession()
{
    QCOMPARE(m_store.unavailableReason(), QString());
}

void TestKeychain::keepsPasswordsUnchanged_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << QStringLiteral("Secret-1");
    QTest::newRow("empty") << QString();
    QTest::newRow("; } = and blanks") << QStringLiteral(" p;w}=x ");
    QTest::newRow("beyond the single-byte code page") << QStringLiteral("Пароль ё € 中 😀");
}

void TestKeychain::keepsPasswordsUnchanged()
{
    QFETCH(QString, password);
    const db::CredentialKey key{QStringLiteral("sqlhost\\KOVANTIS"), QStringLiteral("KovantisDB"),
                                QStringLiteral("sa")};
    // Writes "replaced" first, so the read proves that the second write overwrote an existing
    // entry. An empty result means success.
    QCOMPARE(m_store.write(key, QStringLiteral("replaced")), QString());
    QCOMPARE(m_store.write(key, password), QString());
    const db::CredentialStore::ReadResult result = m_store.read(key);
    QCOMPARE(result.status, db::CredentialStore::Status::Found);
    QCOMPARE(result.password, password);
}

void TestKeychain::keepsOneEntryPerServerDatabaseAndLogin()
{
    // The keys each differ in one part. The last two differ only in where '@' sits among the
    // parts, yet each must read back its own password.
    const QList<db::CredentialKey> keys = {
        {QStringLiteral("srv"), QStringLiteral("db"), QStringLiteral("sa")},
        {QStringLiteral("srv"), QStringLiteral("db"), QStringLiteral("operator")},
        {QStringLiteral("srv2"), QStringLiteral("db"), QStringLiteral("sa")},
        {QStringLiteral("srv"), QStringLiteral("db2"), QStringLiteral("sa")},
        {QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("a@b")},
        {QStringLiteral("b@c"), QStringLiteral("d"), QStringLiteral("a")},
    };
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(m_store.write(keys[i], QStringLiteral("pw%1").arg(i)), QString());
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(m_store.read(keys[i]).password, QStringLiteral("pw%1").arg(i));
    // Another program's entry of the same name lives under another service.
    db::KeychainCredentialStore otherService(QStringLiteral("VelmoraOther"));
    // The same key under another service reports NotFound, not Failed.
    QCOMPARE(otherService.read(keys[0]).status, db::CredentialStore::Status::NotFound);
}

void TestKeychain::removeForgetsTheEntry()
{
    const db::CredentialKey key{QStringLiteral("srv"), QStringLiteral("db"), QStringLiteral("forgotten")};
    const db::CredentialKey neighbour{QStringLiteral("srv"), QStringLiteral("db"), QStringLiteral("kept")};
    QCOMPARE(m_store.write(key, QStringLiteral("pw")), QString());
    QCOMPARE(m_store.write(neighbour, QStringLiteral("pw2")), QString());
    QCOMPARE(m_store.remove(key), QString());
    QCOMPARE(m_store.read(key).status, db::CredentialStore::Status::NotFound);
    QCOMPARE(m_store.remove(key), QString()); // nothing left to remove counts as done
    QCOMPARE(m_store.read(neighbour).password, QStringLiteral("pw2"));
}

void TestKeychain::unavailableWithoutSessionBus()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child gets a bus path that does not exist and loses DISPLAY, so its store has no session
    // bus.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/nonexistent/bus"));
    environment.remove(QStringLiteral("DISPLAY"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildArgument)});
    // Waits at most 60 seconds for the child.
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n');
    // Four printed lines plus the empty part after the last newline.
    QCOMPARE(lines.size(), 5);
    const QString reason = lines[0];
    // The reason must carry some text after the prefix.
    QVERIFY2(reason.startsWith(kUnavailablePrefix) && reason.size() > kUnavailablePrefix.size(),
             qPrintable(reason));
    // A read without a bus reports Failed, not NotFound.
    QCOMPARE(lines[1], QString::number(int(db::CredentialStore::Status::Failed)));
    QVERIFY2(lines[2].startsWith(kUnavailablePrefix), qPrintable(lines[2]));
    QVERIFY2(lines[3].startsWith(kUnavailablePrefix), qPrintable(lines[3]));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Exactly one argument equal to kChildArgument switches to the child's report; any other
    // command line runs the tests.
    if (argc == 2 && qstrcmp(argv[1], kChildArgument) == 0)
        return reportStoreWithoutBus();
    TestKeychain test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keychain.moc"
