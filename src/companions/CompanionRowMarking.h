#pragma once

#include <QStyledItemDelegate>

namespace companions {

// Draws the companion grid's rows: the selected row bold, black on white instead of the selection
// colours; the analysed employee's own rows on yellow (the model's background), a selected own row
// thus bold black on yellow.
class CompanionRowMarking : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Turns a cell's option, as the view and the model set it, into the marked one.
    static void mark(QStyleOptionViewItem &option);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

} // namespace companions
