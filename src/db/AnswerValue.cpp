/*
 * Turns a driver's field value into the shape the program reads. Date-times, dates and times
 * become fixed-width text, written digit by digit into a QString sized in advance. Integers of
 * every width become qlonglong, and floating-point numbers holding an exact whole value become
 * qlonglong too. Any other type goes through Query::normalizeGuid. The put helpers share one
 * output pointer that each advances past what it wrote. This is why the three text builders can
 * size their strings exactly: 23, 10 and 12 characters.
 */
#include "db/AnswerValue.h"

#include "db/Query.h"

#include <cmath>
#include <limits>
#include <QDateTime>

namespace db {

namespace {

// Hand-written: a search over SQL Server reads a few date-times per row, millions of rows.
void putDigits(QChar *&out, int value, int count)
{
    // Digits are written from the right, so month 7 with count 2 gives out[1] = '7', then value 0
    // gives out[0] = '0', that is "07".
    for (int i = count - 1; i >= 0; --i) {
        out[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
    out += count;
}

void putDate(QChar *&out, const QDate &date)
{
    putDigits(out, date.year(), 4);
    *out++ = u'-';
    putDigits(out, date.month(), 2);
    *out++ = u'-';
    putDigits(out, date.day(), 2);
}

void putTime(QChar *&out, int hour, int minute, int second, int ms)
{
    putDigits(out, hour, 2);
    *out++ = u':';
    putDigits(out, minute, 2);
    *out++ = u':';
    putDigits(out, second, 2);
    *out++ = u'.';
    putDigits(out, ms, 3);
}

QString dateTimeText(const QDateTime &dateTime)
{
    // 23 characters are 10 for the date, 1 for the space and 12 for the time; every one is
    // overwritten, so no character stays uninitialized.
    QString text(23, Qt::Uninitialized);
    QChar *out = text.data();
    const QTime time = dateTime.time();
    putDate(out, dateTime.date());
    *out++ = u' ';
    putTime(out, time.hour(), time.minute(), time.second(), time.msec());
    return text;
}

QString dateText(const QDate &date)
{
    QString text(10, Qt::Uninitialized);
    QChar *out = text.data();
    putDate(out, date);
    return text;
}

QString timeText(int hour, int minute, int second, int ms)
{
    QString text(12, Qt::Uninitialized);
    QChar *out = text.data();
    putTime(out, hour, minute, second, ms);
    return text;
}

// Doubles hold every integer up to 2^53 exactly.
constexpr double kWholeLimit = 9007199254740992.0;

} // namespace

QVariant answerValue(const QVariant &value)
{
    // NULL is one null whatever the column's type: the drivers type it by the column, each its own way.
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        return dateText(value.toDate());
    case QMetaType::QTime: {
        const QTime time = value.toTime();
        return timeText(time.hour(), time.minute(), time.second(), time.msec());
    }
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
        return value.toLongLong();
    case QMetaType::ULongLong:
        // Values up to the largest qint64 become signed; larger ones cannot, and keep their
        // unsigned type.
        return value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()) ? QVariant(value.toLongLong())
                                                                                  : value;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // 42.0 becomes the integer 42, while 42.5, infinities, NaN and magnitudes above 2^53 stay
        // double.
        if (std::isfinite(number) && std::abs(number) <= kWholeLimit && number == std::floor(number))
            return qlonglong(number);
        return value;
    }
    default:
        return Query::normalizeGuid(value);
    }
}

} // namespace db
