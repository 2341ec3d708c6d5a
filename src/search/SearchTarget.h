#pragma once

class QDate;

namespace db {
class Connection;
class Query;
} // namespace db

namespace search {

// What a search fills: the main window's result table and employee card. The search dialog
// works through this interface only, so it needs neither the main window nor the table's widgets.
class SearchTarget
{
public:
    virtual ~SearchTarget();

    virtual db::Connection &connection() = 0;

    // The browser reset: empties the card, the quick filter box and the result table.
    virtual void Sbros() = 0;

    // Shows the five event columns and offers them in the column chooser, or hides and withdraws them.
    virtual void setEventColumnsShown(bool shown) = 0;
    // Copies the days of an events-mode search into the event list's date boxes.
    virtual void setEventDates(const QDate &from, const QDate &to) = 0;

    // Appends every row of the opened answer to the result table, record indexes counting from 0,
    // with the filter row hidden and repainting suspended while loading; both come back whatever
    // happens. An error propagates; the records appended before it stay.
    virtual void loadRecords(db::Query &answer) = 0;

    virtual int recordCount() const = 0;
    virtual int displayedRowCount() const = 0;
    // Focuses a displayed row by row index without running the focus hook.
    virtual void focusRow(int row) = 0;
    // Fills the card from a displayed row.
    virtual void OpenTabRecord(int row) = 0;
};

} // namespace search
