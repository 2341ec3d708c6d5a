#pragma once

#include "reports/TableSource.h"

#include <QLocale>

namespace reports {

// Writes a table as an HTML5 page in UTF-8: the document's name as the title and heading, the
// column headings, then the rows; every text escaped, line breaks kept as <br>, date-times in the
// locale's short formats, Booleans as the table shows them. When printed, the headings repeat on
// every page and no row is cut across pages. Throws velmora::Error when the file cannot be written;
// a failed export leaves the previous file as it was.
class HtmlTableWriter
{
public:
    static void write(const TableSource &source, const QString &path, const ExportProgress &progress = {},
                      const QLocale &locale = QLocale::system());

    // A text made safe for an HTML element or attribute; line breaks become <br>.
    static QString escaped(const QString &text);
};

} // namespace reports
