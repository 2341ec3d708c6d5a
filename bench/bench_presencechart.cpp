// Measures drawing the attendance window's "График": one employee over 120 days, six passes on each work
// day and a few work days without a pass, painted into a fixed-size image as large as the tab on a
// common screen and into one as tall as the scrolled view (every line 14 pixels). The median of the
// runs is the figure.
#include "attendance/PresenceChart.h"
#include "MedianTime.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

namespace {

constexpr int kDays = 120;
constexpr int kRuns = 51;

attendance::PresenceChart chartOfDays(const QDate &from)
{
    const QDate to = from.addDays(kDays - 1);
    std::vector<attendance::AttendanceDay> rows;
    for (QDate date = from; date <= to; date = date.addDays(1)) {
        if (date.dayOfWeek() >= 6)
            continue;
        const int n = int(from.daysTo(date));
        if (n % 17 == 5) {
            rows.push_back({0, date, {}, {}, {}, {}, 0});
            continue;
        }
        const QTime first(8, n % 30, 10);
        const QTime last(17, (n * 7) % 60, 45);
        rows.push_back({0, date, first, QStringLiteral("Проходная"), last, QStringLiteral("Проходная"), 6});
    }
    attendance::PresenceChart chart;
    chart.setDays(QStringLiteral("Андреев Андрей Андреевич"), from, to, rows);
    for (const attendance::AttendanceDay &row : rows) {
        if (row.isAbsence())
            continue;
        chart.addPass(row.date, row.first);
        for (const QTime &pass : {QTime(11, 58), QTime(12, 2), QTime(12, 55), QTime(13, 1)})
            chart.addPass(row.date, pass);
        chart.addPass(row.date, row.last);
    }
    return chart;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QTextStream out(stdout);
    const attendance::PresenceChart chart = chartOfDays(QDate(2026, 3, 3));
    out << "== presence chart: " << kDays << " days, " << chart.passCount() << " passes, median of " << kRuns << " runs"
        << Qt::endl;
    for (const QSize size : {QSize(1200, 800), QSize(1200, 1800)}) {
        QImage image(size, QImage::Format_RGB32);
        const bench::MedianRun run = bench::medianRun(kRuns, [&] {
            QPainter painter(&image);
            chart.paint(painter, image.rect());
            return qint64(chart.days().size());
        });
        out << "  drawn into " << size.width() << "x" << size.height() << ": "
            << QString::number(double(run.nsecs) / 1e6, 'f', 2) << " ms" << Qt::endl;
    }
    return 0;
}
