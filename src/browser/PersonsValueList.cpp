/*
 * Builds a popup list of one column's distinct texts, each with a check box, and on OK turns the
 * ticked texts into the view's value filter for that column. The constructor reads the view's
 * current filter to preset the ticks. accept collects the texts stored in the ticked items and
 * then either clears the filter or sets it. The popup deletes itself when closed, so the pointer
 * list() returns is only valid while the popup is open.
 */
#include "browser/PersonsValueList.h"

#include "browser/PersonsView.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QListWidget>
#include <QVBoxLayout>

namespace browser {

namespace {

// Caption shown in place of an empty text; the item keeps the empty text itself in Qt::UserRole,
// so the filter compares against the real value and not this caption.
const QString kEmptyValue = QStringLiteral("(Пустые)");

} // namespace

PersonsValueList::PersonsValueList(PersonsView &view, PersonsColumn column, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_view(view)
    , m_column(column)
    , m_list(new QListWidget(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setObjectName(QStringLiteral("valueListPopup"));
    m_list->setObjectName(QStringLiteral("valueList"));
    m_list->setAccessibleName(columnInfo(column).caption);
    const bool filtered = view.hasValueFilter(column);
    const QSet<QString> accepted = view.valueFilter(column);
    for (const QString &text : view.distinctTexts(column)) {
        auto *item = new QListWidgetItem(text.isEmpty() ? kEmptyValue : text, m_list);
        item->setData(Qt::UserRole, text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Without a filter every item starts ticked; with one, only the texts the filter already
        // accepts.
        item->setCheckState(!filtered || accepted.contains(text) ? Qt::Checked : Qt::Unchecked);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Qt's Russian texts keep a Latin "OK"; the program's buttons say "ОК" everywhere.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ОК"));
    connect(buttons, &QDialogButtonBox::accepted, this, &PersonsValueList::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

void PersonsValueList::accept()
{
    QStringList ticked;
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->checkState() == Qt::Checked)
            ticked << m_list->item(i)->data(Qt::UserRole).toString();
    }
    // All ticked means every text passes, so the filter is removed rather than set to the full
    // list. None ticked sets an empty list, which hides every row. An empty list widget also
    // counts as all ticked and clears the filter.
    if (ticked.size() == m_list->count())
        m_view.clearValueFilter(m_column);
    else
        m_view.setValueFilter(m_column, ticked);
    close();
}

} // namespace browser
