// ctest-label: core
// What db::Query decides before a statement reaches the engine, and how it hands back values.
#include "db/AnswerValue.h"
#include "db/Query.h"
#include "db/StatementCheck.h"

#include <QTest>
#include <QUuid>

// Needs no database: every slot calls a static helper or a free function on plain strings and
// variants.
class TestQuery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void onlyReadingStatementsPass_data();
    void onlyReadingStatementsPass();
    void closingPartIsNotSent_data();
    void closingPartIsNotSent();
    void refusalSaysWhy();
    void parameterNames_data();
    void parameterNames();
    void guidsComeBackUpperCaseInBraces_data();
    void guidsComeBackUpperCaseInBraces();
    void valuesComeBackInOneShape_data();
    void valuesComeBackInOneShape();
};

void TestQuery::onlyReadingStatementsPass_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("select") << "SELECT 1" << true;
    // Case and leading blanks or newlines do not hide the first keyword.
    QTest::newRow("lower case, leading blanks") << "  \n select * from Log" << true;
    QTest::newRow("with") << "WITH x AS (SELECT 1) SELECT * FROM x" << true;
    QTest::newRow("after comments") << "-- list\n/* all */ SELECT 1" << true;
    QTest::newRow("one trailing semicolon") << "SELECT 1;  " << true;
    // Semicolons inside a literal or a comment do not split the statement.
    QTest::newRow("semicolon inside a literal") << "SELECT 'a;DELETE FROM Log' AS x" << true;
    QTest::newRow("semicolon inside a comment") << "SELECT 1 -- ; DROP TABLE Log" << true;
    QTest::newRow("insert") << "INSERT INTO Log (_id) VALUES (1)" << false;
    // The SELECT inside the comment does not count; the first word outside comments is UPDATE.
    QTest::newRow("update behind a comment") << "/* SELECT */ UPDATE Employee SET IsLocked = 1" << false;
    QTest::newRow("second statement") << "SELECT 1; DELETE FROM Employee" << false;
    QTest::newRow("execute") << "EXEC sp_who" << false;
    // The keyword must end at a word boundary, so SELECTX is not SELECT.
    QTest::newRow("select into") << "SELECTX 1" << false;
    QTest::newRow("empty") << "" << false;

    // T-SQL block comments nest: the quote below is inside the comment, and DELETE outside any literal.
    QTest::newRow("nested comment hides no write") << "SELECT 1 /* /* */ ' */ ; DELETE FROM t --'" << false;
    QTest::newRow("nested comment") << "SELECT 1 /* a /* b */ DELETE */ AS x" << true;
    // A writing keyword after the SELECT is refused even with no semicolon between them.
    QTest::newRow("second statement without a semicolon") << "SELECT 1 DELETE FROM t" << false;
    // A WITH clause is allowed only when its main statement reads.
    QTest::newRow("common table expression feeding a delete") << "WITH c AS (SELECT 1 AS a) DELETE FROM t" << false;
    QTest::newRow("select into") << "SELECT * INTO t2 FROM t" << false;
    QTest::newRow("exec after a select") << "select 1 exec('drop table t')" << false;
    QTest::newRow("waitfor") << "SELECT 1 WAITFOR DELAY '01:00'" << false;
    QTest::newRow("set in lower case") << "SELECT 1 set rowcount 0" << false;
    QTest::newRow("openrowset") << "SELECT * FROM OPENROWSET('SQLNCLI', 'x', 'SELECT 1')" << false;
    // The server reads 0x as an empty binary and 1e as a float, so the word after them is a keyword.
    QTest::newRow("keyword glued to a binary") << "SELECT 0xKILL 52" << false;
    QTest::newRow("keyword glued to an exponent") << "SELECT 1eTRUNCATE TABLE t" << false;
    QTest::newRow("keyword glued to a signed exponent") << "SELECT 1e+SHUTDOWN" << false;
    // Well-formed binary, exponent and decimal literals must not trip the glued-keyword rule
    // above.
    QTest::newRow("binary and float literals") << "SELECT 0x1F, 1e5, 2.5E-3, 1.e" << true;
    QTest::newRow("line comment ended by a carriage return") << "SELECT 1 --\r' \nDROP TABLE t --'" << false;
    // Keywords inside a quoted literal, a bracketed name, a double-quoted name and both comment
    // forms are ignored.
    QTest::newRow("keywords inside literals, names and comments")
        << "SELECT 'delete' AS [Set], \"Into\" -- drop\n/* exec */ FROM t" << true;
    // Keywords that are only part of a name (Set in Settings, Update in UpdatedAt) pass, and an
    // alias e1 is not read as an exponent because no digit comes before it.
    QTest::newRow("keyword as part of a name") << "SELECT Settings, e1.Description, UpdatedAt FROM t" << true;
    // After the one closing semicolon only comments, blanks and further semicolons may follow.
    QTest::newRow("trailing comment after the semicolon") << "SELECT 1; -- c" << true;
    QTest::newRow("trailing block comment after the semicolon") << "SELECT 1; /* c */" << true;
    QTest::newRow("two semicolons") << "SELECT 1;;" << true;
    // Parenthesis nesting is limited: 256 levels pass, 257 are refused.
    QTest::newRow("256 levels") << "SELECT " + QString(256, u'(') + "1" + QString(256, u')') << true;
    QTest::newRow("257 levels") << "SELECT " + QString(257, u'(') + "1" + QString(257, u')') << false;
}

void TestQuery::onlyReadingStatementsPass()
{
    QFETCH(QString, statement);
    QFETCH(bool, allowed);
    // Asks isReadOnlyStatement for the yes-or-no answer; refusal wording is tested separately
    // below.
    QCOMPARE(db::Query::isReadOnlyStatement(statement), allowed);
}

void TestQuery::closingPartIsNotSent_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("sent");
    QTest::newRow("no semicolon: unchanged") << "SELECT 1 -- c" << "SELECT 1 -- c";
    // The text sent ends before the closing semicolon, without the trailing comment or blanks.
    QTest::newRow("comment after the semicolon") << "SELECT a\nFROM t; -- c" << "SELECT a\nFROM t";
    // A comment just before the semicolon is cut with it, leaving only "SELECT 1".
    QTest::newRow("block comment after the semicolon") << "SELECT 1 /* one */; /* c */ " << "SELECT 1";
    // The first semicolon inside the literal is kept; the cut is at the first one outside it.
    QTest::newRow("two semicolons") << "SELECT ';';;" << "SELECT ';'";
}

void TestQuery::closingPartIsNotSent()
{
    QFETCH(QString, statement);
    QFETCH(QString, sent);
    const db::CheckedStatement checked = db::checkStatement(statement);
    QVERIFY(checked.allowed);
    QCOMPARE(checked.text, sent);
}

void TestQuery::refusalSaysWhy()
{
    // The refusal names the cause: INTO for a select-into, a fixed phrase for more than one
    // statement, and SELECT when the statement does not start as a read.
    QVERIFY(db::checkStatement(QStringLiteral("SELECT * INTO t2 FROM t")).refusal.contains(u"INTO"));
    QVERIFY(db::checkStatement(QStringLiteral("SELECT 1; SELECT 2")).refusal.contains(u"несколько команд"));
    QVERIFY(db::checkStatement(QStringLiteral("PRINT 1")).refusal.contains(u"SELECT"));
}

void TestQuery::parameterNames_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("names");
    // Names come back in the order first seen, each once; the match is case-insensitive and keeps
    // the first spelling, so :employeeid adds nothing after :EmployeeID.
    QTest::newRow("in order, once each, any case")
        << "WHERE a = :EmployeeID AND b BETWEEN :S_DATE AND :PO_DATE AND c = :employeeid"
        << QStringList{"EmployeeID", "S_DATE", "PO_DATE"};
    // The colon inside the quoted time is not a parameter, nor are names inside line or block
    // comments.
    QTest::newRow("not inside literals or comments")
        << "SELECT '10:00' AS t, :X -- :Y\n/* :Z */" << QStringList{"X"};
    // A double colon is a cast, not a parameter, so only Ok1 is returned.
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
    // The canonical form is upper case inside braces.
    const QString canonical = QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}");
    QTest::newRow("bare lower case") << QVariant(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"))
                                     << QVariant(canonical);
    QTest::newRow("braced mixed case") << QVariant(QStringLiteral("{0f8fad5b-D9CB-469f-a165-70867728950E}"))
                                       << QVariant(canonical);
    QTest::newRow("already canonical") << QVariant(canonical) << QVariant(canonical);
    // A QUuid value comes back as canonical text too.
    QTest::newRow("uuid value") << QVariant(QUuid(canonical)) << QVariant(canonical);
    // Having 36 characters alone does not make a string a GUID; it is returned unchanged.
    QTest::newRow("36 characters, not a GUID") << QVariant(QStringLiteral("Турникет 1 (вход), главная проходная"))
                                               << QVariant(QStringLiteral("Турникет 1 (вход), главная проходная"));
    // Same length and characters, but a dash in the wrong place, so it is left alone.
    QTest::newRow("dash misplaced") << QVariant(QStringLiteral("0f8fad5bd-9cb-469f-a165-70867728950e"))
                                    << QVariant(QStringLiteral("0f8fad5bd-9cb-469f-a165-70867728950e"));
    // Non-text values and a null pass through untouched.
    QTest::newRow("number") << QVariant(5000000001LL) << QVariant(5000000001LL);
    QTest::newRow("null") << QVariant() << QVariant();
}

void TestQuery::guidsComeBackUpperCaseInBraces()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    QCOMPARE(db::Query::normalizeGuid(value), expected);
}

// SQL Server's driver gives typed values where the embedded database gives its canonical text and
// 64-bit integers; the readers get the embedded database's shape from both.
void TestQuery::valuesComeBackInOneShape_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    const QDate leapDay(2024, 2, 29);
    // Date-times become text with milliseconds.
    QTest::newRow("date-time") << QVariant(QDateTime(leapDay, QTime(23, 59, 59, 997)))
                               << QVariant(QStringLiteral("2024-02-29 23:59:59.997"));
    // Years are padded to four digits.
    QTest::newRow("date-time before year 1000") << QVariant(QDateTime(QDate(753, 1, 2), QTime(3, 4, 5, 6)))
                                                << QVariant(QStringLiteral("0753-01-02 03:04:05.006"));
    QTest::newRow("date") << QVariant(leapDay) << QVariant(QStringLiteral("2024-02-29"));
    QTest::newRow("time") << QVariant(QTime(8, 0, 2, 3)) << QVariant(QStringLiteral("08:00:02.003"));
    // Unsigned and Boolean values become 64-bit signed integers.
    QTest::newRow("bit") << QVariant(uint(1)) << QVariant(qlonglong(1));
    QTest::newRow("Boolean") << QVariant(false) << QVariant(qlonglong(0));
    QTest::newRow("int") << QVariant(-7) << QVariant(qlonglong(-7));
    // 2^53 + 1 must survive exactly, so integers are not passed through a double.
    QTest::newRow("bigint past a double's whole numbers")
        << QVariant(qlonglong(9007199254740993)) << QVariant(qlonglong(9007199254740993));
    // The largest quint64 does not fit qint64, so it keeps its unsigned type.
    QTest::newRow("unsigned past qint64")
        << QVariant(quint64(18446744073709551615ULL)) << QVariant(quint64(18446744073709551615ULL));
    // A double with no fraction becomes an integer, 38.0 to 38.
    QTest::newRow("whole float") << QVariant(38.0) << QVariant(qlonglong(38));
    QTest::newRow("fraction") << QVariant(2.5) << QVariant(2.5);
    // 1e17 stays a double: above 2^53 a whole double need not be an exact integer.
    QTest::newRow("whole float too large to be exact") << QVariant(1e17) << QVariant(1e17);
    // A null of any type becomes an invalid QVariant.
    QTest::newRow("typed NULL") << QVariant(QMetaType::fromType<QDateTime>()) << QVariant();
    QTest::newRow("text NULL") << QVariant(QMetaType::fromType<QString>()) << QVariant();
    // Empty text stays text and is not turned into a null.
    QTest::newRow("empty text") << QVariant(QStringLiteral("")) << QVariant(QStringLiteral(""));
    QTest::newRow("bytes") << QVariant(QByteArray::fromHex("00FF00")) << QVariant(QByteArray::fromHex("00FF00"));
    // GUID text is normalized here too, as in normalizeGuid.
    QTest::newRow("GUID") << QVariant(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"))
                          << QVariant(QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}"));
}

void TestQuery::valuesComeBackInOneShape()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    const QVariant shaped = db::answerValue(value);
    // Comparing the type first makes a right value in the wrong type fail, for example qlonglong
    // 38 against a double 38.0.
    QCOMPARE(shaped.typeId(), expected.typeId());
    QCOMPARE(shaped, expected);
}

QTEST_MAIN(TestQuery)
#include "tst_query.moc"
