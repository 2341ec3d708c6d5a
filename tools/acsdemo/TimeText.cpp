/*
 * Formats a date and a millisecond-of-day into a fixed 23-character buffer, writing zero-padded
 * digits in place over a template whose separators never change.
 */
#include "TimeText.h"

namespace acsdemo {

namespace {

// Writes the lowest count digits right to left with zero padding: 7 with count 2 gives "07".
void digits(char *out, int value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

} // namespace

DateTimeText::DateTimeText(QDate date, int msOfDay)
    : m_text("0000-00-00 00:00:00.000")
{
    digits(m_text, date.year(), 4);
    digits(m_text + 5, date.month(), 2);
    digits(m_text + 8, date.day(), 2);
    setTime(msOfDay);
}

void DateTimeText::setTime(int msOfDay)
{
    digits(m_text + 11, msOfDay / msPerHour, 2);
    digits(m_text + 14, msOfDay / msPerMinute % 60, 2);
    digits(m_text + 17, msOfDay / msPerSecond % 60, 2);
    // For 45296789 ms this writes 12, 34, 56 and 789.
    digits(m_text + 20, msOfDay % msPerSecond, 3);
}

} // namespace acsdemo
