/*
 * Restyles a grid cell's option after the base delegate fills it. A selected cell loses the
 * selection state and is drawn bold and black, keeping the model's background and turning white
 * only when none is set.
 */
#include "companions/CompanionRowMarking.h"

namespace companions {

void CompanionRowMarking::mark(QStyleOptionViewItem &option)
{
    if (!(option.state & QStyle::State_Selected))
        return;
    option.state &= ~QStyle::State_Selected;
    option.font.setBold(true);
    option.palette.setColor(QPalette::Text, Qt::black);
    option.palette.setColor(QPalette::HighlightedText, Qt::black);
    // An own row keeps the model's yellow here; only a cell with no background of its own gets
    // white.
    if (option.backgroundBrush.style() == Qt::NoBrush)
        option.backgroundBrush = QBrush(Qt::white);
}

void CompanionRowMarking::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    mark(*option);
}

} // namespace companions
