/*
 * Streams a TableSource into an HTML page through ExportFile. The head, with the title, style and
 * column headings, is written in one piece. Each row is then rendered into one reused QString and
 * appended to a byte buffer as UTF-8, and the buffer is flushed whenever it reaches a mebibyte, so
 * memory stays bounded for large tables. cellText chooses each cell's text and CSS class, and
 * escaped() makes every text fit for the page. The target is replaced only at commit(), after the
 * closing tags.
 */
#include "reports/HtmlTableWriter.h"

#include "reports/ExportFile.h"
#include "reports/HoursMinutes.h"

#include <cmath>
#include <QDateTime>

namespace reports {

namespace {

// Buffered row bytes that trigger a write to the file: 1,048,576.
constexpr qsizetype kFlushBytes = 1 << 20;

const char kStyle[] = R"(<style>
body { font-family: Tahoma, Arial, sans-serif; font-size: 10pt; }
h1 { font-size: 12pt; }
table { border-collapse: collapse; }
th, td { border: 1px solid #a0a0a0; padding: 2px 4px; vertical-align: top; text-align: left; }
th { background: #e8e8e8; }
td.number, td.date { text-align: right; white-space: nowrap; }
@media print {
  body { font-size: 8pt; }
  thead { display: table-header-group; }
  tr, td, th { break-inside: avoid; page-break-inside: avoid; }
  th { background: none; }
}
</style>
)";

// Turns one cell into display text and reports through cellClass the CSS class that right-aligns
// it: "date" for date and time values, "number" for integer and floating types, null otherwise.
// The column's kind narrows a date-time to its date or its time, and shows an integer as h:mm for
// durations.
QString cellText(const QVariant &value, ColumnKind kind, const TableSource &source, const QLocale &locale,
                 const char *&cellClass)
{
    // Every path that sets no class, including null cells, Booleans and texts, must leave the
    // class null.
    cellClass = nullptr;
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return source.booleanText(value.toBool());
    case QMetaType::QDateTime: {
        cellClass = "date";
        const QDateTime dt = value.toDateTime();
        if (kind == ColumnKind::Date)
            return locale.toString(dt.date(), QLocale::ShortFormat);
        if (kind == ColumnKind::TimeOfDay)
            return locale.toString(dt.time(), QLocale::ShortFormat);
        return locale.toString(dt, QLocale::ShortFormat);
    }
    case QMetaType::QDate:
        cellClass = "date";
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QTime:
        cellClass = "date";
        return locale.toString(value.toTime(), QLocale::ShortFormat);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        cellClass = "number";
        return kind == ColumnKind::Duration ? hoursMinutes(value.toLongLong()) : value.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
        cellClass = "number";
        const double number = value.toDouble();
        // Finite numbers keep up to 15 significant digits; NaN and infinities give an empty cell.
        return std::isfinite(number) ? QString::number(number, 'g', 15) : QString();
    }
    default:
        return value.toString();
    }
}

} // namespace

// Maps the five HTML-special characters to entities and each line break to one <br>. A CR followed
// by LF is consumed as a single break, so "a\r\nb" gives "a<br>b" rather than two breaks.
QString HtmlTableWriter::escaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        case u'\'':
            out += QLatin1String("&#39;");
            break;
        case u'\r':
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += QLatin1String("<br>");
            break;
        case u'\n':
            out += QLatin1String("<br>");
            break;
        default:
            // Other control characters are not allowed in a page.
            if (c.unicode() >= 0x20 || c == u'\t')
                out += c;
            break;
        }
    }
    return out;
}

void HtmlTableWriter::write(const TableSource &source, const QString &path, const ExportProgress &progress,
                            const QLocale &locale)
{
    ExportFile out(path);
    const QList<TableColumn> columns = source.columns();
    const QString title = escaped(source.documentName());

    QString head;
    // The page language comes from the locale, e.g. "ru" for a Russian locale.
    head += QStringLiteral("<!DOCTYPE html>\n<html lang=\"%1\">\n<head>\n<meta charset=\"utf-8\">\n")
                .arg(escaped(locale.bcp47Name()));
    head += QStringLiteral("<title>%1</title>\n").arg(title);
    head += QLatin1String(kStyle);
    head += QStringLiteral("</head>\n<body>\n<h1>%1</h1>\n<table>\n<thead>\n<tr>").arg(title);
    // Each heading takes its column's on-screen width as a minimum width in pixels.
    for (const TableColumn &column : columns)
        head += QStringLiteral("<th style=\"min-width: %1px\">%2</th>").arg(column.width).arg(escaped(column.caption));
    head += QLatin1String("</tr>\n</thead>\n<tbody>\n");
    out.write(head.toUtf8());

    QByteArray buffer;
    // Room for the flush threshold plus the overshoot of the row that crosses it, so appending
    // rarely reallocates.
    buffer.reserve(kFlushBytes + 4096);
    QString line;
    const qint64 total = source.rowCount();
    qint64 written = 0;
    source.forEachRow([&](const QVariantList &values) {
        line.clear();
        line += QLatin1String("<tr>");
        for (int c = 0; c < columns.size(); ++c) {
            const char *cellClass = nullptr;
            // A row with fewer values than columns gets empty cells for the rest.
            const QString text =
                c < values.size() ? cellText(values[c], columns[c].kind, source, locale, cellClass) : QString();
            if (cellClass) {
                line += QLatin1String("<td class=\"");
                line += QLatin1String(cellClass);
                line += QLatin1String("\">");
            } else {
                line += QLatin1String("<td>");
            }
            line += escaped(text);
            line += QLatin1String("</td>");
        }
        line += QLatin1String("</tr>\n");
        buffer += line.toUtf8();
        if (buffer.size() >= kFlushBytes) {
            out.write(buffer);
            buffer.clear();
        }
        // Progress fires every kProgressRows rows, and once more after commit() with the final
        // count, so a listener sees the end even when the row count is not a multiple of that
        // step.
        if (++written % kProgressRows == 0 && progress)
            progress(written, total);
    });
    // The closing tags join the remaining rows in the buffer, so one last write flushes both.
    buffer += "</tbody>\n</table>\n</body>\n</html>\n";
    out.write(buffer);
    out.commit();
    if (progress)
        progress(written, total);
}

} // namespace reports
