#pragma once

#include <QDate>
#include <string_view>

namespace acsdemo {

constexpr int msPerSecond = 1000;
constexpr int msPerMinute = 60 * msPerSecond;
constexpr int msPerHour = 60 * msPerMinute;
constexpr int msPerDay = 24 * msPerHour;

// A date-time in the ACS's storage form 'YYYY-MM-DD HH:MM:SS.mmm', built without allocating
// because the event log writes millions of them.
class DateTimeText
{
public:
    explicit DateTimeText(QDate date, int msOfDay = 0);

    void setTime(int msOfDay);
    std::string_view view() const { return {m_text, size}; }

private:
    static constexpr std::size_t size = 23;
    char m_text[size + 1];
};

} // namespace acsdemo
