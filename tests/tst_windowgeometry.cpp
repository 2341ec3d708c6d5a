// ctest-label: gui
// Window geometry and pane sizes read back from a hand-edited or damaged set.ini: every value is
// bounded before the windows compute with it, and a bad value does not survive the next close.
// Without a stored size the main window opens as wide as its panes need, within its screen.
#include "app/Settings.h"
#include "app/WindowPlacement.h"
#include "main/UMain.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Qt test fixture. QTEST_MAIN calls the static initMain before it constructs the application
// object, so environment changes made there decide which platform and screens every test function
// sees.
class TestWindowGeometry : public QObject
{
    Q_OBJECT
public:
    // Runs before the application exists, so the platform variable it sets is still read when the
    // application starts.
    static void initMain();

private Q_SLOTS:
    // The test functions create main windows with new and never delete them; closing all windows
    // after every function and data row keeps one row's windows from staying open into the next.
    void cleanup() { closeAllWindows(); }

    void mainWindowFitsItsScreen_data();
    void mainWindowFitsItsScreen();
    void minimumSizeWins_data();
    void minimumSizeWins();
    void extremePaneSizes();
    void widthOnScreen_data();
    void widthOnScreen();
    void firstStartShowsAllPanes_data();
    void firstStartShowsAllPanes();
};

// The offscreen platform's own screen is 800 pixels wide, narrower than the main window's panes:
// these tests run on two screens side by side, 2560 and 1600 pixels wide (the platform takes them
// in the order of their names, the first as the primary screen).
void TestWindowGeometry::initMain()
{
    // Only the offscreen platform takes a screen config file; elsewhere the real screens are used,
    // and firstStartShowsAllPanes skips its rows when the widths don't match.
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("offscreen"))
        return;
    // Static so that the directory and the file in it outlive this function: the platform reads
    // the file when the application starts, after initMain has returned.
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("screens.json"));
    QFile config(path);
    if (!config.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    config.write(R"({"screens": [
        {"name": "screen1", "x": 0, "y": 0, "width": 2560, "height": 1440},
        {"name": "screen2", "x": 2560, "y": 0, "width": 1600, "height": 900}]})");
    config.close();
    // Replaces the plain platform name with the same platform plus its configfile option pointing
    // at the file just written.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
}

void TestWindowGeometry::mainWindowFitsItsScreen_data()
{
    QTest::addColumn<QByteArray>("section");
    // 16777215 is the largest size a widget may have, far beyond either screen; the other rows
    // push the position and size to the limits of a 32-bit int, including a negative height.
    QTest::newRow("largest widget size") << QByteArray("Width=16777215\nHeight=16777215\n");
    QTest::newRow("30000 square") << QByteArray("Width=30000\nHeight=30000\nLeft=0\nTop=0\n");
    QTest::newRow("position at the largest integer") << QByteArray("Left=2147483647\nTop=2147483647\n");
    QTest::newRow("position at the smallest integer") << QByteArray("Left=-2147483648\nTop=-2147483648\n");
    QTest::newRow("everything extreme")
        << QByteArray("Width=2147483647\nHeight=-2147483648\nLeft=2147483647\nTop=-2147483648\n");
}

void TestWindowGeometry::mainWindowFitsItsScreen()
{
    QFETCH(QByteArray, section);
    TestEnvironment env;
    env.writeSettings("[FMain]\n" + section);
    auto *window = new TFMain;
    window->TimerConnect->stop();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QRect available = window->screen()->availableGeometry();
    // A minimum size larger than the screen wins over the screen, so the allowed size is the
    // available area grown to the minimum; e.g. available 2560x1400 with a 3000x500 minimum allows
    // 3000x1400.
    const QSize allowed = available.size().expandedTo(window->minimumSize());
    QVERIFY2(window->width() <= allowed.width() && window->height() <= allowed.height(),
             qPrintable(QStringLiteral("%1x%2").arg(window->width()).arg(window->height())));
    QVERIFY(window->width() > 0 && window->height() > 0);
    // A stored position at either end of the int range must still leave the window's frame, border
    // included, overlapping the screen's free area.
    QVERIFY(available.intersects(window->frameGeometry()));

    // What is written back at close is the bounded size.
    QVERIFY(window->close());
    // The -1 default makes a missing key fail the positive check below as well as an unbounded
    // one.
    const int savedWidth = app::Ini_ReadInteger(QStringLiteral("FMain"), QStringLiteral("Width"), -1);
    const int savedHeight = app::Ini_ReadInteger(QStringLiteral("FMain"), QStringLiteral("Height"), -1);
    QVERIFY(savedWidth > 0 && savedWidth <= allowed.width());
    QVERIFY(savedHeight > 0 && savedHeight <= allowed.height());
}

void TestWindowGeometry::minimumSizeWins_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("expected");
    // Data functions run after the application is constructed, so the primary screen already
    // exists; with initMain's screens it is the 2560-wide one.
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // Both the stored width of 10 and the negative height fall below the 300x200 minimum and are
    // raised to it.
    QTest::newRow("tiny size grows to the minimum")
        << QByteArray("Width=10\nHeight=-5\nLeft=0\nTop=0\n") << QSize(300, 200) << QSize(300, 200);
    QTest::newRow("huge size shrinks to the screen")
        << QByteArray("Width=99999\nHeight=99999\nLeft=0\nTop=0\n") << QSize(300, 200) << screen;
    // The minimum is 50 pixels larger than the screen each way: the stored width of 99999 is cut
    // only down to the minimum, and the height of 10 is raised up to it.
    QTest::newRow("minimum larger than the screen")
        << QByteArray("Width=99999\nHeight=10\nLeft=0\nTop=0\n") << screen + QSize(50, 50) << screen + QSize(50, 50);
}

void TestWindowGeometry::minimumSizeWins()
{
    QFETCH(QByteArray, section);
    QFETCH(QSize, minimum);
    QFETCH(QSize, expected);
    TestEnvironment env;
    env.writeSettings("[FTabs]\n" + section);
    // A bare widget, with its object name matching the [FTabs] section written above.
    QWidget window;
    window.setObjectName(QStringLiteral("FTabs"));
    window.setMinimumSize(minimum);
    app::Read_Whtl_Form(&window);
    QCOMPARE(window.size(), expected);
}

void TestWindowGeometry::extremePaneSizes()
{
    TestEnvironment env;
    // The main window is given a normal 800x600 size, while its three pane sizes sit at the ends
    // of the int range.
    env.writeSettings("[FMain]\nWidth=800\nHeight=600\n[Splitter]\nTabControlFotos=-2147483648\n"
                      "TabControl_Emp=2147483647\nPanelKartaEmp=-2147483648\n");
    auto *window = new TFMain;
    window->TimerConnect->stop();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Each side pane must end up between zero and the window's width, whatever was stored.
    for (const int width : {window->photoPaneWidth(), window->eventPaneWidth()})
        QVERIFY2(width >= 0 && width <= window->width(), qPrintable(QString::number(width)));
    QVERIFY(window->cardRegionHeight() >= 0 && window->cardRegionHeight() <= window->height());

    // Settings are rewritten while the first window is still open, so the second window reads the
    // opposite extremes for every pane.
    env.writeSettings("[Splitter]\nTabControlFotos=2147483647\nTabControl_Emp=-2147483648\nPanelKartaEmp=2147483647\n");
    auto *second = new TFMain;
    second->TimerConnect->stop();
    second->show();
    QVERIFY(QTest::qWaitForWindowExposed(second));
    QVERIFY(second->cardRegionHeight() >= 0 && second->cardRegionHeight() <= second->height());
}

void TestWindowGeometry::widthOnScreen_data()
{
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("width");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");
    // The office area is 1600 pixels wide at the origin; the wide area starts where it ends, at
    // x=1600.
    const QRect office(0, 0, 1600, 860);
    const QRect wide(1600, 0, 2560, 1400);
    QTest::newRow("room where it stands") << QRect(200, 100, 800, 600) << 1250 << office << QRect(200, 100, 1250, 600);
    // 500+1250=1750 passes the right edge at 1600, so the left edge moves to 1600-1250=350; top
    // and height are kept.
    QTest::newRow("moved left to end at the edge")
        << QRect(500, 100, 800, 600) << 1250 << office << QRect(350, 100, 1250, 600);
    // 1900 is wider than the area, so the width is cut to 1600 and the window starts at the area's
    // left edge, 0.
    QTest::newRow("no wider than the screen")
        << QRect(200, 100, 800, 600) << 1900 << office << QRect(0, 100, 1600, 600);
    QTest::newRow("second screen") << QRect(1800, 50, 800, 600) << 1250 << wide << QRect(1800, 50, 1250, 600);
    // 3000 is cut to the wide area's 2560 and the left edge moves to that area's start, 1600.
    QTest::newRow("second screen, too wide") << QRect(1800, 50, 800, 600) << 3000 << wide << QRect(1600, 50, 2560, 600);
    // A left edge before the area is moved to 0, and 0+1250 fits within 1600.
    QTest::newRow("brought in from the left") << QRect(-300, 0, 800, 600) << 1250 << office << QRect(0, 0, 1250, 600);
}

void TestWindowGeometry::widthOnScreen()
{
    QFETCH(QRect, geometry);
    QFETCH(int, width);
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    QCOMPARE(app::fitWidthOnScreen(geometry, width, available), expected);
}

void TestWindowGeometry::firstStartShowsAllPanes_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<bool>("roomForAll");
    // No size stored; a position on the second screen puts the window there.
    const QByteArray onOffice("[FMain]\nLeft=2760\nTop=100\n");
    // Empty settings: no position is stored, and the window opens on the primary, 2560-wide
    // screen.
    QTest::newRow("2560-wide screen") << QByteArray() << 2560 << true;
    QTest::newRow("1600-wide screen") << onOffice << 1600 << true;
    // The stored pane widths alone add up to 900+700=1600, the whole screen, so with the card
    // added the panes cannot all fit.
    QTest::newRow("panes wider than the screen")
        << onOffice + "[Splitter]\nTabControlFotos=900\nTabControl_Emp=700\n" << 1600 << false;
}

void TestWindowGeometry::firstStartShowsAllPanes()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, screenWidth);
    QFETCH(bool, roomForAll);
    TestEnvironment env;
    env.writeSettings(settings);
    auto *window = new TFMain;
    window->TimerConnect->stop();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QRect available = window->screen()->availableGeometry();
    // The width of the window's own screen confirms that the platform and screens of initMain are
    // in use.
    if (available.width() != screenWidth)
        QSKIP("needs the offscreen platform with the screens of initMain");

    if (roomForAll) {
        // The side panes keep their default widths, the card has its minimum: nothing wider than that.
        QCOMPARE(window->photoPaneWidth(), 400);
        QCOMPARE(window->eventPaneWidth(), 345);
        QCOMPARE(window->cardFieldsScroll->width(), window->cardMinimumWidth());
        QVERIFY(available.contains(window->frameGeometry()));
    } else {
        // As wide as the screen's free area, its border included.
        QCOMPARE(window->frameGeometry().width(), available.width());
        QCOMPARE(window->frameGeometry().left(), available.left());
    }
}

QTEST_MAIN(TestWindowGeometry)
#include "tst_windowgeometry.moc"
