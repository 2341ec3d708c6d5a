// Measures opening the employee card on an ACS database file: the card of each of a few hundred
// employees filled from its result-table cells, with the statements each fill sends counted.
#include "app/TabControl.h"
#include "browser/CardRecord.h"
#include "browser/EmployeeCard.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Query.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QTextStream>
#include <algorithm>

#include <sqlite3.h>

namespace {

// Shared by main's output; Qt::endl flushes each line.
QTextStream out(stdout);
// Counts statements on the connection. main resets it before each card, so it holds one fill's
// count.
int statements = 0;

// Trace callback registered for SQLITE_TRACE_STMT. It only bumps the counter, once per statement
// as it starts.
int countStatement(unsigned, void *, void *, void *)
{
    ++statements;
    return 0;
}

// Reads up to count employees not marked removed, ordered by last name, with the group fields the
// card record carries.
QList<browser::CardRecord> employees(db::Connection &connection, int count)
{
    db::Query query(connection);
    query.setSql({QStringLiteral("SELECT e1._id, e1.LastName, e1.IsAccessLevelsInherited, e1.EmployeeGroupID, "
                                 "eg1.ParentID, eg1.IsAccessLevelsInherited AS GroupInherits FROM Employee e1 "),
                  QStringLiteral("INNER JOIN EmployeeGroup eg1 ON e1.EmployeeGroupID = eg1._id "),
                  QStringLiteral("WHERE e1.IsRemoved = 0 ORDER BY e1.LastName")});
    query.open();
    QList<browser::CardRecord> records;
    // next() is tested first, so once count records are held one more row has already been stepped
    // before the loop stops.
    while (query.next() && records.size() < count) {
        browser::CardRecord r;
        r.id = query.string(QStringLiteral("_id"));
        r.lastName = query.string(QStringLiteral("LastName"));
        r.accLevInherit = query.value(QStringLiteral("IsAccessLevelsInherited"));
        r.groupAccLevInherit = query.value(QStringLiteral("GroupInherits"));
        r.empGroupId = query.string(QStringLiteral("EmployeeGroupID"));
        r.parentId = query.value(QStringLiteral("ParentID"));
        records << r;
    }
    return records;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        out << "usage: bench_card DATABASE.sqlite" << Qt::endl;
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    db::Connection connection;
    connection.setConnectionString(db::sqliteConnectionString(file));
    connection.open();
    // Qt's SQLite driver hands out its sqlite3* inside a QVariant; the cast reads the pointer
    // stored there.
    auto *handle = *static_cast<sqlite3 **>(connection.database().driver()->handle().data());
    // Every statement on this connection is counted from here on, including the employee list. The
    // per-card reset keeps that out of each card's count.
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, countStatement, nullptr);

    app::TabControl tabs({QStringLiteral("Фото"), QStringLiteral("Паспорт")});
    // One card is filled again for every record, as a card is reused when the selection changes.
    browser::EmployeeCard card(connection, &tabs);
    const QList<browser::CardRecord> records = employees(connection, 300);

    QList<qint64> times;
    int mostStatements = 0;
    for (const browser::CardRecord &record : records) {
        statements = 0;
        QElapsedTimer timer;
        timer.start();
        card.fill(record);
        times << timer.nsecsElapsed();
        // Keeps the highest statement count over all cards.
        mostStatements = std::max(mostStatements, statements);
    }
    std::sort(times.begin(), times.end());
    // Picks by index int(q·(n−1)). With 300 times, the median is times[149], the 95th percentile
    // times[284] and the slowest times[299].
    const auto ms = [&](double q) { return QString::number(times[int(q * (times.size() - 1))] / 1e6, 'f', 2); };
    out << "== employee card, " << records.size() << " employees of " << file << Qt::endl
        << "opening a card: median " << ms(0.5) << " ms, 95th percentile " << ms(0.95) << " ms, slowest "
        << ms(1.0) << " ms; at most " << mostStatements << " statements per card" << Qt::endl;
    return 0;
}
