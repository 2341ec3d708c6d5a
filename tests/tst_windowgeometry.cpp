// ctest-label: gui
// Window geometry and pane sizes read back from a hand-edited or damaged set.ini: every value is
// bounded before the windows compute with it, and a bad value does not survive the next close.
#include "app/Settings.h"
#include "main/UMain.h"
#include "support/TestEnvironment.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

class TestWindowGeometry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { closeAllWindows(); }

    void mainWindowFitsItsScreen_data();
    void mainWindowFitsItsScreen();
    void minimumSizeWins_data();
    void minimumSizeWins();
    void extremePaneSizes();
};

void TestWindowGeometry::mainWindowFitsItsScreen_data()
{
    QTest::addColumn<QByteArray>("section");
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
    const QSize allowed = available.size().expandedTo(window->minimumSize());
    QVERIFY2(window->width() <= allowed.width() && window->height() <= allowed.height(),
             qPrintable(QStringLiteral("%1x%2").arg(window->width()).arg(window->height())));
    QVERIFY(window->width() > 0 && window->height() > 0);
    QVERIFY(available.intersects(window->frameGeometry()));

    // What is written back at close is the bounded size.
    QVERIFY(window->close());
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
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    QTest::newRow("tiny size grows to the minimum")
        << QByteArray("Width=10\nHeight=-5\nLeft=0\nTop=0\n") << QSize(300, 200) << QSize(300, 200);
    QTest::newRow("huge size shrinks to the screen")
        << QByteArray("Width=99999\nHeight=99999\nLeft=0\nTop=0\n") << QSize(300, 200) << screen;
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
    QWidget window;
    window.setObjectName(QStringLiteral("FTabs"));
    window.setMinimumSize(minimum);
    app::Read_Whtl_Form(&window);
    QCOMPARE(window.size(), expected);
}

void TestWindowGeometry::extremePaneSizes()
{
    TestEnvironment env;
    env.writeSettings("[FMain]\nWidth=800\nHeight=600\n[Splitter]\nTabControlFotos=-2147483648\n"
                      "TabControl_Emp=2147483647\nPanelKartaEmp=-2147483648\n");
    auto *window = new TFMain;
    window->TimerConnect->stop();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    for (const int width : {window->photoPaneWidth(), window->eventPaneWidth()})
        QVERIFY2(width >= 0 && width <= window->width(), qPrintable(QString::number(width)));
    QVERIFY(window->cardRegionHeight() >= 0 && window->cardRegionHeight() <= window->height());

    env.writeSettings("[Splitter]\nTabControlFotos=2147483647\nTabControl_Emp=-2147483648\nPanelKartaEmp=2147483647\n");
    auto *second = new TFMain;
    second->TimerConnect->stop();
    second->show();
    QVERIFY(QTest::qWaitForWindowExposed(second));
    QVERIFY(second->cardRegionHeight() >= 0 && second->cardRegionHeight() <= second->height());
}

QTEST_MAIN(TestWindowGeometry)
#include "tst_windowgeometry.moc"
