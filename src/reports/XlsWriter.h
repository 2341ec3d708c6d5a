#pragma once

#include "reports/TableSource.h"

namespace reports {

// Writes a table as an Excel 97-2003 workbook (BIFF8 in a compound document): headings in bold,
// cells keeping their types (texts in the shared string table, numbers, date-times with a date or
// time format, Booleans), column widths close to the screen's. A sheet holds at most 65,536 rows,
// so a longer table goes on over further sheets, each starting with the headings. The document's
// name is the first sheet's name and the file's title (summary information).
//
// The sheets' cells go to a temporary file while the rows are read, so memory holds only the
// distinct texts. Throws velmora::Error when the file cannot be written; a failed export leaves
// the previous file as it was.
class XlsWriter
{
public:
    static constexpr int kMaxSheetRows = 65536;
    static constexpr int kMaxColumns = 256;

    static void write(const TableSource &source, const QString &path, const ExportProgress &progress = {});
};

} // namespace reports
