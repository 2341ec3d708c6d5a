// ctest-label: db
// T-SQL rewritten for the embedded SQLite database, and the functions and collation the rewritten
// statements run on, checked on a small fixture database.
#include "app/Clock.h"
#include "db/DbError.h"
#include "db/SqlDialect.h"
#include "db/SqliteAcsFunctions.h"
#include "support/AcsFixture.h"

#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

namespace {

// rows hold columnValue's conversions in select order. error is empty on success; rows read before
// a failing step are kept alongside the error.
struct Result
{
    QList<QVariantList> rows;
    QString error;
};

// The fixture database opened read-only, as the program opens an ACS file, with the ACS functions.
class Database
{
public:
    // Builds the fixture from the dialect.sql script inside the temporary directory, which lives
    // as long as this object. Opening read-only means no statement can change the fixture, so one
    // instance can serve every test. qFatal stops the whole run, since no test can work without
    // the database.
    Database()
    {
        const QString path =
            createAcsFixture(m_dir.path() + QStringLiteral("/acs.sqlite"), {QStringLiteral("dialect.sql")});
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
        QString problem;
        // The rewritten statements call acs_ functions and the ACS_CI collation, which a plain
        // SQLite connection does not have. problem receives the reason if registration fails.
        if (!db::registerAcsFunctions(m_handle, &problem))
            qFatal("%s", qPrintable(problem));
    }
    // The body runs before members are destroyed, so the database is closed before m_dir removes
    // its directory.
    ~Database() { sqlite3_close(m_handle); }

    // Runs a T-SQL statement through the dialect; parameters are bound by name (":NAME").
    Result run(const QString &tsql, const QVariantMap &params = {}) const
    {
        Result result;
        sqlite3_stmt *statement = nullptr;
        const QByteArray sql = db::SqlDialect::toSqlite(tsql).toUtf8();
        if (sqlite3_prepare_v2(m_handle, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
            result.error = QString::fromUtf8(sqlite3_errmsg(m_handle));
            return result;
        }
        for (auto it = params.cbegin(); it != params.cend(); ++it) {
            // Each key is looked up as ":KEY". A key the statement does not use gets index 0, so
            // the bind call fails without effect and extra keys are harmless.
            const int index = sqlite3_bind_parameter_index(statement, (u':' + it.key()).toUtf8().constData());
            if (it.value().isNull()) {
                sqlite3_bind_null(statement, index);
            } else if (it.value().typeId() == QMetaType::Int) {
                sqlite3_bind_int(statement, index, it.value().toInt());
            } else {
                const QByteArray text = it.value().toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, because text is destroyed at the
                // end of this iteration.
                sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            QVariantList row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                row << columnValue(statement, i);
            result.rows << row;
        }
        // Any end other than SQLITE_DONE, such as an error raised by a function partway through,
        // is reported.
        if (step != SQLITE_DONE)
            result.error = QString::fromUtf8(sqlite3_errmsg(m_handle));
        // Runs on every path after a successful prepare, including a failed step.
        sqlite3_finalize(statement);
        return result;
    }

    // The one value of a one-row, one-column answer; fails the test on anything else.
    QVariant value(const QString &tsql, const QVariantMap &params = {}) const
    {
        // On failure a marker string is returned that no query gives, so QCOMPARE prints a
        // mismatch instead of comparing against an empty value. The warning prints the rewritten
        // SQL.
        const Result result = run(tsql, params);
        if (!result.error.isEmpty() || result.rows.size() != 1 || result.rows.first().size() != 1) {
            qWarning("%s -> %s", qPrintable(db::SqlDialect::toSqlite(tsql)), qPrintable(result.error));
            return QStringLiteral("<no single value>");
        }
        return result.rows.first().first();
    }

    // The first column of every row.
    QVariantList column(const QString &tsql, const QVariantMap &params = {}) const
    {
        // Errors only produce a warning here; the caller gets whatever rows came before the
        // failure, and its comparison reports the rest.
        QVariantList values;
        const Result result = run(tsql, params);
        if (!result.error.isEmpty())
            qWarning("%s -> %s", qPrintable(db::SqlDialect::toSqlite(tsql)), qPrintable(result.error));
        for (const QVariantList &row : result.rows)
            values << row.first();
        return values;
    }

private:
    // Integers come back as qlonglong and NULL as an invalid QVariant; the rows' integer() and
    // QVariant() expectations match these types.
    static QVariant columnValue(sqlite3_stmt *statement, int i)
    {
        switch (sqlite3_column_type(statement, i)) {
        case SQLITE_INTEGER:
            return qlonglong(sqlite3_column_int64(statement, i));
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement, i);
        case SQLITE_TEXT:
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, i)));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, i)),
                              sqlite3_column_bytes(statement, i));
        default:
            return {};
        }
    }

    // Declared before m_handle and destroyed after the destructor body, so the directory outlives
    // the open database.
    QTemporaryDir m_dir;
    sqlite3 *m_handle = nullptr;
};

// Wraps a value as a qlonglong QVariant, the type columnValue gives SQLite integers, so QCOMPARE
// sees the same type on both sides; a plain literal would give an int.
QVariant integer(qlonglong value)
{
    return value;
}

} // namespace

class TestDialect : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void rewrites_data();
    void rewrites();

    void values_data();
    void values();
    void errors_data();
    void errors();
    void deepNesting();

    void rangeEndsAtTheWholeSecond_data();
    void rangeEndsAtTheWholeSecond();
    void textColumnsIgnoreCase();
    void getDateFollowsTheClock();
    void indexesServeRewrittenRanges_data();
    void indexesServeRewrittenRanges();
    void registrationNeedsAConnection();

private:
    // One Database for the whole class, created in initTestCase and dropped in cleanupTestCase.
    std::unique_ptr<Database> m_db;
};

// The database is only read, so one serves every test.
void TestDialect::initTestCase()
{
    m_db = std::make_unique<Database>();
}

void TestDialect::cleanupTestCase()
{
    // Resetting here removes the temporary fixture before the test run ends.
    m_db.reset();
}

void TestDialect::cleanup()
{
    // Runs after every test. It clears any fixed or counting clock set by getDateFollowsTheClock,
    // whose lambda captures a local by reference, before that local goes out of scope and before
    // later tests run.
    app::Clock::setSource({});
}

void TestDialect::rewrites_data()
{
    QTest::addColumn<QString>("tsql");
    QTest::addColumn<QString>("sqlite");

    // Each row compares the exact text toSqlite gives, spacing included.
    QTest::newRow("plain select stays")
        << "SELECT DISTINCT LastName FROM Employee WHERE IsRemoved = 0 ORDER BY LastName"
        << "SELECT DISTINCT LastName FROM Employee WHERE IsRemoved = 0 ORDER BY LastName";
    // + becomes || when a text literal is among the operands of its chain; between numbers or
    // columns alone it stays arithmetic.
    QTest::newRow("+ around a parameter between texts") << "(upper(e1.LastName) LIKE upper('%'+:FAM+'%')) AND "
                                                        << "(upper(e1.LastName) LIKE upper('%'||:FAM||'%')) AND ";
    QTest::newRow("+ around a column between texts") << "(:PODRAZD LIKE '%|'+eg1.Name+'|%') AND "
                                                     << "(:PODRAZD LIKE '%|'||eg1.Name||'|%') AND ";
    QTest::newRow("+ between numbers stays") << "SELECT a + 1, 2 + 3.5, -1 + b"
                                             << "SELECT a + 1, 2 + 3.5, -1 + b";
    // One text anywhere in the chain turns every + into ||, including x + y before it.
    QTest::newRow("one text joins the whole chain") << "x + y + 'z'"
                                                    << "x || y || 'z'";
    // [name] becomes "name"; the + chain is rewritten as usual.
    QTest::newRow("bracketed names and texts")
        << "SELECT Description, [CountryCode]+'('+[CityCode]+')'+[Number] as Tlf from [PhoneNumbers] "
        << "SELECT Description, \"CountryCode\"||'('||\"CityCode\"||')'||\"Number\" as Tlf from \"PhoneNumbers\" ";
    QTest::newRow("parent and group names") << "ep1.Name as EmpPosition, eg2.Name +'/'+eg1.Name as GroupName, "
                                            << "ep1.Name as EmpPosition, eg2.Name ||'/'||eg1.Name as GroupName, ";
    // The N prefix of a national text is dropped, and the text still makes its + a ||.
    QTest::newRow("national text") << "N'Иванов' + x"
                                   << "'Иванов' || x";
    // A + with no operand on its left is unary and stays as it is.
    QTest::newRow("unary + stays") << "CASE WHEN a = 1 THEN +'x' END"
                                   << "CASE WHEN a = 1 THEN +'x' END";
    // Text literals and both kinds of comment are copied unchanged, whatever they contain.
    QTest::newRow("texts and comments are not rewritten")
        << "SELECT 'a+b :X ''GETDATE()''' -- DATEADD(day, 1, x) + 'y'\n, 1 /* RIGHT(x, 1) */"
        << "SELECT 'a+b :X ''GETDATE()''' -- DATEADD(day, 1, x) + 'y'\n, 1 /* RIGHT(x, 1) */";
    // T-SQL functions become acs_ calls, and the DATEDIFF and DATEADD unit keyword becomes a
    // quoted text: DAY becomes 'day'.
    QTest::newRow("age")
        << "FLOOR(DATEDIFF(DAY, e1.PassportDateOfBirth, GETDATE()) / 365.25) AS Vozrast, "
        << "acs_floor(acs_datediff('day', e1.PassportDateOfBirth, acs_getdate()) / 365.25) AS Vozrast, ";
    QTest::newRow("seconds window")
        << "inner join Log l2 on l2.DateTime between DateAdd(ss,-3,l1.DateTime) and DateAdd(ss,5,l1.DateTime) "
        << "inner join Log l2 on l2.DateTime between acs_dateadd('ss',-3,l1.DateTime) and "
           "acs_dateadd('ss',5,l1.DateTime) ";
    // Casts to DATE, time and DATETIME2 become acs_date, acs_time and acs_datetime2 calls.
    QTest::newRow("days of the device list")
        << "where CAST(l1.DateTime AS DATE) BETWEEN CAST(DATEADD(day, -1, getdate()) AS DATE) AND CAST(getdate() AS "
           "DATE) order by p1.Value"
        << "where acs_date(l1.DateTime) BETWEEN acs_date(acs_dateadd('day', -1, acs_getdate())) AND "
           "acs_date(acs_getdate()) order by p1.Value";
    QTest::newRow("event range") << "(l1.DateTime BETWEEN CAST(:S_DATE AS DATETIME2) AND  CAST(:PO_DATE AS DATETIME2)) "
                                 << "(l1.DateTime BETWEEN acs_datetime2(:S_DATE) AND  acs_datetime2(:PO_DATE)) ";
    QTest::newRow("event date and time") << "cast(l1.DateTime as DATE) AS LogData, cast(l1.DateTime as time) AS LogTime"
                                         << "acs_date(l1.DateTime) AS LogData, acs_time(l1.DateTime) AS LogTime";
    // Character casts become acs_nvarchar with the given length. No length gives 30 and MAX gives
    // none. Each result is followed by COLLATE ACS_CI, so it compares like the schema's text
    // columns.
    QTest::newRow("character casts")
        << "cast('' as nvarchar) AS Message, CAST(x AS varchar(10)), CAST(y AS NVARCHAR(MAX))"
        << "acs_nvarchar('', 30) COLLATE ACS_CI AS Message, acs_nvarchar(x, 10) COLLATE ACS_CI, "
           "acs_nvarchar(y) COLLATE ACS_CI";
    // Numeric casts map onto SQLite types: INT becomes INTEGER and DECIMAL(10, 2) becomes REAL;
    // BLOB stays.
    QTest::newRow("numeric casts") << "CAST(a AS INT), CAST(b AS DECIMAL(10, 2)), CAST(c AS BLOB)"
                                   << "CAST(a AS INTEGER), CAST(b AS REAL), CAST(c AS BLOB)";
    // CONCAT becomes acs_concat and is also given COLLATE ACS_CI; the + inside it becomes || as
    // anywhere else.
    QTest::newRow("card period")
        << "k1.KeyNumber, concat(cast(k1.StartDate as nvarchar),' - '+cast(k1.EndDate as nvarchar)) as Cardperiod, "
        << "k1.KeyNumber, acs_concat(acs_nvarchar(k1.StartDate, 30) COLLATE ACS_CI,' - '||acs_nvarchar(k1.EndDate, "
           "30) COLLATE ACS_CI) COLLATE ACS_CI as Cardperiod, ";
    // The RIGHT function becomes acs_right with ACS_CI, so the CASE compares its letter without
    // regard to case. RIGHT JOIN in the next row is left alone.
    QTest::newRow("last letter of the patronymic")
        << "case RIGHT(ltrim(rtrim(e1.SecondName)), 1) when 'а' then 'Ж' when 'ч' then 'М' else '?' end AS PAUL, "
        << "case acs_right(ltrim(rtrim(e1.SecondName)), 1) COLLATE ACS_CI when 'а' then 'Ж' when 'ч' then 'М' else "
           "'?' end AS PAUL, ";
    QTest::newRow("RIGHT JOIN stays") << "FROM a RIGHT JOIN b ON a.x = b.x"
                                      << "FROM a RIGHT JOIN b ON a.x = b.x";
    QTest::newRow("qualified bracketed names") << "inner join [AcsKeys] k1 on a1.AcsKeyId = k1.[KeyNumber] "
                                               << "inner join \"AcsKeys\" k1 on a1.AcsKeyId = k1.\"KeyNumber\" ";
    // Inside brackets ]] stands for one ], and a " is doubled for the double-quoted form: [a]]b"c]
    // becomes "a]b""c".
    QTest::newRow("bracket inside a name") << "SELECT [a]]b\"c] FROM t"
                                           << "SELECT \"a]b\"\"c\" FROM t";
    // TOP n is removed and LIMIT n is added at the end of the same query level: before the final
    // ;, or before the parenthesis closing a subquery and ahead of any trailing comment.
    QTest::newRow("TOP") << "SELECT TOP 5 Name FROM CardType ORDER BY Name;"
                         << "SELECT Name FROM CardType ORDER BY Name LIMIT 5;";
    QTest::newRow("TOP in a subquery") << "SELECT x FROM t WHERE y IN (SELECT DISTINCT TOP 1 y FROM u) -- end"
                                       << "SELECT x FROM t WHERE y IN (SELECT DISTINCT y FROM u LIMIT 1) -- end";
    QTest::newRow("ISNULL") << "ISNULL(e.FullName, '') + '!'"
                            << "ifnull(e.FullName, '') || '!'";
    QTest::newRow("parameters stay") << "WHERE e._id = :_id AND a = :PERSONAL_ID"
                                     << "WHERE e._id = :_id AND a = :PERSONAL_ID";
    // OPTION (FORCE ORDER) is dropped. At the same query level INNER JOIN and JOIN become CROSS
    // JOIN, which SQLite does not reorder, so tables are joined in the order written. LEFT JOIN
    // and joins inside subqueries are kept.
    QTest::newRow("joins in the order written")
        << "from Log l2 inner join Log l1 on a JOIN t on b LEFT JOIN u on c WHERE x IN (SELECT y FROM v INNER JOIN w "
           "ON d) order by l1.DateTime OPTION (FORCE ORDER)"
        << "from Log l2 CROSS join Log l1 on a CROSS JOIN t on b LEFT JOIN u on c WHERE x IN (SELECT y FROM v INNER "
           "JOIN w ON d) order by l1.DateTime ";
    // Only FORCE ORDER is handled; any other hint stays in the text.
    QTest::newRow("other hints stay") << "FROM a INNER JOIN b ON c OPTION (RECOMPILE)"
                                      << "FROM a INNER JOIN b ON c OPTION (RECOMPILE)";
    QTest::newRow("nested comments are one comment") << "SELECT 'a' /* /* */ 'b' + x */ + y"
                                                     << "SELECT 'a' /* /* */ 'b' + x */ || y";
}

void TestDialect::rewrites()
{
    QFETCH(QString, tsql);
    QFETCH(QString, sqlite);
    QCOMPARE(db::SqlDialect::toSqlite(tsql), sqlite);
}

void TestDialect::values_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");

    // DATEADD keeps the milliseconds and crosses days, months and years.
    QTest::newRow("seconds back over midnight")
        << "DATEADD(ss, -3, '2024-01-01 00:00:01.250')" << QVariant("2023-12-31 23:59:58.250");
    QTest::newRow("seconds forward") << "DateAdd(second, 5, '2024-08-24 23:59:57')"
                                     << QVariant("2024-08-25 00:00:02.000");
    // A month after 31 January lands on the last day of February, the 29th in 2024. Results always
    // carry three fraction digits.
    QTest::newRow("a month onto a shorter one")
        << "DATEADD(month, 1, '2024-01-31')" << QVariant("2024-02-29 00:00:00.000");
    // Going back a year from 29 February 2024 lands on the 28th, because 2023 has no 29 February.
    QTest::newRow("a year back from 29 February")
        << "DATEADD(yy, -1, '2024-02-29 12:00:00')" << QVariant("2023-02-28 12:00:00.000");
    // A NULL date passes through as NULL.
    QTest::newRow("NULL date") << "DATEADD(day, 1, NULL)" << QVariant();

    // DATEDIFF counts the boundaries crossed.
    QTest::newRow("days across the year end")
        << "DATEDIFF(DAY, '2023-12-31 23:59:59.999', '2024-01-01 00:00:00.000')" << integer(1);
    QTest::newRow("years across the year end")
        << "DATEDIFF(year, '2023-12-31 23:59:59.999', '2024-01-01 00:00:00.000')" << integer(1);
    QTest::newRow("seconds across a second")
        << "DATEDIFF(ss, '2024-01-01 00:00:00.999', '2024-01-01 00:00:01.000')" << integer(1);
    QTest::newRow("no day boundary") << "DATEDIFF(DAY, '2024-03-01 00:00:00', '2024-03-01 23:59:59.999')" << integer(0);
    QTest::newRow("days backwards") << "DATEDIFF(DAY, '2024-03-01', '2024-02-28')" << integer(-2);
    // 24 August 2024 is a Saturday, so moving to Sunday crosses one week boundary.
    QTest::newRow("weeks turn on Sunday") << "DATEDIFF(week, '2024-08-24', '2024-08-25')" << integer(1);
    // 30 November to 1 February crosses into December, January and February, giving 3, though
    // fewer than three whole months pass.
    QTest::newRow("months") << "DATEDIFF(month, '2023-11-30', '2024-02-01')" << integer(3);
    // Worked through: from 24 August 1964 to 24 August 2024 there are 60·365 + 15 leap days =
    // 21915 days, and 21915 / 365.25 is exactly 60. One day less gives 21914 / 365.25 ≈ 59.997,
    // which floors to 59. The 09:00 time crosses no day boundary.
    QTest::newRow("age on the 60th birthday")
        << "FLOOR(DATEDIFF(DAY, '1964-08-24 00:00:00.000', '2024-08-24 09:00:00.000') / 365.25)" << integer(60);
    QTest::newRow("age the day before") << "FLOOR(DATEDIFF(DAY, '1964-08-25', '2024-08-24') / 365.25)" << integer(59);
    // NULL propagates through DATEDIFF, the division and FLOOR.
    QTest::newRow("no birth date") << "FLOOR(DATEDIFF(DAY, NULL, GETDATE()) / 365.25)" << QVariant();
    // Integer divided by integer stays an integer; the age expression avoids this by dividing by
    // 365.25.
    QTest::newRow("integer division") << "7 / 2" << integer(3);

    // CAST to date-time types reads what the program binds and gives the canonical text.
    QTest::newRow("hour without a leading zero")
        << "CAST('2024-08-24 0:00:00' AS DATETIME2)" << QVariant("2024-08-24 00:00:00.000");
    // A trailing blank where the time was, as left by an emptied time box, reads as midnight.
    QTest::newRow("emptied time box") << "CAST('2024-08-24 ' AS DATETIME2)" << QVariant("2024-08-24 00:00:00.000");
    QTest::newRow("ISO with fraction") << "CAST('2024-08-24T23:59:59.5' AS DATETIME2)"
                                       << QVariant("2024-08-24 23:59:59.500");
    // Digits past milliseconds are cut: .9999999 gives .999 and never rolls into the next second.
    QTest::newRow("fraction cut, not rounded")
        << "CAST('2024-08-24 23:59:59.9999999' AS DATETIME2)" << QVariant("2024-08-24 23:59:59.999");
    // A time given without a date takes 1 January 1900.
    QTest::newRow("time alone") << "CAST('7:05' AS DATETIME2)" << QVariant("1900-01-01 07:05:00.000");
    QTest::newRow("date part") << "CAST('2024-08-24 23:59:59.500' AS DATE)" << QVariant("2024-08-24");
    QTest::newRow("time part") << "CAST('2024-08-24 23:59:59.500' AS time)" << QVariant("23:59:59.500");
    QTest::newRow("NULL stays NULL") << "CAST(NULL AS DATETIME2)" << QVariant();

    // Texts: Unicode case, T-SQL's + and CONCAT, RIGHT by characters, default lengths.
    QTest::newRow("upper Cyrillic") << "upper('иванов ёжик')" << QVariant("ИВАНОВ ЁЖИК");
    QTest::newRow("lower Cyrillic") << "lower('СИВЦЕВ')" << QVariant("сивцев");
    // + on text with a NULL gives NULL, as in T-SQL. CONCAT in the row below reads NULL as empty,
    // so 'b' + NULL adds nothing and the result is "ac".
    QTest::newRow("+ with NULL gives NULL") << "'a' + NULL + 'b'" << QVariant();
    QTest::newRow("+ with a NULL column gives NULL") << "'+7' + CAST(NULL AS NVARCHAR(10))" << QVariant();
    QTest::newRow("CONCAT reads NULL as empty") << "CONCAT('a', NULL, 'b' + NULL, 'c')" << QVariant("ac");
    QTest::newRow("RIGHT counts characters") << "RIGHT('Ильинична', 3)" << QVariant("чна");
    QTest::newRow("RIGHT longer than the text") << "RIGHT('ab', 5)" << QVariant("ab");
    // Without a length the cast keeps 30 characters; counting letters, blanks and punctuation, the
    // cut falls right after "кругом".
    QTest::newRow("nvarchar without length is 30 long")
        << "CAST('Ёлки-палки, лес густой, кругом темно-темно' AS nvarchar)"
        << QVariant("Ёлки-палки, лес густой, кругом");
    QTest::newRow("nvarchar of a number") << "CAST(1001 AS nvarchar(10))" << QVariant("1001");
    // FLOOR rounds toward negative infinity and returns an integer.
    QTest::newRow("FLOOR of a negative") << "FLOOR(-2.5)" << integer(-3);

    // LIKE ignores case in any alphabet and knows SQL Server's sets.
    QTest::newRow("LIKE Cyrillic ignoring case") << "CASE WHEN 'СИВЦЕВ' LIKE '%ив%' THEN 1 ELSE 0 END" << integer(1);
    QTest::newRow("LIKE _ takes one character") << "CASE WHEN 'Пётр' LIKE 'п_тр' THEN 1 ELSE 0 END" << integer(1);
    // К compares like к, which lies between а and л, so the range matches. The negated set in the
    // next row fails because К is the excluded letter.
    QTest::newRow("LIKE set with a range") << "CASE WHEN 'Ким' LIKE '[а-л]%' THEN 1 ELSE 0 END" << integer(1);
    QTest::newRow("LIKE negated set") << "CASE WHEN 'Ким' LIKE '[^К]%' THEN 1 ELSE 0 END" << integer(0);
    // Inside brackets % is a plain character, so '500' does not match the pattern in the next row.
    QTest::newRow("LIKE bracketed wildcard") << "CASE WHEN '50%' LIKE '50[%]' THEN 1 ELSE 0 END" << integer(1);
    QTest::newRow("LIKE bracketed wildcard is literal")
        << "CASE WHEN '500' LIKE '50[%]' THEN 1 ELSE 0 END" << integer(0);
    QTest::newRow("LIKE ESCAPE") << "CASE WHEN 'a_b' LIKE 'a!_b' ESCAPE '!' THEN 1 ELSE 0 END" << integer(1);
    // The bar-delimited list matches a name regardless of case. A lone bar cannot match, because
    // the pattern needs the name between two bars.
    QTest::newRow("LIKE bar-delimited list")
        << "CASE WHEN '|Водоканал|Бухгалтерия|' LIKE '%|' + 'бухгалтерия' + '|%' THEN 1 ELSE 0 END" << integer(1);
    QTest::newRow("LIKE a bar alone") << "CASE WHEN '|' LIKE '%|' + 'Водоканал' + '|%' THEN 1 ELSE 0 END" << integer(0);
    QTest::newRow("LIKE trailing %s match empty") << "CASE WHEN 'ab' LIKE 'ab%%' THEN 1 ELSE 0 END" << integer(1);
    // Worked through: '%ab_' first tries the ab at the start, which leaves "cabd" for _. Matching
    // must retry with % taking "abc", so that "abd" ends the text.
    QTest::newRow("LIKE backtracks") << "CASE WHEN 'abcabd' LIKE '%ab_' THEN 1 ELSE 0 END" << integer(1);
    QTest::newRow("LIKE with NULL") << "NULL LIKE 'a'" << QVariant();
    // An unclosed [ is compared as an ordinary character.
    QTest::newRow("LIKE unclosed bracket is a character")
        << "CASE WHEN 'a[b' LIKE 'a[b' THEN 1 ELSE 0 END" << integer(1);

    // Broken UTF-8 (a cut sequence) reads as one character per stray byte, never past the text.
    QTest::newRow("LIKE on a cut sequence")
        << "CASE WHEN CAST(X'41D0' AS TEXT) LIKE 'a_' THEN 1 ELSE 0 END" << integer(1);
    QTest::newRow("collation on a cut sequence")
        << "CASE WHEN CAST(X'41E282' AS TEXT) COLLATE ACS_CI = 'a' + CAST(X'E282' AS TEXT) THEN 1 ELSE 0 END"
        << integer(1);
    QTest::newRow("upper of a cut sequence") << "length(upper(CAST(X'61E282' AS TEXT)))" << integer(3);
}

void TestDialect::values()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    // Each expression runs as a SELECT on the fixture, so both the rewrite and the registered
    // functions are exercised.
    QCOMPARE(m_db->value(QStringLiteral("SELECT ") + expression), expected);
}

void TestDialect::errors_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("error");

    // Each row needs only part of the message to appear, here in T-SQL's wording.
    const QString conversion = QStringLiteral("Conversion failed when converting date and/or time");
    QTest::newRow("not a date") << "CAST('24.08.2024' AS DATETIME2)" << conversion;
    // 2023 is not a leap year, so 29 February does not exist.
    QTest::newRow("no such day") << "CAST('2023-02-29' AS DATETIME2)" << conversion;
    QTest::newRow("no such hour") << "CAST('2024-08-24 24:00:00' AS DATETIME2)" << conversion;
    QTest::newRow("a number is no date") << "DATEDIFF(day, 5, '2024-01-01')" << conversion;
    QTest::newRow("unknown unit") << "DATEADD(fortnight, 1, '2024-01-01')"
                                  << "'fortnight' is not a recognized dateadd option.";
    // Year 9999 is the last one a result can have.
    QTest::newRow("past year 9999") << "DATEADD(year, 1, '9999-06-01')"
                                    << "caused an overflow";
    QTest::newRow("negative RIGHT") << "RIGHT('abc', -1)"
                                    << "Invalid length parameter";
    QTest::newRow("long ESCAPE") << "'a' LIKE 'a' ESCAPE '!!'"
                                 << "ESCAPE expression must be a single character";
}

void TestDialect::errors()
{
    QFETCH(QString, expression);
    QFETCH(QString, error);
    const Result result = m_db->run(QStringLiteral("SELECT ") + expression);
    QVERIFY2(result.error.contains(error), qPrintable(result.error));
}

void TestDialect::deepNesting()
{
    const auto nested = [](int levels) {
        return QStringLiteral("SELECT ") + QString(levels, u'(') + QStringLiteral("'a' + x") + QString(levels, u')');
    };
    // 256 levels of parentheses are rewritten as usual, while 257 or more throw DbError, so the
    // limit is exactly 256.
    QCOMPARE(db::SqlDialect::toSqlite(nested(256)),
             QStringLiteral("SELECT ") + QString(256, u'(') + QStringLiteral("'a' || x") + QString(256, u')'));
    QVERIFY_THROWS_EXCEPTION(db::DbError, db::SqlDialect::toSqlite(nested(257)));
    QVERIFY_THROWS_EXCEPTION(db::DbError, db::SqlDialect::toSqlite(nested(3000)));
    // An unclosed ( opens no level; the text stays as it is.
    QString unclosed = QStringLiteral("SELECT ");
    // Each "a(" opens a parenthesis that never closes. 32000 of them far exceed the limit, yet
    // they raise no error and the text comes back unchanged.
    for (int i = 0; i < 32000; ++i)
        unclosed += QStringLiteral("a(");
    QCOMPARE(db::SqlDialect::toSqlite(unclosed), unclosed);
}

void TestDialect::rangeEndsAtTheWholeSecond_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QVariantList>("ids");

    // Иванов's passes: 12:00:00, 23:59:59.000 (log 1), 23:59:59.500 (log 2) and midnight after (log 3).
    QTest::newRow("whole day") << "2024-08-24 00:00:00"
                               << "2024-08-24 23:59:59" << QVariantList{integer(8), integer(1)};
    QTest::newRow("time boxes without leading zeros") << "2024-08-24 0:00:00"
                                                      << "2024-08-24 23:59:59" << QVariantList{integer(8), integer(1)};
    QTest::newRow("next day includes its midnight")
        << "2024-08-24 23:59:59"
        << "2024-08-25 00:00:00" << QVariantList{integer(1), integer(2), integer(3)};
    // An end of "2024-08-25 " becomes midnight, so the whole of the 24th and the midnight pass are
    // included.
    QTest::newRow("emptied end time ends at midnight")
        << "2024-08-24 00:00:00"
        << "2024-08-25 " << QVariantList{integer(8), integer(1), integer(2), integer(3)};
}

void TestDialect::rangeEndsAtTheWholeSecond()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QVariantList, ids);
    // BETWEEN stays on the bare column with both bounds cast, the same shape
    // indexesServeRewrittenRanges checks for index use.
    const QString statement =
        QStringLiteral("SELECT l1._id, l1.DateTime, l1.Message, l1.Details, p1.Value FROM Log l1 \n"
                       "inner join Property p1 on l1.DriverID = p1._idResource \n"
                       "WHERE (p1.PropertyName = 'Name') AND (l1.EmployeeID = :EmployeeID) AND \n"
                       "(l1.DateTime BETWEEN CAST(:S_DATE AS DATETIME2) AND  CAST(:PO_DATE AS DATETIME2)) \n"
                       "ORDER BY l1.DateTime");
    // The ids are expected in DateTime order, as the statement sorts them.
    QCOMPARE(m_db->column(statement,
                          {{QStringLiteral("EmployeeID"), QStringLiteral("{00000000-0000-0000-0000-00000000E001}")},
                           {QStringLiteral("S_DATE"), from},
                           {QStringLiteral("PO_DATE"), to}}),
             ids);
}

// The schema's ACS_CI columns compare as SQL Server's default collation does: without regard to
// case, in any alphabet, and without trailing blanks.
void TestDialect::textColumnsIgnoreCase()
{
    // Returns the _id of the matching employees in _id order, with value bound as :V.
    const auto lastNames = [this](const QString &where, const QString &value) {
        return m_db->column(QStringLiteral("SELECT _id FROM Employee WHERE ") + where + QStringLiteral(" ORDER BY _id"),
                            {{QStringLiteral("V"), value}});
    };
    const QVariantList ivanovs{QStringLiteral("{00000000-0000-0000-0000-00000000E001}"),
                               QStringLiteral("{00000000-0000-0000-0000-00000000E007}")};
    // Equality ignores case and trailing blanks, so "иванов" and "ИВАНОВ  " both find the two
    // Ивановs, while the shorter "ивано" finds no one.
    QCOMPARE(lastNames(QStringLiteral("LastName = :V"), QStringLiteral("иванов")), ivanovs);
    QCOMPARE(lastNames(QStringLiteral("LastName = :V"), QStringLiteral("ИВАНОВ  ")), ivanovs);
    QCOMPARE(lastNames(QStringLiteral("LastName = :V"), QStringLiteral("ивано")), QVariantList());
    // With the + rewritten to ||, the contained "ИВ" also finds a third employee, E002.
    QCOMPARE(lastNames(QStringLiteral("upper(LastName) LIKE upper('%'+:V+'%')"), QStringLiteral("ИВ")),
             (QVariantList{ivanovs.first(), QStringLiteral("{00000000-0000-0000-0000-00000000E002}"), ivanovs.last()}));
    QCOMPARE(lastNames(QStringLiteral("SecondName = :V"), QStringLiteral("ильинична")),
             QVariantList{QStringLiteral("{00000000-0000-0000-0000-00000000E004}")});
    // The last letter of a patronymic read as SQL Server reads it: an upper-case А counts as а.
    QCOMPARE(m_db->value(QStringLiteral("SELECT case RIGHT(ltrim(rtrim(SecondName)), 1) when 'а' then 'Ж' "
                                        "when 'ч' then 'М' else '?' end FROM Employee WHERE TableNumber = '1004'")),
             QVariant("Ж"));

    // DISTINCT and ORDER BY follow the same comparison.
    QCOMPARE(m_db->column(QStringLiteral("SELECT DISTINCT LastName FROM Employee WHERE IsRemoved = 0 "
                                         "AND LastName LIKE '%в%' ORDER BY LastName"))
                 .size(),
             4); // Иванов (with ИВАНОВ), Кузнецова, Петров, Сивцев
    // Case-insensitive order puts бухгалтер first; in plain code-point order the capitalized
    // Инженер and Сторож would come before it.
    QCOMPARE(m_db->column(QStringLiteral("SELECT Name FROM EmployeePosition ORDER BY Name")),
             (QVariantList{QStringLiteral("бухгалтер"), QStringLiteral("Инженер"), QStringLiteral("Сторож")}));
}

void TestDialect::getDateFollowsTheClock()
{
    // GETDATE reads app::Clock, and the result is the canonical text with milliseconds.
    app::Clock::setSource([] { return QDateTime(QDate(2024, 8, 24), QTime(9, 5, 7, 123)); });
    QCOMPARE(m_db->value(QStringLiteral("SELECT GETDATE()")), QVariant("2024-08-24 09:05:07.123"));
    // Ages on the fixed date: 60, 59, and NULL for the employee without a birth date.
    QCOMPARE(m_db->column(QStringLiteral("SELECT FLOOR(DATEDIFF(DAY, e1.PassportDateOfBirth, GETDATE()) / 365.25) "
                                         "FROM Employee e1 WHERE TableNumber IN ('1001', '1002', '1003') "
                                         "ORDER BY TableNumber")),
             (QVariantList{integer(60), integer(59), QVariant()}));
    QCOMPARE(m_db->value(QStringLiteral("SELECT CAST(DATEADD(day, -1, getdate()) AS DATE)")), QVariant("2024-08-23"));

    // Like SQL Server, the clock is read when a statement starts, not once per row.
    qint64 calls = 0;
    // This source gives a later millisecond on each call. All 9 Log rows showing the same value
    // means the clock was read once for the statement, and the next statement's value is later.
    // Comparing these texts works because the canonical form has fixed width with the largest unit
    // first.
    app::Clock::setSource([&calls] { return QDateTime(QDate(2024, 8, 24), QTime(9, 0)).addMSecs(++calls); });
    const QVariantList first = m_db->column(QStringLiteral("SELECT GETDATE() FROM Log"));
    QCOMPARE(first.size(), 9);
    QCOMPARE(first.count(first.first()), 9);
    QVERIFY(m_db->value(QStringLiteral("SELECT GETDATE()")).toString() > first.first().toString());
}

void TestDialect::indexesServeRewrittenRanges_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("search");

    // In the expected plan text, the BETWEEN appears as > and < bounds on DateTime after the
    // equality on EmployeeID.
    QTest::newRow("event history")
        << "SELECT l1._id FROM Log l1 WHERE (l1.EmployeeID = :EmployeeID) AND "
           "(l1.DateTime BETWEEN CAST(:S_DATE AS DATETIME2) AND  CAST(:PO_DATE AS DATETIME2))"
        << "INDEX Log_Employee_DateTime (EmployeeID=? AND DateTime>? AND DateTime<?)";
    QTest::newRow("seconds window of a join")
        << "select l1._id from Log l1 inner join Log l2 on l2.DateTime between DateAdd(ss,-3,l1.DateTime) and "
           "DateAdd(ss,3,l1.DateTime) where (l2.EmployeeID = :EmployeeID) AND "
           "(l1.DateTime BETWEEN CAST(:DateS AS DATETIME2) AND CAST(:DatePo AS DATETIME2))"
        << "INDEX Log_DateTime (DateTime>? AND DateTime<?)";
    QTest::newRow("name of a device") << "SELECT Value FROM Property p1 WHERE p1._idResource = :D AND "
                                         "p1.PropertyName = 'Name'"
                                      << "INDEX Property_Resource_Name (_idResource=? AND PropertyName=?)";
}

// Index use is what keeps the rewritten statements fast on a large log: the columns stay bare and the
// date-time functions give text without a collation of its own, so the comparison is the column's.
void TestDialect::indexesServeRewrittenRanges()
{
    QFETCH(QString, statement);
    QFETCH(QString, search);
    // Each EXPLAIN QUERY PLAN row ends with the step's detail text; the steps are joined into one
    // text for the checks.
    const Result explained = m_db->run(QStringLiteral("EXPLAIN QUERY PLAN ") + statement);
    QVERIFY2(explained.error.isEmpty(), qPrintable(explained.error));
    QStringList steps;
    for (const QVariantList &row : explained.rows)
        steps << row.last().toString();
    const QString plan = steps.join(u'\n');
    // The plan must use the named index with the listed constraints and must not scan any table in
    // full.
    QVERIFY2(plan.contains(search) && !plan.contains(QLatin1String("SCAN")), qPrintable(plan));
}

void TestDialect::registrationNeedsAConnection()
{
    QString error;
    // A null connection is refused with a message instead of being used.
    QVERIFY(!db::registerAcsFunctions(nullptr, &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
