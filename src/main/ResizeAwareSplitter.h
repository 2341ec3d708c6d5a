#pragma once

#include <QSplitter>

namespace mainwindow {

// A splitter that says when it has been resized, after its own redistribution, so that the
// owner can lay the panes out by its own rule.
class ResizeAwareSplitter : public QSplitter
{
    Q_OBJECT
public:
    using QSplitter::QSplitter;

Q_SIGNALS:
    void resized();

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QSplitter::resizeEvent(event);
        Q_EMIT resized();
    }
};

} // namespace mainwindow
