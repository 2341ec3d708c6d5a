// Measures the photo gallery on an ACS database file: every employee in the result table, then
// pages of 10 photos in 3 columns, forward from the first row, each page timed from the click to
// its last tile (queries, decoding and layout, with the table's painting suspended).
#include "app/Paths.h"
#include "browser/PersonsGrid.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Query.h"
#include "gallery/PhotoTile.h"
#include "gallery/UGridPanelImg.h"
#include "search/SearchStatement.h"

#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QTextStream out(stdout);

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        out << "usage: bench_gallery DATABASE.sqlite [PAGES]" << Qt::endl;
        return 2;
    }
    const int pages = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 40;
    // The gallery reads and writes set.ini in the program's folder: keep it out of the build tree.
    QTemporaryDir folder;
    app::Paths::setApplicationFolder(folder.path());

    db::Connection connection;
    connection.setConnectionString(db::sqliteConnectionString(QString::fromLocal8Bit(argv[1])));
    connection.open();

    browser::PersonsGrid grid;
    grid.resize(1000, 400);
    grid.show();
    {
        search::SearchCriteria criteria;
        const search::SearchStatement statement(criteria, QDate::currentDate());
        db::Query query(connection);
        statement.bindTo(query);
        query.open();
        grid.loadRecords(query);
    }
    QApplication::processEvents();

    auto *gallery = new TFGridPanelImg(grid, connection, [](int) {});
    gallery->resize(900, 640);
    gallery->show();
    QApplication::processEvents();
    gallery->dxBarSpinCountImg->setValue(10);
    gallery->cxBarEditColumnCount->setValue(3);

    QList<qint64> times;
    int tiles = 0;
    QElapsedTimer timer;
    timer.start();
    gallery->Open_Form();
    times << timer.nsecsElapsed();
    tiles += int(gallery->tiles().size());
    while (int(times.size()) < pages && gallery->dxBarButNext->isEnabled()) {
        timer.restart();
        gallery->dxBarButNext->trigger();
        times << timer.nsecsElapsed();
        tiles += int(gallery->tiles().size());
    }

    QList<qint64> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    out << "gallery: " << grid.displayedRowCount() << " employees in the table, " << times.size()
        << " pages of 10 photos (" << tiles << " tiles)" << Qt::endl;
    out << QStringLiteral("  one page: first %1 ms, median %2 ms, slowest %3 ms (target < 150 ms)")
               .arg(ms(times.first()), 0, 'f', 1)
               .arg(ms(sorted.at(sorted.size() / 2)), 0, 'f', 1)
               .arg(ms(sorted.last()), 0, 'f', 1)
        << Qt::endl;
    delete gallery;
    return 0;
}
