/*
 * Emits popupAboutToShow before the list opens, so a connected slot can refill it first.
 */
#include "search/PopupComboBox.h"

namespace search {

PopupComboBox::PopupComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void PopupComboBox::showPopup()
{
    Q_EMIT popupAboutToShow();
    QComboBox::showPopup();
}

void PopupComboBox::setItemsKeepingText(const QStringList &items)
{
    const QString typed = currentText();
    clear();
    addItems(items);
    // With no current item, the text is set back to what was typed instead of the first new item.
    setCurrentIndex(-1);
    setEditText(typed);
}

} // namespace search
