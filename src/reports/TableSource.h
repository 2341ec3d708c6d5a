#pragma once

#include <functional>
#include <QList>
#include <QString>
#include <QVariant>

namespace reports {

// How a column's cells are shown, and so how a file keeps them.
enum class ColumnKind {
    Text,
    Number,
    Date,      // a date-time shown as a date
    TimeOfDay, // a date-time shown as a time of day
    DateTime,  // a date-time shown as date and time
    Boolean,
    Duration, // a whole number of minutes shown as hours and minutes, the hours going on past 24
};

struct TableColumn
{
    QString caption;
    ColumnKind kind = ColumnKind::Text;
    int width = 64; // on screen, in pixels
};

// A table as the file writers read it: a name, the columns as displayed and the rows in their
// displayed order. Rows are handed over one at a time, so a writer never needs the whole table
// a second time in memory.
class TableSource
{
public:
    // One row's cells in column order: text (QString), a number (a duration's minutes), a date-time
    // (QDateTime, QDate or QTime), bool, or null for an empty cell. The list is only valid during the call.
    using RowVisitor = std::function<void(const QVariantList &cells)>;

    virtual ~TableSource() = default;

    // The document's name (title of the page, name of the sheet).
    virtual QString documentName() const = 0;
    virtual QList<TableColumn> columns() const = 0;
    virtual qint64 rowCount() const = 0;
    // Calls visit for every row, in order.
    virtual void forEachRow(const RowVisitor &visit) const = 0;
    // What a Boolean cell shows on screen (pages show it as text).
    virtual QString booleanText(bool value) const = 0;
};

// Rows written so far out of all of them: called every kProgressRows rows and once at the end, so
// the window can show progress and repaint.
using ExportProgress = std::function<void(qint64 written, qint64 total)>;
constexpr qint64 kProgressRows = 4096;

} // namespace reports
