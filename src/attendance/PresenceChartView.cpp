/*
 * Puts a PresenceChart on screen and gets it out of the program. setChart stores the chart and
 * sets the widget's minimum height from it, paintEvent draws it over the whole widget, and the
 * context menu's two actions print it or save it. Printing and saving use the same
 * PresenceChart::paint as the screen, with the view's font, on a printer page or on an image of
 * the view's size. One print chooser, held for all views, can answer in place of the print dialog.
 * Both actions run their work through app::runAction with a wait text.
 */
#include "attendance/PresenceChartView.h"

#include "app/Error.h"
#include "app/Named.h"
#include "app/SaveFileDialog.h"
#include "app/WaitText.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>

namespace attendance {

namespace {

// Lines no lower than this on screen; a long period scrolls.
constexpr qreal kMinRowHeight = 14;
// Used both as the print job's document name and as the default file name offered when saving.
const QString kDocumentName = QStringLiteral("График присутствия");

// A function-local static, so one chooser serves every view and lives until the program ends;
// default-constructed it is empty, which printChart reads as "use the dialog".
PresenceChartView::PrintChooser &printChooser()
{
    static PresenceChartView::PrintChooser chooser;
    return chooser;
}

} // namespace

void PresenceChartView::setPrintChooser(PrintChooser chooser)
{
    printChooser() = std::move(chooser);
}

PresenceChartView::PresenceChartView(QWidget *parent)
    : QWidget(parent)
{
    // Qt fills no background before paintEvent, so whatever the chart leaves unpainted is not
    // cleared.
    setAttribute(Qt::WA_OpaquePaintEvent);
    PopupMenuChart = app::named(new QMenu(this), "PopupMenuChart");
    cxActPrint = app::named(PopupMenuChart->addAction(QStringLiteral("Печать...")), "cxActPrint");
    cxActSavePng = app::named(PopupMenuChart->addAction(QStringLiteral("Сохранить как PNG...")), "cxActSavePng");
    connect(cxActPrint, &QAction::triggered, this, &PresenceChartView::printChart);
    connect(cxActSavePng, &QAction::triggered, this, &PresenceChartView::saveChart);
}

void PresenceChartView::setChart(PresenceChart chart)
{
    m_chart = std::move(chart);
    // The scroll area resizes its widget, so this minimum makes the view taller than the viewport
    // when the period's lines at 14 px need more; the chart then scrolls instead of squeezing.
    setMinimumHeight(m_chart.heightFor(kMinRowHeight, QFontMetricsF(font(), this)));
    update();
}

QImage PresenceChartView::picture() const
{
    // The image takes the widget's current size, so the saved picture matches the screen, not a
    // print page.
    QImage image(size(), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(font());
    m_chart.paint(painter, image.rect());
    return image;
}

void PresenceChartView::print(QPrinter &printer) const
{
    QPainter painter;
    // A printer that cannot begin raises velmora::Error to the caller instead of drawing nothing.
    if (!painter.begin(&printer))
        throw velmora::Error(QStringLiteral("Не удалось начать печать графика."));
    painter.setFont(font());
    // The painter's destructor ends painting at the method's end, which finishes the page and the
    // job.
    m_chart.paint(painter, QRect(0, 0, printer.width(), printer.height()));
}

void PresenceChartView::printChart()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(kDocumentName);
    // A chooser that is set replaces the dialog entirely; only an accepted answer prints.
    const bool accepted = printChooser() ? printChooser()(printer, window())
                                         : QPrintDialog(&printer, window()).exec() == QDialog::Accepted;
    if (!accepted)
        return;
    app::runAction(window(), QStringLiteral("Печать графика!"), QStringLiteral("Ждите, идет печать графика..."),
                   [this, &printer] { print(printer); });
}

void PresenceChartView::saveChart()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path = app::chooseSaveFile(window(), QStringLiteral("Сохранить график как PNG"),
                                       QDir(documents).filePath(kDocumentName + QStringLiteral(".png")),
                                       QStringLiteral("Изображение PNG (*.png)"));
    if (path.isEmpty())
        return;
    // Only a missing suffix gets ".png": "chart" becomes "chart.png", while "chart.jpg" is kept
    // and is still written in PNG format.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".png");
    app::runAction(window(), QStringLiteral("Сохранение графика!"), QStringLiteral("Ждите, идет сохранение графика..."),
                   [this, &path] {
                       QSaveFile file(path);
                       // QSaveFile writes to a temporary file and replaces the target only on
                       // commit, so a failed open or encode leaves an existing file untouched; the
                       // checks short-circuit in that order.
                       if (!file.open(QIODevice::WriteOnly) || !picture().save(&file, "PNG") || !file.commit())
                           throw velmora::Error(QStringLiteral("Не удалось записать файл \"%1\": %2")
                                                    .arg(QDir::toNativeSeparators(path), file.errorString()));
                   });
}

void PresenceChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_chart.paint(painter, rect());
}

void PresenceChartView::contextMenuEvent(QContextMenuEvent *event)
{
    PopupMenuChart->exec(event->globalPos());
}

} // namespace attendance
