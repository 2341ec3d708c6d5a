// ctest-label: core
// The gallery's paging and tile layout without widgets: which rows each page shows, in which order,
// where the focus ends, when "Назад" and "Далее" are enabled, and the tiles' places.
#include "gallery/GalleryRows.h"
#include "gallery/PageWalk.h"
#include "gallery/TileGeometry.h"

#include <QTest>

using gallery::PageWalk;
using gallery::TileGeometry;

namespace {

// Displayed rows numbered from 1; a row has a photo unless listed as without.
class FakeRows : public gallery::GalleryRows
{
public:
    // Tests PageWalk and TileGeometry without widgets. FakeRows stands in for the table: its focus
    // is 1-based over count rows, and 0 means no row. Gallery binds a PageWalk to a FakeRows and
    // hands it the load callback that open, next and previous invoke. That callback clears the
    // page and calls walk.walk with a per-row function that logs the visited row and reports
    // whether the row gave a tile. loads counts the callback's calls, which lets a test tell a
    // press that only disables a command from one that reloads the page.
    explicit FakeRows(int count, QList<int> withoutPhoto = {})
        : m_count(count)
        , m_without(std::move(withoutPhoto))
    {}

    // With no rows the focus stays 0: focusNext then fails, and isLastRow holds because 0 == 0.
    void focusFirst() override { m_focus = m_count > 0 ? 1 : 0; }
    // On the last row it returns false without moving the focus.
    bool focusNext() override { return m_focus > 0 && m_focus < m_count ? (++m_focus, true) : false; }
    bool focusPrevious() override { return m_focus > 1 ? (--m_focus, true) : false; }
    bool isFirstRow() const override { return m_focus == 1; }
    bool isLastRow() const override { return m_focus == m_count; }
    QVariant focusedId() const override { return m_focus; }
    // Zero-based, so row 1 is record 0.
    int focusedRecord() const override { return m_focus - 1; }

    int focus() const { return m_focus; }
    bool hasPhoto() const { return !m_without.contains(m_focus); }
    // Filled by Gallery's callback with every row the walk stops on, including rows without a
    // photo.
    QList<int> visited;

private:
    int m_count;
    QList<int> m_without;
    int m_focus = 0;
};

// The window's part: each page starts empty and lists the rows that gave a tile, in tile order.
struct Gallery
{
    Gallery(int rows, int pageSize, QList<int> without = {})
        : rows(rows, std::move(without))
        , walk(this->rows)
        , pageSize(pageSize)
    {}

    FakeRows rows;
    PageWalk walk;
    int pageSize;
    QList<int> page;
    int loads = 0;

    PageWalk::LoadPage loader()
    {
        return [this](bool forward) {
            ++loads;
            page.clear();
            walk.walk(forward, pageSize, [this] {
                rows.visited << rows.focus();
                // A row without a photo is visited but does not count toward the page size.
                if (!rows.hasPhoto())
                    return false;
                page << rows.focus();
                return true;
            });
        };
    }
    void open() { walk.open(loader()); }
    void next() { walk.next(loader()); }
    void previous() { walk.previous(loader()); }
};

QList<int> range(int from, int to)
{
    QList<int> list;
    // Inclusive, counting up or down: range(24, 15) gives 24, 23 … 15, and range(3, 3) gives just
    // 3.
    for (int i = from; from <= to ? i <= to : i >= to; from <= to ? ++i : --i)
        list << i;
    return list;
}

} // namespace

class TestGalleryWalk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pagesForwardAndBack();
    void backOnFirstPage();
    void exactlyOnePage();
    void noPhotoAnywhere();
    void rowsWithoutPhotoDoNotCount();
    void errorEndsWalkOnItsRow();
    void tileGeometry_data();
    void tileGeometry();
    void tilesFillRowsLeftToRight();
    void roundsHalvesToEven();
};

void TestGalleryWalk::pagesForwardAndBack()
{
    Gallery g(25, 10);
    g.open();
    QCOMPARE(g.page, range(1, 10));
    QVERIFY(g.walk.previousEnabled());
    QVERIFY(g.walk.nextEnabled());
    // The focus ends on the row of the page's last tile.
    QCOMPARE(g.rows.focus(), 10);

    g.next();
    QCOMPARE(g.page, range(11, 20));
    QVERIFY(g.walk.nextEnabled());

    g.next();
    QCOMPARE(g.page, range(21, 25));
    QVERIFY(!g.walk.nextEnabled());
    QVERIFY(g.walk.previousEnabled());

    g.previous();
    QCOMPARE(g.page, range(24, 15)); // the row nearest the start comes first
    QVERIFY(g.walk.nextEnabled());
    QVERIFY(g.walk.previousEnabled());
    // Going back from row 25 fills ten rows, 24 down to 15, and leaves the focus on 15.
    QCOMPARE(g.rows.focus(), 15);

    g.next();
    QCOMPARE(g.page, range(16, 25));
    QVERIFY(g.walk.nextEnabled()); // the page filled up on the last row

    const int loads = g.loads;
    g.next();
    QCOMPARE(g.loads, loads); // nothing loaded, only disabled
    QVERIFY(!g.walk.nextEnabled());
    QCOMPARE(g.page, range(16, 25));
    QCOMPARE(g.rows.focus(), 25);
}

void TestGalleryWalk::backOnFirstPage()
{
    Gallery g(25, 10);
    g.open();
    // Going back from row 10 finds only nine rows, 9 down to 1. Reaching the first row disables
    // "Назад".
    g.previous();
    QCOMPARE(g.page, range(9, 1));
    QVERIFY(!g.walk.previousEnabled());
    QVERIFY(g.walk.nextEnabled());

    const int loads = g.loads;
    g.previous();
    QCOMPARE(g.loads, loads);
    QVERIFY(!g.walk.previousEnabled());
}

void TestGalleryWalk::exactlyOnePage()
{
    Gallery g(10, 10);
    g.open();
    QCOMPARE(g.page, range(1, 10));
    // Opening onto exactly ten rows ends on the last row, so "Далее" is off at once. Compare the
    // next() call above, where a page that ended on the last row left it on.
    QVERIFY(!g.walk.nextEnabled());
    QVERIFY(g.walk.previousEnabled());
}

void TestGalleryWalk::noPhotoAnywhere()
{
    // Every row is visited, none is kept, and the walk runs to the end of the table.
    Gallery g(7, 10, range(1, 7));
    g.open();
    QVERIFY(g.page.isEmpty());
    QCOMPARE(g.rows.visited, range(1, 7));
    QVERIFY(!g.walk.nextEnabled());
}

void TestGalleryWalk::rowsWithoutPhotoDoNotCount()
{
    Gallery g(12, 5, {2, 3, 6});
    g.open();
    // Rows 2, 3 and 6 are skipped, so filling five tiles reaches row 8.
    QCOMPARE(g.page, (QList<int>{1, 4, 5, 7, 8}));
    QCOMPARE(g.rows.focus(), 8);
    g.next();
    QCOMPARE(g.page, (QList<int>{9, 10, 11, 12}));
    QVERIFY(!g.walk.nextEnabled());
}

void TestGalleryWalk::errorEndsWalkOnItsRow()
{
    FakeRows rows(25);
    PageWalk walk(rows);
    // walk() is called directly, without open(), so the focus has to be set on row 1 first.
    rows.focusFirst();
    QList<int> tiles;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, walk.walk(true, 10, [&]() -> bool {
        if (rows.focus() == 4)
            throw std::runtime_error("damaged");
        tiles << rows.focus();
        return true;
    }));
    // The exception leaves walk() at once: rows 1 to 3 were kept, and the focus stays on the row
    // that threw.
    QCOMPARE(tiles, range(1, 3));
    QCOMPARE(rows.focus(), 4);
}

void TestGalleryWalk::tileGeometry_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<int>("photos");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QSize>("tile");

    // Rows = ceil(10 / 3) = 4. Width: 724 / 3 ≈ 241, less a 5-pixel gap, gives 236. Height: 435 /
    // 4 = 108.75 ≈ 109, less 5, gives 104.
    QTest::newRow("724x435, 3 columns, 10 photos") << QSize(724, 435) << 10 << 3 << 4 << QSize(236, 104);
    // 600 / 5 = 120 and 400 / 2 = 200; less the gap each, that gives 115 × 195.
    QTest::newRow("even division") << QSize(600, 400) << 10 << 5 << 2 << QSize(115, 195);
    // 250 / 4 = 62.5 rounds down to the even 62; 270 / 4 = 67.5 up to the even 68.
    QTest::newRow("halves to even") << QSize(250, 270) << 16 << 4 << 4 << QSize(57, 63);
    // Settings below range are taken as 1 instead of dividing by zero.
    QTest::newRow("zero columns") << QSize(300, 200) << 5 << 0 << 5 << QSize(295, 35);
    // No photos still gives one row: 300 / 3 - 5 = 95 wide and 200 - 5 = 195 high.
    QTest::newRow("zero photos") << QSize(300, 200) << 0 << 3 << 1 << QSize(95, 195);
}

void TestGalleryWalk::tileGeometry()
{
    QFETCH(QSize, area);
    QFETCH(int, photos);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QSize, tile);
    const TileGeometry g = TileGeometry::forArea(area, photos, columns);
    QCOMPARE(g.rows, rows);
    QCOMPARE(QSize(g.width, g.height), tile);
}

void TestGalleryWalk::tilesFillRowsLeftToRight()
{
    const TileGeometry g = TileGeometry::forArea(QSize(724, 435), 10, 3);
    // Tiles step 241 across and 109 down, each 5 pixels wider and taller than the tile it holds.
    QCOMPARE(g.tile(0), QRect(0, 0, 236, 104));
    QCOMPARE(g.tile(1), QRect(241, 0, 236, 104));
    QCOMPARE(g.tile(2), QRect(482, 0, 236, 104));
    QCOMPARE(g.tile(3), QRect(0, 109, 236, 104));
    // Tile 9 is row 3, column 0 in three columns, so y = 3 × 109 = 327.
    QCOMPARE(g.tile(9), QRect(0, 327, 236, 104));
}

void TestGalleryWalk::roundsHalvesToEven()
{
    // 5 / 2 = 2.5 becomes the even 2, and 7 / 2 = 3.5 becomes 4. Quotients that are not halves
    // round to the nearest whole: 724 / 3 gives 241 and 435 / 4 gives 109.
    QCOMPARE(gallery::roundHalfEven(5, 2), 2);
    QCOMPARE(gallery::roundHalfEven(7, 2), 4);
    QCOMPARE(gallery::roundHalfEven(724, 3), 241);
    QCOMPARE(gallery::roundHalfEven(435, 4), 109);
    QCOMPARE(gallery::roundHalfEven(0, 4), 0);
}

QTEST_GUILESS_MAIN(TestGalleryWalk)
#include "tst_gallerywalk.moc"
