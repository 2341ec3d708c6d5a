/*
 * Checks one refusal path of a window's command and leaves the box holding today and the message
 * list empty, so the caller's next check starts clean.
 */
#include "support/DateBoxCheck.h"

#include "app/DateBox.h"
#include "support/TestEnvironment.h"

#include <QPushButton>
#include <QTest>

void checkEmptiedDateIsRefused(TestEnvironment &env, app::DateBox *box, const std::function<void()> &command,
                               const QString &title)
{
    QVERIFY(box);
    env.messages.clear();
    box->clearButton()->click();
    QVERIFY(box->isEmpty());
    // An emptied box must report a null date, not a stale or default one.
    QVERIFY(box->date().isNull());
    QCOMPARE(box->text().trimmed(), QString());

    command();
    QCOMPARE(env.messages.size(), 1);
    QCOMPARE(env.messages.first().title, title);
    QVERIFY2(env.messages.first().text.startsWith(QStringLiteral("Не задана дата")),
             qPrintable(env.messages.first().text));
    QVERIFY(box->isEmpty()); // nothing filled in behind the operator's back

    box->todayButton()->click();
    QCOMPARE(box->date(), env.now().date());
    // Clears the "Сегодня" click's messages too.
    env.messages.clear();
}
