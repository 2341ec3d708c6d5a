// Measures the result table on a large ACS database: an events-mode search that returns every event,
// loaded into the grid, against the floor of reading the same answer field by field; the memory each
// loaded row costs; one quick-filter keystroke; sorting by last name.
#include "EveryEventSearch.h"
#include "ProcessMemory.h"
#include "app/Paths.h"
#include "browser/PersonsGrid.h"
#include "browser/PersonsView.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Query.h"
#include "search/SearchStatement.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

QTextStream out(stdout);

// Sorts its own copy, so the caller's list keeps its order, and returns the upper middle value for
// even counts: {3, 1, 4, 2} sorts to {1, 2, 3, 4}, and index 4 / 2 = 2 gives 3. An empty list
// gives 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// Wall-clock time of one call of work, converted from nanoseconds: 1,500,000 ns gives 1.5 ms.
double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

void row(const QString &what, const QString &figure, const QString &target)
{
    // The label is padded to 58 characters on the left and the figure to 16 on the right. The
    // width is then reset to 0 so the gap and the target print unpadded.
    out << qSetFieldWidth(58) << Qt::left << what << qSetFieldWidth(16) << Qt::right << figure << qSetFieldWidth(0)
        << "   " << target << Qt::endl;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_persons ACS-DATABASE-FILE [REPEAT]\n");
        return 2;
    }
    const QFileInfo file(QString::fromLocal8Bit(argv[1]));
    // A missing, non-numeric, zero or negative count is raised to 1, because toInt gives 0 for
    // non-numbers. Each measurement therefore runs at least once.
    const int repeat = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 3;
    app::Paths::setApplicationFolder(file.absolutePath());

    db::Connection connection;
    connection.setConnectionString(db::sqliteConnectionString(file.absoluteFilePath()));
    connection.open();

    const search::SearchStatement statement = bench::everyEventSearch();

    // The floor: the same forward-only answer, every field of every row read.
    qint64 rows = 0;
    const auto floor = [&] {
        db::Query query(connection);
        statement.bindTo(query);
        query.open();
        const int fields = int(query.fieldNames().size());
        // The count is reset on each call, so after any run rows holds that run's row count and
        // not a running total.
        rows = 0;
        while (query.next()) {
            for (int i = 0; i < fields; ++i)
                query.value(i);
            ++rows;
        }
    };

    browser::PersonsGrid grid;
    grid.resize(1000, 600);
    grid.show();
    QApplication::processEvents();
    const auto load = [&] {
        // Emptying the grid first makes every timed load start from zero records instead of
        // appending to the previous run.
        grid.clearRecords();
        db::Query query(connection);
        statement.bindTo(query);
        query.open();
        // The callback processes pending events while rows arrive, so the time includes the event
        // handling that loading causes.
        grid.loadRecords(query, [](int) { QApplication::processEvents(); });
    };

    floor(); // warms the engine's page cache
    out << "database: " << file.fileName() << " (" << file.size() / (1024 * 1024) << " MiB), " << rows << " events"
        << Qt::endl;

    // Memory first, on a fresh heap: the peak above the resident size before each run.
    bench::resetPeak();
    // The peak is reset and the resident size sampled right before each run, so each figure is
    // growth during that one run alone.
    qint64 before = bench::residentBytes();
    const double floorOnce = milliseconds(floor);
    const qint64 floorPeak = bench::peakResidentBytes() - before;
    bench::resetPeak();
    before = bench::residentBytes();
    const double loadOnce = milliseconds(load);
    const qint64 loadPeak = bench::peakResidentBytes() - before;
    // The grid still holds its records here, so this is what loading leaves resident and not only
    // the transient peak.
    const qint64 loadKept = bench::residentBytes() - before;

    // The two memory runs are reused as the first timing samples, so REPEAT = 1 still yields one
    // time for each.
    QList<double> floorTimes{floorOnce}, loadTimes{loadOnce};
    for (int i = 1; i < repeat; ++i) {
        floorTimes << milliseconds(floor);
        loadTimes << milliseconds(load);
    }
    const double floorMs = median(floorTimes);
    const double loadMs = median(loadTimes);
    // Read after the last load, the count reflects the grid as the filter and sort steps will see
    // it.
    const qint64 loaded = grid.recordCount();

    grid.setEventColumnsShown(true); // the search shows them: the quick filter searches them too
    const double firstKey = milliseconds([&] { grid.setQuickFilter(QStringLiteral("и")); });
    const double secondKey = milliseconds([&] { grid.setQuickFilter(QStringLiteral("ив")); });
    // Read before the filter is emptied, so it counts the rows matching "ив".
    const int found = grid.displayedRowCount();
    const double clearKey = milliseconds([&] { grid.setQuickFilter(QString()); });

    const double sortUp =
        milliseconds([&] { grid.sortByColumn(int(browser::PersonsColumn::LastName), Qt::AscendingOrder); });
    const double sortDown =
        milliseconds([&] { grid.sortByColumn(int(browser::PersonsColumn::LastName), Qt::DescendingOrder); });

    const auto ms = [](double value) { return QString::number(value, 'f', 1) + QStringLiteral(" ms"); };
    out << Qt::endl;
    row(QStringLiteral("(a) floor: read every field of the answer"), ms(floorMs), QString());
    row(QStringLiteral("(a) search loaded into the table"), ms(loadMs),
        QStringLiteral("%1x the floor (target 1.3x)").arg(loadMs / floorMs, 0, 'f', 2));
    row(QStringLiteral("(b) peak growth while reading (engine)"),
        QString::number(floorPeak / 1048576.0, 'f', 1) + " MiB", QString());
    row(QStringLiteral("(b) peak growth while loading"), QString::number(loadPeak / 1048576.0, 'f', 1) + " MiB",
        QStringLiteral("kept afterwards %1 MiB").arg(loadKept / 1048576.0, 0, 'f', 1));
    row(QStringLiteral("(b) per loaded row beyond the engine's"),
        QString::number(double(loadPeak - floorPeak) / double(qMax<qint64>(loaded, 1)), 'f', 0) + " B",
        QStringLiteral("target 250 B; kept %1 B per row")
            .arg(double(loadKept) / double(qMax<qint64>(loaded, 1)), 0, 'f', 0));
    row(QStringLiteral("(c) quick filter, first keystroke \"и\""), ms(firstKey), QStringLiteral("target 150 ms"));
    row(QStringLiteral("(c) quick filter, next keystroke \"ив\""), ms(secondKey),
        QStringLiteral("target 150 ms; %1 rows found").arg(found));
    row(QStringLiteral("(c) quick filter emptied"), ms(clearKey), QStringLiteral("target 150 ms"));
    row(QStringLiteral("(d) sort by \"Фамилия\", ascending"), ms(sortUp), QStringLiteral("target 1000 ms"));
    row(QStringLiteral("(d) sort by \"Фамилия\", descending"), ms(sortDown), QStringLiteral("target 1000 ms"));
    out << "records loaded: " << loaded << ", distinct employees: " << grid.table().personCount() << Qt::endl;
    return 0;
}
