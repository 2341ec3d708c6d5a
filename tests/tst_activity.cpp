// ctest-label: gui
// The operator's input across the program: the idle time-out that empties the browser and closes
// the connection, what counts as activity, and the program-wide Enter key (the open search
// dialog's search, or a search dialog filled from the card).
#include "app/DateBox.h"
#include "app/StatusLamp.h"
#include "browser/EmployeeCard.h"
#include "browser/PersonsGrid.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/UConnectBD.h"
#include "db/USetting.h"
#include "main/UMain.h"
#include "search/PopupComboBox.h"
#include "search/USearch.h"
#include "support/AcsFixture.h"
#include "support/MainWindowFixture.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Drives a main window, created on a SQLite fixture, through the test environment's settable clock
// and captured messages. Idle tests move the fake clock, send input, and then call
// TimerOnIdleTimer or tick the timer itself, before checking the connection, the browser and the
// timer. Enter tests count searches by the "nothing found" message that each fruitless search
// leaves; searchesRun returns -1 when any other message appears. init resets messages, the message
// hook, settings and the clock to 09:30 on 2024-08-24 before each test, and cleanup closes all
// windows after it.
const QString kNothingFound = QStringLiteral("Поиск не дал результатов.");
const QDate kDay(2024, 8, 24);

// A time on kDay, or dayOffset days later; at(0, 2, 59, 1) is 00:02:59 on 2024-08-25.
QDateTime at(int hour, int minute, int second = 0, int dayOffset = 0)
{
    return QDateTime(kDay.addDays(dayOffset), QTime(hour, minute, second));
}

enum class Input { LeftPress, Wheel, KeyPress, MouseMove, RightPress, MiddlePress, KeyRelease };
enum class Target { MainWindow, ConnectionDialog, SettingsDialog };

// Sends one input event straight to the widget, as the window system would deliver it.
void send(Input input, QWidget *widget)
{
    // A fixed point inside the widget. The global position is mapped from it, so handlers reading
    // either position agree.
    const QPointF local(5, 5);
    const QPointF global = widget->mapToGlobal(local);
    const auto press = [&](Qt::MouseButton button) {
        QMouseEvent event(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    switch (input) {
    case Input::LeftPress:
        press(Qt::LeftButton);
        break;
    case Input::RightPress:
        press(Qt::RightButton);
        break;
    case Input::MiddlePress:
        press(Qt::MiddleButton);
        break;
    case Input::MouseMove: {
        QMouseEvent event(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
        break;
    }
    case Input::Wheel: {
        // A vertical angle delta of 120, one standard wheel step.
        QWheelEvent event(local, global, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(widget, &event);
        break;
    }
    case Input::KeyPress:
    case Input::KeyRelease: {
        // A bare Shift key, which types nothing into the widget.
        QKeyEvent event(input == Input::KeyPress ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Shift,
                        Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
        break;
    }
    }
}

} // namespace

class TestActivity : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void idleTimeoutCountsWholeMinutes_data();
    void idleTimeoutCountsWholeMinutes();
    void timeOutEmptiesBrowserAndNextSearchReconnects();
    void timeOutBeforeFirstConnectionFiresOnce();
    void tickDuringSearchLeavesItAlone();
    void timeOutSetInDialogAppliesFromNextStart();
    void onlyClicksWheelAndKeysCount_data();
    void onlyClicksWheelAndKeysCount();

    void enterInSearchDialogRunsSearchOnceFromAnyControl();
    void enterInMainWindowRunsShowingDialogsSearch();
    void enterInCardBoxOpensDialogWithCardValues_data();
    void enterInCardBoxOpensDialogWithCardValues();
    void enterInCardBoxWithConnectionClosedOpensNothing();
    void enterInModalWindowRunsNoSearch();

private:
    void openWindow();
    void searchLastName(const QString &text);
    // The search dialog, showing, with criteria that find nothing: every search leaves one message.
    void showSearchFindingNothing();
    int searchesRun() const;

    // Created once for all tests. It holds the folder, settings file, clock and message capture.
    std::unique_ptr<TestEnvironment> m_env;
    QString m_file;
    // A QPointer becomes null once closeAllWindows deletes the window.
    QPointer<TFMain> m_window;
};

void TestActivity::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    // Built once from search.sql and reused by every test.
    m_file = createAcsFixture(m_env->folder() + QStringLiteral("/search.sqlite"), {QStringLiteral("search.sql")});
}

void TestActivity::init()
{
    m_env->messages.clear();
    m_env->onMessage = {};
    // Empty settings leave the idle time-out at its default of five minutes, as
    // timeOutSetInDialogAppliesFromNextStart shows.
    m_env->writeSettings({});
    m_env->setNow(at(9, 30));
}

void TestActivity::cleanup()
{
    closeAllWindows();
}

void TestActivity::openWindow()
{
    // Waits until the window is exposed so that simulated input reaches it.
    m_window = createMainWindowOn(m_file);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestActivity::searchLastName(const QString &text)
{
    // Opens the search dialog, published as FSearch, then searches by last name with cxCheckMaska
    // checked.
    m_window->cxButSearchClick();
    FSearch->cxLookBoxFAM->setCurrentText(text);
    FSearch->cxCheckMaska->setChecked(true);
    QTest::mouseClick(FSearch->cxButFiltr1, Qt::LeftButton);
}

void TestActivity::showSearchFindingNothing()
{
    m_window->cxButSearchClick();
    FSearch->cxLookBoxFAM->setCurrentText(QStringLiteral("Нет такого"));
    QVERIFY(FSearch->isVisible());
}

int TestActivity::searchesRun() const
{
    // One message per fruitless search.
    int count = 0;
    for (const app::Message &message : std::as_const(m_env->messages))
        count += message.text == kNothingFound ? 1 : 0;
    // Anything else reported would be a fault of its own.
    return count == m_env->messages.size() ? count : -1;
}

void TestActivity::idleTimeoutCountsWholeMinutes_data()
{
    QTest::addColumn<int>("timeout");
    QTest::addColumn<QDateTime>("lastClick");
    QTest::addColumn<QDateTime>("stillOpen");
    QTest::addColumn<QDateTime>("closed");
    // With a 5-minute time-out and a last click at 10:00, the connection is still open at 10:04:59
    // and closes at exactly 10:05:00.
    QTest::newRow("5 min") << 5 << at(10, 0) << at(10, 4, 59) << at(10, 5, 0);
    // 23:58 plus five minutes crosses midnight, to 00:03:00 the next day.
    QTest::newRow("5 min over midnight") << 5 << at(23, 58) << at(0, 2, 59, 1) << at(0, 3, 0, 1);
    // 10:00:30 plus 90 minutes is 11:30:30, so seconds are kept.
    QTest::newRow("90 min") << 90 << at(10, 0, 30) << at(11, 30, 29) << at(11, 30, 30);
}

void TestActivity::idleTimeoutCountsWholeMinutes()
{
    QFETCH(int, timeout);
    QFETCH(QDateTime, lastClick);
    QFETCH(QDateTime, stillOpen);
    QFETCH(QDateTime, closed);
    // The time-out is read from the settings file at start.
    m_env->writeSettings("[Set]\nTimeClose=" + QByteArray::number(timeout) + "\n");
    openWindow();
    QCOMPARE(m_window->Time_ConnectClose, timeout);
    // The search opens the connection, which the time-out can then close.
    searchLastName(QStringLiteral("ив"));
    QVERIFY(m_window->FDConnectionKovantis->isOpen());

    m_env->setNow(lastClick);
    // The click counts as activity and moves the reference time to lastClick.
    QTest::mouseClick(m_window->cxGrid1TabPersons, Qt::LeftButton);
    m_env->setNow(stillOpen);
    // The slot is called directly instead of waiting for the real timer.
    m_window->TimerOnIdleTimer();
    QVERIFY(m_window->FDConnectionKovantis->isOpen());
    QVERIFY(m_window->TimerOnIdle->isActive());
    m_env->setNow(closed);
    m_window->TimerOnIdleTimer();
    QVERIFY(!m_window->FDConnectionKovantis->isOpen());
    // The timer stops once it has closed the connection.
    QVERIFY(!m_window->TimerOnIdle->isActive());
}

void TestActivity::timeOutEmptiesBrowserAndNextSearchReconnects()
{
    openWindow();
    // With events shown, cxGrid2 fills, so it can be seen to empty.
    m_window->cxCheckBoxEmp_Events->setChecked(true);
    searchLastName(QStringLiteral("ив"));
    // "ив" matches two fixture employees.
    QCOMPARE(m_window->cxGrid1TabPersons->recordCount(), 2);
    QVERIFY(m_window->cxGrid2->model()->rowCount() > 0);
    QVERIFY(m_window->statusLamp->isOn());
    QCOMPARE(m_window->TimerOnIdle->interval(), 1000);

    // The timer's own tick, once the clock has passed the time-out.
    m_env->setNow(at(9, 35, 1));
    // Fires the timer's own timeout. 09:35:01 is past five minutes from the search at 09:30.
    tick(m_window->TimerOnIdle);
    QVERIFY(!m_window->FDConnectionKovantis->isOpen());
    // Closing for idleness shows the operator no message.
    QVERIFY(m_env->messages.isEmpty());
    QCOMPARE(m_window->cxGrid1TabPersons->recordCount(), 0);
    QCOMPARE(m_window->Emp_ID(), QString());
    QCOMPARE(m_window->card->cxTextFam->text(), QString());
    QCOMPARE(m_window->cxGrid2->model()->rowCount(), 0);
    QVERIFY(!m_window->statusLamp->isOn());
    // Commands that need an open connection are disabled.
    for (QObject *command :
         std::initializer_list<QObject *>{m_window->dxBarButConnectClose, m_window->dxBarSubExport,
                                          m_window->dxBarButPanelImages, m_window->dxBarButEmpEventInOut})
        QVERIFY2(!command->property("enabled").toBool(), qPrintable(command->objectName()));

    // The connection string stays: the next search reconnects without the connection dialog.
    searchLastName(QStringLiteral("ив"));
    // No connection dialog was created; the stored connection string was reused.
    QVERIFY(!FConnectBD);
    QVERIFY(m_window->FDConnectionKovantis->isOpen());
    QCOMPARE(m_window->cxGrid1TabPersons->recordCount(), 2);
    QVERIFY(m_window->TimerOnIdle->isActive());
    // The reconnection time becomes the new reference for idleness.
    QCOMPARE(m_window->Start, at(9, 35, 1));
}

void TestActivity::timeOutBeforeFirstConnectionFiresOnce()
{
    openWindow();
    // The timer already runs before any connection exists.
    QVERIFY(m_window->TimerOnIdle->isActive());
    m_env->setNow(at(9, 36));
    // 09:36 is past five minutes from 09:30, so the time-out fires, with nothing to close.
    m_window->TimerOnIdleTimer();
    QVERIFY(!m_window->TimerOnIdle->isActive());
    QVERIFY(!m_window->FDConnectionKovantis->isOpen());
    // The first connection switches it on again.
    m_window->FDConnectionKovantis->ensureOpen();
    QVERIFY(m_window->TimerOnIdle->isActive());
    QCOMPARE(m_window->Start, at(9, 36));
}

void TestActivity::tickDuringSearchLeavesItAlone()
{
    openWindow();
    showSearchFindingNothing();
    // The search's own message box lets timers run while the search is still under way.
    bool openDuringSearch = false;
    // The hook runs while the nothing-found message is showing, inside the search. At 10:00, which
    // is past the time-out, the connection must survive.
    m_env->onMessage = [&](const app::Message &) {
        m_env->setNow(at(10, 0));
        m_window->TimerOnIdleTimer();
        openDuringSearch = m_window->FDConnectionKovantis->isOpen();
    };
    QTest::mouseClick(FSearch->cxButFiltr1, Qt::LeftButton);
    QCOMPARE(searchesRun(), 1);
    QVERIFY(openDuringSearch);
    // With the search over, the same clock reading closes it.
    m_window->TimerOnIdleTimer();
    QVERIFY(!m_window->FDConnectionKovantis->isOpen());
}

void TestActivity::timeOutSetInDialogAppliesFromNextStart()
{
    openWindow();
    m_window->FDConnectionKovantis->ensureOpen();
    m_window->dxBarButton2Click();
    // One minute is set and stored when the dialog closes.
    FSetting->cxSpinEdit1->setValue(1);
    QVERIFY(FSetting->close());
    // The running window keeps its five minutes.
    QCOMPARE(m_window->Time_ConnectClose, 5);
    // 09:34:59 is still within five minutes of connecting at 09:30.
    m_env->setNow(at(9, 34, 59));
    m_window->TimerOnIdleTimer();
    QVERIFY(m_window->FDConnectionKovantis->isOpen());

    closeAllWindows();
    openWindow();
    // A newly opened window reads the stored minute.
    QCOMPARE(m_window->Time_ConnectClose, 1);
}

void TestActivity::onlyClicksWheelAndKeysCount_data()
{
    QTest::addColumn<Input>("input");
    QTest::addColumn<Target>("target");
    QTest::addColumn<bool>("counts");
    const std::pair<const char *, Target> targets[] = {{"main window", Target::MainWindow},
                                                       {"connection dialog", Target::ConnectionDialog},
                                                       {"settings dialog", Target::SettingsDialog}};
    // Five inputs for each of three targets, then two more main-window cases: 17 rows in all.
    for (const auto &[where, target] : targets) {
        QTest::addRow("left click, %s", where) << Input::LeftPress << target << true;
        QTest::addRow("wheel, %s", where) << Input::Wheel << target << true;
        QTest::addRow("key press, %s", where) << Input::KeyPress << target << true;
        QTest::addRow("mouse move, %s", where) << Input::MouseMove << target << false;
        QTest::addRow("right click, %s", where) << Input::RightPress << target << false;
    }
    QTest::newRow("middle click, main window") << Input::MiddlePress << Target::MainWindow << false;
    QTest::newRow("key release, main window") << Input::KeyRelease << Target::MainWindow << false;
}

void TestActivity::onlyClicksWheelAndKeysCount()
{
    QFETCH(Input, input);
    QFETCH(Target, target);
    QFETCH(bool, counts);
    openWindow();
    m_window->FDConnectionKovantis->ensureOpen();
    QWidget *widget = m_window->cxButTabSearch;
    if (target == Target::ConnectionDialog) {
        // The dialogs are created here and assigned to the program's own globals, so the program
        // sees them as its own.
        FConnectBD = new TFConnectBD(*m_window->FDConnectionKovantis, m_window);
        FConnectBD->show();
        widget = FConnectBD->cxTextUser;
    } else if (target == Target::SettingsDialog) {
        FSetting = new TFSetting(m_window);
        FSetting->show();
        widget = FSetting->cxTextServer;
    }
    // Activity last counted at 10:00; the input arrives at 10:03.
    m_window->Start = at(10, 0);
    m_env->setNow(at(10, 3));
    send(input, widget);
    QCOMPARE(m_window->Start, counts ? at(10, 3) : at(10, 0));
    // Counted input restarts the five minutes; anything else lets them run out.
    m_env->setNow(at(10, 5, 30));
    m_window->TimerOnIdleTimer();
    QCOMPARE(m_window->FDConnectionKovantis->isOpen(), counts);
}

void TestActivity::enterInSearchDialogRunsSearchOnceFromAnyControl()
{
    openWindow();
    showSearchFindingNothing();
    // Every control enabled, so each can take the key.
    FSearch->cxCheckVozrast->setChecked(true);
    FSearch->cxCheckEvents->setChecked(true);
    // The dialog itself, plus each visible, enabled child that can take focus.
    QList<QWidget *> controls{FSearch};
    for (QWidget *child : FSearch->findChildren<QWidget *>()) {
        if (child->focusPolicy() != Qt::NoFocus && child->isEnabled() && child->isVisibleTo(FSearch))
            controls << child;
    }
    // Makes sure the main kinds of control are among those tried.
    for (QWidget *expected : std::initializer_list<QWidget *>{FSearch->cxButFiltr1, FSearch->cxLookBoxFAM,
                                                              FSearch->cxDatePo, FSearch->SpinVozrastS})
        QVERIFY(controls.contains(expected));
    // From each control, Enter runs exactly one search, and the dialog stays open because nothing
    // is found.
    for (QWidget *control : std::as_const(controls)) {
        m_env->messages.clear();
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Return);
        QVERIFY2(
            searchesRun() == 1,
            qPrintable(QStringLiteral("%1: %2 searches").arg(control->objectName(), QString::number(searchesRun()))));
        QVERIFY(FSearch->isVisible());
    }
    // The keypad's Enter is Enter too.
    m_env->messages.clear();
    QTest::keyClick(FSearch->cxTextNam, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(searchesRun(), 1);
}

void TestActivity::enterInMainWindowRunsShowingDialogsSearch()
{
    openWindow();
    showSearchFindingNothing();
    // A card box too: while the dialog shows, Enter runs its search instead of refilling it.
    const QList<QWidget *> controls{m_window->cxGrid1TabPersons, m_window->cxButTabSearch, m_window->card->cxTextFam,
                                    m_window->cxButSearch, m_window};
    for (QWidget *control : controls) {
        m_env->messages.clear();
        QTest::keyClick(control, Qt::Key_Return);
        QVERIFY2(searchesRun() == 1, qPrintable(control->objectName()));
    }
    // Enter in the card box left the dialog's last name as it was.
    QCOMPARE(FSearch->cxLookBoxFAM->currentText(), QStringLiteral("Нет такого"));

    // A search that finds someone hides the dialog; the same key press runs nothing more.
    m_env->messages.clear();
    FSearch->cxLookBoxFAM->setCurrentText(QStringLiteral("ив"));
    FSearch->cxCheckMaska->setChecked(true);
    // "ив" finds two employees, so no message appears and the dialog hides.
    QTest::keyClick(m_window->cxButTabSearch, Qt::Key_Return);
    QVERIFY(m_env->messages.isEmpty());
    QVERIFY(!FSearch->isVisible());
    QCOMPARE(m_window->cxGrid1TabPersons->recordCount(), 2);
    // With the dialog hidden, Enter outside the card boxes does nothing.
    QTest::keyClick(m_window->cxButTabSearch, Qt::Key_Return);
    QVERIFY(!FSearch->isVisible());
    QVERIFY(m_env->messages.isEmpty());
}

void TestActivity::enterInCardBoxOpensDialogWithCardValues_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("opens");
    // Six card boxes whose values are copied into the dialog; the address box copies nothing.
    for (const char *box : {"cxTextEmpGroup", "cxTextFam", "cxTextNam", "cxTextPar", "cxTextPosition", "cxTextTabNum"})
        QTest::newRow(box) << QString::fromLatin1(box) << true;
    QTest::newRow("cxTextAddress") << QStringLiteral("cxTextAddress") << false;
}

void TestActivity::enterInCardBoxOpensDialogWithCardValues()
{
    QFETCH(QString, box);
    QFETCH(bool, opens);
    openWindow();
    // The dialog exists, hidden, with a first name from an earlier search.
    m_window->cxButSearchClick();
    // A value from an earlier search, which the empty card box must overwrite.
    FSearch->cxTextNam->setText(QStringLiteral("Пётр"));
    FSearch->hide();
    // Enter in a card box needs an open connection.
    m_window->FDConnectionKovantis->ensureOpen();

    browser::EmployeeCard &card = *m_window->card;
    card.cxTextEmpGroup->setText(QStringLiteral("Водоканал"));
    card.cxTextFam->setText(QStringLiteral("Иванов"));
    card.cxTextNam->clear(); // copied even when empty
    card.cxTextPar->setText(QStringLiteral("Иванович"));
    card.cxTextPosition->setText(QStringLiteral("Инженер"));
    card.cxTextTabNum->setText(QStringLiteral("101"));
    card.cxTextAddress->setText(QStringLiteral("ул. Ленина, 1"));
    // Looks up the card box by its object name.
    auto *focus = m_window->findChild<QLineEdit *>(box);
    QVERIFY(focus);
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_Return);

    // The first Enter only fills the dialog; no search runs.
    QVERIFY(m_env->messages.isEmpty());
    QCOMPARE(m_window->cxGrid1TabPersons->recordCount(), 0);
    if (!opens) {
        QVERIFY(!FSearch->isVisible());
        // Without opening, the dialog keeps its earlier values.
        QCOMPARE(FSearch->cxTextNam->text(), QStringLiteral("Пётр"));
        return;
    }
    QVERIFY(FSearch->isVisible());
    QCOMPARE(FSearch->cxTextPodr->text(), QStringLiteral("Водоканал"));
    QCOMPARE(FSearch->cxLookBoxFAM->currentText(), QStringLiteral("Иванов"));
    QCOMPARE(FSearch->cxTextNam->text(), QString());
    QCOMPARE(FSearch->cxTextPar->text(), QStringLiteral("Иванович"));
    QCOMPARE(FSearch->cxLookBoxDolgnost->currentText(), QStringLiteral("Инженер"));
    QCOMPARE(FSearch->cxTextTabNumber->text(), QStringLiteral("101"));
    // Focus goes to the search button, so the next Enter searches.
    QCOMPARE(FSearch->focusWidget(), FSearch->cxButFiltr1);

    // A second Enter runs the search with those values.
    QTest::keyClick(FSearch->cxButFiltr1, Qt::Key_Return);
    QVERIFY(m_env->messages.isEmpty());
    QVERIFY(!FSearch->isVisible());
    // Only one employee matches the copied values.
    QCOMPARE(m_window->cxGrid1TabPersons->recordCount(), 1);
    QCOMPARE(m_window->card->cxTextFam->text(), QStringLiteral("Иванов"));
}

void TestActivity::enterInCardBoxWithConnectionClosedOpensNothing()
{
    openWindow();
    // No search has run yet, so no connection exists.
    QVERIFY(!m_window->FDConnectionKovantis->isOpen());
    m_window->card->cxTextFam->setText(QStringLiteral("Иванов"));
    m_window->card->cxTextFam->setFocus();
    QTest::keyClick(m_window->card->cxTextFam, Qt::Key_Return);
    // FSearch is null: no search dialog was created.
    QVERIFY(!FSearch);
    QVERIFY(!m_window->FDConnectionKovantis->isOpen());
    QVERIFY(m_env->messages.isEmpty());
}

void TestActivity::enterInModalWindowRunsNoSearch()
{
    openWindow();
    showSearchFindingNothing();
    // Enter that answers a modal window (a message box, a file dialog) belongs to that window.
    auto *modal = new QDialog(m_window);
    auto *box = new QLineEdit(modal);
    (new QVBoxLayout(modal))->addWidget(box);
    modal->setModal(true);
    modal->show();
    // The dialog really is the active modal window.
    QVERIFY(QApplication::activeModalWidget());
    QTest::keyClick(box, Qt::Key_Return);
    // Enter inside the modal window runs no search.
    QCOMPARE(searchesRun(), 0);
    // Once the modal window is gone, Enter runs the search again.
    delete modal;
    QVERIFY(!QApplication::activeModalWidget());
    QTest::keyClick(FSearch->cxTextNam, Qt::Key_Return);
    QCOMPARE(searchesRun(), 1);
}

QTEST_MAIN(TestActivity)
#include "tst_activity.moc"
