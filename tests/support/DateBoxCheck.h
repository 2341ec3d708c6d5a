#pragma once

#include <functional>
#include <QString>

class TestEnvironment;
namespace app {
class DateBox;
}

// Empties `box` through its pop-up's "Очистить", runs the window's `command` and checks that it is
// refused with one box titled `title` saying that a date is missing; then the pop-up's "Сегодня"
// gives the box the clock's today. Fails the current test otherwise.
void checkEmptiedDateIsRefused(TestEnvironment &env, app::DateBox *box, const std::function<void()> &command,
                               const QString &title);
