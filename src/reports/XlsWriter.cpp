/*
 * Writes a BIFF8 workbook in two passes. While rows are read, SheetWriter turns each row into cell
 * records in a buffered temporary file, collects texts into one shared string table, and starts a
 * new sheet, headings first, whenever the row limit is reached. It notes each sheet's byte range
 * and row count. write then builds the workbook globals, patches in sheet positions that are known
 * only once the string table is sized, and streams the globals and each sheet's head, cells and
 * tail into a compound file beside a summary stream.
 */
#include "reports/XlsWriter.h"

#include "app/Error.h"
#include "reports/BiffRecords.h"
#include "reports/CompoundFile.h"
#include "reports/ExportFile.h"
#include "reports/LittleEndian.h"
#include "reports/SpreadsheetCell.h"
#include "reports/SummaryInformation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <QTemporaryFile>
#include <vector>

namespace reports {

namespace {

using namespace biff;

// Cell records are buffered up to this many bytes before they go to the temporary file, and they
// are read back in chunks of the same size.
constexpr qsizetype kFlushBytes = 1 << 20;
// Class id of an Excel 97-2003 workbook, 00020820-0000-0000-C000-000000000046.
const char kWorkbookClassId[] = "\x20\x08\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46";

// Where one sheet's cell records lie in the temporary file.
struct SheetCells
{
    qint64 offset = 0;
    qint64 size = 0;
    int rows = 0; // the heading row included
};

// A number as an RK value (30 bits of integer, or a double with its low 34 bits zero), when it fits.
bool rkValue(double value, quint32 &rk)
{
    // Whole numbers in the signed 30-bit range are stored shifted left two bits, with bit 1 set to
    // mark an integer: 5 becomes 0x16.
    if (value == std::floor(value) && value >= -536870912.0 && value < 536870912.0) {
        rk = (quint32(qint32(value)) << 2) | 0x2;
        return true;
    }
    quint64 bits = 0;
    std::memcpy(&bits, &value, 8);
    // Otherwise the double fits when its low 34 bits are zero. The high word then has its two low
    // bits clear, which marks a plain, unscaled double, and the dropped low word is all zeros. 0.5
    // qualifies; 0.1 does not.
    if ((bits & 0x3FFFFFFFFull) == 0) {
        rk = quint32(bits >> 32);
        return true;
    }
    return false;
}

CellFormat cellFormat(SpreadsheetCell::DateFormat format)
{
    switch (format) {
    case SpreadsheetCell::DateFormat::Date:
        return XfDate;
    case SpreadsheetCell::DateFormat::TimeOfDay:
        return XfTimeOfDay;
    case SpreadsheetCell::DateFormat::Duration:
        return XfDuration;
    case SpreadsheetCell::DateFormat::DateTime:
        break;
    }
    return XfDateTime;
}

// Column width in 1/256 of the width of the digit zero of the default font (7 pixels, with
// 5 pixels of padding), from the screen's pixels.
quint16 columnWidth(int pixels)
{
    // Example: 64 pixels give (64 - 5) / 7 = 8.43 characters, stored as 2158. Widths under 5
    // pixels clamp to zero, and no width goes past 255 characters.
    const double characters = std::clamp((pixels - 5) / 7.0, 0.0, 255.0);
    return quint16(std::lround(characters * 256));
}

// Collects cell records for every sheet, in order, in one temporary file. m_written is the file
// offset at which the buffer will land, so each sheet's offset and size come from it. m_row counts
// the current sheet's rows from 0, the heading row.
class SheetWriter
{
public:
    SheetWriter(const QList<TableColumn> &columns, QFile &cells)
        : m_columns(columns)
        , m_cells(cells)
    {
        m_buffer.reserve(kFlushBytes + 1024);
    }

    void writeRow(const QVariantList &values)
    {
        // A sheet that has reached 65,536 rows, heading included, hands on to a new one, so each
        // sheet holds at most 65,535 data rows: 70,000 rows fill one sheet and put 4,465 on a
        // second.
        if (m_sheets.empty() || m_row == XlsWriter::kMaxSheetRows)
            startSheet();
        const auto row = quint16(m_row);
        // Cells beyond the column list, and those missing from a short row, are not written.
        const int count = std::min<int>(int(m_columns.size()), int(values.size()));
        for (int c = 0; c < count; ++c)
            writeCell(row, quint16(c), spreadsheetCell(values[c], m_columns[c].kind));
        ++m_row;
        if (m_buffer.size() >= kFlushBytes)
            flush();
    }

    std::vector<SheetCells> finish()
    {
        // An empty table still gets one sheet with its headings.
        if (m_sheets.empty())
            startSheet();
        endSheet();
        return m_sheets;
    }

    const SharedStrings &strings() const { return m_strings; }

private:
    void startSheet()
    {
        // The previous sheet is flushed and measured before the new offset is taken, so each
        // sheet's bytes stay contiguous in the file.
        if (!m_sheets.empty())
            endSheet();
        flush();
        m_sheets.push_back({m_written, 0, 0});
        for (int c = 0; c < m_columns.size(); ++c) {
            // Headings go in row 0 in the heading format and share the string table with the
            // cells; an empty caption leaves its cell blank.
            if (!m_columns[c].caption.isEmpty())
                labelSst(0, quint16(c), XfHeading, m_strings.add(m_columns[c].caption));
        }
        m_row = 1;
    }

    void endSheet()
    {
        flush();
        // The row count includes the heading, so a sheet with ten data rows records 11, which
        // sheetHead writes as its row extent.
        m_sheets.back().size = m_written - m_sheets.back().offset;
        m_sheets.back().rows = m_row;
    }

    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        // A short write throws, so m_written counts only bytes the file has taken.
        if (m_cells.write(m_buffer) != m_buffer.size())
            throw velmora::Error(cannotWriteMessage(m_cells.fileName(), m_cells.errorString()));
        m_written += m_buffer.size();
        m_buffer.clear();
    }

    // The size is the length of the record body after its 4-byte type and size. Row, column and
    // format take 6 bytes, so a string index makes 10, a double 14 and a Boolean's two bytes 8.
    void cellHeader(quint16 type, quint16 size, quint16 row, quint16 column, quint16 format)
    {
        putU16(m_buffer, type);
        putU16(m_buffer, size);
        putU16(m_buffer, row);
        putU16(m_buffer, column);
        putU16(m_buffer, format);
    }

    void labelSst(quint16 row, quint16 column, quint16 format, quint32 index)
    {
        cellHeader(LabelSst, 10, row, column, format);
        putU32(m_buffer, index);
    }

    void number(quint16 row, quint16 column, quint16 format, double value)
    {
        quint32 rk = 0;
        if (rkValue(value, rk)) {
            cellHeader(Rk, 10, row, column, format);
            putU32(m_buffer, rk);
        } else {
            cellHeader(Number, 14, row, column, format);
            putF64(m_buffer, value);
        }
    }

    void writeCell(quint16 row, quint16 column, const SpreadsheetCell &cell)
    {
        switch (cell.type) {
        case SpreadsheetCell::Type::Empty:
            return;
        case SpreadsheetCell::Type::Text:
            // Texts with line breaks get the wrapped format so the breaks show; the record stores
            // only the string's index in the shared table.
            labelSst(row, column, cell.text.contains(u'\n') ? XfWrapped : XfGeneral, m_strings.add(cell.text));
            return;
        case SpreadsheetCell::Type::Number:
            number(row, column, XfGeneral, cell.number);
            return;
        case SpreadsheetCell::Type::Date:
            number(row, column, cellFormat(cell.dateFormat), cell.number);
            return;
        case SpreadsheetCell::Type::Boolean:
            cellHeader(BoolErr, 8, row, column, XfGeneral);
            putU8(m_buffer, cell.flag ? 1 : 0);
            putU8(m_buffer, 0); // a Boolean, not an error code
            return;
        }
    }

    const QList<TableColumn> &m_columns;
    QFile &m_cells;
    QByteArray m_buffer;
    qint64 m_written = 0;
    SharedStrings m_strings;
    std::vector<SheetCells> m_sheets;
    int m_row = 0;
};

QByteArray globalsHead()
{
    QByteArray out = bof(0x0005);
    QByteArray codePage;
    putU16(codePage, 1200); // texts are Unicode
    appendRecord(out, InterfaceHdr, codePage);
    appendRecord(out, Mms, QByteArray(2, '\0'));
    appendRecord(out, InterfaceEnd, {});
    appendRecord(out, CodePage, codePage);
    appendRecord(out, Dsf, QByteArray(2, '\0'));
    appendRecord(out, WindowProtect, QByteArray(2, '\0'));
    appendRecord(out, Protect, QByteArray(2, '\0'));
    appendRecord(out, Password, QByteArray(2, '\0'));
    QByteArray window;
    putU16(window, 0x0168); // position and size of the window, in twips
    putU16(window, 0x001E);
    putU16(window, 0x3A98);
    putU16(window, 0x2328);
    putU16(window, 0x0038); // scroll bars and sheet tabs shown
    putU16(window, 0);      // first sheet active
    putU16(window, 0);      // first tab shown
    putU16(window, 1);      // one sheet selected
    putU16(window, 0x0258); // tab bar width ratio
    appendRecord(out, Window1, window);
    appendRecord(out, Backup, QByteArray(2, '\0'));
    appendRecord(out, HideObj, QByteArray(2, '\0'));
    appendRecord(out, DateMode, QByteArray(2, '\0')); // the 1900 date system
    QByteArray precision;
    putU16(precision, 1);
    appendRecord(out, Precision, precision);
    appendRecord(out, BookBool, QByteArray(2, '\0'));
    out.append(formatting());
    return out;
}

// Sets the column widths from the screen with one ColInfo per column, then the used range: rows
// from 0 up to rows (one past the last) and columns from 0 up to the column count.
QByteArray sheetHead(const QList<TableColumn> &columns, int rows)
{
    QByteArray out = bof(0x0010);
    QByteArray defWidth;
    putU16(defWidth, 8);
    appendRecord(out, DefColWidth, defWidth);
    for (int c = 0; c < columns.size(); ++c) {
        QByteArray info;
        putU16(info, quint16(c));
        putU16(info, quint16(c));
        putU16(info, columnWidth(columns[c].width));
        putU16(info, XfGeneral);
        putU16(info, 0x0002); // width set by the user
        putU16(info, 0);
        appendRecord(out, ColInfo, info);
    }
    QByteArray dimensions;
    putU32(dimensions, 0);
    putU32(dimensions, quint32(rows));
    putU16(dimensions, 0);
    putU16(dimensions, quint16(columns.size()));
    putU16(dimensions, 0);
    appendRecord(out, Dimensions, dimensions);
    return out;
}

// Only the first sheet is marked selected and shown.
QByteArray sheetTail(bool first)
{
    QByteArray out;
    QByteArray window;
    // Grid, headers, zeros, outline symbols shown; panes frozen under the heading row.
    quint16 flags = 0x0002 | 0x0004 | 0x0008 | 0x0010 | 0x0020 | 0x0080 | 0x0100;
    if (first)
        flags |= 0x0200 | 0x0400; // selected and shown
    putU16(window, flags);
    putU16(window, 0);  // top row
    putU16(window, 0);  // left column
    putU16(window, 64); // automatic grid colour
    putU16(window, 0);
    putU16(window, 0);
    putU16(window, 0);
    putU32(window, 0);
    appendRecord(out, Window2, window);
    QByteArray pane;
    putU16(pane, 0); // no columns frozen
    putU16(pane, 1); // the heading row frozen
    putU16(pane, 1); // first row of the lower pane
    putU16(pane, 0);
    putU8(pane, 2); // the lower pane is active
    putU8(pane, 0);
    appendRecord(out, Pane, pane);
    appendRecord(out, Eof, {});
    return out;
}

} // namespace

void XlsWriter::write(const TableSource &source, const QString &path, const ExportProgress &progress)
{
    const QList<TableColumn> columns = source.columns();
    if (columns.size() > kMaxColumns)
        throw velmora::Error(
            cannotWriteMessage(path, QStringLiteral("в книге Excel 97-2003 не больше %1 столбцов, в таблице их %2.")
                                         .arg(kMaxColumns)
                                         .arg(columns.size())));
    ExportFile out(path);

    // QTemporaryFile removes itself when write returns, whether it ends normally or by a throw.
    QTemporaryFile cells;
    if (!cells.open())
        throw velmora::Error(cannotWriteMessage(cells.fileTemplate(), cells.errorString()));

    const qint64 total = source.rowCount();
    qint64 written = 0;
    SheetWriter sheets(columns, cells);
    source.forEachRow([&](const QVariantList &row) {
        sheets.writeRow(row);
        if (++written % kProgressRows == 0 && progress)
            progress(written, total);
    });
    const std::vector<SheetCells> parts = sheets.finish();

    // The workbook globals: the sheets' positions are known once the string table's size is.
    const QString name = source.documentName();
    QByteArray globals = globalsHead();
    std::vector<qsizetype> positions;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Each BoundSheet body starts with the sheet's stream position, 4 bytes past the record
        // header. The offset of that field is kept here, and the position is patched in once the
        // sheets' sizes are known.
        positions.push_back(globals.size() + 4);
        const QString sheet = sheetName(name, int(i));
        QByteArray body;
        putU32(body, 0);
        putU8(body, 0); // visible
        putU8(body, 0); // worksheet
        // The name length is in characters (at most 31, from sheetName), and the flag byte 1 marks
        // the name as uncompressed UTF-16.
        putU8(body, quint8(sheet.size()));
        putU8(body, 1);
        putUtf16(body, sheet);
        appendRecord(globals, BoundSheet, body);
    }
    // The string table follows all sheet records and is given its own starting offset in the
    // stream.
    globals.append(sharedStringTable(sheets.strings().strings(), sheets.strings().references(), globals.size()));
    appendRecord(globals, Eof, {});

    std::vector<QByteArray> heads;
    std::vector<QByteArray> tails;
    // Sheets follow the globals back to back: each sheet's position is the globals' size plus the
    // sizes of the sheets before it.
    qint64 size = globals.size();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        setU32(globals, positions[i], quint32(size));
        heads.push_back(sheetHead(columns, parts[i].rows));
        tails.push_back(sheetTail(i == 0));
        size += heads[i].size() + parts[i].size + tails[i].size();
    }

    CompoundFile file(QByteArray(kWorkbookClassId, 16));
    // The stream's size is declared up front and its bytes are produced on demand; each sheet's
    // cells are copied back from the temporary file in chunks.
    file.addStream({QStringLiteral("Workbook"), size, [&](const auto &put) {
                        put(globals);
                        for (std::size_t i = 0; i < parts.size(); ++i) {
                            put(heads[i]);
                            if (!cells.seek(parts[i].offset))
                                throw velmora::Error(cannotWriteMessage(cells.fileName(), cells.errorString()));
                            qint64 left = parts[i].size;
                            while (left > 0) {
                                const QByteArray chunk = cells.read(std::min<qint64>(left, kFlushBytes));
                                // An empty read before the sheet's recorded size is reached means
                                // the temporary file could not be read back.
                                if (chunk.isEmpty())
                                    throw velmora::Error(cannotWriteMessage(cells.fileName(), cells.errorString()));
                                put(chunk);
                                left -= chunk.size();
                            }
                            put(tails[i]);
                        }
                    }});
    const QByteArray summary = summaryInformation(name);
    file.addStream({QStringLiteral("\x05SummaryInformation"), summary.size(), [&](const auto &put) { put(summary); }});
    file.write(out);
    // The export is committed only after the whole compound file has been written.
    out.commit();
    if (progress)
        progress(written, total);
}

} // namespace reports
