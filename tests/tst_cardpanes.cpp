// ctest-label: core
// The split of the card region among the photo, card-field and event panes.
#include "main/CardPanes.h"

#include <QTest>

using mainwindow::PaneWidths;

// Registers PaneWidths so it can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(PaneWidths)

class TestCardPanes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fit_data();
    void fit();
};

void TestCardPanes::fit_data()
{
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("photo");
    QTest::addColumn<int>("events");
    QTest::addColumn<PaneWidths>("expected");

    // The card fields need 300 pixels, the side panes at least 60.
    QTest::newRow("room for all") << 1100 << 400 << 345 << PaneWidths{400, 355, 345};
    QTest::newRow("exactly enough") << 1045 << 400 << 345 << PaneWidths{400, 300, 345};
    QTest::newRow("too narrow: shrink in proportion") << 790 << 400 << 345 << PaneWidths{262, 300, 228};
    // 700 − 300 leaves 400 for two equal sides, so each gets 200.
    QTest::newRow("equal panes shrink equally") << 700 << 300 << 300 << PaneWidths{200, 300, 200};
    // Both sides are held at the minimum of 60, so the card gets 300 − 120 = 180, below its 300.
    QTest::newRow("side panes at their minimum") << 300 << 400 << 345 << PaneWidths{60, 180, 60};
    // Stored widths under 60 are raised to 60, and the card takes 1000 − 120 = 880.
    QTest::newRow("stored below the minimum") << 1000 << 10 << 20 << PaneWidths{60, 880, 60};
    QTest::newRow("no room at all") << 0 << 400 << 345 << PaneWidths{60, 0, 60};
}

void TestCardPanes::fit()
{
    QFETCH(int, available);
    QFETCH(int, photo);
    QFETCH(int, events);
    QFETCH(PaneWidths, expected);
    // 300 is the card minimum and 60 the side-pane minimum, matching the comment on the data rows.
    const PaneWidths got = mainwindow::fitPanes(available, photo, events, 300, 60);
    QCOMPARE(got, expected);
    // The widths add up to the available space only from 420 upward, the 300 card minimum plus two
    // sides of 60. At 0 the sides alone take 120.
    if (available >= 300 + 120)
        QCOMPARE(got.photo + got.card + got.events, available);
}

QTEST_GUILESS_MAIN(TestCardPanes)
#include "tst_cardpanes.moc"
