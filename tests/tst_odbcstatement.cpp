// ctest-label: db
// What a db::Query sends to SQL Server over Qt's ODBC connection, FreeTDS and velmora-tdsd, as the
// server's capture shows it: one sp_executesql per statement, text as nvarchar, and every kind of
// value the program binds arriving as itself, a name used twice bound twice.
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "support/AcsFixture.h"
#include "support/TdsServer.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

// "Әлиева" has a letter Windows-1251 lacks: sent as varchar in the server's Cyrillic code page it
// would become "?лиева" and find nobody.
const QString kRows = QStringLiteral(
    "INSERT INTO Employee (_id, LastName, FirstName, SecondName, CreationDateTime, IsLocked, IsRemoved) VALUES"
    " ('{0E000001-0000-0000-0000-00000000A001}', 'Ёлкина', 'Анна', NULL, '2024-02-29 13:45:07.000', 1, 0),"
    " ('{0E000001-0000-0000-0000-00000000A002}', 'Әлиева', 'Айгерим', 'Болатовна', '2024-03-01 09:00:00.000', 0, 0),"
    " ('{0E000001-0000-0000-0000-00000000A003}', '?лиева', 'Вопрос', 'Знакович', '2024-03-02 09:00:00.000', 0, 0);"
    "INSERT INTO EmployeePhoto (_ID, EmployeeID, Photo, EmployeeImageType) VALUES"
    " ('{0E000001-0000-0000-0000-0000000FA001}', '{0E000001-0000-0000-0000-00000000A001}', X'FFD8FFE000104A46', 0),"
    " ('{0E000001-0000-0000-0000-0000000FA002}', '{0E000001-0000-0000-0000-00000000A001}', X'FFD8FFE000104A47', 1);"
    "INSERT INTO Log (_id, DateTime, Message, EmployeeID) VALUES"
    " (5000000001, '2024-02-29 08:00:00.000', 'Вход', '{0E000001-0000-0000-0000-00000000A001}'),"
    " (5000000002, '2024-02-29 08:00:00.007', 'Вход', '{0E000001-0000-0000-0000-00000000A001}'),"
    " (5000000003, '2024-02-29 18:00:00.000', 'Выход', '{0E000001-0000-0000-0000-00000000A001}');");

// Reads the whole file as UTF-8. A file that cannot be opened, such as a capture the server has
// not created yet, reads as empty, so `captured` then starts from offset 0.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// All slots share one server and one connection, both set up in initTestCase, so each slot must
// leave the connection able to run another statement. The server appends what it receives to the
// capture file, and `captured` reads only the part added during a run.
class TestOdbcStatement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void valuesReachTheServerAsThemselves_data();
    void valuesReachTheServerAsThemselves();
    void serverErrorCarriesTheServersText();
    void unreadAnswerIsLetGoForTheNextStatement();

private:
    // What the server captured while `run` ran.
    template <typename Run> QString captured(Run run)
    {
        // The offset is counted in UTF-16 units of the decoded text, the same units `mid` uses
        // below. So the tail starts exactly where the earlier capture ended, as long as the file
        // only grows.
        const qsizetype before = readFile(m_capture).size();
        run();
        // The server writes its answer's line after sending the answer.
        QTest::qWait(50);
        // Only what was appended during `run` comes back. With an empty or absent file before,
        // `before` is 0 and the whole capture is returned.
        return readFile(m_capture).mid(before);
    }

    // Destruction runs in reverse order: first the connection, then the server, then the
    // environment whose folder holds the database and the capture file.
    std::unique_ptr<TestEnvironment> m_env;
    QString m_capture;
    std::unique_ptr<TdsServer> m_server;
    std::unique_ptr<db::Connection> m_connection;
};

// Builds the SQLite fixture with kRows in the environment's folder and serves it through TdsServer
// with capturing switched on. Then it opens the shared connection with the server's connection
// string.
void TestOdbcStatement::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    const QString database = createAcsFixture(m_env->folder() + QStringLiteral("/acs.sqlite"), {kRows});
    m_capture = m_env->folder() + QStringLiteral("/capture.txt");
    TdsServer::Options options;
    options.databaseFile = database;
    options.extraArguments = {QStringLiteral("--capture"), m_capture};
    m_server = std::make_unique<TdsServer>(options);
    QString problem;
    // A failed start ends initTestCase here with the server's reason, before any connection is
    // made.
    QVERIFY2(m_server->start(&problem), qPrintable(problem));
    m_connection = std::make_unique<db::Connection>();
    m_connection->setConnectionString(m_server->connectionString());
    m_connection->open();
}

void TestOdbcStatement::cleanupTestCase()
{
    // The connection is released first, while the server is still running to answer it.
    m_connection.reset();
    m_server.reset();
}

void TestOdbcStatement::valuesReachTheServerAsThemselves_data()
{
    // Columns: the statement with named placeholders, the values keyed by placeholder name,
    // fragments the capture must contain, and the expected column-0 texts of the answer in order.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariantMap>("params");
    // Each of these must be in the captured request (the declaration FreeTDS sends, the values).
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("answer");

    // Among the fixture rows, '?лиева' is the one a lossy conversion of the name would match.
    // Getting back 'Айгерим' alone shows the N-string arrived intact.
    QTest::newRow("Cyrillic text as nvarchar")
        << QStringLiteral("SELECT FirstName FROM Employee WHERE LastName = :NAME")
        << QVariantMap{{QStringLiteral("NAME"), QStringLiteral("Әлиева")}}
        << QStringList{QStringLiteral("@P1 NVARCHAR(4000)"), QStringLiteral("nvarchar(4000) = N'Әлиева'")}
        << QStringList{QStringLiteral("Айгерим")};
    // The map key 'name' binds both :Name and :NAME, so placeholders match regardless of case. The
    // ':NAME' inside the string literal and inside the block comment stays text. That gives
    // exactly @P1 and @P2 (the quote after the declaration list rules out a third), and the answer
    // still ends in ' :NAME'.
    QTest::newRow("a name used twice, none in a literal or a comment")
        << QStringLiteral("SELECT FirstName + ' :NAME' AS Shown FROM Employee\n"
                          "WHERE LastName = :Name /* or :NAME */ OR FirstName = :NAME")
        << QVariantMap{{QStringLiteral("name"), QStringLiteral("Анна")}}
        << QStringList{QStringLiteral("@P1 NVARCHAR(4000),@P2 NVARCHAR(4000)'"),
                       QStringLiteral("nvarchar(4000) = N'Анна'\n    (unnamed) nvarchar(4000) = N'Анна'")}
        << QStringList{QStringLiteral("Анна :NAME")};
    // 4999 'Ж' plus 'Я' is 5000 characters, past what nvarchar(4000) holds, so the declaration
    // must switch to NVARCHAR(MAX). RIGHT(..., 2) = N'ЖЯ' proves the tail arrived untruncated, and
    // IsLocked = 1 holds for Ёлкина alone.
    QTest::newRow("text longer than nvarchar(4000)")
        << QStringLiteral("SELECT LastName FROM Employee WHERE RIGHT(:LONG, 2) = N'ЖЯ' AND IsLocked = 1")
        << QVariantMap{{QStringLiteral("LONG"), QString(4999, u'Ж') + u'Я'}}
        << QStringList{QStringLiteral("@P1 NVARCHAR(MAX)")} << QStringList{QStringLiteral("Ёлкина")};
    // 9000 bytes exceed varbinary(8000), so VARBINARY(MAX) is expected. The capture shortens such
    // a value to its length.
    QTest::newRow("bytes longer than varbinary(8000)")
        << QStringLiteral("SELECT LastName FROM Employee WHERE :LONG IS NOT NULL AND IsLocked = 1")
        << QVariantMap{{QStringLiteral("LONG"), QByteArray(9000, '\x01')}}
        << QStringList{QStringLiteral("@P1 VARBINARY(MAX)"), QStringLiteral("... (9000 bytes)")}
        << QStringList{QStringLiteral("Ёлкина")};
    // A null QString must travel as N'' rather than NULL. As NULL, the comparison with '' would
    // not be true and no row would return; SecondName IS NULL then leaves only Ёлкина.
    QTest::newRow("an empty text is no NULL")
        << QStringLiteral("SELECT LastName FROM Employee WHERE SecondName IS NULL AND :EMPTY = ''")
        << QVariantMap{{QStringLiteral("EMPTY"), QString()}} << QStringList{QStringLiteral("nvarchar(4000) = N''")}
        << QStringList{QStringLiteral("Ёлкина")};
    // A QVariant of string type with no value is a typed NULL, so it is declared nvarchar and sent
    // as NULL.
    QTest::newRow("NULL") << QStringLiteral("SELECT LastName FROM Employee WHERE :NOTHING IS NULL AND IsLocked = 1")
                          << QVariantMap{{QStringLiteral("NOTHING"), QVariant(QMetaType::fromType<QString>())}}
                          << QStringList{QStringLiteral("nvarchar(4000) = NULL")}
                          << QStringList{QStringLiteral("Ёлкина")};
    // datetime keeps 1/300 s: .007 is one of its ticks, and a value cut to the second finds .000.
    QTest::newRow("date-time with milliseconds")
        << QStringLiteral("SELECT _id FROM Log WHERE DateTime = :AT")
        << QVariantMap{{QStringLiteral("AT"), QDateTime(QDate(2024, 2, 29), QTime(8, 0, 0, 7))}}
        << QStringList{QStringLiteral("@P1 DATETIME2"), QStringLiteral("= 2024-02-29 08:00:00.007")}
        << QStringList{QStringLiteral("5000000002")};
    // The half-open range from 1 to 2 March holds only the row created 2024-03-01 09:00. The
    // newline after the captured date shows that no time part was sent with it.
    QTest::newRow("date")
        << QStringLiteral("SELECT LastName FROM Employee WHERE CreationDateTime >= :FROM AND CreationDateTime < :TO")
        << QVariantMap{{QStringLiteral("FROM"), QDate(2024, 3, 1)}, {QStringLiteral("TO"), QDate(2024, 3, 2)}}
        << QStringList{QStringLiteral("@P1 DATE,@P2 DATE"), QStringLiteral("date = 2024-03-01\n")}
        << QStringList{QStringLiteral("Әлиева")};
    // Only Ёлкина has IsLocked = 1, so this one name shows true arrived as 1.
    QTest::newRow("Boolean") << QStringLiteral("SELECT LastName FROM Employee WHERE IsLocked = :LOCKED")
                             << QVariantMap{{QStringLiteral("LOCKED"), true}}
                             << QStringList{QStringLiteral("@P1 BIT"), QStringLiteral("bit = 1")}
                             << QStringList{QStringLiteral("Ёлкина")};
    // This matches the second photo only. The first differs in its last byte and has
    // EmployeeImageType 0, so '1' identifies the right row.
    QTest::newRow("bytes") << QStringLiteral("SELECT EmployeeImageType FROM EmployeePhoto WHERE Photo = :PHOTO")
                           << QVariantMap{{QStringLiteral("PHOTO"), QByteArray::fromHex("FFD8FFE000104A47")}}
                           << QStringList{QStringLiteral("@P1 VARBINARY(8000)"), QStringLiteral("= 0xFFD8FFE000104A47")}
                           << QStringList{QStringLiteral("1")};
    // 5000000001 exceeds the 32-bit range, so :AFTER must be BIGINT, and being used twice it is
    // declared and sent twice. With :STEP 2, the range 5000000001 < _id < 5000000003 holds only
    // 5000000002, and 0.25 < 1 keeps the last condition true.
    QTest::newRow("64-bit and 32-bit integers, a real")
        << QStringLiteral("SELECT _id FROM Log WHERE _id > :AFTER AND _id < :AFTER + :STEP AND :RATIO < 1")
        << QVariantMap{{QStringLiteral("AFTER"), qint64(5000000001)},
                       {QStringLiteral("STEP"), qint32(2)},
                       {QStringLiteral("RATIO"), 0.25}}
        << QStringList{QStringLiteral("@P1 BIGINT,@P2 BIGINT,@P3 INT,@P4 FLOAT"),
                       QStringLiteral("= 5000000001\n    (unnamed) intn(8) = 5000000001\n"), QStringLiteral("= 0.25")}
        << QStringList{QStringLiteral("5000000002")};
}

// Runs the row's statement inside `captured` and collects column 0 as text. A DbError is caught
// rather than let out, so its message can be reported together with what the server saw.
void TestOdbcStatement::valuesReachTheServerAsThemselves()
{
    QFETCH(QString, statement);
    QFETCH(QVariantMap, params);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, answer);

    QStringList read;
    QString failure;
    // The query is created and destroyed inside the lambda, so anything it sends when released
    // also falls into the captured tail.
    const QString capture = captured([&] {
        db::Query query(*m_connection);
        query.setSql({statement});
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            query.setParam(it.key(), it.value());
        try {
            query.open();
            while (query.next())
                read << query.value(0).toString();
        } catch (const db::DbError &error) {
            failure = error.message();
        }
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure + u'\n' + capture));
    QCOMPARE(read, answer);
    // One request per statement: run directly, with nothing prepared to unprepare.
    static const QRegularExpression request(QStringLiteral("^\\[\\d+\\] (SQLBatch|RPC) "),
                                            QRegularExpression::MultilineOption);
    // The pattern counts lines that open with a bracketed number followed by SQLBatch or RPC.
    // Exactly one such line must appear for the single statement.
    QCOMPARE(capture.count(request), 1);
    QVERIFY2(capture.contains(QLatin1String("RPC sp_executesql")), qPrintable(capture));
    // Each expected fragment is looked up in the captured tail; a miss prints the whole capture.
    for (const QString &text : sent)
        QVERIFY2(capture.contains(text), qPrintable(QStringLiteral("%1 not in:\n%2").arg(text, capture)));
}

void TestOdbcStatement::serverErrorCarriesTheServersText()
{
    QList<QString> events;
    // The handle is kept so that the lambda, which writes to a local list, is disconnected before
    // the list goes out of scope. The connection outlives this slot.
    const auto watch =
        connect(m_connection.get(), &db::Connection::error, this, [&](const QString &message) { events << message; });
    db::Query query(*m_connection);
    query.setSql({QStringLiteral("SELECT NoSuchColumn FROM Employee WHERE LastName = :NAME")});
    query.setParam(QStringLiteral("NAME"), QStringLiteral("Ёлкина"));
    QString message;
    try {
        query.open();
    } catch (const db::DbError &error) {
        message = error.message();
    }
    disconnect(watch);
    QVERIFY2(message.startsWith(QLatin1String("[FreeTDS][SQL Server]")), qPrintable(message));
    QVERIFY2(message.contains(QLatin1String("Invalid column name 'NoSuchColumn'")), qPrintable(message));
    // The error signal fires exactly once, with the same text the exception carries.
    QCOMPARE(events, QList<QString>{message});
    QVERIFY(!query.isActive());
    // The connection serves the next statement.
    QVERIFY(m_connection->isOpen());
    query.setSql({QStringLiteral("SELECT COUNT(*) AS N FROM Employee")});
    query.open();
    QVERIFY(query.next());
    // The fixture holds three employees. The column is named N but looked up as "n", so lookup by
    // name ignores case.
    QCOMPARE(query.value(QStringLiteral("n")).toLongLong(), 3);
}

void TestOdbcStatement::unreadAnswerIsLetGoForTheNextStatement()
{
    // FreeTDS keeps one open answer per connection: a statement left half-read, then let go, must
    // not keep the next one from running, and reading on after letting go gives no row.
    db::Query first(*m_connection);
    // Ordered so that the first row read is 5000000001.
    first.setSql({QStringLiteral("SELECT _id FROM Log ORDER BY _id")});
    first.open();
    QVERIFY(first.next());
    // Only one of the three rows has been read when the rest is let go.
    first.finishReading();
    QVERIFY(!first.next());

    db::Query second(*m_connection);
    second.setSql({QStringLiteral("SELECT LastName FROM Employee WHERE _id = :ID")});
    second.setParam(QStringLiteral("ID"), QStringLiteral("{0E000001-0000-0000-0000-00000000A002}"));
    second.open();
    QVERIFY(second.next());
    // The table names the column LastName, and it is looked up here in capitals.
    QCOMPARE(second.string(QStringLiteral("LASTNAME")), QStringLiteral("Әлиева"));
    QVERIFY(!second.next());

    // The first statement runs again on the same object.
    first.open();
    // Reopening runs the statement from the start: the first row comes again, not the second.
    QVERIFY(first.next());
    QCOMPARE(first.value(0).toLongLong(), 5000000001);
}

QTEST_MAIN(TestOdbcStatement)
#include "tst_odbcstatement.moc"
