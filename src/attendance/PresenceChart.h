#pragma once

#include "attendance/AttendanceSheet.h"

#include <QColor>
#include <QDate>
#include <QRectF>
#include <QString>
#include <QTime>
#include <vector>

class QFontMetricsF;
class QPainter;
class QRect;

namespace attendance {

// One line of the presence chart: a calendar day of the period with its first and last pass, every
// pass of the day, and whether it is a work day without a pass.
struct PresenceDay
{
    QDate date;
    QTime first; // invalid on a day without a pass
    QTime last;
    std::vector<QTime> passes; // in time order
    bool absent = false;

    bool hasPasses() const { return first.isValid(); }
    bool isWeekend() const { return date.dayOfWeek() >= 6; }
};

// One employee's days as a picture: a line per day of the period over a 0–24 h axis, a bar from the
// first to the last pass and a tick for each pass in between, work days without a pass marked,
// weekends shaded, and a legend with the average arrival and departure. It holds no widget and draws
// into any paint device (a widget, an image, a printer) at the size it is given.
class PresenceChart
{
public:
    static const QColor kBackground;
    static const QColor kWeekend;
    static const QColor kAbsence;
    static const QColor kBar;
    static const QColor kTick;
    static const QColor kGrid;
    static const QColor kText;

    // The employee's name (the chart's title), the period, and the employee's rows of the sheet
    // (AttendanceSheet::employeeRows, absences included where they count). Clears the passes.
    void setDays(const QString &employeeName, const QDate &from, const QDate &to,
                 const std::vector<AttendanceDay> &rows);
    // A pass of the employee; one on a day outside the period is ignored.
    void addPass(const QDate &date, const QTime &time);
    void clear();

    const QString &employeeName() const { return m_name; }
    const std::vector<PresenceDay> &days() const { return m_days; }
    int passCount() const;

    // The mean of the first (last) passes of the days with passes; invalid without such a day.
    QTime averageArrival() const;
    QTime averageDeparture() const;
    QString averagesText() const;

    // Where the chart's parts go in a rectangle, for text of the given metrics.
    struct Layout
    {
        QRectF title;
        QRectF axis;   // the hour labels over the plot
        QRectF labels; // the day labels left of the plot
        QRectF plot;
        QRectF legend;
        qreal rowHeight = 0;
        int labelStep = 1; // a day label on every labelStep-th line, so that labels never overlap

        qreal timeX(const QTime &time) const;
        QRectF row(int day) const;
        // The strip of a line that bars and absence marks fill.
        QRectF band(int day) const;
    };
    Layout layout(const QRectF &area, const QFontMetricsF &metrics) const;
    // The height a chart of `width` needs for lines `rowHeight` tall.
    int heightFor(qreal rowHeight, const QFontMetricsF &metrics) const;

    void paint(QPainter &painter, const QRect &area) const;

private:
    void paintDays(QPainter &painter, const Layout &layout, qreal lineWidth) const;
    void paintAxis(QPainter &painter, const Layout &layout, const QFontMetricsF &metrics) const;
    void paintDayLabels(QPainter &painter, const Layout &layout) const;
    void paintLegend(QPainter &painter, const Layout &layout, const QFontMetricsF &metrics) const;
    QString titleText() const;

    QString m_name;
    QDate m_from;
    QDate m_to;
    std::vector<PresenceDay> m_days;
};

} // namespace attendance
