/*
 * Holds log rows read from a query as a read-only table model and highlights the rows of one
 * chosen employee. load reads the whole answer into a local vector before a single model reset, so
 * views never see a partial list. Fields are found by name through the column table, whose order
 * must match the Column enum. setEmployeeId only repaints the backgrounds; the rows themselves
 * stay the same.
 */
#include "companions/CompanionModel.h"

#include "db/Query.h"

#include <array>
#include <QBrush>
#include <QColor>
#include <QLocale>
#include <QRegularExpression>

namespace companions {

namespace {

struct ColumnInfo
{
    const char *field;
    QString caption;
};

const std::array<ColumnInfo, CompanionModel::ColumnCount> &columns()
{
    // The entries follow the Column enum order, since Column indexes this table; EmployeeID has no
    // caption.
    static const std::array<ColumnInfo, CompanionModel::ColumnCount> table{{
        {"EmployeeID", QString()},
        {"DateTime", QStringLiteral("Дата, время")},
        {"Message", QStringLiteral("Событие")},
        {"fTurniket", QStringLiteral("Имя устройства")},
        {"Details", QStringLiteral("Детали")},
        {"FullName", QStringLiteral("ФИО")},
        {"fGroup", QStringLiteral("Подразделение")},
        {"fPosition", QStringLiteral("Должность")},
    }};
    return table;
}

// SQL Server gives a date-time, the embedded database its canonical text.
QDateTime toDateTime(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    const QString text = value.toString().trimmed();
    // The format with milliseconds is tried first, then the one without. A text that neither
    // parses gives an invalid date-time, which is shown as an empty text.
    for (const QString &format : {QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss")}) {
        const QDateTime parsed = QDateTime::fromString(text, format);
        if (parsed.isValid())
            return parsed;
    }
    return {};
}

// The locale's long time format carries the time zone, which the log does not.
QString timeFormatWithSeconds(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Removes a whole-word run of 't' together with the spaces before it, so "HH:mm:ss t" becomes
    // "HH:mm:ss".
    static const QRegularExpression kZone(QStringLiteral("\\s*\\bt+\\b"));
    format.remove(kZone);
    return format.trimmed();
}

} // namespace

CompanionModel::CompanionModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

void CompanionModel::load(db::Query &query)
{
    std::vector<Row> rows;
    int fields[ColumnCount];
    for (int c = 0; c < ColumnCount; ++c)
        fields[c] = query.fieldIndex(QLatin1String(columns()[std::size_t(c)].field));
    const int passField = query.fieldIndex(QStringLiteral("EmpLogID"));
    while (query.next()) {
        Row row;
        row.employeeId = query.value(fields[EmployeeID]).toString();
        row.employeePass = query.value(passField).toString();
        row.dateTime = toDateTime(query.value(fields[DateTime]));
        // Every column from Message onward is kept as text; this relies on those columns following
        // DateTime in the enum.
        for (int c = Message; c < ColumnCount; ++c)
            row.texts[c] = query.value(fields[c]).toString();
        rows.push_back(std::move(row));
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void CompanionModel::clear()
{
    // No reset when already empty, which spares views a needless refresh.
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void CompanionModel::setEmployeeId(const QString &employeeId)
{
    if (employeeId == m_employeeId)
        return;
    m_employeeId = employeeId;
    // Only the background role changes, across the whole grid, so views repaint the highlight
    // without reloading the texts.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::BackgroundRole});
}

bool CompanionModel::isOwnRow(int row) const
{
    // Both engines give GUIDs as upper-case text in braces (db::Query), so the texts compare as they are.
    return row >= 0 && row < rowCount() && !m_employeeId.isEmpty() &&
           m_rows[std::size_t(row)].employeeId == m_employeeId;
}

QString CompanionModel::employeePass(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[std::size_t(row)].employeePass : QString();
}

QVariant CompanionModel::value(int row, Column column) const
{
    // Out-of-range rows or columns give a null variant.
    if (row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount)
        return {};
    const Row &r = m_rows[std::size_t(row)];
    switch (column) {
    case EmployeeID:
        return r.employeeId;
    case DateTime:
        return r.dateTime;
    default:
        return r.texts[column];
    }
}

QString CompanionModel::fieldName(Column column)
{
    return QLatin1String(columns()[std::size_t(column)].field);
}

QString CompanionModel::caption(Column column)
{
    return columns()[std::size_t(column)].caption;
}

QString CompanionModel::dateTimeText(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    const QLocale locale;
    // The date in the locale's short format, then the time with seconds and without a time zone.
    return locale.toString(value.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(value.time(), timeFormatWithSeconds(locale));
}

int CompanionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CompanionModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CompanionModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto column = Column(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const QVariant v = value(index.row(), column);
        return column == DateTime ? dateTimeText(v.toDateTime()) : v.toString();
    }
    case Qt::BackgroundRole:
        // Rows of the chosen employee get a yellow background.
        return isOwnRow(index.row()) ? QVariant(QBrush(QColor(255, 255, 0))) : QVariant();
    default:
        return {};
    }
}

QVariant CompanionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the display role has a value, so the headers show no tooltip.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return caption(Column(section));
}

} // namespace companions
