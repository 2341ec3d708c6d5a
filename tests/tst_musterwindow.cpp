// ctest-label: gui
// "На объекте" and "Направления устройств...", driven from the main window on the muster fixture: the
// window without any marked device, the list after marking, its count, filter and sort, the refresh
// every 30 s that waits while another statement runs, and the dialog that keeps or drops the choices.
#include "app/WaitText.h"
#include "db/Connection.h"
#include "main/UMain.h"
#include "muster/DeviceDirections.h"
#include "muster/MusterModel.h"
#include "muster/UDeviceDirections.h"
#include "muster/UMuster.h"
#include "reports/ItemViewSource.h"
#include "support/AcsFixture.h"
#include "support/MainWindowFixture.h"
#include "support/PreviewSeen.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using muster::Direction;

namespace {

// Builds a device id with n padded to three digits; for example, device(4) ends in D004}. These
// ids are the keys that the directions are stored under.
QString device(int n)
{
    return QStringLiteral("{00000000-0000-0000-0000-00000000D%1}").arg(n, 3, 10, QLatin1Char('0'));
}

// Reads the display texts of one column through the view's model, so rows come filtered and in the
// order they are shown.
QStringList column(const QTableView *view, int column)
{
    QStringList texts;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        texts << view->model()->index(row, column).data().toString();
    return texts;
}

} // namespace

// Every test shares one fixture database. init gives each test empty settings, a fixed current
// time and a new main window on that database, and cleanup closes all windows afterwards.
class TestMusterWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void withoutMarkedDevicesPointsToTheDialog();
    void listCountsFiltersSortsAndRefreshes();
    void dialogKeepsChoicesOnOkOnly();
    void printedListByDepartment();

private:
    TFMuster *openMuster();

    std::unique_ptr<TestEnvironment> m_env;
    QString m_file;
    TFMain *m_window = nullptr;
};

// The fixture is built once from muster.sql for the whole test case. Tests change only the
// settings, never the database.
void TestMusterWindow::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_file = createAcsFixture(m_env->folder() + QStringLiteral("/muster.sqlite"), {QStringLiteral("muster.sql")});
}

void TestMusterWindow::init()
{
    m_env->messages.clear();
    // The current time is fixed at 24.08.2024 09:00, so the default period start is 23.08.2024
    // 09:00.
    m_env->setNow(QDateTime(QDate(2024, 8, 24), QTime(9, 0)));
    // Empty settings drop any device directions written by the previous test.
    m_env->writeSettings("");
    m_window = createMainWindowOn(m_file);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestMusterWindow::cleanup()
{
    closeAllWindows();
    m_window = nullptr;
}

// Opens the connection first, because the muster action stays disabled until the program is
// connected. Returns nullptr if the action is still disabled afterwards. Otherwise it triggers the
// action and returns the global FMuster.
TFMuster *TestMusterWindow::openMuster()
{
    m_window->FDConnectionKovantis->open();
    if (!m_window->dxBarButMuster->isEnabled())
        return nullptr;
    m_window->dxBarButMuster->trigger();
    return FMuster;
}

void TestMusterWindow::withoutMarkedDevicesPointsToTheDialog()
{
    QVERIFY(!m_window->dxBarButMuster->isEnabled()); // not connected yet
    TFMuster *window = openMuster();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("На объекте"));
    // The period starts 24 hours before the fixed current time.
    QCOMPARE(window->cxDateTimeS->dateTime(), QDateTime(QDate(2024, 8, 23), QTime(9, 0)));
    // With no device marked, the pages show the label that points to the dialog instead of the
    // list.
    QCOMPARE(window->cxPages->currentWidget(), window->cxLabNoDevices->parentWidget());
    QVERIFY(window->cxLabNoDevices->text().contains(QStringLiteral("Направления устройств...")));
    QCOMPARE(window->FDQMuster->rowCount(), 0);
    QVERIFY(m_env->messages.isEmpty());
}

void TestMusterWindow::listCountsFiltersSortsAndRefreshes()
{
    // Devices 1 and 4 are marked as entries, device 2 as an exit and device 3 as inside.
    muster::DeviceDirections::write({{device(1), Direction::Entry},
                                     {device(4), Direction::Entry},
                                     {device(2), Direction::Exit},
                                     {device(3), Direction::Inside}});
    TFMuster *window = openMuster();
    QVERIFY(window);
    QCOMPARE(window->cxPages->currentWidget(), window->cxGridMuster->parentWidget());
    using C = muster::MusterModel;
    // By department first, as it opens.
    QCOMPARE(column(window->cxGridMuster, C::Department), (QStringList{"Охрана", "Охрана", "Охрана", "Цех 1"}));
    QCOMPARE(window->cxLabCount->text(), QStringLiteral("Число строк: 4"));
    // One person's last event is at the inside device Лаборатория.
    QCOMPARE(column(window->cxGridMuster, C::LastEvent).filter(QStringLiteral("Лаборатория")).size(), 1);

    // The export takes the rows as displayed, the entry as a date-time.
    typeText(window->cxTextFilter, QStringLiteral("лаб"));
    QCOMPARE(window->cxLabCount->text(), QStringLiteral("Число строк: 1"));
    // The export source reads the view itself, so it sees only the single filtered row.
    const reports::ItemViewSource table(*window->cxGridMuster, C::columnKinds(), QStringLiteral("На объекте"));
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(table.columns().at(C::Entered).caption, QStringLiteral("Вошел"));
    // The cells are raw values, so the entry comes as a QDateTime and not as display text.
    table.forEachRow([](const QVariantList &cells) {
        QCOMPARE(cells.at(C::FullName).toString(), QStringLiteral("Лабов Лев Львович"));
        QCOMPARE(cells.at(C::Entered), QVariant(QDateTime(QDate(2024, 8, 24), QTime(7, 30))));
    });
    window->cxTextFilter->clear();

    // Sorting by the entry, latest first.
    window->cxGridMuster->sortByColumn(C::Entered, Qt::DescendingOrder);
    QCOMPARE(column(window->cxGridMuster, C::FullName).first(), QStringLiteral("Кавычкин Зет Зетович"));

    // Every 30 s while ticked: a device marked since counts at the next tick, not while a statement runs.
    window->cxCheckAutoRefresh->setChecked(true);
    QCOMPARE(window->TimerRefresh->interval(), TFMuster::kRefreshMilliseconds);
    // Device 5 is marked as an entry. The count grows to five only when a refresh actually runs a
    // statement.
    muster::DeviceDirections::write({{device(5), Direction::Entry}});
    {
        // While a WaitText is alive, the tick skips the refresh and the count stays at four.
        app::WaitText busy(QStringLiteral("Ждите..."));
        tick(window->TimerRefresh);
        QCOMPARE(window->FDQMuster->rowCount(), 4);
    }
    {
        // An open modal box also makes the tick skip the refresh.
        QDialog box(window); // a box waiting for the operator
        box.setModal(true);
        box.show();
        tick(window->TimerRefresh);
        QCOMPARE(window->FDQMuster->rowCount(), 4);
    }
    // With the busy text and the box both gone, the tick reads again and device 5's entry is
    // counted.
    tick(window->TimerRefresh);
    QCOMPARE(window->FDQMuster->rowCount(), 5);
    // Unticking the box stops the timer.
    window->cxCheckAutoRefresh->setChecked(false);
    QVERIFY(!window->TimerRefresh->isActive());
    QVERIFY(m_env->messages.isEmpty());
}

void TestMusterWindow::dialogKeepsChoicesOnOkOnly()
{
    // Device 2 is stored as an exit before either dialog opens.
    muster::DeviceDirections::write({{device(2), Direction::Exit}});
    m_window->FDConnectionKovantis->open();
    // Open_Form loads the devices from the connection and fills one row for each of the five named
    // devices.
    const auto open = [this](TFDeviceDirections &dialog) {
        QVERIFY(dialog.Open_Form(*m_window->FDConnectionKovantis));
        QCOMPARE(dialog.cxGridDevices->rowCount(), 5);
    };
    // Finds the row whose first column holds the device name and returns the combo box in its
    // second column. Returns nullptr if no row matches.
    const auto directionOf = [](TFDeviceDirections &dialog, const QString &name) -> QComboBox * {
        for (int row = 0; row < dialog.cxGridDevices->rowCount(); ++row) {
            if (dialog.cxGridDevices->item(row, 0)->text() == name)
                return qobject_cast<QComboBox *>(dialog.cxGridDevices->cellWidget(row, 1));
        }
        return nullptr;
    };
    {
        TFDeviceDirections dialog(m_window);
        open(dialog);
        // Proposed by the name, stored, or nothing to propose.
        QCOMPARE(directionOf(dialog, QStringLiteral("Склад вход"))->currentText(), QStringLiteral("Вход"));
        QCOMPARE(directionOf(dialog, QStringLiteral("Проходная ВЫХОД"))->currentText(), QStringLiteral("Выход"));
        QCOMPARE(directionOf(dialog, QStringLiteral("Лаборатория"))->currentText(), QStringLiteral("Внутри"));
        directionOf(dialog, QStringLiteral("Лаборатория"))->setCurrentText(QStringLiteral("Вход"));
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape); // closes without saving
        QVERIFY(!dialog.isVisible());
    }
    // Device 3, named Лаборатория, still has nothing stored after the dialog was closed with
    // Escape.
    QVERIFY(!muster::DeviceDirections::read().stored(device(3)));
    {
        TFDeviceDirections dialog(m_window);
        open(dialog);
        directionOf(dialog, QStringLiteral("Лаборатория"))->setCurrentText(QStringLiteral("Вход"));
        // OK stores the direction shown in every row, so device 5's proposal is written along with
        // the changed choice.
        QTest::mouseClick(dialog.cxButOK, Qt::LeftButton);
    }
    const auto stored = muster::DeviceDirections::read();
    QCOMPARE(stored.stored(device(3)), std::optional<Direction>(Direction::Entry));
    QCOMPARE(stored.stored(device(5)), std::optional<Direction>(Direction::Entry)); // the proposal, accepted
    QCOMPARE(stored.stored(device(2)), std::optional<Direction>(Direction::Exit));
    QVERIFY(m_env->messages.isEmpty());
}

// "Печать" opens the preview of the list as displayed; read back from its PDF, the period, each
// department with its count followed by its people, and the total.
void TestMusterWindow::printedListByDepartment()
{
    // Devices 1 and 4 are marked as entries and device 2 as an exit.
    muster::DeviceDirections::write(
        {{device(1), Direction::Entry}, {device(4), Direction::Entry}, {device(2), Direction::Exit}});
    TFMuster *window = openMuster();
    QVERIFY(window);
    // The clock moves five minutes after the window opens, so the printed time differs from the
    // end of the period, which stays at the time of opening.
    m_env->setNow(QDateTime(QDate(2024, 8, 24), QTime(9, 5)));
    // The click opens the preview. The helper closes it and keeps the document that was shown.
    const PreviewSeen seen = runAndClosePreview([window] { QTest::mouseClick(window->cxButPrint, Qt::LeftButton); });
    QVERIFY(seen.shown);
    const QString text = pdfText(seen.document, m_env->folder());
    // pdfText returns an empty text when the PDF tool is missing, and the test is skipped in that
    // case.
    if (text.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QStringList inOrder{"На объекте",
                              "Период: с 23.08.2024 09:00 по 24.08.2024 09:00. Напечатано 24.08.2024 09:05.",
                              "Охрана: 3 чел.",
                              "Дважды Дан Данович",
                              "Кавычкин Зет Зетович",
                              "Лабов Лев Львович",
                              "Цех 1: 1 чел.",
                              "Входов Иван Ильич",
                              "Всего на объекте: 4 чел."};
    // Each search starts after the end of the previous match, so the lines must appear in this
    // order.
    qsizetype at = 0;
    for (const QString &line : inOrder) {
        const qsizetype found = text.indexOf(line, at);
        QVERIFY2(found >= 0,
                 qPrintable(QStringLiteral("no \"%1\" after position %2 in\n%3").arg(line).arg(at).arg(text)));
        at = found + line.size();
    }
    // A device named like SQL prints as it is named.
    const auto &items = seen.document.pages.front().items;
    // The page items are checked directly, without going through the PDF text, for the device name
    // printed exactly as stored.
    QVERIFY(std::any_of(items.begin(), items.end(),
                        [](const reports::PageItem &item) { return item.text == "Вход'); DELETE FROM Log; --"; }));
    QVERIFY(m_env->messages.isEmpty());
}

QTEST_MAIN(TestMusterWindow)
#include "tst_musterwindow.moc"
