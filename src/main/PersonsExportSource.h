#pragma once

#include "reports/TableSource.h"

namespace browser {
class PersonsGrid;
}

namespace mainwindow {

// The result table as displayed, for the file writers: the visible columns in their current order
// and the displayed rows in their current order; "№" numbers the rows as on screen.
class PersonsExportSource : public reports::TableSource
{
public:
    explicit PersonsExportSource(const browser::PersonsGrid &grid);

    // The export names the document after its file.
    QString documentName() const override { return {}; }
    QList<reports::TableColumn> columns() const override;
    qint64 rowCount() const override;
    void forEachRow(const RowVisitor &visit) const override;
    QString booleanText(bool value) const override;

private:
    const browser::PersonsGrid &m_grid;
};

} // namespace mainwindow
