// The main window's side of the operator's input: the idle time-out, and the program-wide meaning
// of Enter (run the open search dialog's search, or search for what the card shows).
#include "main/UMain.h"

#include "app/Clock.h"
#include "browser/EmployeeCard.h"
#include "db/Connection.h"
#include "search/PopupComboBox.h"
#include "search/USearch.h"

#include <algorithm>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

void TFMain::TimerOnIdleTimer()
{
    // A search lets timers run while it loads; it must not be reset under its feet.
    if (FSearch && FSearch->isSearching())
        return;
    // Whole minutes: the remainder of a minute is dropped, hours and days count in full.
    const qint64 idleMinutes = qMax<qint64>(0, Start.msecsTo(app::Clock::now()) / 60000);
    if (idleMinutes < Time_ConnectClose)
        return;
    // Off until the connection next opens (FDConnectionKovantisAfterConnect).
    TimerOnIdle->stop();
    Sbros();
    FDConnectionKovantis->close();
}

void TFMain::ApplicationEvents1Message(QWidget *aReceiver)
{
    // A modal window (a message box, a file dialog) answers its own Enter; a search run behind it
    // would be a second action the operator never asked for.
    if (QApplication::activeModalWidget())
        return;
    if (FSearch && FSearch->isVisible()) {
        FSearch->cxButFiltr1Click(FSearch->cxButFiltr1);
        return;
    }
    if (!FDConnectionKovantis->isOpen())
        return;
    const QLineEdit *const cardBoxes[] = {card->cxTextEmpGroup, card->cxTextFam,      card->cxTextNam,
                                          card->cxTextPar,      card->cxTextPosition, card->cxTextTabNum};
    if (std::find(std::begin(cardBoxes), std::end(cardBoxes), aReceiver) == std::end(cardBoxes))
        return;
    if (!FSearch)
        FSearch = new TFSearch(*this, this);
    // All six, whichever had the focus and whether empty or not.
    FSearch->cxTextPodr->setText(card->cxTextEmpGroup->text());
    FSearch->cxLookBoxFAM->setCurrentText(card->cxTextFam->text());
    FSearch->cxTextNam->setText(card->cxTextNam->text());
    FSearch->cxTextPar->setText(card->cxTextPar->text());
    FSearch->cxLookBoxDolgnost->setCurrentText(card->cxTextPosition->text());
    FSearch->cxTextTabNumber->setText(card->cxTextTabNum->text());
    cxButSearchClick();
    FSearch->cxButFiltr1->setFocus(Qt::OtherFocusReason);
}
