/*
 * Builds the gallery window: a toolbar with card, back, next, a settings submenu of two spin
 * editors, and close, over a scroll area that holds tiles placed by geometry. PageWalk moves the
 * table's focus and calls Load_Images, which runs loadPage inside app::runAction. loadPage queries
 * one photo per visited row and places a tile for each photo found. The card action's tooltip
 * stores the chosen record index as text. Changing a spin editor while the submenu is open closes
 * the window when the submenu closes.
 */
#include "gallery/UGridPanelImg.h"

#include "app/Messages.h"
#include "app/Named.h"
#include "app/Settings.h"
#include "app/WaitText.h"
#include "browser/PersonsGrid.h"
#include "db/Query.h"
#include "gallery/GallerySettings.h"
#include "gallery/PhotoStatement.h"
#include "gallery/PhotoTile.h"
#include "gallery/TileGeometry.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

using gallery::GallerySettings;

// As a QPointer it turns null once the window, deleted on close, is destroyed.
QPointer<TFGridPanelImg> FGridPanelImg;

namespace {

const QString kCardCaption = QStringLiteral("Карточка");
const QString kWaitText = QStringLiteral("Ждите, идет загрузка...");
const QString kNoPhoto = QStringLiteral("Нет фото");
const QString kPhotoField = QStringLiteral("PHOTO");

using app::named;

// Gives the action an object name and a tooltip; only a widget parent supplies a standard style
// icon.
QAction *namedAction(QObject *parent, const char *name, const QString &caption, const QString &hint,
                     QStyle::StandardPixmap icon)
{
    auto *action = named(new QAction(caption, parent), name);
    action->setToolTip(hint);
    if (auto *widget = qobject_cast<QWidget *>(parent))
        action->setIcon(widget->style()->standardIcon(icon));
    return action;
}

// A spin editor in the submenu, its caption linked to it: the value moves only with the buttons
// and the arrow keys, never by typing.
QSpinBox *menuSpin(QMenu *menu, const char *name, const QString &caption, int minimum, int maximum)
{
    // The label and the spin share one holder widget, which QWidgetAction puts into the menu as a
    // single item.
    auto *holder = new QWidget(menu);
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(6, 2, 6, 2);
    auto *label = new QLabel(caption, holder);
    auto *spin = named(new QSpinBox(holder), name);
    spin->setRange(minimum, maximum);
    // The read-only inner line edit is what blocks typing while the arrows and keys still step the
    // value.
    if (auto *text = spin->findChild<QLineEdit *>())
        text->setReadOnly(true);
    label->setBuddy(spin);
    line->addWidget(label);
    line->addWidget(spin);
    auto *item = new QWidgetAction(menu);
    item->setDefaultWidget(holder);
    menu->addAction(item);
    return spin;
}

} // namespace

TFGridPanelImg::TFGridPanelImg(browser::PersonsGrid &grid, db::Connection &connection, OpenTabRecord openTabRecord,
                               QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_grid(grid)
    , m_connection(connection)
    , m_openTabRecord(std::move(openTabRecord))
    , m_rows(grid)
    , m_walk(m_rows)
{
    setObjectName(QStringLiteral("FGridPanelImg"));
    setWindowTitle(QStringLiteral("FGridPanelImg"));
    // Closing destroys the window, after which FGridPanelImg reads null.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 520);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createToolbar();
    layout->addWidget(dxBarManager1Bar1);

    cxScrollBoxImages = named(new QScrollArea(this), "cxScrollBoxImages");
    cxScrollBoxImages->setFrameShape(QFrame::NoFrame);
    // The tile area has no layout: tiles are placed by geometry, and loadPage grows the area to
    // their extent so the scroll area can scroll.
    m_tileArea = new QWidget;
    cxScrollBoxImages->setWidget(m_tileArea);
    layout->addWidget(cxScrollBoxImages, 1);

    // Runs after createToolbar, whose spin editors it fills.
    FormCreate();
    // The tiles go at once, so none can send a record of the old table to the card; the new page
    // loads once the search that filled the table has finished.
    connect(&grid, &browser::PersonsGrid::recordsCleared, this, &TFGridPanelImg::tableCleared);
    connect(&grid, &browser::PersonsGrid::recordsLoaded, this, &TFGridPanelImg::tableReloaded, Qt::QueuedConnection);
}

TFGridPanelImg::~TFGridPanelImg() = default;

void TFGridPanelImg::createToolbar()
{
    dxBarManager1Bar1 = named(new QToolBar(QStringLiteral("Меню1"), this), "dxBarManager1Bar1");
    dxBarManager1Bar1->setMovable(false);
    dxBarManager1Bar1->setFloatable(false);
    dxBarManager1Bar1->setContextMenuPolicy(Qt::PreventContextMenu);
    dxBarManager1Bar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    // The card action's tooltip doubles as the store for the chosen record; its first text is the
    // caption, which toInt rejects.
    dxBarButVybrat = namedAction(this, "dxBarButVybrat", kCardCaption, kCardCaption, QStyle::SP_FileDialogInfoView);
    dxBarButPrev =
        namedAction(this, "dxBarButPrev", QStringLiteral("Назад"), QStringLiteral("Назад"), QStyle::SP_ArrowBack);
    dxBarButNext =
        namedAction(this, "dxBarButNext", QStringLiteral("Далее"), QStringLiteral("Далее"), QStyle::SP_ArrowForward);
    dxBarButClose = namedAction(this, "dxBarButClose", QStringLiteral("Закрыть"), QStringLiteral("Закрыть окно"),
                                QStyle::SP_DialogCloseButton);

    dxBarSubItem1 = named(new QMenu(QStringLiteral("Настройка"), this), "dxBarSubItem1");
    dxBarSpinCountImg = menuSpin(dxBarSubItem1, "dxBarSpinCountImg", QStringLiteral("Кол-во фото"),
                                 GallerySettings::kPhotosMinimum, GallerySettings::kPhotosMaximum);
    cxBarEditColumnCount = menuSpin(dxBarSubItem1, "cxBarEditColumnCount", QStringLiteral("Кол-во колонок "),
                                    GallerySettings::kColumnsMinimum, GallerySettings::kColumnsMaximum);
    QAction *settings = dxBarSubItem1->menuAction();
    settings->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));

    dxBarManager1Bar1->addAction(dxBarButVybrat);
    dxBarManager1Bar1->addAction(dxBarButPrev);
    dxBarManager1Bar1->addAction(dxBarButNext);
    dxBarManager1Bar1->addAction(settings);
    // Instant popup makes a click on the settings button open the submenu at once.
    if (auto *button = qobject_cast<QToolButton *>(dxBarManager1Bar1->widgetForAction(settings)))
        button->setPopupMode(QToolButton::InstantPopup);
    dxBarManager1Bar1->addAction(dxBarButClose);

    connect(dxBarButVybrat, &QAction::triggered, this, &TFGridPanelImg::dxBarButVybratClick);
    connect(dxBarButPrev, &QAction::triggered, this, &TFGridPanelImg::dxBarButPrevClick);
    connect(dxBarButNext, &QAction::triggered, this, &TFGridPanelImg::dxBarButNextClick);
    connect(dxBarButClose, &QAction::triggered, this, &TFGridPanelImg::dxBarButCloseClick);
    connect(dxBarSubItem1, &QMenu::aboutToShow, this, &TFGridPanelImg::dxBarSubItem1Popup);
    connect(dxBarSubItem1, &QMenu::aboutToHide, this, &TFGridPanelImg::dxBarSubItem1CloseUp);
}

void TFGridPanelImg::FormCreate()
{
    // Pairs with Write_Whtl_Form in closeEvent.
    app::Read_Whtl_Form(this);
    // Loading the stored values is not an operator change: the handlers are connected after.
    cxBarEditColumnCount->setValue(GallerySettings::columnCount());
    dxBarSpinCountImg->setValue(GallerySettings::photoCount());
    connect(dxBarSpinCountImg, &QSpinBox::valueChanged, this,
            &TFGridPanelImg::dxBarSpinCountImgPropertiesEditValueChanged);
    connect(cxBarEditColumnCount, &QSpinBox::valueChanged, this,
            &TFGridPanelImg::cxBarEditColumnCountPropertiesEditValueChanged);
}

QString TFGridPanelImg::selectedReference() const
{
    return dxBarButVybrat->toolTip();
}

void TFGridPanelImg::showButtons()
{
    // Copies PageWalk's flags to the actions; it is called after every operation that can change
    // them.
    dxBarButPrev->setEnabled(m_walk.previousEnabled());
    dxBarButNext->setEnabled(m_walk.nextEnabled());
}

void TFGridPanelImg::tableCleared()
{
    // The card button is disabled and its tooltip reset, so no record index from the old table can
    // reach the card.
    clearTiles();
    m_walk.stop();
    dxBarButVybrat->setToolTip(kCardCaption);
    dxBarButVybrat->setEnabled(false);
    showButtons();
}

void TFGridPanelImg::tableReloaded()
{
    // Stale tiles are cleared even when the new table has rows; an empty table leaves the window
    // blank, with both buttons off.
    tableCleared();
    if (m_grid.displayedRowCount() > 0)
        Open_Form();
}

void TFGridPanelImg::Open_Form()
{
    dxBarButVybrat->setEnabled(true);
    // The open runs inside runAction with its own error caption; open calls Load_Images, which
    // nests a second runAction for the page.
    app::runAction(
        this, QStringLiteral("Открытие формы!"), kWaitText,
        [this] { m_walk.open([this](bool forward) { Load_Images(forward); }); }, app::Repaint::Yes);
    showButtons();
}

void TFGridPanelImg::Load_Images(bool aNext)
{
    app::runAction(
        this, QStringLiteral("Навигация!"), kWaitText, [this, aNext] { loadPage(aNext); }, app::Repaint::Yes);
    // walk() changes the flags, so the buttons are refreshed after each page.
    showButtons();
}

void TFGridPanelImg::clearTiles()
{
    // Deleting the tiles also ends their clicked connections; shrinking the area to 0x0 lets the
    // next page grow it from nothing.
    qDeleteAll(m_tiles);
    m_tiles.clear();
    m_tileArea->resize(0, 0);
}

void TFGridPanelImg::loadPage(bool forward)
{
    clearTiles();
    // The walk moves the table's focus row by row; the guard restores the earlier paint state on
    // return or on a throw.
    gallery::PaintingSuspended suspended(m_grid);
    // The area's size now: a later resize changes nothing until the next page.
    if (QLayout *frame = layout())
        frame->activate();
    // Example: 10 photos in 3 columns over a 760x480 viewport give 4 rows of 248x115 tiles.
    const auto geometry = gallery::TileGeometry::forArea(cxScrollBoxImages->viewport()->size(),
                                                         dxBarSpinCountImg->value(), cxBarEditColumnCount->value());
    // One query is reused for every visited row; close() before rebinding readies it for the next
    // employee's id.
    db::Query Query_(m_connection);
    Query_.setSql(gallery::photoStatement());
    m_walk.walk(forward, geometry.photos, [&] {
        Query_.close();
        Query_.setParam(QStringLiteral("PERSONAL_ID"), m_rows.focusedId());
        Query_.open();
        // No photo row means this employee gives no tile and does not count toward the page.
        if (!Query_.next())
            return false;
        const QVariant photo = Query_.value(kPhotoField);
        // Let go of the answer before the walk moves on: SQL Server's driver keeps one open answer
        // per connection, and the card of the next focused employee reads on the same one.
        Query_.finishReading();
        if (photo.isNull())
            return false;
        auto *tile = new gallery::PhotoTile(m_tileArea);
        // The index is the number of tiles placed so far, so rows without photos leave no gaps in
        // the grid.
        const QRect place = geometry.tile(int(m_tiles.size()));
        tile->setGeometry(place);
        m_tiles << tile;
        // The area grows to cover each tile's bottom-right corner: a tile at x 253 and 248 wide
        // needs a width of 501.
        m_tileArea->resize(m_tileArea->size().expandedTo(QSize(place.right() + 1, place.bottom() + 1)));
        tile->show();
        // The tile is placed and kept in m_tiles before decoding. A damaged photo throws here,
        // leaving a blank tile that clearTiles still deletes, and setRecord is skipped, so the
        // tile has no click.
        tile->setPicture(photo.toByteArray());
        const int record = m_rows.focusedRecord();
        tile->setRecord(record, kNoPhoto);
        // The last tile loaded becomes the card's choice until a tile is clicked.
        dxBarButVybrat->setToolTip(QString::number(record));
        connect(tile, &gallery::PhotoTile::clicked, this, &TFGridPanelImg::cxImageClick);
        return true;
    });
}

void TFGridPanelImg::dxBarButNextClick()
{
    // next() only steps the focus and calls Load_Images; at the end it just turns the button off.
    m_walk.next([this](bool forward) { Load_Images(forward); });
    showButtons();
}

void TFGridPanelImg::dxBarButPrevClick()
{
    m_walk.previous([this](bool forward) { Load_Images(forward); });
    showButtons();
}

void TFGridPanelImg::cxImageClick(int record)
{
    dxBarButVybrat->setToolTip(QString::number(record));
}

void TFGridPanelImg::dxBarButVybratClick()
{
    const QString reference = selectedReference();
    bool ok = false;
    // The tooltip text becomes a record index; the initial caption fails the conversion.
    const int record = reference.toInt(&ok);
    if (!ok) {
        // No tile of this window has loaded yet: an error no action catches, as such errors show.
        app::Messages::standardError(QStringLiteral("\"%1\" не является целым числом").arg(reference), this);
        return;
    }
    if (!m_grid.focusRecord(record)) {
        // The filters now hide that employee: opening the focused row instead would show someone else.
        app::Messages::standardError(QStringLiteral("Сотрудник скрыт фильтром таблицы"), this);
        return;
    }
    // The card takes a displayed row, so the record is focused first and its row read back from
    // the focus.
    m_openTabRecord(m_grid.focusedRow());
}

void TFGridPanelImg::dxBarButCloseClick()
{
    close();
}

void TFGridPanelImg::dxBarSubItem1Popup()
{
    // Reset on each opening, so only edits made during this popup close the window.
    Set_form = false;
}

void TFGridPanelImg::dxBarSubItem1CloseUp()
{
    // The new layout applies to a new window, which reads it at creation and starts at the first row.
    if (Set_form)
        close();
}

void TFGridPanelImg::dxBarSpinCountImgPropertiesEditValueChanged(int value)
{
    // Each step is stored at once; the open page keeps its layout until the window closes.
    GallerySettings::setPhotoCount(value);
    Set_form = true;
}

void TFGridPanelImg::cxBarEditColumnCountPropertiesEditValueChanged(int value)
{
    GallerySettings::setColumnCount(value);
    Set_form = true;
}

void TFGridPanelImg::closeEvent(QCloseEvent *event)
{
    // The close is always accepted, and the delete-on-close attribute then destroys the window.
    app::Write_Whtl_Form(this);
    event->accept();
}
