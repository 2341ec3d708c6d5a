/*
 * Copies the rows of a db::Query into memory, one list of cells per row, with the cell order fixed
 * by the column list given at construction. load reads the query to its end and then swaps the
 * rows in under a single model reset, so a view sees the new rows all at once. data formats each
 * cell through displayText according to its column's kind. value hands raw cells to other code
 * such as joinedNames, which finds a column by field name first.
 */
#include "browser/CardListModel.h"

#include "db/Query.h"

#include <QDateTime>
#include <QLocale>

namespace browser {

namespace {

// Native QDateTime and QDate values pass straight through. Text is tried against the formats in
// order, and the first valid parse wins: text without milliseconds fails the first format and
// matches the second, and a bare date matches only the last, giving midnight. Text matching no
// format gives an invalid QDateTime, and displayText then shows the raw text.
QDateTime toDateTime(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    // A QDate becomes the start of its day, so displayText shows it as a date alone.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    // The embedded database keeps date-times as canonical text.
    const QString text = value.toString().trimmed();
    for (const QString &format : {QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                                  QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
                                  QStringLiteral("yyyy-MM-dd")}) {
        const QDateTime parsed = QDateTime::fromString(text, format);
        if (parsed.isValid())
            return parsed;
    }
    return {};
}

} // namespace

CardListModel::CardListModel(const QList<CardListColumn> &columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(columns)
{}

void CardListModel::load(db::Query &query)
{
    // All rows are gathered before the reset begins, so while the query is being read the model
    // keeps its old rows and views are never left inside a reset.
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        row.reserve(m_columns.size());
        // Cell i of a row belongs to m_columns[i]; value, data and columnOf all rely on this
        // position match.
        for (const CardListColumn &column : std::as_const(m_columns))
            row << query.value(column.field);
        rows << row;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void CardListModel::clear()
{
    // An empty model skips the reset, so views are not told about a change that did not happen.
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QVariant CardListModel::value(int row, int column) const
{
    // Out-of-range positions give a null variant, including the column -1 that columnOf returns
    // for an unknown field.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return {};
    return m_rows[row][column];
}

int CardListModel::columnOf(const QString &field) const
{
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        // The field name is matched case-insensitively and the first match wins, so "name" finds a
        // column declared "NAME".
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

int CardListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no rows or columns beneath it.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CardListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant CardListModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid indices and indices that have a parent.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QVariant &cell = m_rows[index.row()][index.column()];
    switch (role) {
    case Qt::DisplayRole:
    // The tooltip carries the same formatted text, so a cell cut off in the grid can still be read
    // in full.
    case Qt::ToolTipRole:
        return displayText(cell, m_columns[index.column()].kind);
    case Qt::TextAlignmentRole:
        if (m_columns[index.column()].kind == CardListColumn::Integer)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant CardListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers, roles other than display and out-of-range sections are left to the base
    // class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_columns[section].caption;
}

QString CardListModel::displayText(const QVariant &value, CardListColumn::Kind kind)
{
    // A null cell shows as empty whatever its column kind.
    if (value.isNull())
        return {};
    switch (kind) {
    case CardListColumn::DateTime: {
        const QDateTime moment = toDateTime(value);
        if (!moment.isValid())
            return value.toString();
        const QLocale locale = QLocale::system();
        // A midnight time shows the date alone, which covers every QDate cell and every bare-date
        // text.
        if (moment.time() == QTime(0, 0))
            return locale.toString(moment.date(), QLocale::ShortFormat);
        return locale.toString(moment, QLocale::ShortFormat);
    }
    case CardListColumn::Integer: {
        bool ok = false;
        // Integer columns print a whole number; a cell that does not convert keeps its raw text.
        const qlonglong number = value.toLongLong(&ok);
        return ok ? QString::number(number) : value.toString();
    }
    case CardListColumn::Text:
        break;
    }
    return value.toString();
}

// Each row's value is followed by ", ": two rows A and B give "A, B, ", and no rows give an empty
// text. An unknown field makes every cell null, so the result is one ", " per row.
QString joinedNames(const CardListModel &model, const QString &field)
{
    const int column = model.columnOf(field);
    QString text;
    for (int row = 0; row < model.rowCount(); ++row)
        text += model.value(row, column).toString() + QStringLiteral(", ");
    return text;
}

} // namespace browser
