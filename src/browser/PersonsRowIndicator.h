#pragma once

#include <QHeaderView>

namespace browser {

// The row indicator at the left of the table: a narrow column of empty row headers with a marker
// on the focused row. Clicking it does nothing, so every focus change goes through the cells.
class PersonsRowIndicator : public QHeaderView
{
    Q_OBJECT
public:
    explicit PersonsRowIndicator(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    void setSelectionModel(QItemSelectionModel *selectionModel) override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};

} // namespace browser
