/*
 * Test helpers that create the main window against a database file and drive one search through
 * the dialog's own controls, as the operator would.
 */
#include "app/DateBox.h"
#include "support/MainWindowFixture.h"

#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "main/UMain.h"
#include "search/PopupComboBox.h"
#include "search/USearch.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

TFMain *createMainWindowOn(const QString &databaseFile)
{
    auto *window = new TFMain;
    // Stopped so the start-up connect does not open a dialog that blocks the test.
    window->TimerConnect->stop();
    window->FDConnectionKovantis->setConnectionString(testConnectionString(databaseFile));
    return window;
}

void searchFromDialog(TFMain *window, const QString &lastName, bool events, const QDate &from, const QDate &to)
{
    QTest::mouseClick(window->cxButSearch, Qt::LeftButton);
    // FSearch must point to the dialog once the search button has been clicked.
    FSearch->cxLookBoxFAM->setCurrentText(lastName);
    FSearch->cxCheckEvents->setChecked(events);
    // The dates are set even with events off; they then reach the criteria but their boxes stay
    // disabled.
    FSearch->cxDateS->setDate(from);
    FSearch->cxDatePo->setDate(to);
    QTest::mouseClick(FSearch->cxButFiltr1, Qt::LeftButton);
}
