#pragma once

#include <QElapsedTimer>

class QProgressBar;

namespace mainwindow {

// Long work in the status bar's progress panel: nothing for a blink, then the panel shows how far
// the work has come and the window repaints now and then. The panel hides again when this ends.
class StatusProgress
{
public:
    explicit StatusProgress(QProgressBar *panel);
    ~StatusProgress();

    StatusProgress(const StatusProgress &) = delete;
    StatusProgress &operator=(const StatusProgress &) = delete;

    // `total` 0 when the end is not known yet.
    void update(qint64 done, qint64 total = 0);

private:
    QProgressBar *m_panel;
    QElapsedTimer m_elapsed;
    qint64 m_lastPaint = 0;
};

} // namespace mainwindow
