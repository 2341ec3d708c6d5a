// ctest-label: gui
// The photo gallery over the main window's result table: opening and paging, "Карточка" after
// paging and after a click, before any tile, a damaged photo, the table's filter, the layout
// settings and the window's geometry.
#include "app/Messages.h"
#include "browser/EmployeeCard.h"
#include "browser/PersonsGrid.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "gallery/PhotoTile.h"
#include "gallery/TileGeometry.h"
#include "gallery/UGridPanelImg.h"
#include "main/UMain.h"
#include "search/PopupComboBox.h"
#include "search/USearch.h"
#include "support/AcsFixture.h"
#include "support/MainWindowFixture.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using browser::PersonsColumn;
using gallery::PhotoTile;

namespace {

// Exercises the photo gallery window opened from the main window's toolbar, against three SQLite
// files built once in initTestCase: a normal one, one where employee 4's photo cannot be decoded,
// and one where employee 7 also has a photo row holding zero bytes. Before each test, init clears
// the captured messages, empties the settings and opens a fresh main window on the normal file.
// The test then runs a search through search(), opens the gallery with openGallery() and reads the
// tiles back as last names through the grid. cleanup closes every window and checks that the
// global gallery pointer has been cleared, so each test starts without a gallery.
QString employee(int n)
{
    // Pads n to three digits, so employee(12) gives "{00000000-0000-0000-0000-00000000E012}", the
    // EmployeeID used in the photo rows and compared with Emp_ID().
    return QStringLiteral("{00000000-0000-0000-0000-00000000E%1}").arg(n, 3, 10, QLatin1Char('0'));
}

QByteArray picture(const char *format, QColor colour)
{
    // A small solid image; the tests only check hasPicture and sample one pixel, so its size does
    // not matter.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// JPEG photos for every employee but Фото03 and Фото07 (none) and Фото05 (passport only); Фото12's is
// a PNG. `damaged` replaces one employee's photo with bytes no decoder reads.
QString photoRows(int damaged = 0)
{
    QStringList rows;
    for (int n = 1; n <= 12; ++n) {
        if (n == 3 || n == 7)
            continue;
        // Each employee gets its own hue, n * 25, so employee 4 gets 100. Only employee 12's
        // colour is checked, and it is a solid green PNG.
        QByteArray bytes = n == 12 ? picture("PNG", Qt::green) : picture("JPG", QColor::fromHsv(n * 25, 200, 200));
        // The bytes are replaced after encoding, so the row still exists and the employee still
        // has a photo row.
        if (n == damaged)
            bytes = QByteArray::fromHex("FFD8FFE000104A46494600") + QByteArray(64, 'x');
        // _ID pads n to four digits, so n = 4 gives ...0F0004. Each row gets a unique id, and the
        // id 0107 used in initTestCase cannot clash with these because n stops at 12.
        rows << QStringLiteral("('{00000000-0000-0000-0000-0000000F%1}', '%2', X'%3', %4)")
                    .arg(n, 4, 10, QLatin1Char('0'))
                    .arg(employee(n), QString::fromLatin1(bytes.toHex()))
                    .arg(n == 5 ? 1 : 0);
    }
    // All rows go into one multi-row INSERT.
    return QStringLiteral("INSERT INTO EmployeePhoto (_ID, EmployeeID, Photo, EmployeeImageType) VALUES ") +
           rows.join(u',') + u';';
}

} // namespace

class TestGallery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void emptyTableOpensNothing();
    void pagesAndCardFollowTheChosenTile();
    void galleryFollowsTheTableItWalks();
    void cardBeforeAnyTileFails();
    void damagedPhotoStopsThePage();
    void emptyPhotoShowsNoPhotoTile();
    void rowsHiddenByFilterAreNeverShown();
    void settingsOutOfRangeAreBounded();
    void changedSettingClosesWindowAndApplyNextTime();
    void geometrySavedOnClose();

private:
    // The main window's persons table. Record numbers, cell texts and focus are all read through
    // it.
    browser::PersonsGrid *grid() const { return m_window->cxGrid1TabPersons; }
    void openWindow(const QString &file);
    void search(const QString &lastName = QStringLiteral("Фото"), int found = 12);
    TFGridPanelImg *openGallery();
    QStringList tileNames() const;
    QString lastNameOfRecord(int record) const;

    // Shared by all tests. It holds the settings text and the message boxes captured instead of
    // shown.
    std::unique_ptr<TestEnvironment> m_env;
    QString m_file;
    QString m_damagedFile;
    QString m_emptyPhotoFile;
    // A QPointer, so a main window destroyed by closeAllWindows reads as null instead of dangling.
    QPointer<TFMain> m_window;
};

void TestGallery::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    // Each file runs gallery.sql first, then the photo rows, into its own SQLite file in the
    // environment's folder.
    m_file = createAcsFixture(m_env->folder() + QStringLiteral("/gallery.sqlite"),
                              {QStringLiteral("gallery.sql"), photoRows()});
    m_damagedFile = createAcsFixture(m_env->folder() + QStringLiteral("/damaged.sqlite"),
                                     {QStringLiteral("gallery.sql"), photoRows(4)});
    // Repeats the normal photo rows and adds a zero-length photo for employee 7, who otherwise has
    // none. Фото07 then gets a tile with nothing to decode.
    m_emptyPhotoFile =
        createAcsFixture(m_env->folder() + QStringLiteral("/empty.sqlite"),
                         {QStringLiteral("gallery.sql"), photoRows(),
                          QStringLiteral("INSERT INTO EmployeePhoto (_ID, EmployeeID, Photo, EmployeeImageType) VALUES "
                                         "('{00000000-0000-0000-0000-0000000F0107}', '%1', X'', 0);")
                              .arg(employee(7))});
}

void TestGallery::init()
{
    m_env->messages.clear();
    // With empty settings the gallery uses its own values: 10 photos per page and 3 columns, as
    // changedSettingClosesWindowAndApplyNextTime reads back.
    m_env->writeSettings(QByteArray());
    // Tests that need another file call openWindow again, which closes this window first.
    openWindow(m_file);
}

void TestGallery::cleanup()
{
    closeAllWindows();
    QVERIFY(!FGridPanelImg);
}

void TestGallery::openWindow(const QString &file)
{
    // Closing first leaves only the new main window and any gallery it opens.
    closeAllWindows();
    m_window = createMainWindowOn(file);
    m_window->show();
    // Waits until the window is on screen, so later mouse clicks reach a shown widget.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestGallery::search(const QString &lastName, int found)
{
    QTest::mouseClick(m_window->cxButSearch, Qt::LeftButton);
    FSearch->cxLookBoxFAM->setCurrentText(lastName);
    // With the mask on, the name works as a pattern: "Фото" finds all twelve employees, and
    // "Фото1" finds the three from Фото10 on.
    FSearch->cxCheckMaska->setChecked(true);
    FSearch->cxCheckEvents->setChecked(false);
    QTest::mouseClick(FSearch->cxButFiltr1, Qt::LeftButton);
    QCOMPARE(grid()->displayedRowCount(), found);
}

TFGridPanelImg *TestGallery::openGallery()
{
    // On an empty table the action opens no window, so the helper waits only when the global is
    // set. Otherwise it returns null.
    m_window->dxBarButPanelImages->trigger();
    if (FGridPanelImg)
        (void)QTest::qWaitForWindowExposed(FGridPanelImg);
    return FGridPanelImg;
}

QString TestGallery::lastNameOfRecord(int record) const
{
    return grid()->cellText(record, PersonsColumn::LastName);
}

// The employees on the tiles, in tile order.
QStringList TestGallery::tileNames() const
{
    QStringList names;
    for (PhotoTile *tile : FGridPanelImg->tiles())
        names << (tile->record() < 0 ? QStringLiteral("-") : lastNameOfRecord(tile->record()));
    return names;
}

void TestGallery::emptyTableOpensNothing()
{
    // No search has run, so the table is empty: no gallery opens and no message appears.
    openGallery();
    QVERIFY(!FGridPanelImg);
    QVERIFY(m_env->messages.isEmpty());
}

void TestGallery::pagesAndCardFollowTheChosenTile()
{
    // Pages of five. Фото03 and Фото07 have no photo and Фото05 has only a passport photo, so the
    // first page runs from Фото01 to Фото08.
    m_env->writeSettings("[GridPanelImg]\nCountImg=5\n");
    search();
    // The search already puts the first row in the card, before the gallery opens.
    QCOMPARE(m_window->card->cxTextFam->text(), QStringLiteral("Фото01"));

    TFGridPanelImg *gallery = openGallery();
    QVERIFY(gallery);
    QCOMPARE(gallery->windowTitle(), QStringLiteral("FGridPanelImg"));
    QCOMPARE(tileNames(), (QStringList{"Фото01", "Фото02", "Фото04", "Фото06", "Фото08"}));
    // "Назад" is enabled on the first page as well.
    QVERIFY(gallery->dxBarButPrev->isEnabled());
    QVERIFY(gallery->dxBarButNext->isEnabled());
    // Table updates are back on once the page has loaded.
    QVERIFY(grid()->updatesEnabled());
    // Tiles fill rows of three, left to right, within the area.
    const auto tiles = gallery->tiles();
    // Five photos in 3 columns give 2 rows. Tile 3 opens the second row at x 0.
    const auto geometry = gallery::TileGeometry::forArea(gallery->cxScrollBoxImages->viewport()->size(), 5, 3);
    QCOMPARE(tiles.at(0)->geometry(), geometry.tile(0));
    QCOMPARE(tiles.at(3)->geometry(), geometry.tile(3));
    QCOMPARE(tiles.at(3)->x(), 0);
    QVERIFY(tiles.at(3)->y() > tiles.at(2)->y());

    // Only four rows with a photo remain, so the page is short and "Далее" turns off.
    gallery->dxBarButNext->trigger();
    QCOMPARE(tileNames(), (QStringList{"Фото09", "Фото10", "Фото11", "Фото12"}));
    QVERIFY(!gallery->dxBarButNext->isEnabled());
    // Paging moves the table's focus but leaves the card alone.
    QCOMPARE(m_window->card->cxTextFam->text(), QStringLiteral("Фото01"));
    // Фото12's photo is a PNG.
    PhotoTile *png = gallery->tiles().last();
    QVERIFY(png->hasPicture());
    QCOMPARE(png->image().pixelColor(5, 5), QColor(Qt::green));

    // With no tile clicked, the choice is the last tile loaded, Фото12. The card, the employee id
    // and the table focus all move to it.
    gallery->dxBarButVybrat->trigger();
    QCOMPARE(m_window->card->cxTextFam->text(), QStringLiteral("Фото12"));
    QCOMPARE(m_window->Emp_ID(), employee(12));
    QCOMPARE(lastNameOfRecord(grid()->focusedRecord()), QStringLiteral("Фото12"));

    QTest::mouseClick(gallery->tiles().at(1), Qt::LeftButton);
    // The selected reference is the clicked tile's record number as text.
    QCOMPARE(gallery->selectedReference(), QString::number(gallery->tiles().at(1)->record()));
    gallery->dxBarButVybrat->trigger();
    QCOMPARE(m_window->card->cxTextFam->text(), QStringLiteral("Фото10"));
    QCOMPARE(lastNameOfRecord(grid()->focusedRecord()), QStringLiteral("Фото10"));

    // Back from Фото10: the rows before it, nearest first.
    gallery->dxBarButPrev->trigger();
    // Starts from the focus on Фото10 and takes the five rows with a photo before it.
    QCOMPARE(tileNames(), (QStringList{"Фото09", "Фото08", "Фото06", "Фото04", "Фото02"}));
    QVERIFY(gallery->dxBarButNext->isEnabled());
    QVERIFY(m_env->messages.isEmpty());

    // Pressing the toolbar button again restarts the same window at the first row.
    QCOMPARE(openGallery(), gallery);
    QCOMPARE(tileNames(), (QStringList{"Фото01", "Фото02", "Фото04", "Фото06", "Фото08"}));
    // Reopening leaves the table focus on the last tile of the new first page.
    QCOMPARE(lastNameOfRecord(grid()->focusedRecord()), QStringLiteral("Фото08"));
}

void TestGallery::galleryFollowsTheTableItWalks()
{
    m_env->writeSettings("[GridPanelImg]\nCountImg=5\n");
    search();
    TFGridPanelImg *gallery = openGallery();
    QVERIFY(gallery);
    QTest::mouseClick(gallery->tiles().at(1), Qt::LeftButton); // Фото02

    // A new search: no tile of the old table is left to send to the card...
    search(QStringLiteral("Фото1"), 3);
    // The page clears as soon as the table changes, and the selection falls back to "Карточка".
    QVERIFY(gallery->tiles().isEmpty());
    QCOMPARE(gallery->selectedReference(), QStringLiteral("Карточка"));
    // ...and once it has ended, the gallery starts again at the new table's first row.
    QTRY_COMPARE(tileNames(), (QStringList{"Фото10", "Фото11", "Фото12"}));
    QVERIFY(!gallery->dxBarButNext->isEnabled());
    QTest::mouseClick(gallery->tiles().at(0), Qt::LeftButton);
    gallery->dxBarButVybrat->trigger();
    QCOMPARE(m_window->card->cxTextFam->text(), QStringLiteral("Фото10"));
    QCOMPARE(m_window->Emp_ID(), employee(10));

    // "Сброс" empties the table: the page empties and its commands are off.
    m_window->dxBarButConnectClose->trigger();
    // Lets the table's reset reach the gallery before its state is checked.
    QCoreApplication::processEvents();
    QVERIFY(gallery->tiles().isEmpty());
    for (const QAction *command : {gallery->dxBarButVybrat, gallery->dxBarButPrev, gallery->dxBarButNext})
        QVERIFY2(!command->isEnabled(), qPrintable(command->objectName()));
    QVERIFY(m_env->messages.isEmpty());
}

void TestGallery::cardBeforeAnyTileFails()
{
    search();
    // Only rows without a photo displayed: the first page shows no tile.
    m_window->cxButTabSearch->setText(QStringLiteral("Фото03"));
    QCOMPARE(grid()->displayedRowCount(), 1);
    // Kept to show that the failed choice below leaves the employee id unchanged.
    const QString before = m_window->Emp_ID();

    TFGridPanelImg *gallery = openGallery();
    QVERIFY(gallery);
    QVERIFY(gallery->tiles().isEmpty());
    const int focus = grid()->focusedRecord();
    QCOMPARE(lastNameOfRecord(focus), QStringLiteral("Фото03"));
    QVERIFY(!gallery->dxBarButNext->isEnabled());
    QCOMPARE(gallery->selectedReference(), QStringLiteral("Карточка"));

    // The reference is still "Карточка", so the choice fails with one error box over the gallery.
    // The id and the focus stay where they were.
    gallery->dxBarButVybrat->trigger();
    QCOMPARE(m_env->messages.size(), 1);
    QCOMPARE(m_env->messages.first().title, app::kStandardErrorTitle);
    QCOMPARE(m_env->messages.first().icon, app::MessageIcon::Error);
    QVERIFY(m_env->messages.first().parent == gallery); // the box stays over the gallery
    QVERIFY(m_env->messages.first().text.contains(QStringLiteral("Карточка")));
    QCOMPARE(m_window->Emp_ID(), before);
    QCOMPARE(grid()->focusedRecord(), focus);
}

void TestGallery::damagedPhotoStopsThePage()
{
    // In this file employee 4's photo is the unreadable one.
    openWindow(m_damagedFile);
    search();
    TFGridPanelImg *gallery = openGallery();
    QVERIFY(gallery);

    // Opening the gallery alone raises the error, before any command is pressed.
    QCOMPARE(m_env->messages.size(), 1);
    QCOMPARE(m_env->messages.first().title, QStringLiteral("Навигация!"));
    QCOMPARE(m_env->messages.first().icon, app::MessageIcon::Error);
    QVERIFY(m_env->messages.first().parent == gallery);
    // The earlier tiles stay; the damaged one stays blank, without record or caption.
    QCOMPARE(tileNames(), (QStringList{"Фото01", "Фото02", "-"}));
    QVERIFY(gallery->tiles().at(0)->hasPicture());
    QVERIFY(!gallery->tiles().at(2)->hasPicture());
    QVERIFY(gallery->tiles().at(2)->emptyCaption().isEmpty());
    // The selection stays on the last good tile, Фото02, while the table focus is left on the
    // damaged row, Фото04.
    QCOMPARE(gallery->selectedReference(), QString::number(gallery->tiles().at(1)->record()));
    QCOMPARE(lastNameOfRecord(grid()->focusedRecord()), QStringLiteral("Фото04"));
    QVERIFY(grid()->updatesEnabled());

    // The program goes on: the next page starts after the damaged photo.
    gallery->dxBarButNext->trigger();
    // With 10 photos per page only six rows remain. No second message appears.
    QCOMPARE(tileNames(), (QStringList{"Фото06", "Фото08", "Фото09", "Фото10", "Фото11", "Фото12"}));
    QCOMPARE(m_env->messages.size(), 1);
}

void TestGallery::emptyPhotoShowsNoPhotoTile()
{
    // A photo row whose picture holds no bytes: a tile with nothing to decode, not a damaged one.
    openWindow(m_emptyPhotoFile);
    search();
    TFGridPanelImg *gallery = openGallery();
    QVERIFY(gallery);
    QVERIFY(m_env->messages.isEmpty());
    // Фото07 now appears, as the fifth tile (index 4), because it has a photo row, even though
    // that row is empty.
    QCOMPARE(tileNames(), (QStringList{"Фото01", "Фото02", "Фото04", "Фото06", "Фото07", "Фото08", "Фото09", "Фото10",
                                       "Фото11", "Фото12"}));
    PhotoTile *empty = gallery->tiles().at(4);
    QVERIFY(!empty->hasPicture());
    QCOMPARE(empty->emptyCaption(), QStringLiteral("Нет фото"));
    QVERIFY(gallery->tiles().at(3)->hasPicture());
    // Exactly one page: the first page ends on the last row, so "Далее" is disabled at once.
    QVERIFY(grid()->isLastRow());
    QVERIFY(!gallery->dxBarButNext->isEnabled());
}

void TestGallery::rowsHiddenByFilterAreNeverShown()
{
    search();
    // The table filter leaves three rows; the gallery walks only these.
    m_window->cxButTabSearch->setText(QStringLiteral("Фото1"));
    QCOMPARE(grid()->displayedRowCount(), 3);
    TFGridPanelImg *gallery = openGallery();
    QVERIFY(gallery);
    QCOMPARE(tileNames(), (QStringList{"Фото10", "Фото11", "Фото12"}));
    QVERIFY(!gallery->dxBarButNext->isEnabled());

    // The walk follows the current sort order.
    grid()->sortByColumn(int(PersonsColumn::LastName), Qt::DescendingOrder);
    openGallery();
    QCOMPARE(tileNames(), (QStringList{"Фото12", "Фото11", "Фото10"}));
}

void TestGallery::settingsOutOfRangeAreBounded()
{
    // A column count of 0 is raised to 1. A photo count of 0 reads as 5, not as the 10 seen with
    // empty settings.
    m_env->writeSettings("[GridPanelImg]\nColCount=0\nCountImg=0\n");
    search();
    TFGridPanelImg *gallery = openGallery();
    QVERIFY(gallery);
    QCOMPARE(gallery->cxBarEditColumnCount->value(), 1);
    QCOMPARE(gallery->dxBarSpinCountImg->value(), 5);
    QVERIFY(m_env->messages.isEmpty());
    QCOMPARE(tileNames().size(), 5);
    const auto tiles = gallery->tiles();
    // With one column, the second tile sits below the first.
    QCOMPARE(tiles.at(1)->x(), 0);
    QVERIFY(tiles.at(1)->y() > tiles.at(0)->y());

    m_env->writeSettings("[GridPanelImg]\nColCount=99\nCountImg=-3\n");
    // The new settings are read only when the window opens, so it is closed and the test waits for
    // the global to clear.
    gallery->close();
    QTRY_VERIFY(!FGridPanelImg);
    gallery = openGallery();
    // 99 columns is capped at 10. A negative count again reads as 5.
    QCOMPARE(gallery->cxBarEditColumnCount->value(), 10);
    QCOMPARE(gallery->dxBarSpinCountImg->value(), 5);
    // Reading the settings writes nothing back.
    QVERIFY(m_env->settings().contains("ColCount=99"));
}

void TestGallery::changedSettingClosesWindowAndApplyNextTime()
{
    search();
    TFGridPanelImg *gallery = openGallery();
    QVERIFY(gallery);
    QCOMPARE(gallery->dxBarSpinCountImg->value(), 10);
    // Twelve employees, less Фото03, Фото05 and Фото07, give 9 tiles on a 10-photo page.
    QCOMPARE(tileNames().size(), 9);

    // Opening and closing the menu without a change keeps the window.
    gallery->dxBarSubItem1->popup(gallery->mapToGlobal(QPoint(10, 10)));
    gallery->dxBarSubItem1->hide();
    // Lets the menu's hide be handled before the window is checked.
    QTest::qWait(0);
    QVERIFY(FGridPanelImg);

    gallery->dxBarSubItem1->popup(gallery->mapToGlobal(QPoint(10, 10)));
    // Each change is written to the settings at once. The window stays open while the menu is up
    // and closes only once the menu hides.
    gallery->dxBarSpinCountImg->setValue(20);
    QVERIFY(m_env->settings().contains("CountImg=20"));
    // Steps from the 3 columns used with empty settings up to 4.
    gallery->cxBarEditColumnCount->stepUp();
    QVERIFY(m_env->settings().contains("ColCount=4"));
    QVERIFY(FGridPanelImg);
    gallery->dxBarSubItem1->hide();
    QTRY_VERIFY(!FGridPanelImg);

    // The reopened window reads the values saved above and starts at the first row again.
    gallery = openGallery();
    QVERIFY(gallery);
    QCOMPARE(gallery->dxBarSpinCountImg->value(), 20);
    QCOMPARE(gallery->cxBarEditColumnCount->value(), 4);
    QCOMPARE(tileNames().first(), QStringLiteral("Фото01"));
}

void TestGallery::geometrySavedOnClose()
{
    search();
    TFGridPanelImg *gallery = openGallery();
    QVERIFY(gallery);
    // The geometry group is absent until the gallery has closed once.
    QVERIFY(!m_env->settings().contains("[FGridPanelImg]"));
    gallery->dxBarButClose->trigger();
    QTRY_VERIFY(!FGridPanelImg);
    QVERIFY(m_env->settings().contains("[FGridPanelImg]"));
}

QTEST_MAIN(TestGallery)
#include "tst_gallery.moc"
