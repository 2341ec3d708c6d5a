// Export of a grid as displayed to a file in the program's folder, opened with the application the
// system associates with its type.
#include "main/UMain.h"

#include "app/Paths.h"
#include "app/Shell.h"
#include "app/WaitText.h"
#include "main/PersonsExportSource.h"
#include "main/StatusProgress.h"
#include "reports/HtmlTableWriter.h"
#include "reports/XlsWriter.h"
#include "reports/XlsxWriter.h"

#include <QAction>
#include <QDir>
#include <QUrl>

namespace {

// Title passed to app::runAction for every export, whatever its kind.
const QString kTitleExport = QStringLiteral("Экспорт!");

// One export format: the value carried in an export action's data, the name used both as the
// file's base name and as the table's document name, the file suffix, and the writer that produces
// the file.
struct ExportKind
{
    quint8 kind;
    const char *documentName;
    const char *suffix;
    void (*write)(const reports::TableSource &, const QString &, const reports::ExportProgress &);
};

void writeHtml(const reports::TableSource &source, const QString &path, const reports::ExportProgress &progress)
{
    reports::HtmlTableWriter::write(source, path, progress);
}

// Searched by exportKind. Both Excel entries share the name "Excel" and differ only in suffix and
// writer, so an .xls export and an .xlsx export write different files. A kind missing here makes
// GridExportLinks return without writing anything.
const ExportKind kKinds[] = {
    {TFMain::kExportExcel, "Excel", ".xls", &reports::XlsWriter::write},
    {TFMain::kExportHtml, "HTML", ".html", &writeHtml},
    {TFMain::kExportXlsx, "Excel", ".xlsx", &reports::XlsxWriter::write},
};

// A grid's table under the name of the file it goes to.
class NamedTable : public reports::TableSource
{
public:
    // Keeps only a reference to the wrapped table. In GridExportLinks it lives inside the
    // runAction lambda, while the caller's table outlives the whole call.
    NamedTable(const reports::TableSource &table, const QString &name)
        : m_table(table)
        , m_name(name)
    {
    }
    // Only the document name is replaced; every other query is forwarded to the wrapped table.
    QString documentName() const override { return m_name; }
    QList<reports::TableColumn> columns() const override { return m_table.columns(); }
    qint64 rowCount() const override { return m_table.rowCount(); }
    void forEachRow(const RowVisitor &visit) const override { m_table.forEachRow(visit); }
    QString booleanText(bool value) const override { return m_table.booleanText(value); }

private:
    const reports::TableSource &m_table;
    QString m_name;
};

// Linear search that returns the first entry whose kind matches, or nullptr for an unknown value.
const ExportKind *exportKind(quint8 kind)
{
    for (const ExportKind &k : kKinds) {
        if (k.kind == kind)
            return &k;
    }
    return nullptr;
}

} // namespace

void TFMain::dxBarButExpEHClick()
{
    // Called other than through an action's signal, sender() is not a QAction and the click does
    // nothing.
    const auto *item = qobject_cast<QAction *>(sender());
    if (!item)
        return;
    // Reads the kind that createToolbar stored in the action's data. A value that matches no entry
    // makes GridExportLinks return without writing.
    const quint8 kind = quint8(item->data().toUInt());
    GridExportLinks(kind, mainwindow::PersonsExportSource(*cxGrid1TabPersons));
}

void TFMain::GridExportLinks(quint8 aValues, const reports::TableSource &aGrid)
{
    const ExportKind *kind = exportKind(aValues);
    if (!kind)
        return;
    // The name is fixed per kind, so each export overwrites the last one of its kind. For example,
    // every xlsx export writes Excel.xlsx in the application folder.
    const QString file = QDir(app::Paths::applicationFolder())
                             .filePath(QLatin1String(kind->documentName) + QLatin1String(kind->suffix));
    // The file is handed to the shell only when runAction reports that the write went through.
    const bool written = app::runAction(
        this, kTitleExport, QStringLiteral("Ждите, идет экспорт таблицы..."),
        [&] {
            mainwindow::StatusProgress progress(statusProgressPanel);
            const NamedTable table(aGrid, QLatin1String(kind->documentName));
            // The writer reports rows done against the total, and the status-bar progress panel
            // tracks them while the write runs.
            kind->write(table, file, [&](qint64 done, qint64 total) { progress.update(done, total); });
        },
        app::Repaint::Yes);
    // Whether the shell found an application for the file is not the program's concern.
    if (written)
        app::Shell::open(QUrl::fromLocalFile(file));
}
