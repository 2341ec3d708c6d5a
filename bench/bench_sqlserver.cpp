// Measures the SQL Server path against the embedded database on the same ACS file: an events-mode
// search of every event read and loaded into the result table, once straight from SQLite and once
// through Qt's ODBC plugin, FreeTDS and velmora-tdsd; the server's own share (the engine producing
// the same rows with no wire) apart; and the employee card over the wire, in requests and time.
#include "EveryEventSearch.h"
#include "MedianTime.h"
#include "app/Paths.h"
#include "app/TabControl.h"
#include "browser/CardRecordById.h"
#include "browser/EmployeeCard.h"
#include "browser/PersonsGrid.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Query.h"
#include "search/SearchStatement.h"
#include "support/TdsServer.h"

#include "Engine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

namespace {

QTextStream out(stdout);

// The target is optional, and rows without it end after the figure.
void row(const QString &what, const QString &figure, const QString &target = {})
{
    out << qSetFieldWidth(62) << Qt::left << what << qSetFieldWidth(14) << Qt::right << figure << qSetFieldWidth(0)
        << "   " << target << Qt::endl;
}

QString ms(qint64 nsecs)
{
    return QString::number(double(nsecs) / 1e6, 'f', 1) + QStringLiteral(" ms");
}

// Every field of every row of the answer, as the floor of any reader.
qint64 readAll(db::Connection &connection, const search::SearchStatement &statement)
{
    db::Query query(connection);
    statement.bindTo(query);
    query.open();
    const int fields = int(query.fieldNames().size());
    qint64 rows = 0;
    while (query.next()) {
        for (int i = 0; i < fields; ++i)
            query.value(i);
        ++rows;
    }
    return rows;
}

// Returns what loadRecords returns, which medianRun records as the run's row count, printed as
// records.
qint64 loadIntoTable(db::Connection &connection, const search::SearchStatement &statement,
                     browser::PersonsGrid &grid)
{
    grid.clearRecords();
    db::Query query(connection);
    statement.bindTo(query);
    query.open();
    return grid.loadRecords(query, [](int) { QApplication::processEvents(); });
}

// The answer as the engine produces it for the wire, with nothing sent: the server's own time.
class CountingSink : public tdsd::ResultSink
{
public:
    // The number of rows the engine produced, counted without keeping any values.
    qint64 rows = 0;
    // The message of the last error reported. It stays empty when the statement succeeded, and
    // main prints it in place of the row count.
    QString failure;

    void columns(const QList<tdsd::Column> &) override {}
    bool row(const QList<tdsd::SqlValue> &) override
    {
        ++rows;
        return true;
    }
    void statementDone(std::optional<qint64>, bool) override {}
    void error(const tdsd::ServerError &error) override { failure = error.message; }
    void info(int, const QString &) override {}
    void databaseChanged(const QString &, const QString &) override {}
    void returnValue(const tdsd::RpcParam &) override {}
    void returnStatus(int) override {}
};

// The statement as the driver sends it: each :NAME as @Pn in order, the values typed, through
// sp_executesql.
tdsd::RpcCall asExecuteSql(const search::SearchStatement &statement)
{
    QString text = statement.lines().join(u'\n');
    // Matches a colon followed by an identifier. It is static, so it is compiled once.
    static const QRegularExpression parameter(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    QList<tdsd::RpcParam> values;
    QStringList declarations;
    QString sent;
    qsizetype from = 0;
    // Each match in turn copies the text since the previous match and then the next @Pn. For
    // example, "a = :FROM AND b = :TO" becomes "a = @P1 AND b = @P2". A name that appears twice
    // gets two parameters.
    for (auto it = parameter.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        QVariant value;
        // Names compare case-insensitively, and when several parameters match, the last one wins.
        // With no match the value stays an invalid QVariant and falls to the nvarchar branch as an
        // empty string.
        for (const search::SearchParameter &p : statement.parameters()) {
            if (p.name.compare(name, Qt::CaseInsensitive) == 0)
                value = p.value;
        }
        tdsd::RpcParam param;
        param.name = QStringLiteral("@P%1").arg(values.size() + 1);
        // The declared SQL type follows the value's type: bool to bit, int and long long to int,
        // date-time to datetime2, and anything else to nvarchar(4000).
        switch (value.typeId()) {
        case QMetaType::Bool:
            param.type = tdsd::SqlType::Bit;
            param.value = value.toBool();
            declarations << param.name + QStringLiteral(" bit");
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
            param.type = tdsd::SqlType::Int;
            param.value = value.toLongLong();
            declarations << param.name + QStringLiteral(" int");
            break;
        case QMetaType::QDateTime:
            param.type = tdsd::SqlType::DateTime2;
            param.value = value.toDateTime();
            declarations << param.name + QStringLiteral(" datetime2");
            break;
        default:
            param.type = tdsd::SqlType::NVarChar;
            param.length = 4000;
            param.value = value.toString();
            declarations << param.name + QStringLiteral(" nvarchar(4000)");
        }
        values << param;
        sent += text.mid(from, match.capturedStart() - from) + param.name;
        from = match.capturedEnd();
    }
    // The text after the last parameter, or all of it when there is none.
    sent += text.mid(from);

    tdsd::RpcCall call;
    call.procId = 10;
    tdsd::RpcParam stmt;
    stmt.type = tdsd::SqlType::NVarChar;
    stmt.length = tdsd::kMaxLength;
    stmt.value = sent;
    // A copy of the statement parameter, so the declaration list gets the same type and maximum
    // length.
    tdsd::RpcParam params = stmt;
    params.value = declarations.join(u',');
    // The statement text goes first, then the declaration list, then the values in @P order, as
    // sp_executesql takes them.
    call.params << stmt << params << values;
    return call;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_sqlserver ACS-DATABASE-FILE [REPEAT]\n");
        return 2;
    }
    const QFileInfo file(QString::fromLocal8Bit(argv[1]));
    // As with the count, anything below 1 or non-numeric is raised to 1.
    const int repeat = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 3;
    QTemporaryDir folder;
    app::Paths::setApplicationFolder(folder.path());

    TdsServer::Options options;
    options.databaseFile = file.absoluteFilePath();
    options.extraArguments << QStringLiteral("--capture") << folder.filePath(QStringLiteral("capture.txt"));
    TdsServer server(options);
    QString problem;
    // On failure the server's problem text is printed and the program exits with status 1 before
    // any measurement.
    if (!server.start(&problem)) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }

    db::Connection direct;
    direct.setConnectionString(db::sqliteConnectionString(file.absoluteFilePath()));
    direct.open();
    db::Connection wire;
    wire.setConnectionString(server.connectionString());
    wire.open();

    const search::SearchStatement statement = bench::everyEventSearch();
    browser::PersonsGrid grid;
    grid.resize(1000, 600);

    // This untimed read warms the cache, so the first direct sample does not pay for cold disk
    // reads.
    readAll(direct, statement); // warms the page cache
    const bench::MedianRun directRead = bench::medianRun(repeat, [&] { return readAll(direct, statement); });
    const bench::MedianRun wireRead = bench::medianRun(repeat, [&] { return readAll(wire, statement); });
    const bench::MedianRun directLoad =
        bench::medianRun(repeat, [&] { return loadIntoTable(direct, statement, grid); });
    // The same grid serves both loads, and loadIntoTable empties it each time.
    const bench::MedianRun wireLoad = bench::medianRun(repeat, [&] { return loadIntoTable(wire, statement, grid); });

    tdsd::Engine::Options engineOptions;
    engineOptions.databaseFile = file.absoluteFilePath();
    // A separate in-process engine on the same file runs the statement with no driver and no
    // socket.
    tdsd::Engine engine(engineOptions);
    if (!engine.open(&problem)) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    const tdsd::RpcCall call = asExecuteSql(statement);
    QString engineFailure;
    const bench::MedianRun serverOwn = bench::medianRun(repeat, [&] {
        // A fresh sink for each run starts the count at zero. engineFailure keeps only the last
        // run's message.
        CountingSink sink;
        engine.runRpc(call, sink);
        engineFailure = sink.failure;
        return sink.rows;
    });

    out << "database: " << file.fileName() << " (" << file.size() / (1024 * 1024) << " MiB), " << directRead.rows
        << " events; median of " << repeat << Qt::endl
        << Qt::endl;
    row(QStringLiteral("events search, every field read, SQLite directly"), ms(directRead.nsecs));
    row(QStringLiteral("events search, every field read, ODBC + FreeTDS + velmora-tdsd"), ms(wireRead.nsecs),
        QStringLiteral("%1x the direct read (target 2x); %2 rows")
            .arg(double(wireRead.nsecs) / double(directRead.nsecs), 0, 'f', 2)
            .arg(wireRead.rows));
    row(QStringLiteral("  of which the server's engine, nothing sent"), ms(serverOwn.nsecs),
        engineFailure.isEmpty() ? QStringLiteral("%1 rows").arg(serverOwn.rows) : engineFailure);
    // Medians subtracted, so this is an estimate: a 900 ms wire read with 300 ms in the engine
    // leaves 600 ms.
    row(QStringLiteral("  of which the driver and the wire"), ms(wireRead.nsecs - serverOwn.nsecs));
    row(QStringLiteral("events search loaded into the table, SQLite directly"), ms(directLoad.nsecs));
    row(QStringLiteral("events search loaded into the table, over the wire"), ms(wireLoad.nsecs),
        QStringLiteral("%1x (target 2x); %2 records")
            .arg(double(wireLoad.nsecs) / double(directLoad.nsecs), 0, 'f', 2)
            .arg(wireLoad.rows));

    // The card of a few employees over the wire: requests the server received and time per card.
    app::TabControl tabs({QStringLiteral("Фото"), QStringLiteral("Паспорт")});
    browser::EmployeeCard card(wire, &tabs);
    QStringList ids;
    {
        db::Query query(wire);
        // TOP is SQL Server syntax, sent over the wire connection, and yields at most 200
        // employees that are not removed.
        query.setSql({QStringLiteral("SELECT TOP 200 _id FROM Employee WHERE IsRemoved = 0 ORDER BY LastName")});
        query.open();
        while (query.next())
            ids << query.string(QStringLiteral("_id"));
    }
    QList<browser::CardRecord> records;
    for (const QString &id : ids) {
        // Ids without a card record are skipped, so records can be fewer than ids.
        if (const std::optional<browser::CardRecord> record = browser::CardRecordById::load(wire, id))
            records << *record;
    }
    int mostRequests = 0;
    QList<qint64> times;
    for (const browser::CardRecord &record : records) {
        // The server's request counter is read around each fill, so the difference is the requests
        // that one card caused. The largest such difference is kept.
        const int before = server.requestsReceived();
        QElapsedTimer timer;
        timer.start();
        card.fill(record);
        times << timer.nsecsElapsed();
        mostRequests = std::max(mostRequests, server.requestsReceived() - before);
    }
    std::sort(times.begin(), times.end());
    // With no records there are no times, and the card row is left out.
    if (!times.isEmpty()) {
        // The upper middle of the sorted times: 5 cards give index 2.
        row(QStringLiteral("employee card over the wire, median of %1").arg(times.size()), ms(times[times.size() / 2]),
            QStringLiteral("at most %1 requests per card (target 4)").arg(mostRequests));
    }
    return 0;
}
