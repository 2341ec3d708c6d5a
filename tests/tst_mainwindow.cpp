// ctest-label: gui
// The main window: start and close sequences, frame, geometry, splitters, themes.
#include "app/DateBox.h"
#include "app/Messages.h"
#include "app/Settings.h"
#include "app/StatusLamp.h"
#include "app/TabControl.h"
#include "app/Themes.h"
#include "app/WaitText.h"
#include "browser/PersonsTable.h"
#include "browser/PersonsValueList.h"
#include "browser/PersonsView.h"
#include "db/Connection.h"
#include "db/USetting.h"
#include "main/UMain.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QAbstractButton>
#include <QDateEdit>
#include <QLibraryInfo>
#include <QTabBar>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Tests of the main window TFMain. Every test slot except the _data ones builds its own
// TestEnvironment and a new TFMain, so no state carries over from one test to the next. QtTest
// runs each slot once for every row that its _data companion adds.
class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstStartWithoutDataFolder();
    void connectCommandWaitsUntilWindowShows();
    void frameTextsAndStartState();
    void restoresGeometryAndPanes_data();
    void restoresGeometryAndPanes();
    void offscreenPositionMovesOntoPrimaryScreen();
    void startErrorKeepsWindowWithoutAutoConnect();
    void closeSavesGeometryWhileDisconnected();
    void closeEndsEvenWhenSavingFails();
    void splitterHandlersStoreSizes();
    void cardColumnKeepsItsMinimum();
    void siteCommandOpensAddress_data();
    void siteCommandOpensAddress();
    void themeFromSettings_data();
    void themeFromSettings();
    void toolkitSpeaksRussian();
};

void TestMainWindow::firstStartWithoutDataFolder()
{
    TestEnvironment env;
    // A fresh environment has no data folder, so the check after construction shows that the
    // TFMain constructor creates the folder.
    QVERIFY(!QDir(env.dataFolder()).exists());
    bool windowShowingAtWarning = false;
    // Construction alone posts no message. The handler is set afterwards and records whether the
    // window was already visible when the warning arrived, which shows that the warning comes
    // after show and not from the constructor.
    auto *window = new TFMain;
    env.onMessage = [&](const app::Message &) { windowShowingAtWarning = window->isVisible(); };

    QVERIFY(QDir(env.dataFolder()).exists());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Without a stored geometry the window opens wide enough for all three panes, within the screen.
    const QRect available = window->screen()->availableGeometry();
    // This is the width a first start wants: the photo pane (400), the card column at its minimum,
    // the event pane (345) and two splitter handles. For example, a card minimum of 300 and 5 px
    // handles give 400 + 300 + 345 + 10 = 1055.
    const int wanted = 400 + window->cardMinimumWidth() + 345 + 2 * window->cardSplitter->handleWidth();
    // The frame border is taken off the available width so that the whole frame fits. With a 1024
    // px screen and a 10 px border, wanted 1055 becomes min(1055, 1014) = 1014. The outer qMax
    // keeps the result at 800 or more.
    const int border = window->frameGeometry().width() - window->width();
    QCOMPARE(window->width(), qMax(800, qMin(wanted, available.width() - border)));
    QCOMPARE(window->height(), 600);
    QVERIFY(available.contains(window->frameGeometry().topLeft()));
    // The default card height of 214 is raised when the card panel's minimum size hint is taller.
    QCOMPARE(window->cardRegionHeight(), qMax(214, window->PanelKartaEmp->minimumSizeHint().height()));
    // The default pane widths hold exactly only when the screen fits the wanted width. On a
    // narrower screen the side panes give way, as cardColumnKeepsItsMinimum shows.
    if (available.width() >= wanted) {
        QCOMPARE(window->photoPaneWidth(), 400);
        QCOMPARE(window->eventPaneWidth(), 345);
    }
    QVERIFY(window->cardFieldsScroll->width() >= window->cardMinimumWidth());
    // When no theme is stored, LondonLiquidSky is applied.
    QCOMPARE(app::Themes::current(), QStringLiteral("LondonLiquidSky"));
    QCOMPARE(window->Time_ConnectClose, 5);

    QVERIFY(env.messages.isEmpty());
    // The message list stays empty until TimerConnect is ticked. The connect command sees that no
    // server is set, posts one warning and then shows the settings window.
    tick(window->TimerConnect);
    QCOMPARE(env.messages.size(), 1);
    const app::Message warning = env.messages.first();
    QCOMPARE(warning.icon, app::MessageIcon::Warning);
    QCOMPARE(warning.title, QStringLiteral("Настройка соединения..."));
    QCOMPARE(warning.text,
             QStringLiteral("Укажите адрес сервера, имя базы данных и затем повторно запустите программу."));
    QVERIFY(windowShowingAtWarning);
    // FSetting is the global pointer to the settings window. After the warning it exists and is
    // visible, so the operator can enter the connection data at once.
    QVERIFY(FSetting);
    QVERIFY(FSetting->isVisible());
    QVERIFY(!window->TimerConnect->isActive()); // the connect command runs once
    // Pending events must not bring a second warning, for example from a timer that fires again.
    QCoreApplication::processEvents();
    QCOMPARE(env.messages.size(), 1);
}

// The connect command runs only once the window is visible. Ticks before that leave TimerConnect
// active, so the command is put off rather than dropped.
void TestMainWindow::connectCommandWaitsUntilWindowShows()
{
    TestEnvironment env;
    auto *window = new TFMain;
    // Ticks before the window shows change nothing; the first one after it runs the command.
    tick(window->TimerConnect);
    tick(window->TimerConnect);
    QVERIFY(env.messages.isEmpty());
    QVERIFY(window->TimerConnect->isActive());
    // Once the window is shown, the very next tick runs the command, which posts its single
    // warning and stops the timer.
    window->show();
    tick(window->TimerConnect);
    QCOMPARE(env.messages.size(), 1);
    QVERIFY(!window->TimerConnect->isActive());
}

void TestMainWindow::frameTextsAndStartState()
{
    TestEnvironment env;
    auto *window = new TFMain;
    // The title and version label are fixed texts that are set in the constructor.
    QCOMPARE(window->windowTitle(), QStringLiteral("Поиск сотрудников"));
    QCOMPARE(window->versionLabel->text(), QStringLiteral("Версия v2.1.0 от 24.08.2024"));
    QVERIFY(window->statusTextPanel->text().isEmpty());
    // Construction must not leave a busy cursor behind.
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(window->statusProgressPanel->isHidden());
    QVERIFY(!window->statusLamp->isOn());
    QVERIFY(window->TimerOnIdle->isActive());
    QCOMPARE(window->cxDateS->date(), QDate::currentDate());
    QCOMPARE(window->cxDatePo->date(), QDate::currentDate());

    // For each action this holds its object name, the caption, the tooltip and the enabled state
    // it must have straight after construction.
    struct Item
    {
        const char *name;
        const char *caption;
        const char *hint;
        bool enabled;
    };
    const Item actions[] = {
        {"dxBarButConnectBD", "Подключиться к базе данных...", "Подключиться к базе данных", true},
        {"dxBarButton1", "Закрыть", "Закрыть", true},
        {"dxBarButton2", "Настройки", "Настройки", true},
        {"dxBarButton4", "Сайт программы", "Сайт программы", true},
        {"dxBarButPanelImages", "Панель с фотографиями", "Открыть панель с фотографиями", false},
        {"dxBarButConnectClose", "Сброс", "Закрыть соединение", false},
        {"dxBarButEmpEventInOut", "[ С кем зашел / вышел ]", "С кем зашел / вышел", false},
        {"dxBarButExpEH", "EXCEL", "EXCEL", true},
        {"dxBarButton3", "HTML", "HTML", true},
    };
    // Actions are found by object name, so renaming one of these objects fails the test at this
    // point.
    for (const Item &item : actions) {
        auto *action = window->findChild<QAction *>(QLatin1String(item.name));
        QVERIFY2(action, item.name);
        QCOMPARE(action->text(), QString::fromUtf8(item.caption));
        QCOMPARE(action->toolTip(), QString::fromUtf8(item.hint));
        QCOMPARE(action->isEnabled(), item.enabled);
    }
    // The two export actions are told apart by their data values: 1 for EXCEL and 2 for HTML.
    QCOMPARE(window->dxBarButExpEH->data().toInt(), 1);
    QCOMPARE(window->dxBarButton3->data().toInt(), 2);
    QVERIFY(!window->dxBarSubExport->isEnabled());
    QVERIFY(!window->cxButOtchety->isEnabled());
    QVERIFY(!window->cxButFiltrReport->isEnabled());
    QVERIFY(window->cxButEmpIsLocked->isHidden());
    QVERIFY(!window->cxCheckBoxEmp_Events->isChecked());
    // The photo tab control has two tabs, and the second is captioned Паспорт.
    QCOMPARE(window->cxTabControlFotos->tabBar()->count(), 2);
    QCOMPARE(window->cxTabControlFotos->tabBar()->tabText(1), QStringLiteral("Паспорт"));
    // Each of these widgets must exist under its object name.
    for (const char *name : {"Splitter1", "Splitter2", "Splitter3", "PanelKartaEmp", "PanelEvents", "cxGrid1",
                             "cxTabControl_Emp", "dxStatusBar1", "cxButTabSearch"})
        QVERIFY2(window->findChild<QWidget *>(QLatin1String(name)), name);
}

// Rows of [FMain] sections. InitMax values 1 and 2 open the window maximised, while 0 and 7 open
// it normal. Sections that belong to other windows must not affect the main window.
void TestMainWindow::restoresGeometryAndPanes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("maximized");
    QTest::newRow("InitMax 0") << QByteArray("[FMain]\nInitMax=0\n") << false;
    QTest::newRow("InitMax 1 opens maximised") << QByteArray("[FMain]\nInitMax=1\n") << true;
    QTest::newRow("InitMax 2") << QByteArray("[FMain]\nInitMax=2\n") << true;
    QTest::newRow("InitMax 7 opens normal") << QByteArray("[FMain]\nInitMax=7\n") << false;
    QTest::newRow("other windows' sections ignored")
        << QByteArray("[FTabs]\nInitMax=2\nWidth=300\n[FGridPanelImg]\nLeft=5\n") << false;
}

void TestMainWindow::restoresGeometryAndPanes()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, maximized);
    TestEnvironment env;
    // The splitter section is appended after each row's text, so the file keeps the row's sections
    // first and [Splitter] last.
    env.writeSettings(file + "[Splitter]\nTabControlFotos=150\nTabControl_Emp=180\nPanelKartaEmp=260\n");
    auto *window = new TFMain;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->isMaximized(), maximized);
    // Here a settings file exists but holds no Width or Height, and a normal window comes up at
    // 800 x 600. This differs from the first start, where the width follows the panes.
    if (!maximized)
        QCOMPARE(window->size(), QSize(800, 600));
    // The stored splitter values are restored as they stand, except that the card height is raised
    // to the panel's minimum size hint if that is taller.
    QCOMPARE(window->photoPaneWidth(), 150);
    QCOMPARE(window->eventPaneWidth(), 180);
    QCOMPARE(window->cardRegionHeight(), qMax(260, window->PanelKartaEmp->minimumSizeHint().height()));
}

// A stored position far off the screens is replaced by the top-left corner of the primary screen's
// available area, while the stored 640 x 480 size is kept. Both are applied in the constructor,
// before show.
void TestMainWindow::offscreenPositionMovesOntoPrimaryScreen()
{
    TestEnvironment env;
    env.writeSettings("[FMain]\nLeft=-5000\nTop=9000\nWidth=640\nHeight=480\n");
    auto *window = new TFMain;
    QCOMPARE(window->size(), QSize(640, 480));
    QCOMPARE(window->pos(), QGuiApplication::primaryScreen()->availableGeometry().topLeft());
}

// A plain file at the data folder's path makes creating the folder fail. The constructor then
// posts one error mentioning program_files, leaves TimerConnect stopped and keeps the connect
// action enabled, so the operator can still connect by hand.
void TestMainWindow::startErrorKeepsWindowWithoutAutoConnect()
{
    TestEnvironment env;
    QFile blocker(env.dataFolder()); // a file where the data folder must be created
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto *window = new TFMain;
    // The error is posted during construction, before the window is ever shown.
    QCOMPARE(env.messages.size(), 1);
    QCOMPARE(env.messages.first().title, QStringLiteral("Загрузка программы!"));
    QCOMPARE(env.messages.first().icon, app::MessageIcon::Error);
    QVERIFY(env.messages.first().text.contains(QStringLiteral("program_files")));
    // Even on a failed start, the status text is left empty and no override cursor remains.
    QVERIFY(window->statusTextPanel->text().isEmpty());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!window->TimerConnect->isActive());
    window->show();
    QCoreApplication::processEvents();
    QVERIFY(!window->TimerConnect->isActive()); // no connect command after a failed start
    QCOMPARE(env.messages.size(), 1);
    QVERIFY(window->dxBarButConnectBD->isEnabled());
}

// TimerConnect is stopped so that no connect warning mixes into the messages. Closing while
// disconnected must write the geometry into [FMain] without posting anything.
void TestMainWindow::closeSavesGeometryWhileDisconnected()
{
    TestEnvironment env;
    auto *window = new TFMain;
    window->TimerConnect->stop();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->resize(900, 650);
    window->move(50, 60);
    QVERIFY(window->close());
    const QByteArray saved = env.settings();
    // Each key=value line must appear in the saved file. On failure, the whole file content is
    // printed.
    for (const char *line : {"[FMain]", "Width=900", "Height=650", "Top=60", "Left=50", "InitMax=0"})
        QVERIFY2(saved.contains(line), saved.constData());
    QVERIFY(env.messages.isEmpty());
    QVERIFY(window->statusTextPanel->text().isEmpty());
    QVERIFY(!QApplication::overrideCursor());
}

// A directory created at the settings file's path makes writing it fail. Close still returns true
// and hides the window. A single message mentioning set.ini reports the failure, and the cursor is
// restored.
void TestMainWindow::closeEndsEvenWhenSavingFails()
{
    TestEnvironment env;
    auto *window = new TFMain;
    window->TimerConnect->stop();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QDir().mkpath(env.settingsFile()); // the settings file cannot be written
    QVERIFY(window->close());
    QVERIFY(!window->isVisible());
    QCOMPARE(env.messages.size(), 1);
    QCOMPARE(env.messages.first().title, QStringLiteral("Закрытие программы!"));
    QVERIFY(env.messages.first().text.contains(QStringLiteral("set.ini")));
    QVERIFY(!QApplication::overrideCursor());
}

// TimerConnect is stopped so that no warning interferes. Sizes are written when a splitter handle
// is released, not while the window merely lays out.
void TestMainWindow::splitterHandlersStoreSizes()
{
    TestEnvironment env;
    auto *window = new TFMain;
    window->TimerConnect->stop();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The sizes are stored when the operator lets go of a splitter after dragging it.
    const auto drag = [window](const char *name, QPoint by) {
        // The handles themselves carry the names Splitter1 to Splitter3.
        auto *handle = window->findChild<QSplitterHandle *>(QLatin1String(name));
        QVERIFY2(handle, name);
        const QPoint centre = handle->rect().center();
        // The mouse is pressed at the handle's centre, moved by the offset and released there. The
        // release is what stores the new sizes.
        QTest::mousePress(handle, Qt::LeftButton, {}, centre);
        QTest::mouseMove(handle, centre + by);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, centre + by);
    };
    const int photo = window->photoPaneWidth();
    const int events = window->eventPaneWidth();
    const int card = window->cardRegionHeight();
    // Moving Splitter1 left by 50 narrows the photo pane by 50, for example from 400 to 350.
    // Moving Splitter2 right by 40 narrows the event pane by 40. Moving Splitter3 down by 16 makes
    // the card region 16 taller.
    drag("Splitter1", QPoint(-50, 0));
    drag("Splitter2", QPoint(40, 0));
    drag("Splitter3", QPoint(0, 16));
    // With 0 as the default, a key that is missing fails the comparison instead of matching by
    // chance.
    QCOMPARE(app::Ini_ReadInteger(QStringLiteral("Splitter"), QStringLiteral("TabControlFotos"), 0), photo - 50);
    QCOMPARE(app::Ini_ReadInteger(QStringLiteral("Splitter"), QStringLiteral("TabControl_Emp"), 0), events - 40);
    QCOMPARE(app::Ini_ReadInteger(QStringLiteral("Splitter"), QStringLiteral("PanelKartaEmp"), 0), card + 16);
    // A dragged width is kept when the window is resized.
    window->resize(window->width() + 10, window->height());
    QTRY_COMPARE(window->photoPaneWidth(), photo - 50);
}

void TestMainWindow::cardColumnKeepsItsMinimum()
{
    // The stored 800 x 600 with the default panes leaves the card fields too little room: the photo
    // and event panes give way in proportion, and get their widths back when the window grows.
    TestEnvironment env;
    env.writeSettings("[FMain]\nWidth=800\nHeight=600\n");
    auto *window = new TFMain;
    window->TimerConnect->stop();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->size(), QSize(800, 600));
    const int minimum = window->cardMinimumWidth();
    // The minimum card width leaves room for the search and report buttons side by side at their
    // size hints.
    QVERIFY(minimum >= window->cxButSearch->sizeHint().width() + window->cxButOtchety->sizeHint().width());
    QCOMPARE(window->cardFieldsScroll->width(), minimum);
    QVERIFY(window->cxButSearch->width() >= window->cxButSearch->sizeHint().width());
    QVERIFY(window->cxButOtchety->width() >= window->cxButOtchety->sizeHint().width());
    const int side = window->photoPaneWidth() + window->eventPaneWidth();
    // The side panes shrink in the default ratio of 400 to 745, with a tolerance of 3 px for
    // rounding. For example, side = 455 gives 455 * 400 / 745 = 244, so the photo pane must be
    // between 241 and 247.
    QVERIFY(qAbs(window->photoPaneWidth() - side * 400 / 745) <= 3);

    // At 1600 px there is room again, so both panes return to their default widths.
    window->resize(1600, 700);
    QTRY_COMPARE(window->photoPaneWidth(), 400);
    QCOMPARE(window->eventPaneWidth(), 345);
    window->resize(800, 600);
    // Shrinking back to 800 px puts the card fields at their minimum once more.
    QTRY_COMPARE(window->cardFieldsScroll->width(), minimum);
}

// Rows cover several cases. A stored Site is opened as it stands, even when a README is present. A
// site without a scheme gets an http scheme. With no Site, or a blank one, the README.md is
// opened. If that file is missing too, nothing is opened and a message naming its path is posted.
// The opened column holds README when the local file's URL is expected.
void TestMainWindow::siteCommandOpensAddress_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("readmeBeside");
    QTest::addColumn<QString>("opened"); // "README": the file beside the program
    QTest::newRow("site set") << QByteArray("[About]\nSite=https://example.org/velmora\n") << true
                              << "https://example.org/velmora";
    QTest::newRow("site without scheme") << QByteArray("[About]\nSite=example.org\n") << false << "http://example.org";
    QTest::newRow("no site: the README") << QByteArray() << true << "README";
    QTest::newRow("no site, no README") << QByteArray("[About]\nSite= \n") << false << QString();
}

void TestMainWindow::siteCommandOpensAddress()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, readmeBeside);
    QFETCH(QString, opened);
    TestEnvironment env;
    env.writeSettings(settings);
    // README.md is looked for in env.folder().
    const QString readme = env.folder() + QStringLiteral("/README.md");
    if (readmeBeside)
        QVERIFY(QFile(readme).open(QIODevice::WriteOnly));
    auto *window = new TFMain;
    // Triggering runs the command straight away, so openedUrls and messages can be checked
    // immediately afterwards.
    window->dxBarButton4->trigger();
    if (opened.isEmpty()) {
        QVERIFY(env.openedUrls.isEmpty());
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages.first().title, QStringLiteral("Сайт программы"));
        QVERIFY(env.messages.first().text.contains(readme));
        return;
    }
    // The README case is compared as a local-file URL and every other case as the plain URL.
    QCOMPARE(env.openedUrls, QList<QUrl>{opened == u"README" ? QUrl::fromLocalFile(readme) : QUrl(opened)});
    QVERIFY(env.messages.isEmpty());
}

// A known theme name is applied. An unknown one falls back to LondonLiquidSky without posting a
// message.
void TestMainWindow::themeFromSettings_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("applied");
    QTest::newRow("known theme") << QByteArray("SevenClassic") << "SevenClassic";
    QTest::newRow("unknown theme falls back") << QByteArray("NoSuchSkin") << "LondonLiquidSky";
}

void TestMainWindow::themeFromSettings()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, applied);
    TestEnvironment env;
    env.writeSettings("[Skin]\nSkinName=" + stored + "\n");
    auto *window = new TFMain;
    QCOMPARE(app::Themes::current(), applied);
    QVERIFY(env.messages.isEmpty());
    delete window;
}

// Qt's installed Russian translation must exist. Constructing TFMain loads the Russian toolkit
// texts, and the texts are read back from a header value list's buttons and from two file-dialog
// captions.
void TestMainWindow::toolkitSpeaksRussian()
{
    // %1 is filled with a language code, ru or de.
    const QString installed =
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_%1.qm");
    QVERIFY2(QFile::exists(installed.arg(QLatin1String("ru"))), "Qt's translations are not installed");
    TestEnvironment env;
    // The header's value list and the file dialog's captions, as the operator reads them.
    const auto valueListButtons = [] {
        browser::PersonsTable table;
        browser::PersonsView view(table);
        const browser::PersonsValueList list(view, browser::PersonsColumn::LastName, nullptr);
        QStringList texts;
        for (const QAbstractButton *button : list.findChildren<QAbstractButton *>())
            texts << button->text();
        return texts;
    };
    const auto fileDialog = [] {
        return QStringList{QCoreApplication::translate("QFileDialog", "Look in:"),
                           QCoreApplication::translate("QFileDialog", "Files of type:")};
    };

    // Nothing in the program's folder: Qt's own installed Russian texts.
    delete new TFMain;
    // With no file in the data folder, Qt's installed Russian texts apply.
    QCOMPARE(valueListButtons(), (QStringList{"ОК", "Отмена"}));
    QCOMPARE(fileDialog(), (QStringList{"Перейти к:", "Типы файлов:"}));
    QVERIFY(env.messages.isEmpty());

    // A file the operator put in the program's folder wins (here German, to tell the two apart).
    QVERIFY(QFile::copy(installed.arg(QLatin1String("de")), env.dataFolder() + QStringLiteral("/qtbase_ru.qm")));
    delete new TFMain;
    QCOMPARE(valueListButtons(), (QStringList{"ОК", "Abbrechen"}));
    // The copy is removed and one more window is built and deleted, so the last translation load
    // happens without the local file.
    QFile::remove(env.dataFolder() + QStringLiteral("/qtbase_ru.qm"));
    delete new TFMain;
}

// QTEST_MAIN creates the application and runs every slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
