/*
 * Expands bracketed expressions in report texts. expandExpressions scans for each pair of
 * brackets, passes the inner text to expand(), and keeps the bracketed text as written when
 * expand() reports it unknown. Fixed names give the date, the time and the page and line counters
 * from the ExpressionContext. dataset."Field" reads that field at the dataset's current row, and
 * reportValueText formats the value for printing.
 */
#include "reports/ReportExpression.h"

#include <cmath>
#include <QRegularExpression>

namespace reports {

namespace {

QString expand(QStringView expression, const ExpressionContext &context, bool &known)
{
    known = true;
    if (expression == u"Date")
        return context.locale.toString(context.now.date(), QLocale::ShortFormat);
    if (expression == u"Time")
        return context.locale.toString(context.now.time(), QLocale::ShortFormat);
    if (expression == u"Page#")
        return QString::number(context.page);
    if (expression == u"TotalPages#")
        return QString::number(context.totalPages);
    if (expression == u"Line#")
        return QString::number(context.line);
    // Matches an identifier, a dot and a double-quoted field name, with spaces allowed around each
    // part: frxDBDataset1 . "Name" gives the dataset frxDBDataset1 and the field Name.
    static const QRegularExpression field(QStringLiteral(R"re(^\s*([A-Za-z_]\w*)\s*\.\s*"([^"]*)"\s*$)re"));
    const auto match = field.match(expression.toString());
    if (match.hasMatch() && context.data) {
        const QString dataSetName = match.captured(1);
        const QString fieldName = match.captured(2);
        const ReportDataSet *dataSet = context.data->value(dataSetName);
        if (dataSet && dataSet->hasField(fieldName))
            return reportValueText(dataSet->value(context.rows.value(dataSetName, 0), fieldName), context.locale);
    }
    // Reached for unrecognised names, for a missing data pointer, and for datasets or fields that
    // the data does not contain.
    known = false;
    return {};
}

} // namespace

QString reportValueText(const QVariant &value, const QLocale &locale)
{
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QTime:
        return locale.toString(value.toTime(), QLocale::ShortFormat);
    case QMetaType::QDateTime:
        return locale.toString(value.toDateTime(), QLocale::ShortFormat);
    case QMetaType::QByteArray:
        return {}; // a picture prints in a picture object only
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // Whole doubles below 1e15 in magnitude print without a fraction, so 42.0 gives "42";
        // other doubles use QString::number's default format, so 2.5 gives "2.5".
        return number == std::floor(number) && std::abs(number) < 1e15 ? QString::number(qint64(number))
                                                                       : QString::number(number);
    }
    default:
        return value.toString();
    }
}

QString expandExpressions(const QString &text, const ExpressionContext &context)
{
    QString result;
    result.reserve(text.size());
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), from);
        // The search for ']' starts after the '[' it closes; when either bracket is missing, the
        // rest of the text is copied unchanged.
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0) {
            result += QStringView(text).mid(from);
            break;
        }
        result += QStringView(text).mid(from, open - from);
        bool known = false;
        const QString value = expand(QStringView(text).mid(open + 1, close - open - 1), context, known);
        // An unknown expression keeps its brackets, so "[Foo]" stays "[Foo]". Brackets do not
        // nest: in "[a[b]" the inner text is "a[b".
        result += known ? value : QStringView(text).mid(open, close - open + 1);
        // Scanning resumes after the closing bracket, so an expanded value is never searched again
        // for expressions.
        from = close + 1;
    }
    return result;
}

} // namespace reports
