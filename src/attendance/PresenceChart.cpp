/*
 * Draws one employee's days as a 24-hour chart. Each calendar day of the range gets a row with a
 * bar from first to last event, ticks for passes in between, a mark for absences and shading for
 * weekends, and beneath it a legend with average arrival and departure. setDays builds one
 * PresenceDay per day; addPass then files single passes into those days, so it must come after
 * setDays. layout() turns an area and font metrics into rectangles; heightFor() does the reverse
 * for a wanted row height. paint() fills the background and draws the title, then hands the Layout
 * to the paint helpers.
 */
#include "attendance/PresenceChart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <QFontMetricsF>
#include <QLineF>
#include <QLocale>
#include <QPainter>
#include <QVarLengthArray>

namespace attendance {

const QColor PresenceChart::kBackground(0xff, 0xff, 0xff);
const QColor PresenceChart::kWeekend(0xe6, 0xe6, 0xe6);
const QColor PresenceChart::kAbsence(0xf2, 0xb8, 0xb5);
const QColor PresenceChart::kBar(0x4a, 0x7e, 0xbb);
const QColor PresenceChart::kTick(0x1b, 0x2a, 0x3a);
const QColor PresenceChart::kGrid(0xcc, 0xcc, 0xcc);
const QColor PresenceChart::kText(0x20, 0x20, 0x20);

namespace {

// Milliseconds in a day, the span the plot's width stands for.
constexpr qint64 kMsPerDay = 24 * 3600 * 1000;
// Candidate spacings of the hour labels. Each divides 24, so the 24:00 label is always drawn.
constexpr std::array kHourSteps{1, 2, 3, 4, 6, 12};
const QString kHourSample = QStringLiteral("00:00");
const QString kNoDays = QStringLiteral("Нет дней для графика");

const QLocale &russian()
{
    // Built on first use and kept for the program's life.
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

QString dayLabel(const QDate &date)
{
    return russian().dayName(date.dayOfWeek(), QLocale::ShortFormat) + u' ' + date.toString(QStringLiteral("dd.MM"));
}

qreal dayLabelWidth(const QFontMetricsF &metrics)
{
    qreal widest = 0;
    for (int day = 1; day <= 7; ++day)
        widest = std::max(widest, metrics.horizontalAdvance(russian().dayName(day, QLocale::ShortFormat)));
    // The widest short day name plus the width of " 00.00", so every label fits without measuring
    // each date.
    return widest + metrics.horizontalAdvance(QStringLiteral(" 00.00"));
}

qreal margin(const QFontMetricsF &metrics)
{
    return std::round(metrics.height() / 2);
}

qreal titleHeight(const QFontMetricsF &metrics)
{
    return std::round(metrics.height() * 1.5);
}

qreal axisHeight(const QFontMetricsF &metrics)
{
    return std::round(metrics.height() * 1.3);
}

// Two lines: the marks' explanation and the averages.
qreal legendHeight(const QFontMetricsF &metrics)
{
    return std::round(metrics.height() * 2.8);
}

// Averages either first or last, chosen by member pointer, over the days for which hasPasses()
// holds. It sums milliseconds in qint64 and truncates the quotient: 08:00 and 09:00 give 08:30.
// With no such day it returns an invalid time, shown as a dash.
QTime meanOf(const std::vector<PresenceDay> &days, QTime PresenceDay::*which)
{
    qint64 sum = 0;
    qint64 count = 0;
    for (const PresenceDay &day : days) {
        if (day.hasPasses()) {
            sum += (day.*which).msecsSinceStartOfDay();
            ++count;
        }
    }
    return count == 0 ? QTime() : QTime::fromMSecsSinceStartOfDay(int(sum / count));
}

QString timeText(const QTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("HH:mm")) : QStringLiteral("—");
}

} // namespace

void PresenceChart::setDays(const QString &employeeName, const QDate &from, const QDate &to,
                            const std::vector<AttendanceDay> &rows)
{
    m_name = employeeName;
    m_from = from;
    m_to = to;
    m_days.clear();
    // An invalid or reversed range leaves no days, so the chart shows kNoDays and addPass ignores
    // everything.
    if (!from.isValid() || !to.isValid() || to < from)
        return;
    // One entry per calendar day, both ends included. The clear() above resets passes left from a
    // previous employee.
    m_days.resize(std::size_t(from.daysTo(to) + 1));
    for (std::size_t i = 0; i < m_days.size(); ++i)
        m_days[i].date = from.addDays(qint64(i));
    for (const AttendanceDay &row : rows) {
        const qint64 index = from.daysTo(row.date);
        // Rows outside the range are skipped. Of rows for the same date, the last one read
        // decides.
        if (index < 0 || index >= qint64(m_days.size()))
            continue;
        PresenceDay &day = m_days[std::size_t(index)];
        if (row.isAbsence()) {
            day.absent = true;
        } else {
            day.first = row.first;
            day.last = row.last;
        }
    }
}

void PresenceChart::addPass(const QDate &date, const QTime &time)
{
    const qint64 index = m_from.isValid() ? m_from.daysTo(date) : -1;
    // A pass outside the days set by setDays, or without a valid time, is dropped.
    if (index < 0 || index >= qint64(m_days.size()) || !time.isValid())
        return;
    std::vector<QTime> &passes = m_days[std::size_t(index)].passes;
    // Inserting at upper_bound keeps the passes sorted; equal times keep their arrival order.
    passes.insert(std::upper_bound(passes.begin(), passes.end(), time), time);
}

void PresenceChart::clear()
{
    // Invalid dates take the empty path in setDays, leaving no days and no name.
    setDays({}, {}, {}, {});
}

int PresenceChart::passCount() const
{
    int count = 0;
    for (const PresenceDay &day : m_days)
        count += int(day.passes.size());
    return count;
}

QTime PresenceChart::averageArrival() const
{
    return meanOf(m_days, &PresenceDay::first);
}

QTime PresenceChart::averageDeparture() const
{
    return meanOf(m_days, &PresenceDay::last);
}

QString PresenceChart::averagesText() const
{
    return QStringLiteral("Средний приход: %1    Средний уход: %2")
        .arg(timeText(averageArrival()), timeText(averageDeparture()));
}

QString PresenceChart::titleText() const
{
    const QString period = QStringLiteral("%1 – %2").arg(m_from.toString(QStringLiteral("dd.MM.yyyy")),
                                                         m_to.toString(QStringLiteral("dd.MM.yyyy")));
    return m_name.isEmpty() ? period : m_name + QStringLiteral(", ") + period;
}

qreal PresenceChart::Layout::timeX(const QTime &time) const
{
    // Maps the time of day linearly onto the plot: 12:00 lands in the middle of its width.
    return plot.left() + plot.width() * qreal(time.msecsSinceStartOfDay()) / qreal(kMsPerDay);
}

QRectF PresenceChart::Layout::row(int day) const
{
    // Rows stack from the plot's top, day 0 first.
    return {plot.left(), plot.top() + rowHeight * day, plot.width(), rowHeight};
}

QRectF PresenceChart::Layout::band(int day) const
{
    const QRectF line = row(day);
    // A 20% inset at top and bottom separates neighbouring bars, so a 20-pixel row gets a 12-pixel
    // band. Rows under 4 pixels keep their full height so they stay visible.
    const qreal inset = line.height() >= 4 ? line.height() * 0.2 : 0;
    return line.adjusted(0, inset, 0, -inset);
}

PresenceChart::Layout PresenceChart::layout(const QRectF &area, const QFontMetricsF &metrics) const
{
    const qreal gap = margin(metrics);
    // Top to bottom: title, hour axis, plot, legend. The day labels take a column left of the axis
    // and plot.
    const QRectF inner = area.adjusted(gap, gap, -gap, -gap);
    const qreal labelsWidth = dayLabelWidth(metrics) + gap;
    // The last hour's label is centred on the plot's right edge: room for its half.
    const qreal rightRoom = std::ceil(metrics.horizontalAdvance(kHourSample) / 2);
    Layout layout;
    layout.title = QRectF(inner.left(), inner.top(), inner.width(), titleHeight(metrics));
    layout.legend = QRectF(inner.left(), inner.bottom() - legendHeight(metrics), inner.width(), legendHeight(metrics));
    layout.axis = QRectF(inner.left() + labelsWidth, layout.title.bottom(), inner.width() - labelsWidth - rightRoom,
                         axisHeight(metrics));
    layout.plot = QRectF(layout.axis.left(), layout.axis.bottom(), layout.axis.width(),
                         std::max(0.0, layout.legend.top() - gap - layout.axis.bottom()));
    layout.labels = QRectF(inner.left(), layout.plot.top(), labelsWidth - gap, layout.plot.height());
    if (!m_days.empty()) {
        layout.rowHeight = layout.plot.height() / qreal(m_days.size());
        if (layout.rowHeight > 0)
            layout.labelStep = std::max(1, int(std::ceil(metrics.height() / layout.rowHeight)));
    }
    return layout;
}

int PresenceChart::heightFor(qreal rowHeight, const QFontMetricsF &metrics) const
{
    const qreal gap = margin(metrics);
    // Mirrors layout(): two outer margins, title, axis, the rows, the gap above the legend and the
    // legend. It gives the height at which each row gets `rowHeight`.
    return int(std::ceil(2 * gap + titleHeight(metrics) + axisHeight(metrics) + rowHeight * qreal(m_days.size()) + gap +
                         legendHeight(metrics)));
}

void PresenceChart::paint(QPainter &painter, const QRect &area) const
{
    // save() and restore() undo the clip, pen, brush and font changes for the caller.
    painter.save();
    painter.setClipRect(area);
    painter.fillRect(area, kBackground);
    const QFontMetricsF metrics(painter.font(), painter.device());
    const Layout parts = layout(area, metrics);

    const QFont font = painter.font();
    QFont titleFont = font;
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.setPen(kText);
    const QFontMetricsF titleMetrics(titleFont, painter.device());
    painter.drawText(parts.title, Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(titleText(), Qt::ElideRight, parts.title.width()));
    // The plain font comes back for everything after the title.
    painter.setFont(font);

    if (m_days.empty()) {
        painter.setPen(kText);
        painter.drawText(parts.plot, Qt::AlignCenter, kNoDays);
    } else {
        // Thin lines stay visible on a printer's fine raster.
        const qreal lineWidth = std::max(1.0, std::round(metrics.height() / 14));
        // Days come first so that the axis and day labels drawn next sit beside the plot.
        paintDays(painter, parts, lineWidth);
        paintAxis(painter, parts, metrics);
        paintDayLabels(painter, parts);
    }
    paintLegend(painter, parts, metrics);
    painter.restore();
}

void PresenceChart::paintDays(QPainter &painter, const Layout &layout, qreal lineWidth) const
{
    // Weekend shading is drawn first, so the grid and bars lie on top of it.
    const int count = int(m_days.size());
    for (int i = 0; i < count; ++i) {
        if (m_days[std::size_t(i)].isWeekend())
            painter.fillRect(layout.row(i), kWeekend);
    }
    QVarLengthArray<QLineF, 25> hours;
    for (int hour = 0; hour <= 24; ++hour) {
        // 25 vertical lines, one for each hour from 0 to 24, both plot edges included.
        const qreal x = layout.plot.left() + layout.plot.width() * hour / 24;
        hours.append(QLineF(x, layout.plot.top(), x, layout.plot.bottom()));
    }
    painter.setPen(QPen(kGrid, lineWidth));
    painter.drawLines(hours.constData(), int(hours.size()));

    std::vector<QLineF> ticks;
    for (int i = 0; i < count; ++i) {
        const PresenceDay &day = m_days[std::size_t(i)];
        const QRectF band = layout.band(i);
        if (day.absent) {
            painter.fillRect(band, kAbsence);
            continue;
        }
        // Days for which hasPasses() fails are left blank, apart from weekend shading.
        if (!day.hasPasses())
            continue;
        const qreal left = layout.timeX(day.first);
        // A day of one pass still shows as a sliver.
        const qreal right = std::max(layout.timeX(day.last), left + 2 * lineWidth);
        painter.fillRect(QRectF(left, band.top(), right - left, band.height()), kBar);
        const QRectF line = layout.row(i);
        for (const QTime &pass : day.passes) {
            // Only passes strictly between first and last get a tick; the first and last mark the
            // bar's ends.
            if (day.first < pass && pass < day.last) {
                const qreal x = layout.timeX(pass);
                ticks.emplace_back(x, line.top(), x, line.bottom());
            }
        }
    }
    // Flat caps keep the ticks from reaching past their row's top and bottom.
    painter.setPen(QPen(kTick, lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawLines(ticks.data(), int(ticks.size()));
    painter.setPen(QPen(kText, lineWidth));
    painter.setBrush(Qt::NoBrush);
    // The frame comes last, over the bars that touch the plot's edges.
    painter.drawRect(layout.plot);
}

void PresenceChart::paintAxis(QPainter &painter, const Layout &layout, const QFontMetricsF &metrics) const
{
    const qreal labelWidth = metrics.horizontalAdvance(kHourSample);
    const qreal hourWidth = layout.plot.width() / 24;
    // Takes the smallest step whose spacing is at least 1.4 label widths, else 12. With a plot 480
    // wide (20 per hour) and labels 30 wide, 42 is needed: step 1 gives 20, step 2 gives 40, step
    // 3 gives 60, so 3.
    int step = kHourSteps.back();
    for (const int candidate : kHourSteps) {
        if (candidate * hourWidth >= labelWidth * 1.4) {
            step = candidate;
            break;
        }
    }
    painter.setPen(kText);
    for (int hour = 0; hour <= 24; hour += step) {
        const qreal x = layout.plot.left() + hourWidth * hour;
        // Twice the label width, centred on the hour, so the label sits centred on its line.
        const QRectF box(x - labelWidth, layout.axis.top(), 2 * labelWidth, layout.axis.height());
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter,
                         QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')));
    }
}

void PresenceChart::paintDayLabels(QPainter &painter, const Layout &layout) const
{
    painter.setPen(kText);
    // A label's box spans labelStep rows centred on its day's row, using the room of the days it
    // skips.
    const qreal textHeight = layout.rowHeight * layout.labelStep;
    for (int i = 0; i < int(m_days.size()); i += layout.labelStep) {
        const QRectF line = layout.row(i);
        const QRectF box(layout.labels.left(), line.center().y() - textHeight / 2, layout.labels.width(), textHeight);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, dayLabel(m_days[std::size_t(i)].date));
    }
}

void PresenceChart::paintLegend(QPainter &painter, const Layout &layout, const QFontMetricsF &metrics) const
{
    struct Mark
    {
        QColor color;
        bool tick;
        QString text;
    };
    // Static, so the marks are built only once.
    static const std::array marks{
        Mark{kBar, false, QStringLiteral("на объекте")},
        Mark{kTick, true, QStringLiteral("проход")},
        Mark{kAbsence, false, QStringLiteral("рабочий день без проходов")},
        Mark{kWeekend, false, QStringLiteral("выходной")},
    };
    const qreal line = layout.legend.height() / 2;
    const qreal swatch = std::round(metrics.height() * 0.8);
    qreal x = layout.legend.left();
    const qreal centre = layout.legend.top() + line / 2;
    for (const Mark &mark : marks) {
        const QRectF box(x, centre - swatch / 2, swatch, swatch);
        if (mark.tick) {
            // The same line width as paint() uses for ticks, so the legend's tick matches the
            // chart.
            painter.setPen(QPen(mark.color, std::max(1.0, std::round(metrics.height() / 14))));
            painter.drawLine(QLineF(box.center().x(), box.top(), box.center().x(), box.bottom()));
        } else {
            painter.fillRect(box, mark.color);
        }
        painter.setPen(kText);
        const QRectF text(box.right() + swatch / 2, layout.legend.top(), metrics.horizontalAdvance(mark.text) + 1,
                          line);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, mark.text);
        // Next mark starts 1.5 swatches after this text.
        x = text.right() + swatch * 1.5;
    }
    // The second half of the legend holds the averages line.
    painter.drawText(QRectF(layout.legend.left(), layout.legend.top() + line, layout.legend.width(), line),
                     Qt::AlignLeft | Qt::AlignVCenter, averagesText());
}

} // namespace attendance
