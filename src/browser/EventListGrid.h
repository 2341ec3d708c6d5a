#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

class QMenu;
class QTableView;

namespace browser {

class EventListModel;

// The event list's grid: its columns (captions, designed widths, _id and Details hidden), the row
// indicator, the column menu of the header and hints for cut-off cells. While a load runs the grid is
// detached from the model; attaching it again brings back the columns as the operator left them.
class EventListGrid : public QObject
{
    Q_OBJECT
public:
    EventListGrid(QTableView *grid, EventListModel *model, QObject *parent = nullptr);

    QTableView *view() const { return m_grid; }

    void detach();
    void attach();
    bool isAttached() const;

    // A check list of the columns: ticking one shows it, unticking hides it; the last shown column
    // cannot be hidden. The header's context menu.
    QMenu *createColumnMenu(QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setModel(EventListModel *model);
    void showColumnMenu(const QPoint &pos);

    QPointer<QTableView> m_grid;
    EventListModel *m_model;
    QByteArray m_headerState;
};

} // namespace browser
