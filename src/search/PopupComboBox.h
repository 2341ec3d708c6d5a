#pragma once

#include <QComboBox>

namespace search {

// A drop-down with free text whose list is read when it is about to open.
class PopupComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit PopupComboBox(QWidget *parent = nullptr);

    void showPopup() override;

    // Replaces the list and keeps the typed text.
    void setItemsKeepingText(const QStringList &items);

Q_SIGNALS:
    void popupAboutToShow();
};

} // namespace search
