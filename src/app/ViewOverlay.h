#pragma once

#include <QWidget>

namespace app {

// Qt's accessibility shows an item view as its cells and headers and nothing else: a widget laid
// over a view (a filter row under the headers, a footer under the rows, a button in the headers'
// corner) is out of a screen reader's reach, however well it is named. Such widgets go into a
// ViewOverlay inside the view, and the view into a ViewFrame: assistive technology then finds each
// overlay, with the widgets it holds, right after the view among the frame's children.

// A strip laid over part of an item view, holding widgets of the view's own. It belongs to the
// nearest ViewFrame around it; an overlay inside another overlay is reached through that one.
class ViewOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit ViewOverlay(QWidget *parent);
};

// A plain container of item views: for assistive technology, each of its children is followed by
// the overlays that child holds.
class ViewFrame : public QWidget
{
    Q_OBJECT
public:
    explicit ViewFrame(QWidget *parent = nullptr);
};

} // namespace app
