#pragma once

#include "reports/ReportDataSet.h"

#include <QDateTime>
#include <QLocale>

namespace reports {

// Where a text is printed: what its [expressions] refer to.
struct ExpressionContext
{
    const ReportData *data = nullptr;
    // The current row of each dataset being printed.
    QHash<QString, int> rows;
    QDateTime now;
    int page = 1;
    int totalPages = 1;
    int line = 0; // the current row of the band being printed, from 1
    QLocale locale;
};

// Replaces every [expression] in text: [dataset."Field"], [Date], [Time], [Page#], [TotalPages#],
// [Line#]. Anything else in brackets, and a dataset or field the report does not have, stays as
// written so the template's author sees it.
QString expandExpressions(const QString &text, const ExpressionContext &context);

// A field's value as printed: dates and times in the locale's short formats.
QString reportValueText(const QVariant &value, const QLocale &locale);

} // namespace reports
