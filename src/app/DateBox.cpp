#include "app/DateBox.h"

#include "app/Clock.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>

namespace app {

namespace {

// The box's minimum stands for "no date": the box shows its special text, a blank, there.
const QDate kNoDate(100, 1, 1);

} // namespace

DateBox::DateBox(QWidget *parent)
    : QDateEdit(parent)
{
    setCalendarPopup(true);
    setMinimumDate(kNoDate);
    setSpecialValueText(QStringLiteral(" "));
}

QPushButton *DateBox::todayButton()
{
    addPopupButtons();
    return m_today;
}

QPushButton *DateBox::clearButton()
{
    addPopupButtons();
    return m_clear;
}

void DateBox::mousePressEvent(QMouseEvent *event)
{
    addPopupButtons();
    QDateEdit::mousePressEvent(event);
    showThisMonthWhenEmpty();
}

void DateBox::keyPressEvent(QKeyEvent *event)
{
    addPopupButtons();
    QDateEdit::keyPressEvent(event);
    showThisMonthWhenEmpty();
}

void DateBox::showThisMonthWhenEmpty()
{
    // An empty box has no month of its own to open at.
    if (isEmpty()) {
        const QDate today = Clock::now().date();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
}

void DateBox::addPopupButtons()
{
    if (m_today)
        return;
    QCalendarWidget *calendar = calendarWidget();
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 2, 4, 4);
    m_today = new QPushButton(QStringLiteral("Сегодня"), calendar);
    m_today->setObjectName(QStringLiteral("dateBoxToday"));
    m_clear = new QPushButton(QStringLiteral("Очистить"), calendar);
    m_clear->setObjectName(QStringLiteral("dateBoxClear"));
    for (QPushButton *button : {m_today, m_clear}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    const QSize calendarSize = calendar->sizeHint();
    if (auto *column = qobject_cast<QBoxLayout *>(calendar->layout()))
        column->addLayout(buttons);
    // The calendar measures only its own parts: the pop-up makes room for the buttons from its minimum.
    calendar->setMinimumSize(calendarSize + QSize(0, buttons->sizeHint().height()));
    connect(m_today, &QPushButton::clicked, this, [this] {
        setDate(Clock::now().date());
        closePopup();
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        clear();
        closePopup();
    });
}

QDate DateBox::date() const
{
    return isEmpty() ? QDate() : QDateEdit::date();
}

void DateBox::setDate(const QDate &date)
{
    QDateEdit::setDate(date.isValid() ? date : kNoDate);
}

bool DateBox::isEmpty() const
{
    return QDateEdit::date() == kNoDate;
}

void DateBox::clear()
{
    QDateEdit::setDate(kNoDate);
}

void DateBox::closePopup()
{
    // The calendar sits in the box's pop-up window, which goes once a button has chosen.
    QWidget *popup = calendarWidget()->window();
    if (popup != window())
        popup->hide();
}

} // namespace app
