// ctest-label: gui
// The connection, its dialog and the connection events of the main window.
#include "app/Clock.h"
#include "app/Settings.h"
#include "app/StatusLamp.h"
#include "main/UMain.h"
#include "db/Connection.h"
#include "db/CredentialStore.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/UConnectBD.h"
#include "db/XorCipher.h"
#include "support/AcsFixture.h"
#include "support/TestEnvironment.h"

#include <QAccessible>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

namespace {

// Hashes the whole file with SHA-256, returning an empty array when the file cannot be opened, so
// a test can show the database file unchanged byte for byte.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The "<absent>" default tells a key that was never written apart from one written with an empty
// value.
QString setting(const char *key)
{
    return app::Ini_ReadString(QStringLiteral("Connect"), QLatin1String(key), QStringLiteral("<absent>"));
}

// A main window on a fixture database, its connect timer stopped so each test drives the steps.
struct Fixture
{
    // extraSettings is appended right after the DataBase line, so its keys land in the [Connect]
    // section.
    explicit Fixture(const QByteArray &extraSettings = {})
    {
        database = createAcsFixture(env.folder() + QStringLiteral("/acs.sqlite"));
        env.writeSettings("[Connect]\nDriver=SQLite\nServer=../acs.sqlite\nDataBase=\n" + extraSettings);
        window = new TFMain;
        // Stopped so no automatic connect attempt runs between a test's own steps.
        window->TimerConnect->stop();
        window->show();
    }

    // Clicking the connect command creates the dialog, and the global FConnectBD is what points to
    // it; tests compare that global with null to see when the dialog has gone.
    TFConnectBD *openDialog()
    {
        window->dxBarButConnectBDClick();
        return FConnectBD;
    }

    // Fills the password and the remember tick, then clicks Open the way an operator would.
    void connectWith(const QString &password, bool remember)
    {
        TFConnectBD *dialog = openDialog();
        dialog->cxMaskPassword->setText(password);
        dialog->cxCheckBox1->setChecked(remember);
        QTest::mouseClick(dialog->cxButOpen, Qt::LeftButton);
    }

    TestEnvironment env;
    QString database;
    // Created with new and never deleted here.
    TFMain *window = nullptr;
};

// The caption assistive technology reads for a box: the label linked to it.
QString accessibleCaption(QWidget *box)
{
    // Returns the Name of the first label linked to the box, or an empty string when no label is
    // linked.
    const auto labels = QAccessible::queryAccessibleInterface(box)->relations(QAccessible::Label);
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
}

} // namespace

class TestConnection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dialogFromFirstSettings();
    void rememberRestartForget();
    void rememberedEmptyPasswordIsNotKept();
    void legacyScrambledPasswordMovesToStore();
    void unavailableStoreDisablesRemembering();
    void storeRefusingTheWriteWarnsAfterConnecting();
    void failedConnectKeepsSettingsAndDialog();
    void enterInPasswordBoxConnectsOnce();
    void cancelLeavesConnectionClosed();
    void escapeCancelsFromEveryControl();
    void announcedAsDialogWithCaptionedBoxes();
    void lampFollowsEveryOpenAndClose();
    void resetKeepsConnectionStringForNextSearch();
    void closingWindowClosesConnectionFirst();
    void writesAreRefusedAndFileUnchanged();
    void fieldsByNameAndGuidsNormalized();
    void odbcToClosedPortFailsWithDriverMessage();
};

// The first dialog comes up with user "sa", an empty masked password, the remember tick off but
// enabled, and focus on the Open button.
void TestConnection::dialogFromFirstSettings()
{
    Fixture f;
    TFConnectBD *dialog = f.openDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Соединение с сервером"));
    QCOMPARE(dialog->cxTextUser->text(), QStringLiteral("sa"));
    QVERIFY(dialog->cxMaskPassword->text().isEmpty());
    QCOMPARE(dialog->cxMaskPassword->echoMode(), QLineEdit::Password);
    QVERIFY(!dialog->cxCheckBox1->isChecked());
    QVERIFY(dialog->cxCheckBox1->isEnabled());
    QCOMPARE(dialog->focusWidget(), dialog->cxButOpen);
    QCOMPARE(dialog->cxButClose->text(), QStringLiteral("Отмена"));
}

void TestConnection::rememberRestartForget()
{
    Fixture f;
    // Typed text is appended to the preset "sa", giving "saов"; the password includes ';' and '}',
    // characters with meaning in connection strings, to show they are stored and returned
    // unchanged.
    typeText(f.openDialog()->cxTextUser, QStringLiteral("ов"));
    FConnectBD->cxMaskPassword->setText(QStringLiteral("пароль;x}"));
    FConnectBD->cxCheckBox1->setChecked(true);
    QTest::mouseClick(FConnectBD->cxButOpen, Qt::LeftButton);
    QVERIFY(f.window->FDConnectionKovantis->isOpen());
    QTRY_VERIFY(!FConnectBD);
    // The password stays out of the settings file and is kept in the credential store under
    // server, empty database name and user.
    QCOMPARE(setting("User"), QStringLiteral("saов"));
    QCOMPARE(setting("Password"), QString());
    const db::CredentialKey key{QStringLiteral("../acs.sqlite"), QString(), QStringLiteral("saов")};
    QCOMPARE(f.env.credentials().read(key).password, QStringLiteral("пароль;x}"));

    // Next time the dialog is created it is filled from the store.
    TFConnectBD *again = f.openDialog();
    // Opening the dialog again closes the open connection before the dialog shows.
    QVERIFY(!f.window->FDConnectionKovantis->isOpen());
    QCOMPARE(again->cxTextUser->text(), QStringLiteral("saов"));
    QCOMPARE(again->cxMaskPassword->text(), QStringLiteral("пароль;x}"));
    QVERIFY(again->cxCheckBox1->isChecked());

    // Connecting without the tick forgets the password.
    again->cxCheckBox1->setChecked(false);
    QTest::mouseClick(again->cxButOpen, Qt::LeftButton);
    QVERIFY(f.window->FDConnectionKovantis->isOpen());
    // Connecting with the tick off removes the stored entry, so a later read reports NotFound.
    QCOMPARE(f.env.credentials().read(key).status, db::CredentialStore::Status::NotFound);
    QCOMPARE(setting("Password"), QString());
    TFConnectBD *third = f.openDialog();
    QVERIFY(third->cxMaskPassword->text().isEmpty());
    QVERIFY(!third->cxCheckBox1->isChecked());
}

void TestConnection::rememberedEmptyPasswordIsNotKept()
{
    // An empty password with the tick on stores nothing, and the tick is off the next time.
    Fixture f;
    f.connectWith(QString(), true);
    QVERIFY(f.window->FDConnectionKovantis->isOpen());
    QCOMPARE(f.env.credentials().count(), 0);
    QVERIFY(!f.openDialog()->cxCheckBox1->isChecked());
}

void TestConnection::legacyScrambledPasswordMovesToStore()
{
    // A password scrambled with XorEncode and kDefaultHash, written straight into the settings, is
    // read back into the box with the tick on; after connecting it moves to the store and the
    // setting is emptied.
    const QByteArray scrambled = db::XorEncode("Secret-1", db::kDefaultHash);
    Fixture f("User=guard\nPassword=" + scrambled + "\n");
    TFConnectBD *dialog = f.openDialog();
    QCOMPARE(dialog->cxMaskPassword->text(), QStringLiteral("Secret-1"));
    QVERIFY(dialog->cxCheckBox1->isChecked());
    QTest::mouseClick(dialog->cxButOpen, Qt::LeftButton);
    QVERIFY(f.window->FDConnectionKovantis->isOpen());
    QCOMPARE(setting("Password"), QString());
    const db::CredentialKey key{QStringLiteral("../acs.sqlite"), QString(), QStringLiteral("guard")};
    QCOMPARE(f.env.credentials().read(key).password, QStringLiteral("Secret-1"));
}

void TestConnection::unavailableStoreDisablesRemembering()
{
    // With the store unavailable, the tick is disabled and carries the store's reason as its tool
    // tip, and connecting still works without storing anything or showing a message.
    Fixture f;
    f.env.credentials().setUnavailable(QStringLiteral("Хранилище паролей недоступно"));
    TFConnectBD *dialog = f.openDialog();
    QVERIFY(!dialog->cxCheckBox1->isEnabled());
    QVERIFY(!dialog->cxCheckBox1->isChecked());
    QCOMPARE(dialog->cxCheckBox1->toolTip(), QStringLiteral("Хранилище паролей недоступно"));
    dialog->cxMaskPassword->setText(QStringLiteral("pw"));
    QTest::mouseClick(dialog->cxButOpen, Qt::LeftButton);
    QVERIFY(f.window->FDConnectionKovantis->isOpen());
    QCOMPARE(f.env.credentials().count(), 0);
    QCOMPARE(setting("Password"), QString());
    QVERIFY(f.env.messages.isEmpty());
}

void TestConnection::storeRefusingTheWriteWarnsAfterConnecting()
{
    Fixture f;
    TFConnectBD *dialog = f.openDialog();
    dialog->cxMaskPassword->setText(QStringLiteral("pw"));
    dialog->cxCheckBox1->setChecked(true);
    // The store fails only after the tick was set, so the write is attempted; the connection still
    // opens, one warning with the dialog's title carries the store's reason, and the dialog still
    // closes.
    f.env.credentials().setUnavailable(QStringLiteral("коллекция не найдена"));
    QTest::mouseClick(dialog->cxButOpen, Qt::LeftButton);
    QVERIFY(f.window->FDConnectionKovantis->isOpen());
    QCOMPARE(f.env.messages.size(), 1);
    QCOMPARE(f.env.messages.first().icon, app::MessageIcon::Warning);
    QCOMPARE(f.env.messages.first().title, QStringLiteral("Соединение с сервером"));
    QVERIFY(f.env.messages.first().text.contains(QStringLiteral("коллекция не найдена")));
    QCOMPARE(setting("Password"), QString());
    QTRY_VERIFY(!FConnectBD);
}

void TestConnection::failedConnectKeepsSettingsAndDialog()
{
    Fixture f("User=guard\n");
    const db::CredentialKey key{QStringLiteral("missing.sqlite"), QString(), QStringLiteral("guard")};
    // Server is pointed at a file that does not exist, and the settings snapshot is taken
    // afterwards, so only the dialog's own effect is compared.
    app::Ini_WriteString(QStringLiteral("Connect"), QStringLiteral("Server"), QStringLiteral("missing.sqlite"));
    f.env.credentials().write(key, QStringLiteral("old"));
    const QByteArray before = f.env.settings();

    TFConnectBD *dialog = f.openDialog();
    dialog->cxTextUser->setText(QStringLiteral("other"));
    dialog->cxMaskPassword->setText(QStringLiteral("new"));
    QTest::mouseClick(dialog->cxButOpen, Qt::LeftButton);

    // A failed connect shows one database message naming the file, keeps the dialog with what was
    // typed, writes no settings, leaves the stored password untouched, clears the connection
    // string and keeps the lamp off.
    QCOMPARE(f.env.messages.size(), 1);
    QVERIFY(f.env.messages.first().database);
    QVERIFY2(f.env.messages.first().text.contains(QStringLiteral("missing.sqlite")),
             qPrintable(f.env.messages.first().text));
    QCOMPARE(FConnectBD.data(), dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->cxTextUser->text(), QStringLiteral("other"));
    QCOMPARE(dialog->cxMaskPassword->text(), QStringLiteral("new"));
    QCOMPARE(f.env.settings(), before);
    QCOMPARE(f.env.credentials().read(key).password, QStringLiteral("old"));
    QVERIFY(f.window->FDConnectionKovantis->connectionString().isEmpty());
    QVERIFY(!f.window->statusLamp->isOn());
}

void TestConnection::enterInPasswordBoxConnectsOnce()
{
    Fixture f;
    // Counting afterConnect shows that Return in the password box opens the connection once, not
    // once for the box and again for the default button.
    QSignalSpy opened(f.window->FDConnectionKovantis, &db::Connection::afterConnect);
    TFConnectBD *dialog = f.openDialog();
    dialog->cxMaskPassword->setFocus();
    typeText(dialog->cxMaskPassword, QStringLiteral("пw"));
    QTest::keyClick(dialog->cxMaskPassword, Qt::Key_Return);
    QCOMPARE(opened.count(), 1);
    QVERIFY(f.window->FDConnectionKovantis->isOpen());
    QTRY_VERIFY(!FConnectBD);
}

void TestConnection::cancelLeavesConnectionClosed()
{
    Fixture f;
    TFConnectBD *dialog = f.openDialog();
    QTest::mouseClick(dialog->cxButClose, Qt::LeftButton);
    QTRY_VERIFY(!FConnectBD);
    QVERIFY(!f.window->FDConnectionKovantis->isOpen());
    // Cancelling writes no settings at all, so User is still absent.
    QCOMPARE(setting("User"), QStringLiteral("<absent>"));
}

void TestConnection::escapeCancelsFromEveryControl()
{
    Fixture f;
    const char *const controls[] = {"cxTextUser", "cxMaskPassword", "cxCheckBox1", "cxButOpen", "cxButClose"};
    // A fresh dialog is opened on each pass because Escape on the previous one removed it;
    // FConnectBD is checked at once here, without waiting.
    for (const char *name : controls) {
        TFConnectBD *dialog = f.openDialog();
        QVERIFY(dialog);
        auto *control = dialog->findChild<QWidget *>(QLatin1String(name));
        QVERIFY(control);
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Escape);
        QVERIFY2(!FConnectBD, name);
        QVERIFY(!dialog->isVisible());
    }
    QVERIFY(!f.window->FDConnectionKovantis->isOpen());
    QCOMPARE(setting("User"), QStringLiteral("<absent>"));
    QVERIFY(f.env.messages.isEmpty());
}

void TestConnection::announcedAsDialogWithCaptionedBoxes()
{
    Fixture f;
    // As with a screen reader running: interfaces are made as the windows appear.
    QAccessible::setActive(true);
    TFConnectBD *dialog = f.openDialog();
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(dialog);
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Dialog);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Соединение с сервером"));
    QCOMPARE(accessibleCaption(dialog->cxTextUser), QStringLiteral("Логин"));
    QCOMPARE(accessibleCaption(dialog->cxMaskPassword), QStringLiteral("Пароль"));
    QAccessible::setActive(false);
}

// The lamp must follow the connection through the dialog, the close command and ensureOpen.
void TestConnection::lampFollowsEveryOpenAndClose()
{
    Fixture f;
    auto *lamp = f.window->statusLamp;
    QVERIFY(!lamp->isOn());
    f.connectWith(QString(), false);
    QVERIFY(lamp->isOn());
    f.window->dxBarButConnectCloseClick();
    QVERIFY(!lamp->isOn());
    f.window->FDConnectionKovantis->ensureOpen();
    QVERIFY(lamp->isOn());

    // The idle time-out closes it too.
    f.env.setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    // Closing and reopening at 10:00 restarts the idle count from that clock time and starts
    // TimerOnIdle.
    f.window->FDConnectionKovantis->close();
    f.window->FDConnectionKovantis->open();
    QVERIFY(f.window->TimerOnIdle->isActive());
    f.env.setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 4, 59)));
    // The timer's handler is called directly against the environment's clock: 4 min 59 s after
    // opening keeps the connection, and exactly 5 min closes it and stops the timer.
    f.window->TimerOnIdleTimer();
    QVERIFY(lamp->isOn());
    f.env.setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 5, 0)));
    f.window->TimerOnIdleTimer();
    QVERIFY(!lamp->isOn());
    QVERIFY(!f.window->TimerOnIdle->isActive());
}

// The close command keeps the connection string for the next search, and only the connect command
// clears it.
void TestConnection::resetKeepsConnectionStringForNextSearch()
{
    Fixture f;
    f.connectWith(QString(), false);
    const QString connectionString = f.window->FDConnectionKovantis->connectionString();
    QVERIFY(!connectionString.isEmpty());
    f.window->dxBarButConnectCloseClick();
    QCOMPARE(f.window->FDConnectionKovantis->connectionString(), connectionString);
    QVERIFY(!FConnectBD);
    // The connect command clears it.
    f.window->dxBarButConnectBDClick();
    QVERIFY(f.window->FDConnectionKovantis->connectionString().isEmpty());
}

void TestConnection::closingWindowClosesConnectionFirst()
{
    Fixture f;
    f.connectWith(QString(), false);
    bool savedWhileOpen = true;
    // The window's Width setting is still empty when the connection closes and present once the
    // window has closed, which shows the connection closes before the geometry is saved.
    QObject::connect(f.window->FDConnectionKovantis, &db::Connection::afterDisconnect, [&] {
        savedWhileOpen = app::Ini_ReadString(QStringLiteral("FMain"), QStringLiteral("Width"), QString()).isEmpty()
                             ? false
                             : true;
    });
    QVERIFY(f.window->close());
    QVERIFY(!savedWhileOpen); // the geometry was not saved yet when the connection closed
    QVERIFY(!f.window->FDConnectionKovantis->isOpen());
    QVERIFY(!app::Ini_ReadString(QStringLiteral("FMain"), QStringLiteral("Width"), QString()).isEmpty());
}

void TestConnection::writesAreRefusedAndFileUnchanged()
{
    Fixture f;
    f.connectWith(QString(), false);
    const QByteArray before = fileHash(f.database);
    db::Connection &connection = *f.window->FDConnectionKovantis;
    // A plain INSERT, a DELETE after a SELECT, and an UPDATE behind a comment that mentions SELECT
    // must each be refused when the query opens.
    const QStringList statements{
        QStringLiteral("INSERT INTO EmployeePosition (_id, Name, IsRemoved) VALUES ('{1}', 'x', 0)"),
        QStringLiteral("SELECT 1; DELETE FROM Employee"),
        QStringLiteral("/* SELECT */ UPDATE Employee SET IsLocked = 1"),
    };
    for (const QString &statement : statements) {
        db::Query query(connection);
        query.setSql({statement});
        QVERIFY_THROWS_EXCEPTION(db::DbError, query.open());
    }
    // Even past the statement check, the file itself is opened read-only.
    QSqlQuery raw(connection.database());
    QVERIFY(!raw.exec(QStringLiteral("DELETE FROM Employee")));
    QVERIFY2(raw.lastError().text().contains(QStringLiteral("readonly")), qPrintable(raw.lastError().text()));
    QCOMPARE(fileHash(f.database), before);
    QVERIFY(connection.isOpen()); // an error on an open connection does not bring the dialog back
    QVERIFY(!FConnectBD);
}

void TestConnection::fieldsByNameAndGuidsNormalized()
{
    Fixture f;
    f.connectWith(QString(), false);
    db::Query query(*f.window->FDConnectionKovantis);
    query.setSql({QStringLiteral("SELECT :ID AS Id, :NUM AS Num, :WHEN AS Moment, :PIC AS Pic")});
    // Parameter names are matched regardless of case: ":ID" takes the value set as "id", and
    // ":WHEN" the one set as "When".
    query.setParam(QStringLiteral("id"), QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    query.setParam(QStringLiteral("NUM"), 42);
    query.setParam(QStringLiteral("When"), QDateTime(QDate(2024, 8, 24), QTime(23, 59, 59, 500)));
    query.setParam(QStringLiteral("PIC"), QByteArray("\xFF\xD8\x00", 3));
    query.open();
    QVERIFY(query.next());
    // A lower-case GUID without braces comes back upper-case and braced, and the date-time comes
    // back as text with milliseconds.
    QCOMPARE(query.string(QStringLiteral("Id")), QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}"));
    QCOMPARE(query.value(QStringLiteral("num")).toInt(), 42);
    QCOMPARE(query.string(QStringLiteral("Moment")), QStringLiteral("2024-08-24 23:59:59.500"));
    // Bytes round-trip intact, including a zero byte inside them.
    QCOMPARE(query.bytes(QStringLiteral("Pic")), QByteArray("\xFF\xD8\x00", 3));
    QVERIFY(!query.next());

    db::Query missing(*f.window->FDConnectionKovantis);
    missing.setSql({QStringLiteral("SELECT :NOT_SET")});
    // A parameter named in the SQL but never set makes open throw rather than run with a null
    // value.
    QVERIFY_THROWS_EXCEPTION(db::DbError, missing.open());
}

void TestConnection::odbcToClosedPortFailsWithDriverMessage()
{
    TestEnvironment env;
    // The comma in the Server value gives SQL Server's host-and-port form, here port 1 on the
    // loopback address.
    env.writeSettings("[Connect]\nDriver=MSSQL\nServer=127.0.0.1,1\nDataBase=KovantisDB\n");
    auto *window = new TFMain;
    window->TimerConnect->stop();
    window->show();
    window->dxBarButConnectBDClick();
    QVERIFY(FConnectBD);
    // The password carries ";DATABASE=master", so the test also shows it stays in the box exactly
    // as typed after the failure.
    FConnectBD->cxMaskPassword->setText(QStringLiteral("x;DATABASE=master"));
    QTest::mouseClick(FConnectBD->cxButOpen, Qt::LeftButton);
    QCOMPARE(env.messages.size(), 1);
    const app::Message shown = env.messages.first();
    QVERIFY(shown.database);
    // The message must come from the driver, naming FreeTDS or ODBC, and must be marked as a
    // database message.
    QVERIFY2(shown.text.contains(QStringLiteral("FreeTDS")) || shown.text.contains(QStringLiteral("ODBC")),
             qPrintable(shown.text));
    // The error handler brought the dialog back, with what the operator typed.
    QVERIFY(FConnectBD);
    QVERIFY(FConnectBD->isVisible());
    QCOMPARE(FConnectBD->cxMaskPassword->text(), QStringLiteral("x;DATABASE=master"));
    QVERIFY(!window->statusLamp->isOn());
}

QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
