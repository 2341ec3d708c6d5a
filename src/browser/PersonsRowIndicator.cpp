/*
 * A vertical header that serves as the grid's row indicator. Its sections are 18 pixels wide,
 * fixed in size and not clickable. Each section paints the normal header and then, on the
 * selection model's current row only, a triangle. setSelectionModel listens to currentRowChanged
 * so that a focus move repaints just the old and new sections.
 */
#include "browser/PersonsRowIndicator.h"

#include <QItemSelectionModel>
#include <QPainter>
#include <QPainterPath>

namespace browser {

namespace {

constexpr int kWidth = 18;

} // namespace

PersonsRowIndicator::PersonsRowIndicator(QWidget *parent)
    : QHeaderView(Qt::Vertical, parent)
{
    // Clicks on the indicator must not select or focus rows, so every focus change comes through
    // the cells.
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
}

QSize PersonsRowIndicator::sizeHint() const
{
    // Only the width is fixed; the height stays what the base header asks for.
    return {kWidth, QHeaderView::sizeHint().height()};
}

void PersonsRowIndicator::setSelectionModel(QItemSelectionModel *selectionModel)
{
    QHeaderView::setSelectionModel(selectionModel);
    if (selectionModel) {
        connect(selectionModel, &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex &current, const QModelIndex &previous) {
                    // The previous section is repainted to erase its marker, and the current one
                    // to draw it.
                    if (previous.isValid())
                        updateSection(previous.row());
                    if (current.isValid())
                        updateSection(current.row());
                });
    }
}

void PersonsRowIndicator::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The base painting leaves the painter clipped to nothing: keep our own state around it.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    const QItemSelectionModel *selection = selectionModel();
    // The current row is -1 when nothing is focused, so it never matches a section.
    if (!selection || selection->currentIndex().row() != logicalIndex)
        return;
    // A small triangle pointing at the focused row.
    const int side = qMin(rect.width(), rect.height()) / 2;
    const QPointF centre = QRectF(rect).center();
    QPainterPath arrow;
    arrow.moveTo(centre.x() - side / 3.0, centre.y() - side / 2.0);
    arrow.lineTo(centre.x() + side / 2.0, centre.y());
    arrow.lineTo(centre.x() - side / 3.0, centre.y() + side / 2.0);
    arrow.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The WindowText colour makes the marker follow the palette.
    painter->fillPath(arrow, palette().color(QPalette::WindowText));
    painter->restore();
}

} // namespace browser
