#pragma once

#include "gallery/PageWalk.h"
#include "gallery/PersonsGridRows.h"

#include <functional>
#include <QList>
#include <QPointer>
#include <QWidget>

class QAction;
class QMenu;
class QScrollArea;
class QSpinBox;
class QToolBar;
class QToolButton;

namespace browser {
class PersonsGrid;
}
namespace db {
class Connection;
}
namespace gallery {
class PhotoTile;
}

// The photo gallery: the photos of the result table's employees as a wall of tiles, a page at a
// time in the table's displayed order. It pages by moving the table's focus (which does not refill
// the card); "Карточка" sends the chosen employee to the card through `openTabRecord`. When the
// table is loaded anew it starts again at the first row; while it is empty, so is the page.
// It deletes itself when closed.
class TFGridPanelImg : public QWidget
{
    Q_OBJECT
public:
    // Fills the main window's card from a displayed row index.
    using OpenTabRecord = std::function<void(int row)>;

    TFGridPanelImg(browser::PersonsGrid &grid, db::Connection &connection, OpenTabRecord openTabRecord,
                   QWidget *parent = nullptr);
    ~TFGridPanelImg() override;

    // Starts at the first displayed row. Errors outside the page load: "Открытие формы!".
    void Open_Form();
    // Loads one page from the focused row, forward or backward. Errors: "Навигация!".
    void Load_Images(bool aNext);

    // The employee "Карточка" opens: a record index as text, or the button's own hint before the
    // first tile of this window loads.
    QString selectedReference() const;
    QList<gallery::PhotoTile *> tiles() const { return m_tiles; }

    QToolBar *dxBarManager1Bar1 = nullptr;
    QAction *dxBarButVybrat = nullptr;
    QAction *dxBarButPrev = nullptr;
    QAction *dxBarButNext = nullptr;
    QMenu *dxBarSubItem1 = nullptr;
    QSpinBox *dxBarSpinCountImg = nullptr;
    QSpinBox *cxBarEditColumnCount = nullptr;
    QAction *dxBarButClose = nullptr;
    QScrollArea *cxScrollBoxImages = nullptr;

public Q_SLOTS:
    void dxBarButNextClick();
    void dxBarButPrevClick();
    void dxBarButVybratClick();
    void cxImageClick(int record);
    void dxBarButCloseClick();
    void dxBarSubItem1Popup();
    void dxBarSubItem1CloseUp();
    void dxBarSpinCountImgPropertiesEditValueChanged(int value);
    void cxBarEditColumnCountPropertiesEditValueChanged(int value);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The table was emptied or loaded anew: its record indexes are another table's now.
    void tableCleared();
    void tableReloaded();
    void FormCreate();
    void createToolbar();
    void loadPage(bool forward);
    void clearTiles();
    void showButtons();

    browser::PersonsGrid &m_grid;
    db::Connection &m_connection;
    OpenTabRecord m_openTabRecord;
    gallery::PersonsGridRows m_rows;
    gallery::PageWalk m_walk;
    QWidget *m_tileArea = nullptr;
    QList<gallery::PhotoTile *> m_tiles;
    // A spin editor changed while the "Настройка" submenu was open.
    bool Set_form = false;
};

// The one gallery window, empty while it does not exist.
extern QPointer<TFGridPanelImg> FGridPanelImg;
