/*
 * Converts between Stamps and Qt date and time values, and parses the database's text forms.
 * toStamp chooses by the variant's type. Text goes through Reader, readTime and parseText, which
 * accept a bare "HH:mm[:ss[.f…]]" or a "yyyy-MM-dd" date optionally followed by a space or "T" and
 * a time. Days are counted with daysFromCivil and shifted by kEpochShift onto the zero date.
 * stampDate and stampTime split a stamp using floor division, so stamps before the zero date still
 * give a time within its day.
 */
#include "browser/PersonsStamp.h"

#include "app/Error.h"

namespace browser {

namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian), without building QDate objects.
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // January and February count as the previous year's last months, so a leap day ends the year.
    // Example for 1970-01-01: y=1969, era=4, yoe=369, doy=306, doe=135080, and
    // 584388+135080-719468 gives 0.
    y -= m <= 2;
    // For negative years the era rounds toward minus infinity.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

// This is the day number of the zero date; subtracting it turns days since 1970 into days since
// the zero date.
const qint64 kEpochShift = daysFromCivil(1899, 12, 30);
const QDate kZeroDate(1899, 12, 30);

class Reader
{
public:
    explicit Reader(QStringView text)
        : m_text(text)
    {}
    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    // Reads exactly `count` decimal digits; *out is written only on success.
    bool digits(int count, int *out)
    {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const QChar c = peek();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c.unicode() - u'0');
            ++m_pos;
        }
        *out = value;
        return true;
    }
    // A fraction of a second with any number of digits, as milliseconds.
    int fraction()
    {
        int ms = 0;
        int scale = 100;
        while (peek() >= u'0' && peek() <= u'9') {
            ms += (m_text[m_pos].unicode() - u'0') * scale;
            scale /= 10;
            ++m_pos;
        }
        return ms;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

// Minutes are required and seconds optional, and a fraction is read only after seconds. Example:
// "07:05:09.25" gives 250 + 25509·1000 = 25509250.
bool readTime(Reader &r, qint64 *ms)
{
    int h = 0, m = 0, s = 0;
    if (!r.digits(2, &h) || !r.take(u':') || !r.digits(2, &m))
        return false;
    if (r.take(u':')) {
        if (!r.digits(2, &s))
            return false;
        if (r.take(u'.'))
            *ms = r.fraction();
    }
    if (h > 23 || m > 59 || s > 59)
        return false;
    *ms += (h * 3600 + m * 60 + s) * 1000LL;
    return true;
}

bool parseText(QStringView text, Stamp *out)
{
    text = text.trimmed();
    Reader r(text);
    qint64 ms = 0;
    // A date begins with four digits, so a colon in the third place can only mean a bare time.
    if (text.size() >= 3 && text[2] == u':') {
        if (!readTime(r, &ms) || !r.atEnd())
            return false;
        *out = ms;
        return true;
    }
    int y = 0, mo = 0, d = 0;
    if (!r.digits(4, &y) || !r.take(u'-') || !r.digits(2, &mo) || !r.take(u'-') || !r.digits(2, &d))
        return false;
    // This rejects dates that do not exist, such as month 2 day 30.
    if (!QDate::isValid(y, mo, d))
        return false;
    // After the date there must be either the end of the text or a separator followed by a time.
    if (!r.atEnd() && !((r.take(u' ') || r.take(u'T')) && readTime(r, &ms)))
        return false;
    if (!r.atEnd())
        return false;
    *out = (daysFromCivil(y, unsigned(mo), unsigned(d)) - kEpochShift) * kMsPerDay + ms;
    return true;
}

} // namespace

Stamp stampOf(const QDate &date, const QTime &time)
{
    // An invalid time counts as midnight.
    return kZeroDate.daysTo(date) * kMsPerDay + (time.isValid() ? time.msecsSinceStartOfDay() : 0);
}

Stamp toStamp(const QVariant &value)
{
    // A null is turned into kNoStamp before its type is looked at.
    if (value.isNull())
        return kNoStamp;
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        return stampOf(dateTime.date(), dateTime.time());
    }
    case QMetaType::QDate:
        return stampOf(value.toDate());
    case QMetaType::QTime:
        // A time alone lies on the zero date, so its stamp is its milliseconds since midnight.
        return value.toTime().msecsSinceStartOfDay();
    case QMetaType::QString: {
        Stamp stamp = 0;
        if (parseText(value.toString(), &stamp))
            return stamp;
        break;
    }
    default:
        break;
    }
    // Any other type, or text that fails to parse, raises an error naming the value.
    throw velmora::Error(QStringLiteral("Значение \"%1\" не является датой и временем").arg(value.toString()));
}

QDate stampDate(Stamp stamp)
{
    // Floor division for negative stamps: a stamp of -1 gives -((1+86399999)/86400000) = -1, which
    // is 1899-12-29.
    return kZeroDate.addDays(stamp >= 0 ? stamp / kMsPerDay : -((-stamp + kMsPerDay - 1) / kMsPerDay));
}

QTime stampTime(Stamp stamp)
{
    // A stamp of -1 gives 86399999 here, which is 23:59:59.999.
    const qint64 ms = ((stamp % kMsPerDay) + kMsPerDay) % kMsPerDay;
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

QDateTime stampDateTime(Stamp stamp)
{
    return QDateTime(stampDate(stamp), stampTime(stamp));
}

} // namespace browser
