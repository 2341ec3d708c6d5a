/*
 * Keeps each department name with a check flag, exposed as a two-column table model, plus a proxy
 * that filters rows by a LIKE-style pattern on the name column. Every change to a check goes
 * through setChecked, which signals only the check cell and only when the flag really changes.
 * checkedList joins the checked names between bars.
 */
#include "search/DepartmentList.h"

namespace search {

DepartmentList::DepartmentList(QObject *parent)
    : QAbstractTableModel(parent)
{}

void DepartmentList::setNames(const QStringList &names)
{
    // Resetting the model makes attached views and proxies drop their old rows.
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(names.size());
    for (const QString &name : names)
        m_rows.append({false, name});
    endResetModel();
}

void DepartmentList::setChecked(int row, bool checked)
{
    // row must be a valid list row, since it is not range-checked; an unchanged flag emits
    // nothing.
    if (m_rows[row].checked == checked)
        return;
    m_rows[row].checked = checked;
    const QModelIndex cell = index(row, ColCheck);
    Q_EMIT dataChanged(cell, cell, {Qt::CheckStateRole});
}

void DepartmentList::clearChecks()
{
    for (int row = 0; row < m_rows.size(); ++row)
        setChecked(row, false);
}

QString DepartmentList::checkedList() const
{
    // The list starts with a bar, so no checks give "|", and A and C checked give "|A|C|".
    QString list(u'|');
    for (const Row &row : m_rows) {
        if (row.checked)
            list += row.name + u'|';
    }
    return list;
}

int DepartmentList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DepartmentList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DepartmentList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Row &row = m_rows.at(index.row());
    if (index.column() == ColCheck && role == Qt::CheckStateRole)
        return row.checked ? Qt::Checked : Qt::Unchecked;
    if (index.column() == ColName && (role == Qt::DisplayRole || role == Qt::EditRole))
        return row.name;
    return {};
}

bool DepartmentList::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || index.column() != ColCheck
        || role != Qt::CheckStateRole)
        return false;
    // Any state other than Checked, including PartiallyChecked, clears the flag.
    setChecked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

Qt::ItemFlags DepartmentList::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    // Only the check column is user-checkable; the name column can be selected but not edited.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == ColCheck)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant DepartmentList::headerData(int, Qt::Orientation, int) const
{
    return {};
}

DepartmentFilter::DepartmentFilter(QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_pattern(likePattern(QString()))
{}

// Turns the text into a regular expression: "a%b_" becomes ".*", "a", ".*", "b", ".", then ".*",
// anchored to the whole name.
QRegularExpression DepartmentFilter::likePattern(const QString &typed)
{
    // Literal runs are escaped whole, so a character outside the BMP stays one character.
    QString expression = QStringLiteral(".*");
    QString literal;
    for (const QChar c : typed) {
        if (c != u'%' && c != u'_') {
            literal += c;
            continue;
        }
        expression += QRegularExpression::escape(literal) + (c == u'%' ? QStringLiteral(".*") : QStringLiteral("."));
        literal.clear();
    }
    expression += QRegularExpression::escape(literal) + QStringLiteral(".*");
    // DotMatchesEverythingOption lets % and _ match line breaks too, and the match ignores letter
    // case.
    return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption
                                  | QRegularExpression::UseUnicodePropertiesOption);
}

void DepartmentFilter::setText(const QString &typed)
{
    m_pattern = likePattern(typed);
    // invalidateFilter makes the proxy run filterAcceptsRow again for every row.
    invalidateFilter();
}

bool DepartmentFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex name = sourceModel()->index(sourceRow, DepartmentList::ColName, sourceParent);
    // Tests the name column's display text against the whole-string pattern.
    return m_pattern.match(name.data().toString()).hasMatch();
}

} // namespace search
