// ctest-label: gui
// The attendance window's "График" on the attendance fixture's week: the chart of the focused row's
// employee, read only while the tab is shown; the week drawn into an image of a fixed size, where the
// bars start and end at their passes, the passes in between are ticks, the work day without a pass is
// marked and the weekend shaded; the averages; printing and saving the picture from the context menu.
#include "app/SaveFileDialog.h"
#include "attendance/AttendanceModel.h"
#include "attendance/PresenceChart.h"
#include "attendance/PresenceChartView.h"
#include "attendance/UAttendance.h"
#include "db/Connection.h"
#include "support/AcsFixture.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTabWidget>
#include <QTest>

using attendance::PresenceChart;

namespace {

const QDate kMonday(2024, 3, 4);
const QDate kSunday(2024, 3, 10);
const QDate kLater(2024, 3, 20);
const QString kAndreev = QStringLiteral("Андреев Андрей Андреевич");
const QString kBorisova = QStringLiteral("Борисова Вера Петровна");
const QString kDemin = QStringLiteral("Дёмин Денис Денисович");
// The sheet's rows as the table shows them at first: Борисова's day and summary, then Андреев's.
constexpr int kBorisovaRow = 0;
constexpr int kAndreevRow = 2;

// The chart drawn into an image of a fixed size, and where its plot lies there.
struct Drawing
{
    QImage image;
    PresenceChart::Layout layout;

    QColor at(qreal x, qreal y) const { return image.pixelColor(int(x), int(y)); }
    qreal hourX(qreal hours) const { return layout.plot.left() + layout.plot.width() * hours / 24; }
    qreal middle(int day) const { return layout.band(day).center().y(); }

    // The first and last pixel of a day's middle line in a bar's or a tick's colour; {-1, -1} for none.
    std::pair<int, int> barSpan(int day) const
    {
        std::pair<int, int> span{-1, -1};
        for (int x = int(layout.plot.left()) + 2; x < int(layout.plot.right()) - 1; ++x) {
            const QColor colour = at(x, middle(day));
            if (colour == PresenceChart::kBar || colour == PresenceChart::kTick) {
                if (span.first < 0)
                    span.first = x;
                span.second = x;
            }
        }
        return span;
    }
};

Drawing draw(const PresenceChart &chart)
{
    Drawing drawing{QImage(800, 480, QImage::Format_RGB32), {}};
    QPainter painter(&drawing.image);
    chart.paint(painter, drawing.image.rect());
    drawing.layout = chart.layout(drawing.image.rect(), QFontMetricsF(painter.font(), &drawing.image));
    return drawing;
}

} // namespace

class TestPresenceChart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void chartFollowsTheFocusedRowWhileShown();
    void weekDrawnAtItsPasses();
    void failedReadLeavesChartEmpty();
    void contextMenuSavesAndPrints();

private:
    TFAttendance *openWindow();
    void showChart(TFAttendance *window, int row);

    std::unique_ptr<TestEnvironment> m_env;
    QString m_file;
    QString m_brokenFile;
    std::unique_ptr<db::Connection> m_connection;
};

void TestPresenceChart::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_file = createAcsFixture(m_env->folder() + QStringLiteral("/acs.sqlite"), {QStringLiteral("attendance.sql")});
    m_brokenFile = createAcsFixture(m_env->folder() + QStringLiteral("/broken.sqlite"),
                                    {QStringLiteral("attendance.sql"), QStringLiteral("DROP TABLE Log;")});
}

void TestPresenceChart::init()
{
    m_env->messages.clear();
    m_env->setNow(QDateTime(kLater, QTime(9, 30)));
    m_connection = std::make_unique<db::Connection>();
    m_connection->setConnectionString(testConnectionString(m_file));
}

void TestPresenceChart::cleanup()
{
    closeAllWindows();
    m_connection.reset();
    app::setSaveFileChooser({});
    attendance::PresenceChartView::setPrintChooser({});
}

TFAttendance *TestPresenceChart::openWindow()
{
    auto *window = new TFAttendance(*m_connection);
    window->resize(900, 600);
    window->show();
    window->Open_Form({}, kMonday, kSunday);
    return window;
}

void TestPresenceChart::showChart(TFAttendance *window, int row)
{
    window->cxGridAttendance->setCurrentIndex(window->FDQAttendance->index(row, 0));
    window->cxTabs->setCurrentWidget(window->cxTabChart);
}

void TestPresenceChart::chartFollowsTheFocusedRowWhileShown()
{
    TFAttendance *window = openWindow();
    QCOMPARE(window->cxTabs->count(), 2);
    QCOMPARE(window->cxTabs->tabText(0), QStringLiteral("Таблица"));
    QCOMPARE(window->cxTabs->tabText(1), QStringLiteral("График"));
    QCOMPARE(window->cxTabs->currentWidget(), window->cxTabTable);
    QCOMPARE(window->FDQAttendance->rowCount(), 8);

    // Nothing is read while the table is shown.
    window->cxGridAttendance->setCurrentIndex(window->FDQAttendance->index(kAndreevRow, 0));
    QCOMPARE(window->cxChart->chart().employeeName(), QString());

    window->cxTabs->setCurrentWidget(window->cxTabChart);
    const PresenceChart &chart = window->cxChart->chart();
    QCOMPARE(chart.employeeName(), kAndreev);
    QCOMPARE(chart.days().size(), std::size_t(7));
    // Every pass at a named device of the week, as the sheet counts them.
    QCOMPARE(chart.passCount(), 13);

    window->cxGridAttendance->setCurrentIndex(window->FDQAttendance->index(kBorisovaRow, 0));
    QCOMPARE(chart.employeeName(), kBorisova);
    QCOMPARE(chart.passCount(), 2); // not those of the Sunday before and the Monday after

    // A summary row is its employee's; with no row focused the first row's employee is drawn.
    window->cxGridAttendance->setCurrentIndex(window->FDQAttendance->index(7, 0));
    QCOMPARE(chart.employeeName(), kAndreev);
    QTest::mouseClick(window->cxButOK, Qt::LeftButton);
    QCOMPARE(chart.employeeName(), kBorisova);

    // Дёмин never passed: every work day of the week is an absence, the weekend is not.
    window->cxTabs->setCurrentWidget(window->cxTabTable);
    window->cxCheckNoEvents->click();
    int deminRow = -1;
    for (int row = 0; row < window->FDQAttendance->rowCount() && deminRow < 0; ++row) {
        if (window->FDQAttendance->text(row, attendance::AttendanceModel::FullName) == kDemin)
            deminRow = row;
    }
    showChart(window, deminRow);
    QCOMPARE(chart.employeeName(), kDemin);
    QList<bool> absent;
    for (const attendance::PresenceDay &day : chart.days())
        absent << day.absent;
    QCOMPARE(absent, (QList<bool>{true, true, true, true, true, false, false}));
    QCOMPARE(chart.averageArrival(), QTime());
    QCOMPARE(chart.averagesText(), QStringLiteral("Средний приход: —    Средний уход: —"));
    QVERIFY(m_env->messages.isEmpty());
}

void TestPresenceChart::weekDrawnAtItsPasses()
{
    TFAttendance *window = openWindow();
    showChart(window, kAndreevRow);
    const PresenceChart &chart = window->cxChart->chart();
    // Arrivals 08:55:10, 09:00, 10:00, 20:00, 00:30; departures 18:05:30, 17:00, 10:00, 23:30, 06:00.
    QCOMPARE(chart.averageArrival(), QTime(9, 41, 2));
    QCOMPARE(chart.averageDeparture(), QTime(14, 55, 6));
    QCOMPARE(chart.averagesText(), QStringLiteral("Средний приход: 09:41    Средний уход: 14:55"));

    const Drawing drawing = draw(chart);
    QVERIFY(drawing.layout.rowHeight >= 20);
    const auto spanIs = [&](int day, qreal fromHours, qreal toHours) {
        const auto [left, right] = drawing.barSpan(day);
        return std::abs(left - drawing.hourX(fromHours)) <= 1.5 && std::abs(right - drawing.hourX(toHours)) <= 1.5;
    };
    const auto tickAt = [&](int day, qreal hours) {
        return drawing.at(drawing.hourX(hours), drawing.middle(day)) == PresenceChart::kTick;
    };
    // Monday 08:55:10 to 18:05:30, its passes at 12:00 and 13:00 ticked inside the bar.
    QVERIFY(spanIs(0, 8 + 55 / 60.0 + 10 / 3600.0, 18 + 5 / 60.0 + 30 / 3600.0));
    QVERIFY(tickAt(0, 12));
    QVERIFY(tickAt(0, 13));
    QCOMPARE(drawing.at(drawing.hourX(12.5), drawing.middle(0)), PresenceChart::kBar);
    // Tuesday 09:00 to 17:00: its other passes share those moments, so no tick.
    QVERIFY(spanIs(1, 9, 17));
    QCOMPARE(drawing.at(drawing.hourX(12), drawing.middle(1)), PresenceChart::kBar);
    // Wednesday's one pass at 10:00 still shows.
    const auto [onePass, onePassEnd] = drawing.barSpan(2);
    QVERIFY(std::abs(onePass - drawing.hourX(10)) <= 1.5);
    QVERIFY(onePassEnd >= onePass);
    // Thursday, a work day with passes only at a device without a name: marked, no bar.
    QCOMPARE(drawing.barSpan(3), std::make_pair(-1, -1));
    QCOMPARE(drawing.at(drawing.hourX(12.5), drawing.middle(3)), PresenceChart::kAbsence);
    // Friday evening and Saturday morning each on their own line; the weekend shaded, not absent.
    QVERIFY(spanIs(4, 20, 23.5));
    QVERIFY(spanIs(5, 0.5, 6));
    QCOMPARE(drawing.at(drawing.hourX(12.5), drawing.middle(5)), PresenceChart::kWeekend);
    QCOMPARE(drawing.barSpan(6), std::make_pair(-1, -1));
    QCOMPARE(drawing.at(drawing.hourX(12.5), drawing.middle(6)), PresenceChart::kWeekend);
    // A work day off the mark is plain background.
    QCOMPARE(drawing.at(drawing.hourX(3.5), drawing.middle(0)), PresenceChart::kBackground);
}

void TestPresenceChart::failedReadLeavesChartEmpty()
{
    TFAttendance *window = openWindow();
    QCOMPARE(window->FDQAttendance->rowCount(), 8);
    m_connection->close();
    m_connection->setConnectionString(testConnectionString(m_brokenFile));
    showChart(window, kAndreevRow);
    QCOMPARE(m_env->messages.size(), 1);
    QCOMPARE(m_env->messages[0].title, QStringLiteral("График!"));
    QVERIFY(m_env->messages[0].parent == window);
    QVERIFY(window->cxChart->chart().days().empty());
    // The same employee is not asked for again at every move inside the block.
    window->cxGridAttendance->setCurrentIndex(window->FDQAttendance->index(kAndreevRow + 1, 0));
    QCOMPARE(m_env->messages.size(), 1);
}

void TestPresenceChart::contextMenuSavesAndPrints()
{
    TFAttendance *window = openWindow();
    showChart(window, kAndreevRow);
    attendance::PresenceChartView *view = window->cxChart;
    QCOMPARE(view->cxActPrint->text(), QStringLiteral("Печать..."));
    QCOMPARE(view->cxActSavePng->text(), QStringLiteral("Сохранить как PNG..."));

    const QString base = m_env->folder() + QStringLiteral("/chart");
    QString caption;
    app::setSaveFileChooser([&](QWidget *, const QString &title, const QString &, const QString &) {
        caption = title;
        return base; // no suffix: the picture's own is added
    });
    view->cxActSavePng->trigger();
    QCOMPARE(caption, QStringLiteral("Сохранить график как PNG"));
    QImage saved(base + QStringLiteral(".png"));
    QCOMPARE(saved.size(), view->size());
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), view->picture());

    app::setSaveFileChooser([](QWidget *, const QString &, const QString &, const QString &) { return QString(); });
    QFile::remove(base + QStringLiteral(".png"));
    view->cxActSavePng->trigger();
    QVERIFY(!QFile::exists(base + QStringLiteral(".png")));

    const QString pdf = m_env->folder() + QStringLiteral("/chart.pdf");
    bool accept = false;
    attendance::PresenceChartView::setPrintChooser([&](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return accept;
    });
    view->cxActPrint->trigger();
    QVERIFY(!QFile::exists(pdf));
    accept = true;
    view->cxActPrint->trigger();
    QFile printed(pdf);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    QVERIFY(printed.read(5) == "%PDF-");
    QVERIFY(printed.size() > 1000);
    QVERIFY(m_env->messages.isEmpty());
}

QTEST_MAIN(TestPresenceChart)
#include "tst_presencechart.moc"
