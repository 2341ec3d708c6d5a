// ctest-label: core
// What db::Query decides before a statement reaches the engine, and how it hands back GUIDs.
#include "db/Query.h"

#include <QTest>
#include <QUuid>

class TestQuery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void onlyReadingStatementsPass_data();
    void onlyReadingStatementsPass();
    void parameterNames_data();
    void parameterNames();
    void guidsComeBackUpperCaseInBraces_data();
    void guidsComeBackUpperCaseInBraces();
};

void TestQuery::onlyReadingStatementsPass_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("select") << "SELECT 1" << true;
    QTest::newRow("lower case, leading blanks") << "  \n select * from Log" << true;
    QTest::newRow("with") << "WITH x AS (SELECT 1) SELECT * FROM x" << true;
    QTest::newRow("after comments") << "-- list\n/* all */ SELECT 1" << true;
    QTest::newRow("one trailing semicolon") << "SELECT 1;  " << true;
    QTest::newRow("semicolon inside a literal") << "SELECT 'a;DELETE FROM Log' AS x" << true;
    QTest::newRow("semicolon inside a comment") << "SELECT 1 -- ; DROP TABLE Log" << true;
    QTest::newRow("insert") << "INSERT INTO Log (_id) VALUES (1)" << false;
    QTest::newRow("update behind a comment") << "/* SELECT */ UPDATE Employee SET IsLocked = 1" << false;
    QTest::newRow("second statement") << "SELECT 1; DELETE FROM Employee" << false;
    QTest::newRow("execute") << "EXEC sp_who" << false;
    QTest::newRow("select into") << "SELECTX 1" << false;
    QTest::newRow("empty") << "" << false;
}

void TestQuery::onlyReadingStatementsPass()
{
    QFETCH(QString, statement);
    QFETCH(bool, allowed);
    QCOMPARE(db::Query::isReadOnlyStatement(statement), allowed);
}

void TestQuery::parameterNames_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("in order, once each, any case")
        << "WHERE a = :EmployeeID AND b BETWEEN :S_DATE AND :PO_DATE AND c = :employeeid"
        << QStringList{"EmployeeID", "S_DATE", "PO_DATE"};
    QTest::newRow("not inside literals or comments")
        << "SELECT '10:00' AS t, :X -- :Y\n/* :Z */" << QStringList{"X"};
    QTest::newRow("no double colons") << "SELECT a::text, :Ok1" << QStringList{"Ok1"};
    QTest::newRow("none") << "SELECT 1" << QStringList{};
}

void TestQuery::parameterNames()
{
    QFETCH(QString, statement);
    QFETCH(QStringList, names);
    QCOMPARE(db::Query::parameterNames(statement), names);
}

void TestQuery::guidsComeBackUpperCaseInBraces_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    const QString canonical = QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}");
    QTest::newRow("bare lower case") << QVariant(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"))
                                     << QVariant(canonical);
    QTest::newRow("braced mixed case") << QVariant(QStringLiteral("{0f8fad5b-D9CB-469f-a165-70867728950E}"))
                                       << QVariant(canonical);
    QTest::newRow("already canonical") << QVariant(canonical) << QVariant(canonical);
    QTest::newRow("uuid value") << QVariant(QUuid(canonical)) << QVariant(canonical);
    QTest::newRow("36 characters, not a GUID") << QVariant(QStringLiteral("Турникет 1 (вход), главная проходная"))
                                               << QVariant(QStringLiteral("Турникет 1 (вход), главная проходная"));
    QTest::newRow("dash misplaced") << QVariant(QStringLiteral("0f8fad5bd-9cb-469f-a165-70867728950e"))
                                    << QVariant(QStringLiteral("0f8fad5bd-9cb-469f-a165-70867728950e"));
    QTest::newRow("number") << QVariant(5000000001LL) << QVariant(5000000001LL);
    QTest::newRow("null") << QVariant() << QVariant();
}

void TestQuery::guidsComeBackUpperCaseInBraces()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    QCOMPARE(db::Query::normalizeGuid(value), expected);
}

QTEST_MAIN(TestQuery)
#include "tst_query.moc"
