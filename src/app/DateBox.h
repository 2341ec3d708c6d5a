#pragma once

#include <QDateEdit>

class QPushButton;

namespace app {

// A date box with a calendar pop-up that can also hold no date. Under the pop-up's calendar,
// "Сегодня" takes today's date and "Очистить" empties the box; either closes the pop-up. An empty
// box shows nothing and gives a null date, which the statements reading it refuse with their own
// message.
class DateBox : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateBox(QWidget *parent = nullptr);

    // Null while the box is empty. Hides QDateEdit::date(), whose empty box reads as a far-off day.
    QDate date() const;
    // A null date empties the box.
    void setDate(const QDate &date);
    bool isEmpty() const;
    void clear() override;

    // The pop-up's buttons; the pop-up is made when first needed, as the toolkit makes it.
    QPushButton *todayButton();
    QPushButton *clearButton();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void addPopupButtons();
    void showThisMonthWhenEmpty();
    void closePopup();

    QPushButton *m_today = nullptr;
    QPushButton *m_clear = nullptr;
};

} // namespace app
