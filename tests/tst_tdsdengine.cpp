// ctest-label: db
// The test server's SQL side: batches and the sp_executesql / sp_prepare family run on an ACS
// database file, answered in SQL Server's types, driven directly through a recording ResultSink.
#include "AcsColumnTypes.h"
#include "Engine.h"
#include "TypeConversion.h"
#include "TypeInference.h"

#include "db/SqlTokenizer.h"
#include "support/AcsFixture.h"
#include "support/ProgramStatements.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using namespace tdsd;

// Registers SqlValue with Qt's meta-type system, so the data-driven tests can carry it as a QTest
// column and read it back with QFETCH.
Q_DECLARE_METATYPE(tdsd::SqlValue)

namespace {

// What the engine reported, in order; each statement's answer as one Result.
struct Result
{
    // Column descriptions from the statement's columns() call. They stay empty for statements that
    // send no result set, such as SET, USE or BEGIN TRAN.
    QList<Column> columns;
    QList<QList<SqlValue>> rows;
    // The row count passed to statementDone. It stays nullopt when the engine reports none, as
    // under SET NOCOUNT ON or for a prepare that only describes its columns.
    std::optional<qint64> count;
    bool failed = false;
    // Set only by statementDone. A statement cut short by a refused row keeps false, and current()
    // then keeps appending to that same entry.
    bool done = false;
};

// Records every ResultSink callback so tests can assert on the exact answer. Columns, rows and the
// done state of one statement are grouped into one Result entry. Errors, infos, database changes,
// return values and return statuses go into flat lists for the whole request, whichever statement
// raised them.
class RecordingSink : public ResultSink
{
public:
    QList<Result> results;
    QList<ServerError> errors;
    QList<std::pair<int, QString>> infos;
    QList<std::pair<QString, QString>> databaseChanges;
    QList<RpcParam> returnValues;
    QList<int> returnStatuses;
    // With -1 there is no limit, and 0 refuses the very first row. The limit counts rows across
    // every statement sent to this sink, because rowsSeen is never reset.
    int rowLimit = -1; // row() refuses the row after this many

    void columns(const QList<Column> &columns) override { current().columns = columns; }
    bool row(const QList<SqlValue> &values) override
    {
        // Returning false tells the engine to stop the answer. The refused row is neither counted
        // nor stored.
        if (rowLimit >= 0 && rowsSeen >= rowLimit)
            return false;
        ++rowsSeen;
        current().rows.append(values);
        return true;
    }
    // Closes the current entry by setting done, so the next callback of any statement kind opens a
    // new Result.
    void statementDone(std::optional<qint64> rowCount, bool failed) override
    {
        current().count = rowCount;
        current().failed = failed;
        current().done = true;
    }
    void error(const ServerError &error) override { errors.append(error); }
    void info(int number, const QString &message) override { infos.append({number, message}); }
    void databaseChanged(const QString &oldName, const QString &newName) override
    {
        databaseChanges.append({oldName, newName});
    }
    void returnValue(const RpcParam &param) override { returnValues.append(param); }
    void returnStatus(int status) override { returnStatuses.append(status); }

    // Joins the errors as "number: message" lines. It is used only to make failed assertions and
    // warnings readable.
    QString errorText() const
    {
        QStringList texts;
        for (const ServerError &e : errors)
            texts << QStringLiteral("%1: %2").arg(e.number).arg(e.message);
        return texts.join(u'\n');
    }

private:
    // Opens a new Result when there is none or the last one is done. This is how columns, rows and
    // statementDone of one statement land together. A statement that reports only statementDone,
    // like SET, still gets its own entry.
    Result &current()
    {
        if (results.isEmpty() || results.last().done)
            results.append(Result{});
        return results.last();
    }
    // Total rows accepted by row() over the sink's lifetime, compared against rowLimit.
    int rowsSeen = 0;
};

// The two employee GUIDs differ only in their last digit. kSite inserts them, and tests compare
// them with the engine's answers after converting them with uuid().
const QString kEmployee1 = QStringLiteral("{5D1C7E3A-0B4F-4C6E-9A1B-2C3D4E5F6A71}");
const QString kEmployee2 = QStringLiteral("{5D1C7E3A-0B4F-4C6E-9A1B-2C3D4E5F6A72}");
// The group and device ids are substituted into kSite as %3 and %4. They come back as
// uniqueidentifier values from EmployeeGroupID and Property._idResource.
const QString kGroup = QStringLiteral("{00000000-0000-0000-0000-00000000A001}");
const QString kDevice = QStringLiteral("{00000000-0000-0000-0000-00000000D001}");

// A site with a value of every kind: Cyrillic texts, NULLs, GUIDs, a picture, date-times with
// milliseconds, a 64-bit event id and card number.
const QString kSite = QStringLiteral(R"(
INSERT INTO EmployeeGroup (_id, Name, ParentID, IsRemoved) VALUES ('%3', 'Цех №1', NULL, 0);
INSERT INTO EmployeePosition (_id, Name, IsRemoved) VALUES ('{00000000-0000-0000-0000-00000000B001}', 'Слесарь', 0);
INSERT INTO Employee (_id, LastName, FirstName, SecondName, FullName, PassportDateOfBirth, TableNumber, Comment,
                      CreationDateTime, IsLocked, IsRemoved, EmployeeGroupID, EmployeePositionID) VALUES
    ('%1', 'Иванов', 'Иван', 'Иванович', 'Иванов Иван Иванович', '1980-05-17 00:00:00.000', '101', NULL,
     '2024-08-24 13:45:07.123', 1, 0, '%3', '{00000000-0000-0000-0000-00000000B001}'),
    ('%2', 'Петрова', 'Анна', 'Сергеевна', 'Петрова Анна Сергеевна', NULL, '102', 'ёлка',
     '2023-01-02 03:04:05.006', 0, 0, '%3', NULL);
INSERT INTO EmployeePhoto (_ID, EmployeeID, Photo, EmployeeImageType) VALUES
    ('{00000000-0000-0000-0000-00000000F001}', '%1', X'89504E470D0A1A0A00', 0);
INSERT INTO Property (_idResource, PropertyName, Value) VALUES ('%4', 'Name', 'Турникет 1');
INSERT INTO Log (_id, DateTime, Message, Details, EmployeeID, DriverID) VALUES
    (5000000001, '2024-08-24 09:15:30.457', 'Проход', NULL, '%1', '%4'),
    (5000000002, '2024-08-24 18:01:02.999', 'Выход', 'по карте', '%1', '%4'),
    (5000000003, '2024-08-25 08:00:00.000', 'Проход', NULL, '%2', '%4');
INSERT INTO AcsKeys (KeyNumber, StartDate, EndDate, CardTypeID) VALUES (1234567890123, '2024-01-01 00:00:00.000', NULL, NULL);
INSERT INTO AcsKey2EmployeeAssignment (EmployeeId, AcsKeyId, AssignmentModificationType, AssignmentModificationDateTime)
    VALUES ('%1', 1234567890123, 0, '2024-01-01 10:00:00.000');
INSERT INTO PhoneNumbers (EmployeeId, CountryCode, CityCode, Number, Description, PhoneOrder) VALUES
    ('%1', '7', '495', '1234567', 'рабочий', 1);
)")
                          .arg(kEmployee1, kEmployee2, kGroup, kDevice);

// Parses text in the exact "yyyy-MM-dd HH:mm:ss.zzz" form and marks it UTC. The wall-clock text
// then names the same instant whatever the test machine's time zone is. Text in any other form
// gives an invalid QDateTime.
QDateTime stamp(const char *text)
{
    QDateTime value = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    value.setTimeSpec(Qt::UTC);
    return value;
}

// QUuid::fromString accepts the braced form used by the constants. Text it cannot parse yields a
// null QUuid.
QUuid uuid(const QString &text)
{
    return QUuid::fromString(text);
}

// Builds one RPC parameter. An empty name makes the engine match it by position, and the type
// defaults to nvarchar.
RpcParam value(const SqlValue &v, SqlType type = SqlType::NVarChar, const QString &name = {})
{
    RpcParam p;
    p.name = name;
    p.type = type;
    p.value = v;
    return p;
}

RpcParam text(const QString &t)
{
    return value(t);
}

// An sp_executesql call as FreeTDS sends it: statement, declarations, then the values in order.
RpcCall executeSql(const QString &statement, const QString &declarations, const QList<RpcParam> &values)
{
    RpcCall call;
    // 10 is the TDS procedure id for sp_executesql, so the engine can dispatch without a name.
    // proceduresByName sets it to 0 to test dispatch by name instead.
    call.procId = 10;
    call.params << text(statement);
    // When both the declarations and the values are empty, the declarations parameter is left out.
    // For example, executeSql("SELECT @nobody", {}, {}) sends only the statement.
    if (!declarations.isEmpty() || !values.isEmpty())
        call.params << text(declarations);
    call.params << values;
    return call;
}

// The program's statement as Qt's ODBC plugin and FreeTDS send it: each :NAME becomes @P<n> in order.
RpcCall asClientSends(const QString &tsql, const QHash<QString, SqlValue> &values)
{
    // Example: for "x = :IsRemoved AND d >= :S_DATE", with IsRemoved as qint64(0) and S_DATE as
    // text, the call carries "x = @P1 AND d >= @P2". The declarations are "@P1 int,@P2
    // nvarchar(4000)", followed by the two values in that order.
    QString statement;
    QStringList declarations;
    QList<RpcParam> params;
    // Only tokens that the tokenizer marks as Parameter are rewritten. Every other token is copied
    // through its begin and length offsets unchanged.
    for (const db::SqlToken &t : db::tokenizeSql(tsql)) {
        const QString piece = tsql.mid(t.begin, t.length);
        if (t.kind != db::SqlToken::Parameter) {
            statement += piece;
            continue;
        }
        // Numbers follow the order of appearance, so a name used twice gets two @P numbers and two
        // copies of its value.
        const QString name = QStringLiteral("@P%1").arg(params.size() + 1);
        statement += name;
        // piece.mid(1) drops the leading colon before the lookup. A name absent from the hash is
        // sent as the text "x", so that no parameter is ever left unbound.
        const SqlValue v = values.value(piece.mid(1), SqlValue{QStringLiteral("x")});
        // Only qint64 values are declared int. Everything else, including dates written as text,
        // goes as nvarchar(4000), and converting them is left to the engine.
        const bool number = std::holds_alternative<qint64>(v);
        declarations << name + (number ? QStringLiteral(" int") : QStringLiteral(" nvarchar(4000)"));
        params << value(v, number ? SqlType::Int : SqlType::NVarChar);
    }
    return executeSql(statement, declarations.join(u','), params);
}

// Expected name and type of one result column. A length of 0 means the length is not checked.
struct ColumnCase
{
    QString name;
    SqlType type;
    int length = 0;
};

} // namespace

// Every slot shares one fixture file and one engine, created in initTestCase. Each slot therefore
// relies on the engine staying usable after the previous slots' errors and refusals. Slots that
// need other options or data open their own engine.
class TestTdsdEngine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void everySchemaColumnHasItsDocumentedType();
    void tableColumnsKeepTheirTypes_data();
    void tableColumnsKeepTheirTypes();
    void computedColumnsAreTypedAsSqlServerTypesThem_data();
    void computedColumnsAreTypedAsSqlServerTypesThem();
    void everyProgramStatementIsTypedFromItsText();
    void everyProgramStatementRunsAsSent();
    void searchWithEventsAnswersInSqlServerTypes();

    void executeSqlBindsTypedParameters();
    void parametersByNameByPositionAndMissing();
    void prepareExecuteUnprepare();
    void prepExecReturnsItsHandleAfterTheRows();
    void proceduresByName();

    void sessionStatementsAndProbes();
    void whatQtsOdbcDriverSendsAtConnect();
    void procedureCallsInABatch();
    void useOfAnotherDatabaseFails();
    void writesAreRefused_data();
    void writesAreRefused();
    void errorsLeaveTheEngineUsable_data();
    void errorsLeaveTheEngineUsable();
    void badStoredValueIsAnErrorNotGarbage();
    void refusedRowStopsTheAnswer();
    void statementTextForTheFaultFilter();

private:
    Result single(const QString &sql);
    std::unique_ptr<Engine> openEngine(bool readOnlyIntent = false);

    // Declared before m_engine, so members are destroyed in reverse order and the engine goes away
    // before the directory holding its file.
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<Engine> m_engine;
};

void TestTdsdEngine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Creates the fixture at a path inside the temporary directory with kSite's rows inserted. The
    // returned path is used by every engine opened here and by the direct SQLite schema check.
    m_path = createAcsFixture(m_dir.filePath(QStringLiteral("acs.sqlite")), {kSite});
    m_engine = openEngine();
}

std::unique_ptr<Engine> TestTdsdEngine::openEngine(bool readOnlyIntent)
{
    Engine::Options options;
    options.databaseFile = m_path;
    // This login is what SUSER_SNAME() answers in sessionStatementsAndProbes.
    options.login = QStringLiteral("reader");
    // With readOnlyIntent set, writes are refused with 3906 instead of the permission errors;
    // writesAreRefused checks both paths.
    options.readOnlyIntent = readOnlyIntent;
    auto engine = std::make_unique<Engine>(options);
    QString error;
    if (!engine->open(&error))
        qFatal("%s", qPrintable(error));
    return engine;
}

// Runs a one-statement batch that must succeed.
Result TestTdsdEngine::single(const QString &sql)
{
    RecordingSink sink;
    m_engine->runBatch(sql, sink);
    // Only warns, so a failing statement is not a test failure by itself. value(0) then gives an
    // empty Result, and the caller's checks on columns or rows fail.
    if (!sink.errors.isEmpty() || sink.results.size() != 1)
        qWarning("%s: %s", qPrintable(sql), qPrintable(sink.errorText()));
    return sink.results.value(0);
}

// Every column of the schema has a SQL Server type, and docs/sql-server.md lists exactly those types.
void TestTdsdEngine::everySchemaColumnHasItsDocumentedType()
{
    sqlite3 *handle = nullptr;
    // Opens the fixture file read-only with SQLite directly, bypassing the engine, to list the
    // schema as it really is.
    QCOMPARE(sqlite3_open_v2(m_path.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *columns = nullptr;
    QCOMPARE(sqlite3_prepare_v2(handle,
                                "SELECT m.name, c.name FROM sqlite_master m, pragma_table_info(m.name) c "
                                "WHERE m.type = 'table'",
                                -1, &columns, nullptr),
             SQLITE_OK);
    int count = 0;
    while (sqlite3_step(columns) == SQLITE_ROW) {
        const QString table = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(columns, 0)));
        const QString column = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(columns, 1)));
        // Every stored column must have a SQL Server type declared for it; the failure message
        // names the table and column.
        QVERIFY2(acsColumnType(table, column), qPrintable(table + u'.' + column));
        ++count;
    }
    sqlite3_finalize(columns);
    sqlite3_close(handle);
    // The loop alone would miss entries in acsColumns for columns the file does not have;
    // comparing the counts catches those.
    QCOMPARE(count, acsColumns().size());

    QStringList documented;
    // Reads the documentation from the source tree, so the served types and the document must
    // change together.
    const QString docs = sourceFileText(u"docs/sql-server.md"_qs);
    const QString heading = u"## The ACS tables as SQL Server types"_qs;
    QVERIFY(docs.contains(heading));
    QString section = docs.mid(docs.indexOf(heading));
    // Cuts the text first at the heading, then at the table's separator row, so only that table's
    // body rows can match.
    section = section.mid(section.indexOf(u"|---|"_qs)); // below the table's header
    // MultilineOption anchors ^ and $ at each line. A row "| T | C | int not null |" becomes "T C
    // int not null", the same shape that served builds below.
    const QRegularExpression row(u"^\\| (\\w+) \\| (\\w+) \\| ([^|]+) \\|$"_qs, QRegularExpression::MultilineOption);
    for (auto match = row.globalMatch(section); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        documented << m.captured(1) + u' ' + m.captured(2) + u' ' + m.captured(3);
    }
    QStringList served;
    for (const AcsColumn &c : acsColumns()) {
        QString type = sqlTypeName(c.type);
        // Only nvarchar and varbinary carry a length. kMaxLength prints as "(max)", and any other
        // length prints as its number, like "(100)".
        if (c.type == SqlType::NVarChar || c.type == SqlType::VarBinary)
            type += c.length == kMaxLength ? u"(max)"_qs : u"(%1)"_qs.arg(c.length);
        if (!c.nullable)
            type += u" not null"_qs;
        served << QString::fromLatin1(c.table) + u' ' + QString::fromLatin1(c.column) + u' ' + type;
    }
    // The lists are compared as a whole, so the documented rows must also follow acsColumns'
    // order.
    QCOMPARE(documented, served);
}

void TestTdsdEngine::tableColumnsKeepTheirTypes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("length");
    QTest::addColumn<SqlValue>("first");

    // Each row gives a one-column query, its expected type, its length (0 skips the check) and the
    // value of its first row.
    const auto row = [](const char *name, const QString &sql, SqlType type, int length, const SqlValue &first) {
        QTest::newRow(name) << sql << int(type) << length << first;
    };
    // ORDER BY LastName puts Иванов before Петрова, so each first value comes from kEmployee1's
    // row: Comment NULL, IsLocked 1, birth date set.
    const QString employee = QStringLiteral(" FROM Employee ORDER BY LastName");
    row("guid", u"SELECT _id"_qs + employee, SqlType::UniqueIdentifier, 0, uuid(kEmployee1));
    row("cyrillic text", u"SELECT LastName"_qs + employee, SqlType::NVarChar, 100, u"Иванов"_qs);
    row("long text, NULL", u"SELECT Comment"_qs + employee, SqlType::NVarChar, kMaxLength, SqlValue{});
    row("date of birth", u"SELECT PassportDateOfBirth"_qs + employee, SqlType::DateTime, 0,
        stamp("1980-05-17 00:00:00.000"));
    row("milliseconds", u"SELECT CreationDateTime"_qs + employee, SqlType::DateTime, 0,
        stamp("2024-08-24 13:45:07.123"));
    row("flag", u"SELECT IsLocked"_qs + employee, SqlType::Bit, 0, true);
    row("reference", u"SELECT EmployeeGroupID"_qs + employee, SqlType::UniqueIdentifier, 0, uuid(kGroup));
    row("picture", u"SELECT Photo FROM EmployeePhoto"_qs, SqlType::VarBinary, kMaxLength,
        QByteArray::fromHex("89504E470D0A1A0A00"));
    row("image type", u"SELECT EmployeeImageType FROM EmployeePhoto"_qs, SqlType::Int, 0, qint64(0));
    row("event id", u"SELECT _id FROM Log ORDER BY _id"_qs, SqlType::BigInt, 0, qint64(5000000001));
    // The bracketed schema name, the table alias and the WITH (NOLOCK) hint must all be accepted
    // while the column keeps its bigint type.
    row("card number", u"SELECT k.KeyNumber FROM [dbo].[AcsKeys] k WITH (NOLOCK)"_qs, SqlType::BigInt, 0,
        qint64(1234567890123));
    row("resource", u"SELECT _idResource FROM Property"_qs, SqlType::UniqueIdentifier, 0, uuid(kDevice));
    // The type passes through the alias d of a derived table back to Log.DateTime.
    row("through a derived table", u"SELECT x.d FROM (SELECT DateTime AS d FROM Log) x ORDER BY x.d"_qs,
        SqlType::DateTime, 0, stamp("2024-08-24 09:15:30.457"));
}

void TestTdsdEngine::tableColumnsKeepTheirTypes()
{
    QFETCH(QString, sql);
    QFETCH(int, type);
    QFETCH(int, length);
    QFETCH(SqlValue, first);
    const Result result = single(sql);
    QCOMPARE(result.columns.size(), 1);
    QCOMPARE(int(result.columns[0].type), type);
    if (length != 0)
        QCOMPARE(result.columns[0].length, length);
    QVERIFY(!result.rows.isEmpty());
    // SqlValue equality requires the same alternative as well as the same value, so a bool answer
    // would not equal qint64(0).
    QVERIFY(result.rows[0][0] == first);
    // Each SELECT's DONE must carry the number of rows actually sent.
    QCOMPARE(result.count, std::optional<qint64>(result.rows.size()));
}

void TestTdsdEngine::computedColumnsAreTypedAsSqlServerTypesThem_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("length");
    QTest::addColumn<SqlValue>("first");

    // Every expression is evaluated on the single Log row 5000000001, at 2024-08-24 09:15:30.457.
    const auto row = [](const char *name, const QString &expression, SqlType type, int length, const SqlValue &first) {
        QTest::newRow(name) << u"SELECT "_qs + expression + u" FROM Log l WHERE l._id = 5000000001"_qs << int(type)
                            << length << first;
    };
    row("cast as date", u"CAST(l.DateTime AS DATE)"_qs, SqlType::Date, 0, QDate(2024, 8, 24));
    row("cast as time", u"cast(l.DateTime as time)"_qs, SqlType::Time, 0, QTime(9, 15, 30, 457));
    row("cast as datetime2", u"CAST('2024-08-24 00:00:01' AS DATETIME2)"_qs, SqlType::DateTime2, 0,
        stamp("2024-08-24 00:00:01.000"));
    // An unsized nvarchar in CAST gets length 30, as SQL Server gives it.
    row("cast as nvarchar", u"cast(l.Message as nvarchar)"_qs, SqlType::NVarChar, 30, u"Проход"_qs);
    row("cast as nvarchar(n)", u"CAST(l._id AS NVARCHAR(12))"_qs, SqlType::NVarChar, 12, u"5000000001"_qs);
    // From 1980-05-17 to 2024-08-24 is 16170 days. 16170 / 365.25 ≈ 44.27, and FLOOR gives 44,
    // answered as float.
    row("floor of a division", u"FLOOR(DATEDIFF(DAY, '1980-05-17', l.DateTime) / 365.25)"_qs, SqlType::Float, 0, 44.0);
    // From 09:15:00 to 09:15:30.457, thirty second boundaries are crossed, so the answer is 30 as
    // int.
    row("datediff", u"DATEDIFF(ss, '2024-08-24 09:15:00', l.DateTime)"_qs, SqlType::Int, 0, qint64(30));
    row("count", u"COUNT(*)"_qs, SqlType::Int, 0, qint64(1));
    row("count_big", u"COUNT_BIG(*)"_qs, SqlType::BigInt, 0, qint64(1));
    row("max of a column", u"MAX(l.DateTime)"_qs, SqlType::DateTime, 0, stamp("2024-08-24 09:15:30.457"));
    row("min of a guid", u"MIN(l.EmployeeID)"_qs, SqlType::UniqueIdentifier, 0, uuid(kEmployee1));
    // The length 1003 is 500 + 3 + 500: Message is nvarchar(500) and ' / ' has three characters.
    row("concatenation", u"l.Message + ' / ' + l.Message"_qs, SqlType::NVarChar, 1003, u"Проход / Проход"_qs);
    // The branches are Details, an nvarchar(1000), and the three-character 'Нет'; the wider
    // length, 1000, is the column's length.
    row("case of texts", u"case when l.Details is null then 'Нет' else l.Details end"_qs, SqlType::NVarChar, 1000,
        u"Нет"_qs);
    row("case of numbers", u"case when l._id > 0 then 1 else 2.5 end"_qs, SqlType::Float, 0, 1.0);
    // Integer division: 7 / 2 = 3, and 3 + 1 = 4, staying int.
    row("int arithmetic", u"7 / 2 + 1"_qs, SqlType::Int, 0, qint64(4));
    // 5000000001 - 5000000000 = 1, cast to int; 1 + 4 = 5. AVG over the one row is 5, and 5 / 2 =
    // 2 in int division.
    row("average of ints", u"AVG(CAST(l._id - 5000000000 AS INT) + 4) / 2"_qs, SqlType::Int, 0, qint64(2));
    row("bigint arithmetic", u"l._id + 1"_qs, SqlType::BigInt, 0, qint64(5000000002));
    row("text literal", u"'абв'"_qs, SqlType::NVarChar, 3, u"абв"_qs);
    // ISNULL keeps Details' nvarchar(1000). This row's Details is NULL, so the answer is the empty
    // replacement text.
    row("isnull keeps the column's type", u"ISNULL(l.Details, '')"_qs, SqlType::NVarChar, 1000, QString());
    row("dateadd keeps the date's type", u"DATEADD(ss, 5, l.DateTime)"_qs, SqlType::DateTime, 0,
        stamp("2024-08-24 09:15:35.457"));
    // Compared against the test machine's current local date.
    row("getdate", u"CAST(GETDATE() AS DATE)"_qs, SqlType::Date, 0, QDate::currentDate());
    row("scalar subquery", u"(SELECT TOP 1 p.Value FROM Property p)"_qs, SqlType::NVarChar, 1000, u"Турникет 1"_qs);
    // d.First takes Log.DateTime's type through the common table expression. Only the first column
    // is checked.
    QTest::newRow("through a WITH query")
        << u"WITH d AS (SELECT MIN(DateTime) AS First, COUNT(*) AS N FROM Log) SELECT d.First, d.N FROM d"_qs
        << int(SqlType::DateTime) << 0 << SqlValue{stamp("2024-08-24 09:15:30.457")};
}

void TestTdsdEngine::computedColumnsAreTypedAsSqlServerTypesThem()
{
    QFETCH(QString, sql);
    QFETCH(int, type);
    QFETCH(int, length);
    QFETCH(SqlValue, first);
    const Result result = single(sql);
    QVERIFY(!result.columns.isEmpty());
    QCOMPARE(int(result.columns[0].type), type);
    if (length != 0)
        QCOMPARE(result.columns[0].length, length);
    QCOMPARE(result.rows.size(), 1);
    // The failure message gives the variant alternative index of both values, which tells a wrong
    // type apart from a wrong value.
    if (result.rows[0][0] != first)
        QFAIL(qPrintable(
            QStringLiteral("first value differs (index %1 vs %2)").arg(result.rows[0][0].index()).arg(first.index())));
}

// Every item of every statement the program sends gets its type from the text alone, before any row:
// a column typed from its values would change type with the data.
void TestTdsdEngine::everyProgramStatementIsTypedFromItsText()
{
    for (const statements::Named &named : statements::all()) {
        // Each named statement's lines are joined with newlines, as the program sends them, and
        // typed from the text alone.
        const QList<SelectItem> items = typeSelectList(named.lines.join(u'\n'), {});
        QVERIFY2(!items.isEmpty(), qPrintable(named.name));
        for (const SelectItem &item : items) {
            if (item.star)
                continue; // e1.*: table columns, typed by their origin
            // Every non-star item must come with a type and a non-empty name.
            QVERIFY2(item.type, qPrintable(named.name + u": "_qs + item.name));
            QVERIFY2(!item.name.isEmpty(), qPrintable(named.name));
        }
    }
}

// Each statement runs as sent through sp_executesql, with no error and every value in its column's type.
void TestTdsdEngine::everyProgramStatementRunsAsSent()
{
    // Keys are parameter names without the colon. Dates go as text, as the program binds them. Any
    // name missing here is sent as "x" by asClientSends.
    const QHash<QString, SqlValue> values = {
        {u"IsRemoved"_qs, qint64(0)},
        {u"ImageType"_qs, qint64(0)},
        {u"S_DATE"_qs, u"2024-08-24 00:00:00"_qs},
        {u"PO_DATE"_qs, u"2024-08-25 23:59:59"_qs},
        {u"DateS"_qs, u"2024-08-24 00:00:00"_qs},
        {u"DatePo"_qs, u"2024-08-25 23:59:59"_qs},
        {u"BIRTH_S"_qs, u"1900-01-01"_qs},
        {u"BIRTH_PO"_qs, u"2100-01-01"_qs},
        {u"EmployeeID"_qs, kEmployee1},
        {u"_id"_qs, kEmployee1},
        {u"ID"_qs, kEmployee1},
        {u"EmployeeGroupID"_qs, kGroup},
    };
    for (const statements::Named &named : statements::all()) {
        RecordingSink sink;
        // Each statement goes through sp_executesql with @P parameters, exactly as the client
        // would send it.
        m_engine->runRpc(asClientSends(named.lines.join(u'\n'), values), sink);
        QVERIFY2(sink.errors.isEmpty(), qPrintable(named.name + u": "_qs + sink.errorText()));
        // A statement sent this way must give exactly one result and a return status of 0.
        QCOMPARE(sink.results.size(), 1);
        QCOMPARE(sink.returnStatuses, QList<int>{0});
        const Result &result = sink.results[0];
        for (const QList<SqlValue> &row : result.rows) {
            for (qsizetype i = 0; i < row.size(); ++i) {
                // Only nvarchar columns are checked: each value must be NULL or a QString, never a
                // number or a date that slipped through.
                if (result.columns[i].type == SqlType::NVarChar)
                    QVERIFY2(isNull(row[i]) || std::holds_alternative<QString>(row[i]),
                             qPrintable(named.name + u" "_qs + result.columns[i].name));
            }
        }
    }
}

void TestTdsdEngine::searchWithEventsAnswersInSqlServerTypes()
{
    // The event range covers 2024-08-24 only. kEmployee1 has two events that day and kEmployee2's
    // only event is on the 25th, which agrees with the two rows expected below.
    const QStringList lines = statements::employeeSearch(true, {statements::eventRange()});
    RecordingSink sink;
    m_engine->runRpc(asClientSends(lines.join(u'\n'), {{u"IsRemoved"_qs, qint64(0)},
                                                       {u"S_DATE"_qs, u"2024-08-24 00:00:00"_qs},
                                                       {u"PO_DATE"_qs, u"2024-08-24 23:59:59"_qs}}),
                     sink);
    QVERIFY2(sink.errors.isEmpty(), qPrintable(sink.errorText()));
    const Result &result = sink.results.value(0);
    // The entries must match the select list in order. Entries without a length skip the length
    // check.
    const QList<ColumnCase> expected = {
        {u"_id"_qs, SqlType::UniqueIdentifier},
        {u"LastName"_qs, SqlType::NVarChar, 100},
        {u"FirstName"_qs, SqlType::NVarChar, 100},
        {u"SecondName"_qs, SqlType::NVarChar, 100},
        {u"FullName"_qs, SqlType::NVarChar, 300},
        {u"ResidentialAddress"_qs, SqlType::NVarChar, 500},
        {u"PassportDateOfBirth"_qs, SqlType::DateTime},
        {u"TableNumber"_qs, SqlType::NVarChar, 50},
        {u"Comment"_qs, SqlType::NVarChar, kMaxLength},
        {u"IsAccessLevelsInherited"_qs, SqlType::Bit},
        {u"IsWorkSchedulesInherited"_qs, SqlType::Bit},
        {u"CreationDateTime"_qs, SqlType::DateTime},
        {u"ModificationDateTime"_qs, SqlType::DateTime},
        {u"IsLocked"_qs, SqlType::Bit},
        {u"EmployeeGroupID"_qs, SqlType::UniqueIdentifier},
        {u"EmpGroup"_qs, SqlType::NVarChar, 200},
        {u"PARENTID"_qs, SqlType::UniqueIdentifier},
        {u"IsGROUPAccessLevelsInherited"_qs, SqlType::Bit},
        {u"IsGROUPWorkSchedulesInherited"_qs, SqlType::Bit},
        {u"EmpPosition"_qs, SqlType::NVarChar, 200},
        {u"GroupName"_qs, SqlType::NVarChar, 200},
        {u"Vozrast"_qs, SqlType::Int},
        {u"PAUL"_qs, SqlType::NVarChar, 1}, // N'Ж', N'М', N'?': nvarchar(1)
        {u"LogData"_qs, SqlType::Date},
        {u"LogTime"_qs, SqlType::Time},
        {u"Message"_qs, SqlType::NVarChar, 500},
        {u"Details"_qs, SqlType::NVarChar, 1000},
        {u"Turniket"_qs, SqlType::NVarChar, 1000},
    };
    QCOMPARE(result.columns.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(result.columns[i].name, expected[i].name);
        QCOMPARE(int(result.columns[i].type), int(expected[i].type));
        if (expected[i].length != 0)
            QCOMPARE(result.columns[i].length, expected[i].length);
    }
    QCOMPARE(result.rows.size(), 2);
    const QList<SqlValue> &first = result.rows[0];
    // Index 0 is _id, and 13 is IsLocked, which is 1 for kEmployee1.
    QVERIFY(first[0] == SqlValue{uuid(kEmployee1)});
    QVERIFY(first[13] == SqlValue{true});
    // Index 16 is PARENTID, NULL because the group was inserted with a NULL ParentID.
    QVERIFY(first[16] == SqlValue{});
    QVERIFY(std::holds_alternative<qint64>(first[21])); // the age, as of today
    QVERIFY(first[22] == SqlValue{u"М"_qs});
    // LogData and LogTime come from the 09:15:30.457 event on 2024-08-24.
    QVERIFY(first[23] == SqlValue{QDate(2024, 8, 24)});
    QVERIFY(first[24] == SqlValue{QTime(9, 15, 30, 457)});
    // Turniket is the device's Name property from the Property table.
    QVERIFY(first[27] == SqlValue{u"Турникет 1"_qs});
    QCOMPARE(result.count, std::optional<qint64>(2));
}

void TestTdsdEngine::executeSqlBindsTypedParameters()
{
    RecordingSink sink;
    // Six parameter types are bound at once. Comparing 'иванов' with the stored 'Иванов' and still
    // getting a row shows that the text comparison ignores Cyrillic case.
    m_engine->runRpc(
        executeSql(
            u"SELECT e.LastName, @P3 AS Since, @P5 AS Flag FROM Employee e WHERE e._id = @P1 AND e.LastName = "
            "@P2 AND e.CreationDateTime >= @P3 AND e.IsLocked = @P4 AND CAST(e.PassportDateOfBirth AS DATE) = @P6"_qs,
            u"@P1 uniqueidentifier,@P2 nvarchar(50),@P3 datetime2,@P4 bit, @P5 bigint, @P6 date"_qs,
            {value(uuid(kEmployee1), SqlType::UniqueIdentifier), value(u"иванов"_qs),
             value(stamp("2024-08-24 13:45:07.123"), SqlType::DateTime2), value(true, SqlType::Bit),
             value(qint64(7), SqlType::BigInt), value(QDate(1980, 5, 17), SqlType::Date)}),
        sink);
    QVERIFY2(sink.errors.isEmpty(), qPrintable(sink.errorText()));
    QCOMPARE(sink.results.size(), 1);
    const Result &result = sink.results[0];
    QCOMPARE(result.rows.size(), 1); // the GUID, the date-time with milliseconds, the bit and the date all matched
    QVERIFY(result.rows[0][0] == SqlValue{u"Иванов"_qs});
    QCOMPARE(int(result.columns[1].type), int(SqlType::DateTime2)); // a parameter answers in its declared type
    QVERIFY(result.rows[0][1] == SqlValue{stamp("2024-08-24 13:45:07.123")});
    // A bigint parameter answers as BigInt, just as @P3 answers in datetime2.
    QCOMPARE(int(result.columns[2].type), int(SqlType::BigInt));
    QCOMPARE(sink.returnStatuses, QList<int>{0});
}

void TestTdsdEngine::parametersByNameByPositionAndMissing()
{
    // Counts kEmployee1's events before a bound; the three cases reuse the same statement and
    // declarations.
    const QString statement = u"SELECT COUNT(*) FROM Log WHERE EmployeeID = @who AND DateTime < @before"_qs;
    const QString declarations = u"@who nvarchar(40), @before datetime"_qs;
    {
        // Values are named and out of order. "@WHO" must match the declared "@who" regardless of
        // case. Only the 09:15:30 event is before 12:00, so the count is 1.
        RecordingSink sink; // named, in another order
        m_engine->runRpc(executeSql(statement, declarations,
                                    {value(stamp("2024-08-24 12:00:00.000"), SqlType::DateTime, u"@before"_qs),
                                     value(kEmployee1, SqlType::NVarChar, u"@WHO"_qs)}),
                         sink);
        QVERIFY2(sink.errors.isEmpty(), qPrintable(sink.errorText()));
        QVERIFY(sink.results[0].rows[0][0] == SqlValue{qint64(1)});
    }
    {
        // Matched by position. Before 2024-08-25 00:00 both 09:15:30 and 18:01:02 count, giving 2.
        RecordingSink sink; // by position
        m_engine->runRpc(executeSql(statement, declarations,
                                    {value(kEmployee1), value(stamp("2024-08-25 00:00:00.000"), SqlType::DateTime)}),
                         sink);
        QVERIFY(sink.results[0].rows[0][0] == SqlValue{qint64(2)});
    }
    {
        RecordingSink sink; // one missing
        m_engine->runRpc(executeSql(statement, declarations, {value(kEmployee1)}), sink);
        // The missing value gives 8178 naming @before. A failed entry is still recorded for the
        // statement.
        QCOMPARE(sink.errors.size(), 1);
        QCOMPARE(sink.errors[0].number, 8178);
        QVERIFY(sink.errors[0].message.contains(u"@before"_qs));
        QVERIFY(sink.results[0].failed);
    }
    {
        RecordingSink sink; // a variable nobody declared
        m_engine->runRpc(executeSql(u"SELECT @nobody"_qs, {}, {}), sink);
        // A variable that nobody declared gives 137.
        QCOMPARE(sink.errors.value(0).number, 137);
    }
}

void TestTdsdEngine::prepareExecuteUnprepare()
{
    // sp_prepare (id 11) takes the output handle, the declarations, the statement and an int
    // options value, in that order.
    RpcCall prepare;
    prepare.procId = 11;
    prepare.params << value(SqlValue{}, SqlType::Int, u"@handle"_qs) << text(u"@P1 nvarchar(4000)"_qs)
                   << text(u"SELECT LastName FROM Employee WHERE TableNumber = @P1"_qs)
                   << value(qint64(1), SqlType::Int);
    // The output flag makes the engine send the handle back as a return value.
    prepare.params[0].output = true;
    RecordingSink prepared;
    m_engine->runRpc(prepare, prepared);
    QVERIFY2(prepared.errors.isEmpty(), qPrintable(prepared.errorText()));
    QCOMPARE(prepared.results.size(), 1); // the columns, as SQL Server describes a prepared statement: no rows
    QCOMPARE(prepared.results[0].columns.size(), 1);
    QCOMPARE(prepared.results[0].columns[0].name, u"LastName"_qs);
    QCOMPARE(prepared.results[0].columns[0].length, 100);
    QVERIFY(prepared.results[0].rows.isEmpty());
    QCOMPARE(prepared.results[0].count, std::nullopt);
    QCOMPARE(prepared.returnStatuses, QList<int>{0});
    QCOMPARE(prepared.returnValues.size(), 1);
    QCOMPARE(prepared.returnValues[0].name, u"@handle"_qs);
    QCOMPARE(int(prepared.returnValues[0].type), int(SqlType::Int));
    QVERIFY(prepared.returnValues[0].output);
    // The handle must come back as qint64; std::get throws otherwise, which fails the test.
    const qint64 handle = std::get<qint64>(prepared.returnValues[0].value);

    // sp_execute (id 12) takes the handle, then positional values. The same handle serves both
    // numbers.
    for (const auto &[number, name] : {std::pair{u"102"_qs, u"Петрова"_qs}, std::pair{u"101"_qs, u"Иванов"_qs}}) {
        RpcCall execute;
        execute.procId = 12;
        execute.params << value(handle, SqlType::Int) << text(number);
        RecordingSink sink;
        m_engine->runRpc(execute, sink);
        QVERIFY2(sink.errors.isEmpty(), qPrintable(sink.errorText()));
        QCOMPARE(sink.results.value(0).rows.size(), 1);
        QVERIFY(sink.results[0].rows[0][0] == SqlValue{name});
    }

    RpcCall unprepare;
    // sp_unprepare is called by name, not by id.
    unprepare.procName = u"sp_unprepare"_qs;
    unprepare.params << value(handle, SqlType::Int);
    RecordingSink unprepared;
    m_engine->runRpc(unprepare, unprepared);
    QVERIFY(unprepared.errors.isEmpty());

    // The copy keeps everything but the statement. Employe is not a table, so the prepare fails
    // with 208 and no handle is returned.
    RpcCall broken = prepare; // a statement that does not compile gets no handle
    broken.params[2] = text(u"SELECT LastName FROM Employe WHERE TableNumber = @P1"_qs);
    RecordingSink refused;
    m_engine->runRpc(broken, refused);
    QCOMPARE(refused.errors.value(0).number, 208);
    QVERIFY(refused.returnValues.isEmpty());

    // The unprepared handle is now unknown: 8179, with the handle number in the message.
    RpcCall stale;
    stale.procId = 12;
    stale.params << value(handle, SqlType::Int) << text(u"101"_qs);
    RecordingSink sink;
    m_engine->runRpc(stale, sink);
    QCOMPARE(sink.errors.size(), 1);
    QCOMPARE(sink.errors[0].number, 8179);
    QCOMPARE(sink.errors[0].message, QStringLiteral("Could not find prepared statement with handle %1.").arg(handle));
}

void TestTdsdEngine::prepExecReturnsItsHandleAfterTheRows()
{
    RpcCall call;
    // sp_prepexec (id 13) returns the rows first, then the handle as a return value.
    call.procId = 13;
    call.params << value(SqlValue{}, SqlType::Int, u"@handle"_qs) << text(u"@P1 bigint"_qs)
                << text(u"SELECT DateTime FROM Log WHERE _id = @P1"_qs) << value(qint64(5000000002), SqlType::BigInt);
    call.params[0].output = true;
    RecordingSink sink;
    m_engine->runRpc(call, sink);
    QVERIFY2(sink.errors.isEmpty(), qPrintable(sink.errorText()));
    QVERIFY(sink.results.value(0).rows.value(0).value(0) == SqlValue{stamp("2024-08-24 18:01:02.999")});
    QCOMPARE(sink.returnValues.size(), 1);

    RpcCall again;
    again.procId = 12;
    // The returned handle is reused with sp_execute for the other event, which shows it outlives
    // the first call.
    again.params << value(sink.returnValues[0].value, SqlType::Int) << value(qint64(5000000001), SqlType::BigInt);
    RecordingSink second;
    m_engine->runRpc(again, second);
    QVERIFY(second.results.value(0).rows.value(0).value(0) == SqlValue{stamp("2024-08-24 09:15:30.457")});
}

void TestTdsdEngine::proceduresByName()
{
    // Differences in case, a sys or dbo schema and brackets must all resolve to sp_executesql.
    for (const QString &name : {u"sp_executesql"_qs, u"SP_EXECUTESQL"_qs, u"sys.sp_executesql"_qs,
                                u"[sys].[sp_executesql]"_qs, u"dbo.sp_executesql"_qs}) {
        RpcCall call = executeSql(u"SELECT COUNT(*) FROM Employee"_qs, {}, {});
        // Id 0 forces dispatch by procName.
        call.procId = 0;
        call.procName = name;
        RecordingSink sink;
        m_engine->runRpc(call, sink);
        QVERIFY2(sink.errors.isEmpty(), qPrintable(name + sink.errorText()));
        QVERIFY(sink.results.value(0).rows.value(0).value(0) == SqlValue{qint64(2)});
    }
    RpcCall other;
    other.procName = u"dbo.usp_DeleteEverything"_qs;
    RecordingSink sink;
    m_engine->runRpc(other, sink);
    // Any other procedure name is refused with 229, naming EXECUTE.
    QCOMPARE(sink.errors.value(0).number, 229);
    QVERIFY(sink.errors[0].message.contains(u"EXECUTE"_qs));
}

void TestTdsdEngine::sessionStatementsAndProbes()
{
    RecordingSink sink;
    // Newlines, spaces and semicolons all separate statements, so this batch holds eight
    // statements.
    m_engine->runBatch(u"SET ANSI_NULLS ON\nSET TEXTSIZE 2147483647 SET QUOTED_IDENTIFIER ON;"
                       "set transaction isolation level read committed\n"
                       "USE [KovantisDB]; BEGIN TRAN; IF @@TRANCOUNT > 0 COMMIT TRAN\n"
                       "SELECT @@VERSION, @@SPID AS spid, @@TRANCOUNT, @@MAX_PRECISION, @@LANGUAGE, DB_NAME(), "
                       "SCHEMA_NAME(), SUSER_SNAME(), CAST(SERVERPROPERTY('ProductVersion') AS nvarchar(128))"_qs,
                       sink);
    QVERIFY2(sink.errors.isEmpty(), qPrintable(sink.errorText()));
    QCOMPARE(sink.results.size(), 8); // four SET, USE, BEGIN, IF ... COMMIT, the probe
    // The first seven answer with no columns, no count and no failure.
    for (qsizetype i = 0; i < 7; ++i) {
        QVERIFY(sink.results[i].columns.isEmpty());
        QCOMPARE(sink.results[i].count, std::nullopt);
        QVERIFY(!sink.results[i].failed);
    }
    // USE sends exactly one info, 5701, and exactly one databaseChanged for the served database.
    QCOMPARE(sink.infos.size(), 1);
    QCOMPARE(sink.infos[0].first, 5701);
    QCOMPARE(sink.infos[0].second, u"Changed database context to 'KovantisDB'."_qs);
    QCOMPARE(sink.databaseChanges.size(), 1);
    QCOMPARE(sink.databaseChanges[0].second, u"KovantisDB"_qs);

    const Result &probe = sink.results[7];
    QCOMPARE(probe.rows.size(), 1);
    const QList<SqlValue> &row = probe.rows[0];
    QVERIFY(std::get<QString>(row[0]).startsWith(u"Microsoft SQL Server"_qs));
    QCOMPARE(probe.columns[0].name, QString()); // an expression without alias has no name
    QCOMPARE(probe.columns[1].name, u"spid"_qs);
    QCOMPARE(int(probe.columns[1].type), int(SqlType::Int));
    QVERIFY(std::get<qint64>(row[1]) > 0);
    // @@TRANCOUNT is 0, because BEGIN TRAN was committed by the IF earlier in the batch.
    QVERIFY(row[2] == SqlValue{qint64(0)});
    QVERIFY(row[3] == SqlValue{qint64(38)});
    QVERIFY(row[4] == SqlValue{u"us_english"_qs});
    QVERIFY(row[5] == SqlValue{u"KovantisDB"_qs});
    QVERIFY(row[6] == SqlValue{u"dbo"_qs});
    QVERIFY(row[7] == SqlValue{u"reader"_qs});
    QCOMPARE(int(probe.columns[8].type), int(SqlType::NVarChar));
    // The product version comes back as nvarchar through the CAST.
    QVERIFY(row[8] == SqlValue{u"16.0.1000.6"_qs});

    RecordingSink unknown;
    m_engine->runBatch(u"SELECT @@NO_SUCH_THING"_qs, unknown);
    // An unknown @@ name fails with 137, like an undeclared variable.
    QCOMPARE(unknown.errors.value(0).number, 137);

    RecordingSink counted; // SET NOCOUNT ON leaves the row count out of a SELECT's DONE, until OFF
    m_engine->runBatch(u"SET NOCOUNT ON; SELECT TOP (1) _id FROM Log; SET NOCOUNT OFF; SELECT TOP 1 _id FROM Log"_qs,
                       counted);
    QVERIFY2(counted.errors.isEmpty(), qPrintable(counted.errorText()));
    // Entries 0 and 2 are the two SETs. Entry 1 is the SELECT under NOCOUNT ON, entry 3 the one
    // after OFF. TOP (1) and TOP 1 are both accepted.
    QCOMPARE(counted.results.size(), 4);
    QCOMPARE(counted.results[1].rows.size(), 1);
    QCOMPARE(counted.results[1].count, std::nullopt);
    QCOMPARE(counted.results[3].count, std::optional<qint64>(1));
}

// Qt's ODBC driver asks for the date-time type (FreeTDS: "sp_datatype_info_100 11") and binds date-time
// parameters with the second fractions its PRECISION allows; then it runs SET QUOTED_IDENTIFIER ON on a
// scrollable statement, which FreeTDS sends as sp_cursoropen.
void TestTdsdEngine::whatQtsOdbcDriverSendsAtConnect()
{
    RecordingSink types;
    // The procedure is called as bare batch text, without EXEC.
    m_engine->runBatch(u"sp_datatype_info_100 11"_qs, types);
    QVERIFY2(types.errors.isEmpty(), qPrintable(types.errorText()));
    const Result &info = types.results.value(0);
    QCOMPARE(info.columns.value(2).name, u"PRECISION"_qs);
    QVERIFY(info.rows.size() >= 1);
    QVERIFY(info.rows[0][0] == SqlValue{u"datetime"_qs});
    QVERIFY(info.rows[0][1] == SqlValue{qint64(11)});
    QVERIFY(info.rows[0][2] == SqlValue{qint64(23)}); // milliseconds
    // Every row answers the type asked for; no other type's rows are mixed in.
    for (const QList<SqlValue> &row : info.rows)
        QVERIFY(row[1] == SqlValue{qint64(11)});

    RpcCall byOdbc3;
    // The same question as an RPC by name with named parameters. Each answer row must echo 93.
    byOdbc3.procName = u"sp_datatype_info"_qs;
    byOdbc3.params << value(qint64(93), SqlType::Int, u"@data_type"_qs)
                   << value(qint64(3), SqlType::Int, u"@ODBCVer"_qs);
    RecordingSink third;
    m_engine->runRpc(byOdbc3, third);
    QVERIFY(third.results.value(0).rows.value(0).value(1) == SqlValue{qint64(93)});
    QCOMPARE(third.returnStatuses, QList<int>{0});

    RpcCall open;
    // sp_cursoropen (id 2) has an output handle at index 0, the statement, and three ints that are
    // also flagged output.
    open.procId = 2;
    open.params << value(SqlValue{}, SqlType::Int) << text(u"SET QUOTED_IDENTIFIER ON"_qs)
                << value(qint64(8), SqlType::Int) << value(qint64(8193), SqlType::Int)
                << value(qint64(0), SqlType::Int);
    for (const int i : {0, 2, 3, 4})
        open.params[i].output = true;
    RecordingSink cursor;
    m_engine->runRpc(open, cursor);
    QVERIFY2(cursor.errors.isEmpty(), qPrintable(cursor.errorText()));
    QCOMPARE(cursor.returnStatuses, QList<int>{0});
    // One return value comes back per output parameter.
    QCOMPARE(cursor.returnValues.size(), 4);
    QVERIFY(cursor.returnValues[0].value == SqlValue{qint64(0)}); // no cursor stays open

    // The same call with a SELECT is refused with 16937 and sends no columns.
    open.params[1] = text(u"SELECT * FROM Employee"_qs);
    RecordingSink query;
    m_engine->runRpc(open, query);
    QCOMPARE(query.errors.value(0).number, 16937);
    QVERIFY(query.results.value(0).columns.isEmpty());
}

void TestTdsdEngine::procedureCallsInABatch()
{
    RecordingSink sink;
    // EXEC of sp_executesql inside a batch, with N'' literals and a named argument. The three-part
    // table name with database and dbo schema must be accepted. TableNumber 102 selects Петрова.
    m_engine->runBatch(u"EXEC sp_executesql N'SELECT LastName FROM [KovantisDB].[dbo].[Employee] WHERE TableNumber = "
                       "@n', N'@n nvarchar(10)', @n = N'102'"_qs,
                       sink);
    QVERIFY2(sink.errors.isEmpty(), qPrintable(sink.errorText()));
    QVERIFY(sink.results.value(0).rows.value(0).value(0) == SqlValue{u"Петрова"_qs});
    QCOMPARE(sink.returnStatuses, QList<int>{0});
}

void TestTdsdEngine::useOfAnotherDatabaseFails()
{
    RecordingSink sink;
    // Any database name other than the served one fails with 911. No databaseChanged is sent, and
    // the entry is marked failed.
    m_engine->runBatch(u"USE master"_qs, sink);
    QCOMPARE(sink.errors.size(), 1);
    QCOMPARE(sink.errors[0].number, 911);
    QCOMPARE(sink.errors[0].message,
             u"Database 'master' does not exist. Make sure that the name is entered correctly."_qs);
    QVERIFY(sink.databaseChanges.isEmpty());
    QVERIFY(sink.results.value(0).failed);
}

void TestTdsdEngine::writesAreRefused_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("message");
    // Each write is refused with 229, naming its verb and object. CREATE TABLE and SELECT INTO
    // give 262, and DROP is reported as an ALTER denial.
    QTest::newRow("insert") << u"INSERT INTO Employee (_id) VALUES ('x')"_qs << 229
                            << u"The INSERT permission was denied on the object 'Employee', database 'KovantisDB', "
                               "schema 'dbo'."_qs;
    QTest::newRow("update") << u"UPDATE [dbo].[Log] SET Message = 'x'"_qs << 229
                            << u"The UPDATE permission was denied on the object 'Log', database 'KovantisDB', "
                               "schema 'dbo'."_qs;
    QTest::newRow("delete") << u"delete from Property"_qs << 229
                            << u"The DELETE permission was denied on the object 'Property', database 'KovantisDB', "
                               "schema 'dbo'."_qs;
    QTest::newRow("exec") << u"EXEC dbo.usp_Purge 1"_qs << 229
                          << u"The EXECUTE permission was denied on the object 'usp_Purge', database 'KovantisDB', "
                             "schema 'dbo'."_qs;
    QTest::newRow("create") << u"CREATE TABLE t (a int)"_qs << 262
                            << u"CREATE TABLE permission denied in database 'KovantisDB'."_qs;
    QTest::newRow("select into") << u"SELECT * INTO Copy FROM Employee"_qs << 262
                                 << u"CREATE TABLE permission denied in database 'KovantisDB'."_qs;
    QTest::newRow("drop") << u"DROP TABLE Log"_qs << 229
                          << u"The ALTER permission was denied on the object 'Log', database 'KovantisDB', "
                             "schema 'dbo'."_qs;
}

void TestTdsdEngine::writesAreRefused()
{
    QFETCH(QString, sql);
    QFETCH(int, number);
    QFETCH(QString, message);
    RecordingSink sink;
    // A read is appended to the batch so the test can see the batch go on after the refusal.
    m_engine->runBatch(sql + u"; SELECT COUNT(*) FROM Employee"_qs, sink);
    QCOMPARE(sink.errors.size(), 1);
    QCOMPARE(sink.errors[0].number, number);
    QCOMPARE(sink.errors[0].message, message);
    QCOMPARE(sink.results.size(), 2);
    QVERIFY(sink.results[0].failed);
    QVERIFY(sink.results[1].rows.value(0).value(0) == SqlValue{qint64(2)}); // nothing was written, the batch goes on

    // A second engine is opened on the same file with readOnlyIntent, once per data row. The same
    // write then gets 3906 instead.
    const std::unique_ptr<Engine> readOnly = openEngine(true);
    RecordingSink intent;
    readOnly->runBatch(sql, intent);
    QCOMPARE(intent.errors.value(0).number, 3906);
    QCOMPARE(intent.errors[0].message,
             u"Failed to update database \"KovantisDB\" because the database is read-only."_qs);
}

void TestTdsdEngine::errorsLeaveTheEngineUsable_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("message");
    QTest::newRow("column") << u"SELECT e1.NoSuch FROM Employee e1"_qs << 207 << u"Invalid column name 'NoSuch'."_qs;
    QTest::newRow("table") << u"SELECT * FROM NoSuchTable"_qs << 208 << u"Invalid object name 'NoSuchTable'."_qs;
    // An empty message means only the number and severity are compared.
    QTest::newRow("syntax") << u"SELECT FROM WHERE"_qs << 102 << QString();
    QTest::newRow("function") << u"SELECT NOSUCHFN(1)"_qs << 195 << QString();
    QTest::newRow("statement the server does not run") << u"RAISERROR('x', 16, 1)"_qs << 50000 << QString();
    // An unknown leading word is taken as a procedure name, hence 2812.
    QTest::newRow("no statement at all") << u"SELEKT 1"_qs << 2812 << u"Could not find stored procedure 'SELEKT'."_qs;
}

void TestTdsdEngine::errorsLeaveTheEngineUsable()
{
    QFETCH(QString, sql);
    QFETCH(int, number);
    QFETCH(QString, message);
    RecordingSink sink;
    // The failing statement is followed by a known-good read in the same batch.
    m_engine->runBatch(sql + u";\nSELECT LastName FROM Employee WHERE TableNumber = '101'"_qs, sink);
    QCOMPARE(sink.errors.size(), 1);
    QCOMPARE(sink.errors[0].number, number);
    // Severity 11 or above marks each of these as an error, not an informational message.
    QVERIFY(sink.errors[0].severity >= 11);
    if (!message.isEmpty())
        QCOMPARE(sink.errors[0].message, message);
    QCOMPARE(sink.results.size(), 2);
    QVERIFY(sink.results[0].failed);
    // The failed statement reports no row count.
    QCOMPARE(sink.results[0].count, std::nullopt);
    QVERIFY(sink.results[1].rows.value(0).value(0) == SqlValue{u"Иванов"_qs});
}

// A stored value its column's type cannot hold is reported, never sent as something else.
void TestTdsdEngine::badStoredValueIsAnErrorNotGarbage()
{
    // A separate temporary directory and fixture, so the bad values never reach the shared file.
    // dir lives until the function returns.
    QTemporaryDir dir;
    Engine::Options options;
    // The first Log row is valid. The second has an unparseable date and a non-GUID EmployeeID,
    // and the photo's image type is text where an int is expected.
    options.databaseFile = createAcsFixture(
        dir.filePath(u"bad.sqlite"_qs),
        {u"INSERT INTO Log (_id, DateTime, EmployeeID) VALUES (1, '2024-01-01 10:00:00.000', '{5D1C7E3A-0B4F-4C6E-"
         "9A1B-2C3D4E5F6A71}'), (2, 'вчера', 'не GUID');"
         "INSERT INTO EmployeePhoto (_ID, EmployeeImageType) VALUES ('{00000000-0000-0000-0000-00000000F001}', "
         "'паспорт');"_qs});
    Engine engine(options);
    // Passing nullptr means no error text is asked for.
    QVERIFY(engine.open(nullptr));
    const struct
    {
        const char *sql;
        int number;
    } cases[] = {
        {"SELECT EmployeeID FROM Log ORDER BY _id", 8169},
        {"SELECT DateTime FROM Log ORDER BY _id", 241},
        {"SELECT EmployeeImageType FROM EmployeePhoto", 245},
    };
    for (const auto &c : cases) {
        RecordingSink sink;
        engine.runBatch(QString::fromLatin1(c.sql), sink);
        QCOMPARE(sink.errors.size(), 1);
        QCOMPARE(sink.errors[0].number, c.number);
        QVERIFY(sink.results.value(0).failed);
    }
    RecordingSink sink;
    // Runs the last case again to check that the message quotes the stored text and the target
    // type.
    engine.runBatch(u"SELECT EmployeeImageType FROM EmployeePhoto"_qs, sink);
    QCOMPARE(sink.errors[0].message,
             u"Conversion failed when converting the nvarchar value 'паспорт' to data type int."_qs);
}

void TestTdsdEngine::refusedRowStopsTheAnswer()
{
    RecordingSink sink;
    // Log has three rows. The limit accepts the first and refuses the second.
    sink.rowLimit = 1;
    m_engine->runBatch(u"SELECT _id FROM Log ORDER BY _id; SELECT 1"_qs, sink);
    // Only one entry with one row: the second SELECT never runs.
    QCOMPARE(sink.results.size(), 1);
    QCOMPARE(sink.results[0].rows.size(), 1);
    QVERIFY(!sink.results[0].done); // no DONE after a stop, and the next statement never runs

    RecordingSink rpc;
    // Refusing the first row of an RPC answer means no return status follows.
    rpc.rowLimit = 0;
    m_engine->runRpc(executeSql(u"SELECT _id FROM Log"_qs, {}, {}), rpc);
    QVERIFY(rpc.returnStatuses.isEmpty());

    // A fresh sink starts with rowsSeen at 0, so all three rows arrive.
    RecordingSink after; // the engine serves the next request in full
    m_engine->runBatch(u"SELECT _id FROM Log"_qs, after);
    QCOMPARE(after.results.value(0).rows.size(), 3);
}

void TestTdsdEngine::statementTextForTheFaultFilter()
{
    const QString statement = u"SELECT * FROM Log WHERE _id = @P1"_qs;
    // For sp_executesql the text is the first parameter, with @P1 left as written.
    QCOMPARE(m_engine->statementText(executeSql(statement, u"@P1 bigint"_qs, {value(qint64(1), SqlType::BigInt)})),
             statement);

    RpcCall prepare;
    prepare.procId = 11;
    // For sp_prepare the statement is the third parameter; no options value is needed for
    // statementText.
    prepare.params << value(SqlValue{}, SqlType::Int, u"@handle"_qs) << text(u"@P1 bigint"_qs) << text(statement);
    QCOMPARE(m_engine->statementText(prepare), statement);
    RecordingSink sink;
    // Running the prepare first is required. It stores the handle, which is the only way
    // statementText can map sp_execute back to the prepared text.
    m_engine->runRpc(prepare, sink);
    RpcCall execute;
    execute.procId = 12;
    execute.params << value(sink.returnValues.value(0).value, SqlType::Int);
    QCOMPARE(m_engine->statementText(execute), statement);
}

// Runs the slots without a GUI application, in declaration order, with initTestCase first.
QTEST_GUILESS_MAIN(TestTdsdEngine)
#include "tst_tdsdengine.moc"
