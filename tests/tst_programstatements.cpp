// ctest-label: db
// Every statement the program sends passes the read-only check and, as sent, prepares on the
// embedded SQLite database; what the check lets through besides them runs as one statement.
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/SqlDialect.h"
#include "db/StatementCheck.h"
#include "support/AcsFixture.h"
#include "support/ProgramStatements.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// Runs against a real database: initTestCase opens one connection that every later slot reuses, so
// the slots depend on it having run first.
class TestProgramStatements : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void everyStatementPassesTheCheck_data();
    void everyStatementPassesTheCheck();
    void closingPartIsNotSent_data();
    void closingPartIsNotSent();
    void refusedStatementNeverReachesTheEngine();

private:
    // Declared before m_connection, so it is destroyed after the connection; the database file
    // lives in this environment's folder.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<db::Connection> m_connection;
};

void TestProgramStatements::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_connection = std::make_unique<db::Connection>();
    // Builds the fixture database file in the environment's folder with dialect.sql applied, and
    // hands the connection its path through an SQLite connection string.
    m_connection->setConnectionString(db::sqliteConnectionString(createAcsFixture(m_env->folder() + QStringLiteral("/acs.sqlite"), {QStringLiteral("dialect.sql")})));
    m_connection->open();
}

void TestProgramStatements::everyStatementPassesTheCheck_data()
{
    QTest::addColumn<QString>("statement");
    // One row per named program statement; its lines are joined with newlines so the check sees
    // the same multi-line text that is sent.
    for (const statements::Named &named : statements::all())
        QTest::newRow(qPrintable(named.name)) << named.lines.join(u'\n');
}

void TestProgramStatements::everyStatementPassesTheCheck()
{
    QFETCH(QString, statement);
    const db::CheckedStatement checked = db::checkStatement(statement);
    QVERIFY2(checked.allowed, qPrintable(checked.refusal));
    // Equal text means the check cut nothing, so no program statement depends on a closing
    // semicolon or trailing comment being dropped.
    QCOMPARE(checked.text, statement);
    QSqlQuery query(m_connection->database());
    // Only prepares, never runs, after translating to the SQLite dialect; on failure the engine's
    // own error text becomes the message.
    QVERIFY2(query.prepare(db::SqlDialect::toSqlite(checked.text)), qPrintable(query.lastError().text()));
}

void TestProgramStatements::closingPartIsNotSent_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("line comment") << "SELECT COUNT(*) AS n FROM Employee; -- all of them";
    QTest::newRow("block comment") << "SELECT COUNT(*) AS n FROM Employee; /* all */";
    QTest::newRow("two semicolons") << "SELECT COUNT(*) AS n FROM Employee;;";
}

void TestProgramStatements::closingPartIsNotSent()
{
    QFETCH(QString, statement);
    db::Query query(*m_connection);
    query.setSql({statement});
    query.open();
    QVERIFY(query.next());
    // Each variant must open and return the fixture's Employee count, 7, as a single statement.
    QCOMPARE(query.value(QStringLiteral("n")).toInt(), 7);
}

void TestProgramStatements::refusedStatementNeverReachesTheEngine()
{
    QSignalSpy errors(m_connection.get(), &db::Connection::error);
    db::Query query(*m_connection);
    // The two lines join into one statement: a common table expression whose main statement is
    // DELETE, which the check refuses.
    query.setSql({QStringLiteral("WITH c AS (SELECT 1 AS a)"), QStringLiteral("DELETE FROM Log")});
    QVERIFY_THROWS_EXCEPTION(db::DbError, query.open());
    // The refusal is reported exactly once through the connection's error signal, and its text
    // names the DELETE.
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().first().toString().contains(u"DELETE"));
    // A refused statement leaves the query closed.
    QVERIFY(!query.isActive());
}

QTEST_MAIN(TestProgramStatements)
#include "tst_programstatements.moc"
