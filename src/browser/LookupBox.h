#pragma once

#include <QComboBox>

class QAbstractItemModel;
class QFrame;
class QTableView;

namespace browser {

// A read-only drop-down box: the operator cannot type into it; its closed text is set by the
// program and need not be one of the rows. The drop-down shows every row of its list in a small
// grid, sized to its contents and resizable; picking a row shows that row's first cell.
class LookupBox : public QComboBox
{
    Q_OBJECT
public:
    explicit LookupBox(QWidget *parent = nullptr);
    ~LookupBox() override;

    // The list the drop-down shows; the box does not own it.
    void setListModel(QAbstractItemModel *model);
    QTableView *grid() const { return m_grid; }
    QFrame *popup() const { return m_popup; }

    void setText(const QString &text);
    QString text() const;

    void showPopup() override;
    void hidePopup() override;

Q_SIGNALS:
    // The drop-down closed, whether by a pick, Escape or a click elsewhere.
    void closedUp();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pick(const QModelIndex &index);
    void fitPopup();

    QFrame *m_popup;
    QTableView *m_grid;
};

} // namespace browser
