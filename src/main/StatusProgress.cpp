#include "main/StatusProgress.h"

#include <QApplication>
#include <QProgressBar>

namespace mainwindow {

namespace {

// Work shorter than this shows no progress; longer work repaints at this interval.
constexpr qint64 kBlinkMs = 200;
constexpr qint64 kPaintIntervalMs = 100;

} // namespace

StatusProgress::StatusProgress(QProgressBar *panel)
    : m_panel(panel)
{
    m_elapsed.start();
}

StatusProgress::~StatusProgress()
{
    m_panel->hide();
}

void StatusProgress::update(qint64 done, qint64 total)
{
    const qint64 now = m_elapsed.elapsed();
    if (now < kBlinkMs || now - m_lastPaint < kPaintIntervalMs)
        return;
    m_lastPaint = now;
    // A bar counts to int: large counts go in thousands.
    const int scale = total > 1'000'000'000 ? 1000 : 1;
    m_panel->setRange(0, int(total / scale));
    if (total > 0)
        m_panel->setValue(int(done / scale));
    m_panel->setFormat(QString::number(done));
    m_panel->setToolTip(QString::number(done));
    m_panel->show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace mainwindow
