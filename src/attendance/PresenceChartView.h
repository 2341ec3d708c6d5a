#pragma once

#include "attendance/PresenceChart.h"

#include <functional>
#include <QWidget>

class QAction;
class QImage;
class QMenu;
class QPrinter;

namespace attendance {

// The presence chart on screen: it draws the chart over its whole area and grows taller than its
// scroll area when the period's days need it. Its context menu prints the chart and saves it as a
// PNG picture of the view's size.
class PresenceChartView : public QWidget
{
    Q_OBJECT
public:
    // Asks for the printer (the print dialog); true to print. Tests answer in place of the dialog;
    // an empty function restores it.
    using PrintChooser = std::function<bool(QPrinter &printer, QWidget *parent)>;
    static void setPrintChooser(PrintChooser chooser);

    explicit PresenceChartView(QWidget *parent = nullptr);

    void setChart(PresenceChart chart);
    const PresenceChart &chart() const { return m_chart; }

    // The chart as drawn at the view's size.
    QImage picture() const;
    // Draws the chart over the printer's page. Raises velmora::Error when printing cannot start.
    void print(QPrinter &printer) const;

    QMenu *PopupMenuChart = nullptr;
    QAction *cxActPrint = nullptr;
    QAction *cxActSavePng = nullptr;

public Q_SLOTS:
    // "Печать...": the print dialog, then the chart on one page.
    void printChart();
    // "Сохранить как PNG...": the save-file dialog, then the picture.
    void saveChart();

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    PresenceChart m_chart;
};

} // namespace attendance
