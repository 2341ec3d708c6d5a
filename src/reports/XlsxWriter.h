#pragma once

#include "reports/TableSource.h"

namespace reports {

// Writes a table as an Excel 2007+ workbook with libxlsxwriter in its constant-memory mode: up to
// 1,048,575 rows under the headings on one sheet (a longer table goes on over further sheets), cells
// keeping their types, the heading row frozen and carrying an autofilter, column widths as on screen,
// the document's name as the title and the first sheet's name. Throws velmora::Error when the file
// cannot be written; a failed export leaves the previous file as it was.
class XlsxWriter
{
public:
    static constexpr int kMaxSheetRows = 1048576;

    static void write(const TableSource &source, const QString &path, const ExportProgress &progress = {});
};

} // namespace reports
