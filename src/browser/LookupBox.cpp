#include "browser/LookupBox.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTableView>

namespace browser {

namespace {

// Rows the drop-down shows before it scrolls.
constexpr int kVisibleRows = 8;

} // namespace

LookupBox::LookupBox(QWidget *parent)
    : QComboBox(parent)
    , m_popup(new QFrame(this, Qt::Popup))
    , m_grid(new QTableView(m_popup))
{
    // The box holds exactly one item, its text: painting, size and what a screen reader reads
    // all come from the combo box itself, while the rows live in the grid only.
    addItem(QString());
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(6);

    m_popup->setFrameShape(QFrame::StyledPanel);
    m_popup->installEventFilter(this);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setWordWrap(false);
    auto *layout = new QGridLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_grid, 0, 0);
    layout->addWidget(new QSizeGrip(m_popup), 1, 0, Qt::AlignRight | Qt::AlignBottom);

    connect(m_grid, &QTableView::clicked, this, &LookupBox::pick);
    connect(m_grid, &QTableView::activated, this, &LookupBox::pick);
}

LookupBox::~LookupBox()
{
    // The popup is a child: it must not report a close-up to a box half destroyed.
    m_popup->removeEventFilter(this);
}

void LookupBox::setListModel(QAbstractItemModel *model)
{
    m_grid->setModel(model);
}

void LookupBox::setText(const QString &text)
{
    setItemText(0, text);
    setToolTip(text);
}

QString LookupBox::text() const
{
    return itemText(0);
}

void LookupBox::showPopup()
{
    if (m_popup->isVisible() || !m_grid->model())
        return;
    fitPopup();
    m_popup->show();
    m_grid->setFocus();
}

void LookupBox::hidePopup()
{
    m_popup->hide();
}

void LookupBox::pick(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    setText(index.siblingAtColumn(0).data().toString());
    hidePopup();
}

bool LookupBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_popup) {
        if (event->type() == QEvent::MouseButtonPress) {
            // A click on the box itself only closes the drop-down; replayed, it would open it again.
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const bool onBox = rect().contains(mapFromGlobal(mouse->globalPosition().toPoint()));
            m_popup->setAttribute(Qt::WA_NoMouseReplay, onBox);
        } else if (event->type() == QEvent::Hide) {
            Q_EMIT closedUp();
        } else if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_F4 ||
                ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && (key->modifiers() & Qt::AltModifier))) {
                hidePopup();
                return true;
            }
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void LookupBox::fitPopup()
{
    QHeaderView *header = m_grid->horizontalHeader();
    m_grid->resizeColumnsToContents();
    const int rows = m_grid->model()->rowCount();
    const int frame = 2 * (m_popup->frameWidth() + 1);
    int width = frame;
    for (int column = 0; column < header->count(); ++column)
        width += header->sectionSize(column);
    const int rowHeight = m_grid->verticalHeader()->defaultSectionSize();
    const int gripHeight = m_popup->findChild<QSizeGrip *>()->sizeHint().height();
    int height = frame + header->sizeHint().height() + rowHeight * qBound(1, rows, kVisibleRows) + gripHeight;
    if (rows > kVisibleRows)
        width += m_grid->verticalScrollBar()->sizeHint().width();

    // Below the box, or above it when the screen has no room below; never wider than the screen.
    const QPoint below = mapToGlobal(QPoint(0, this->height()));
    QScreen *screen = this->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(below, QSize(width, height));
    width = qMin(qMax(width, this->width()), available.width());
    height = qMin(height, available.height());
    QPoint at = below;
    if (at.y() + height > available.bottom() && mapToGlobal(QPoint(0, 0)).y() - height >= available.top())
        at.setY(mapToGlobal(QPoint(0, 0)).y() - height);
    at.setX(qBound(available.left(), at.x(), qMax(available.left(), available.right() - width + 1)));
    m_popup->setGeometry(QRect(at, QSize(width, height)));
}

} // namespace browser
