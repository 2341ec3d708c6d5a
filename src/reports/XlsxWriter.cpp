/*
 * Writes an xlsx workbook through libxlsxwriter, which writes to a named file. The workbook is
 * built in a temporary folder, then copied into the export file and committed. Workbook owns the
 * library handle and the cell formats. write streams the rows in order and maps each
 * SpreadsheetCell type to a library call. It starts a new sheet, with widths, a frozen heading row
 * and an autofilter, whenever the row limit is reached.
 */
#include "reports/XlsxWriter.h"

#include "app/Error.h"
#include "reports/ExportFile.h"
#include "reports/SpreadsheetCell.h"

#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace reports {

namespace {

constexpr qint64 kCopyChunk = 1 << 20;
constexpr int kMaxColumns = 16384;

class Workbook
{
public:
    Workbook(const QString &file, const QString &tempFolder, const QString &title)
        : m_tempFolder(QFile::encodeName(tempFolder))
        , m_title(title.toUtf8())
    {
        // The members own the bytes behind the folder and title pointers handed to the library, so
        // those pointers stay valid as long as the Workbook does.
        lxw_workbook_options options{};
        // Constant-memory mode flushes each row to temporary files once the next row begins, so
        // rows must come in order, as forEachRow gives them; ZIP64 allows very large archives.
        options.constant_memory = LXW_TRUE;
        options.tmpdir = m_tempFolder.data();
        options.use_zip64 = LXW_TRUE;
        m_book = workbook_new_opt(QFile::encodeName(file).constData(), &options);
        if (!m_book)
            throw velmora::Error(cannotWriteMessage(file, QStringLiteral("не удалось начать книгу.")));
        lxw_doc_properties properties{};
        properties.title = m_title.data();
        workbook_set_properties(m_book, &properties);
        m_heading = workbook_add_format(m_book);
        format_set_bold(m_heading);
        format_set_align(m_heading, LXW_ALIGN_CENTER);
        // Built-in formats, shown in the reader's own date and time conventions.
        m_date = numberFormat(14);
        m_time = numberFormat(21);
        m_dateTime = numberFormat(22);
        m_duration = workbook_add_format(m_book);
        format_set_num_format(m_duration, kDurationFormat);
        m_wrapped = workbook_add_format(m_book);
        format_set_text_wrap(m_wrapped);
    }

    ~Workbook()
    {
        // Not closed: an error is on its way; close quietly to free the library's memory and files.
        if (m_book)
            workbook_close(m_book);
    }

    // Closing writes the file. The handle is cleared so the destructor does not close it a second
    // time, and the caller checks the result.
    lxw_error close()
    {
        const lxw_error result = workbook_close(m_book);
        m_book = nullptr;
        return result;
    }

    lxw_worksheet *addSheet(const QString &name) { return workbook_add_worksheet(m_book, name.toUtf8().constData()); }

    lxw_format *heading() const { return m_heading; }
    lxw_format *wrapped() const { return m_wrapped; }
    lxw_format *dateFormat(SpreadsheetCell::DateFormat format) const
    {
        switch (format) {
        case SpreadsheetCell::DateFormat::Date:
            return m_date;
        case SpreadsheetCell::DateFormat::TimeOfDay:
            return m_time;
        case SpreadsheetCell::DateFormat::Duration:
            return m_duration;
        case SpreadsheetCell::DateFormat::DateTime:
            break;
        }
        return m_dateTime;
    }

private:
    lxw_format *numberFormat(quint8 index)
    {
        lxw_format *format = workbook_add_format(m_book);
        format_set_num_format_index(format, index);
        return format;
    }

    QByteArray m_tempFolder;
    QByteArray m_title;
    lxw_workbook *m_book = nullptr;
    lxw_format *m_heading = nullptr;
    lxw_format *m_date = nullptr;
    lxw_format *m_time = nullptr;
    lxw_format *m_dateTime = nullptr;
    lxw_format *m_duration = nullptr;
    lxw_format *m_wrapped = nullptr;
};

// Turns any library error into velmora::Error carrying the library's message for that code.
void check(lxw_error error, const QString &path)
{
    if (error != LXW_NO_ERROR)
        throw velmora::Error(cannotWriteMessage(path, QString::fromUtf8(lxw_strerror(error))));
}

} // namespace

void XlsxWriter::write(const TableSource &source, const QString &path, const ExportProgress &progress)
{
    const QList<TableColumn> columns = source.columns();
    if (columns.size() > kMaxColumns)
        throw velmora::Error(
            cannotWriteMessage(path, QStringLiteral("в книге Excel не больше %1 столбцов, в таблице их %2.")
                                         .arg(kMaxColumns)
                                         .arg(columns.size())));
    ExportFile out(path);
    // The library writes to a named file: build it in a private folder, then copy it into place.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw velmora::Error(cannotWriteMessage(folder.path(), folder.errorString()));
    const QString built = folder.filePath(QStringLiteral("export.xlsx"));
    const QString name = source.documentName();
    const qint64 total = source.rowCount();
    qint64 written = 0;
    {
        Workbook book(built, folder.path(), name);
        lxw_worksheet *sheet = nullptr;
        int sheets = 0;
        quint32 row = 0;
        // Puts an autofilter over the heading and every written row of the current sheet: a
        // heading plus ten rows leaves row at 11, so the filter covers rows 0 to 10. With no
        // columns there is no range, so no filter is set.
        auto closeSheet = [&] {
            if (!columns.isEmpty())
                check(worksheet_autofilter(sheet, 0, 0, row - 1, lxw_col_t(columns.size() - 1)), path);
        };
        // Widths and the frozen heading row are set on each new sheet before any of its rows. The
        // headings then fill row 0, empty captions included, and data starts at row 1.
        auto startSheet = [&] {
            if (sheet)
                closeSheet();
            sheet = book.addSheet(sheetName(name, sheets++));
            if (!sheet)
                throw velmora::Error(cannotWriteMessage(path, QStringLiteral("не удалось добавить лист.")));
            // A negative screen width is written as zero pixels.
            for (int c = 0; c < columns.size(); ++c)
                check(worksheet_set_column_pixels(sheet, lxw_col_t(c), lxw_col_t(c),
                                                  quint32(std::max(columns[c].width, 0)), nullptr),
                      path);
            worksheet_freeze_panes(sheet, 1, 0);
            for (int c = 0; c < columns.size(); ++c)
                check(worksheet_write_string(sheet, 0, lxw_col_t(c), columns[c].caption.toUtf8().constData(),
                                             book.heading()),
                      path);
            row = 1;
        };

        source.forEachRow([&](const QVariantList &values) {
            // A sheet that has reached kMaxSheetRows rows, heading included, gives way to a new
            // one.
            if (!sheet || row == quint32(kMaxSheetRows))
                startSheet();
            // Cells beyond the column list, and those missing from a short row, are skipped.
            const int count = std::min<int>(int(columns.size()), int(values.size()));
            for (int c = 0; c < count; ++c) {
                const SpreadsheetCell cell = spreadsheetCell(values[c], columns[c].kind);
                const auto column = lxw_col_t(c);
                switch (cell.type) {
                case SpreadsheetCell::Type::Empty:
                    break;
                case SpreadsheetCell::Type::Text:
                    check(worksheet_write_string(sheet, row, column, cell.text.toUtf8().constData(),
                                                 cell.text.contains(u'\n') ? book.wrapped() : nullptr),
                          path);
                    break;
                case SpreadsheetCell::Type::Number:
                    check(worksheet_write_number(sheet, row, column, cell.number, nullptr), path);
                    break;
                case SpreadsheetCell::Type::Date:
                    // Date-times and durations are serial day numbers; the format alone makes them
                    // show as dates, times or [h]:mm.
                    check(worksheet_write_number(sheet, row, column, cell.number, book.dateFormat(cell.dateFormat)),
                          path);
                    break;
                case SpreadsheetCell::Type::Boolean:
                    check(worksheet_write_boolean(sheet, row, column, cell.flag ? 1 : 0, nullptr), path);
                    break;
                }
            }
            ++row;
            if (++written % kProgressRows == 0 && progress)
                progress(written, total);
        });
        // An empty table still gets one sheet, with its headings and a filter over them.
        if (!sheet)
            startSheet();
        closeSheet();
        check(book.close(), path);
    }

    QFile file(built);
    if (!file.open(QIODevice::ReadOnly))
        throw velmora::Error(cannotWriteMessage(path, file.errorString()));
    for (;;) {
        const QByteArray chunk = file.read(kCopyChunk);
        if (chunk.isEmpty())
            break;
        out.write(chunk);
    }
    // An empty read ends the loop both at end of file and on a read error; atEnd tells the two
    // apart.
    if (!file.atEnd())
        throw velmora::Error(cannotWriteMessage(path, file.errorString()));
    // Committed only once the whole copy has gone into the export file.
    out.commit();
    if (progress)
        progress(written, total);
}

} // namespace reports
