#pragma once

// SQLite's plan of a statement as the program sends it (through the T-SQL dialect), for benchmarks to
// print beside their figures.

#include "db/Connection.h"
#include "db/SqlDialect.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringList>
#include <QTextStream>

#include <sqlite3.h>

namespace bench {

// One line per step of the plan, indented by its depth.
inline void printQueryPlan(QTextStream &out, db::Connection &connection, const QStringList &lines)
{
    auto *handle = *static_cast<sqlite3 **>(connection.database().driver()->handle().data());
    const QByteArray sql = "EXPLAIN QUERY PLAN " + db::SqlDialect::toSqlite(lines.join(u'\n')).toUtf8();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
        out << "  (no plan: " << sqlite3_errmsg(handle) << ")" << Qt::endl;
        return;
    }
    QHash<int, int> depth;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const int id = sqlite3_column_int(statement, 0);
        depth[id] = depth.value(sqlite3_column_int(statement, 1)) + 1;
        out << "  " << QString(2 * depth[id], u' ')
            << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 3))) << Qt::endl;
    }
    sqlite3_finalize(statement);
}

} // namespace bench
