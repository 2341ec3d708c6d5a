// ctest-label: gui
// The settings dialog.
#include "app/Settings.h"
#include "app/Themes.h"
#include "main/UMain.h"
#include "db/USetting.h"
#include "support/TestEnvironment.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The caption assistive technology reads for a box: the label linked to it.
QString accessibleCaption(QWidget *box)
{
    // relations() returns pairs of an interface and its relation; the list is empty when no label
    // is linked to the box.
    const auto labels = QAccessible::queryAccessibleInterface(box)->relations(QAccessible::Label);
    // The first pair's interface is the label, and its Name text is the caption.
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
}

} // namespace

class TestSettingDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaultsWithoutSettingsFile();
    void savesOnEveryWayOfClosing_data();
    void savesOnEveryWayOfClosing();
    void themePickRepaintsMainWindowBeforeClosing();
    void spinBoxRefusesValuesBelowOne();
    void sqliteChoiceTakesAFileAndNoDatabase();
    void failedSaveKeepsDialogOpen();
    void mainMenuOpensOneInstance();
    void escapeClosesAndSavesFromEveryControl();
    void announcedAsDialogWithCaptionedBoxes();
};

// With no settings file written, the dialog shows the built-in defaults. The environment is set up
// first because the dialog reads its values when constructed.
void TestSettingDialog::defaultsWithoutSettingsFile()
{
    TestEnvironment env;
    auto *dialog = new TFSetting;
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Настройки"));
    QCOMPARE(dialog->cxTextServer->text(), QStringLiteral("localhost\\KOVANTIS"));
    QCOMPARE(dialog->cxTextDataBase->text(), QStringLiteral("KovantisDB"));
    QCOMPARE(dialog->cxSpinEdit1->value(), 5);
    QCOMPARE(dialog->cxBoxTema->currentText(), QStringLiteral("LondonLiquidSky"));
    // The driver is shown as "SQL Server" but stored as "MSSQL".
    QCOMPARE(dialog->cxBoxDriver->currentText(), QStringLiteral("SQL Server"));
    QVERIFY(dialog->cxBoxTema->findText(QStringLiteral("SevenClassic")) >= 0);
    // The theme box lists exactly the names app::Themes provides.
    QCOMPARE(dialog->cxBoxTema->count(), app::Themes::names().size());
    QVERIFY(dialog->cxTextDataBase->isEnabled());
}

void TestSettingDialog::savesOnEveryWayOfClosing_data()
{
    QTest::addColumn<bool>("byOk");
    QTest::newRow("ОК") << true;
    QTest::newRow("window close button") << false;
}

// The values must be saved whether the dialog is closed with OK or with the window's close button.
void TestSettingDialog::savesOnEveryWayOfClosing()
{
    QFETCH(bool, byOk);
    TestEnvironment env;
    FSetting = new TFSetting;
    FSetting->show();
    QPointer<TFSetting> dialog = FSetting;
    dialog->cxTextServer->clear();
    // Types the server name key by key, with non-ASCII text.
    typeText(dialog->cxTextServer, QStringLiteral("СЕРВЕР\\KOVANTIS"));
    dialog->cxSpinEdit1->setValue(12);
    dialog->cxBoxTema->setCurrentText(QStringLiteral("SevenClassic"));
    if (byOk) {
        QTest::mouseClick(dialog->cxButton1, Qt::LeftButton);
    } else {
        QCloseEvent event; // what the window manager's close box sends
        // Sending the event directly only runs the close handler and does not remove the widget,
        // so the test deletes it itself.
        QApplication::sendEvent(dialog, &event);
        QVERIFY(event.isAccepted());
        dialog->deleteLater();
    }
    // QTRY_VERIFY keeps the event loop running until the deferred deletion has happened.
    QTRY_VERIFY(!dialog);
    // FSetting is empty once the dialog is gone, so the main window can open a new one.
    QVERIFY(!FSetting);
    // "<absent>" is the default, so a key that was never written fails visibly instead of matching
    // by chance.
    const auto read = [](const char *section, const char *key) {
        return app::Ini_ReadString(QLatin1String(section), QLatin1String(key), QStringLiteral("<absent>"));
    };
    QCOMPARE(read("Connect", "Server"), QStringLiteral("СЕРВЕР\\KOVANTIS"));
    // The untouched database name is written too, with its default value.
    QCOMPARE(read("Connect", "DataBase"), QStringLiteral("KovantisDB"));
    QCOMPARE(read("Set", "TimeClose"), QStringLiteral("12"));
    QCOMPARE(read("Skin", "SkinName"), QStringLiteral("SevenClassic"));
    QCOMPARE(read("Connect", "Driver"), QStringLiteral("MSSQL"));
}

void TestSettingDialog::themePickRepaintsMainWindowBeforeClosing()
{
    TestEnvironment env;
    auto *window = new TFMain;
    // Stops the window's connection timer so it does not fire during the test.
    window->TimerConnect->stop();
    window->show();
    const QColor before = window->palette().color(QPalette::Window);
    // This main-window action opens the settings dialog and stores it in FSetting.
    window->dxBarButton2->trigger();
    QVERIFY(FSetting);
    // Picking a theme restyles the main window at once while the dialog stays open; DarkSide gives
    // a window colour with lightness under 100.
    FSetting->cxBoxTema->setCurrentText(QStringLiteral("DarkSide"));
    QVERIFY(FSetting->isVisible());
    QCOMPARE(app::Themes::current(), QStringLiteral("DarkSide"));
    QVERIFY(window->palette().color(QPalette::Window) != before);
    QVERIFY(window->palette().color(QPalette::Window).lightness() < 100);
    // Nothing is written until the dialog closes.
    QCOMPARE(app::Ini_ReadString(QStringLiteral("Skin"), QStringLiteral("SkinName"), QString()), QString());
    // Closing is what writes the chosen theme.
    FSetting->close();
    QCOMPARE(app::Ini_ReadString(QStringLiteral("Skin"), QStringLiteral("SkinName"), QString()),
             QStringLiteral("DarkSide"));
}

void TestSettingDialog::spinBoxRefusesValuesBelowOne()
{
    TestEnvironment env;
    auto *dialog = new TFSetting;
    dialog->show();
    QSpinBox *spin = dialog->cxSpinEdit1;
    // The minimum is 1: setting 0 clamps to 1, and typed "-2" or "0" followed by Return leaves a
    // value of at least 1.
    spin->setValue(0);
    QCOMPARE(spin->value(), 1);
    spin->setValue(3);
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("-2"));
    QTest::keyClick(spin, Qt::Key_Return);
    QVERIFY(spin->value() >= 1);
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("0"));
    QTest::keyClick(spin, Qt::Key_Return);
    QVERIFY(spin->value() >= 1);
    // Large values are accepted, up to at least 100000.
    spin->setValue(100000);
    QCOMPARE(spin->value(), 100000);
}

// With SQLite, the server box holds the file path, the database box is disabled and the
// file-browse button shows. Index 0 (SQL Server) reverses both, and index 1 is SQLite again.
void TestSettingDialog::sqliteChoiceTakesAFileAndNoDatabase()
{
    TestEnvironment env;
    env.writeSettings("[Connect]\nDriver=SQLite\nServer=demo.sqlite\n");
    auto *dialog = new TFSetting;
    QCOMPARE(dialog->cxBoxDriver->currentText(), QStringLiteral("SQLite (файл)"));
    QCOMPARE(dialog->cxTextServer->text(), QStringLiteral("demo.sqlite"));
    QVERIFY(!dialog->cxTextDataBase->isEnabled());
    QVERIFY(!dialog->cxButServerFile->isHidden());
    dialog->cxBoxDriver->setCurrentIndex(0);
    QVERIFY(dialog->cxTextDataBase->isEnabled());
    QVERIFY(dialog->cxButServerFile->isHidden());
    dialog->cxBoxDriver->setCurrentIndex(1);
    dialog->close();
    // The SQLite choice is stored as "SQLite", not as its displayed text.
    QCOMPARE(app::Ini_ReadString(QStringLiteral("Connect"), QStringLiteral("Driver"), QString()),
             QStringLiteral("SQLite"));
}

// A folder at the settings file's path makes the save fail. close() then returns false, the dialog
// stays open and one message naming set.ini is shown.
void TestSettingDialog::failedSaveKeepsDialogOpen()
{
    TestEnvironment env;
    FSetting = new TFSetting;
    FSetting->show();
    QDir().mkpath(env.settingsFile());
    QVERIFY(!FSetting->close());
    QVERIFY(FSetting);
    QVERIFY(FSetting->isVisible());
    QCOMPARE(env.messages.size(), 1);
    QVERIFY(env.messages.first().text.contains(QStringLiteral("set.ini")));
    QDir(env.settingsFile()).removeRecursively();
    // Once the obstacle is removed, the same dialog closes normally.
    QVERIFY(FSetting->close());
}

// Triggering the menu action again while the dialog is open reuses it; only after it is closed and
// deleted does the action build a new one.
void TestSettingDialog::mainMenuOpensOneInstance()
{
    TestEnvironment env;
    auto *window = new TFMain;
    window->TimerConnect->stop();
    window->dxBarButton2->trigger();
    QPointer<TFSetting> first = FSetting;
    window->dxBarButton2->trigger();
    QCOMPARE(FSetting.data(), first.data());
    QVERIFY(first->isVisible());
    first->close();
    QTRY_VERIFY(!first);
    window->dxBarButton2->trigger();
    QVERIFY(FSetting);
}

// Escape must close and save from every focusable control. The server text is set to the control's
// name so that each round's save can be told apart.
void TestSettingDialog::escapeClosesAndSavesFromEveryControl()
{
    TestEnvironment env;
    const char *const controls[] = {"cxBoxDriver", "cxTextServer", "cxTextDataBase", "cxSpinEdit1", "cxBoxTema",
                                    "cxButton1"};
    for (const char *name : controls) {
        FSetting = new TFSetting;
        FSetting->show();
        QPointer<TFSetting> dialog = FSetting;
        dialog->cxTextServer->setText(QLatin1String(name));
        auto *control = dialog->findChild<QWidget *>(QLatin1String(name));
        QVERIFY(control);
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Escape);
        // FSetting is already empty right after the key press, before the deferred deletion.
        QVERIFY2(!FSetting, name);
        QTRY_VERIFY(!dialog);
        QCOMPARE(app::Ini_ReadString(QStringLiteral("Connect"), QStringLiteral("Server"), QString()),
                 QLatin1String(name));
    }
    // No round may show an error message.
    QVERIFY(env.messages.isEmpty());
}

void TestSettingDialog::announcedAsDialogWithCaptionedBoxes()
{
    TestEnvironment env;
    // As with a screen reader running: interfaces are made as the windows appear.
    QAccessible::setActive(true);
    auto *dialog = new TFSetting;
    dialog->show();
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(dialog);
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Dialog);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Настройки"));
    // Each box paired with the label text it must be linked to.
    const std::pair<QWidget *, QString> boxes[] = {
        {dialog->cxBoxDriver, QStringLiteral("Тип базы данных")},
        {dialog->cxTextServer, QStringLiteral("Имя сервера")},
        {dialog->cxTextDataBase, QStringLiteral("База данных")},
        {dialog->cxSpinEdit1, QStringLiteral("Закрывать соединение через")},
        {dialog->cxBoxTema, QStringLiteral("Тема оформления")},
    };
    for (const auto &[box, caption] : boxes)
        QCOMPARE(accessibleCaption(box), caption);
    // The server caption follows the database type.
    dialog->cxBoxDriver->setCurrentIndex(1);
    QCOMPARE(accessibleCaption(dialog->cxTextServer), QStringLiteral("Файл базы данных"));
    // Restores the inactive state switched on above.
    QAccessible::setActive(false);
}

// Widgets need a full QApplication.
QTEST_MAIN(TestSettingDialog)
#include "tst_settingdialog.moc"
