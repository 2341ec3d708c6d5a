// ctest-label: db
// velmora-tdsd on the wire: FreeTDS's tsql and ODBC driver (through the program's connection) log in
// and read every column type, wrong logins fail as SQL Server fails them, the faults and ATTENTION
// behave as tests rely on, and the request parser reads SQL Server's byte layouts and nothing beyond
// a message.
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "support/AcsFixture.h"
#include "support/TdsServer.h"
#include "support/TestEnvironment.h"

#include "TdsBytes.h"
#include "TdsRequest.h"
#include <sql.h>
#include <sqlext.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Runs the velmora-tdsd server against an SQLite fixture and checks it from the outside with
// FreeTDS's tsql, the program's ODBC connection and a raw socket client that sends hand-built
// packets. It also calls the request parser directly on byte layouts written here. One server is
// started in initTestCase and shared by every test. Faults are switched on by writing lines to its
// standard input, and cleanup clears them after each test. Several tests read the server's capture
// file to see how a request was answered, so they depend on the order of requests sent on a
// session.
constexpr int kToolMilliseconds = 30000;

const QString kEmployee = QStringLiteral("{0E000001-0000-0000-0000-00000000A001}");

// An employee with Cyrillic texts, a NULL, a long comment, a photo and pass events whose
// milliseconds SQL Server's datetime cannot keep exactly.
const QString kRows = QStringLiteral(
    "INSERT INTO Employee (_id, LastName, FirstName, SecondName, Comment, CreationDateTime, IsLocked, IsRemoved)"
    " VALUES ('{0E000001-0000-0000-0000-00000000A001}', 'Ёлкина', 'Анна', NULL, 'Примечание «в кавычках»',"
    " '2024-02-29 13:45:07.000', 1, 0);"
    "INSERT INTO EmployeePhoto (_ID, EmployeeID, Photo, EmployeeImageType)"
    " VALUES ('{0E000001-0000-0000-0000-0000000FA001}', '{0E000001-0000-0000-0000-00000000A001}',"
    " X'FFD8FFE000104A46', 0);"
    "INSERT INTO Log (_id, DateTime, Message, EmployeeID) VALUES"
    " (5000000001, '2024-02-29 08:00:00.001', 'Вход', '{0E000001-0000-0000-0000-00000000A001}'),"
    " (5000000002, '2024-02-29 08:00:00.002', 'Вход', '{0E000001-0000-0000-0000-00000000A001}'),"
    " (5000000003, '2024-02-29 08:00:00.005', 'Выход', '{0E000001-0000-0000-0000-00000000A001}'),"
    " (5000000004, '2024-02-29 23:59:59.999', 'Выход', '{0E000001-0000-0000-0000-00000000A001}');");

// The result of one external tool run; exitCode stays -1 when the tool had to be killed.
struct ToolRun
{
    int exitCode = -1;
    QString output; // standard output and error together
};

// FreeTDS's tsql against the server: the script's batches, each ended by "go".
ToolRun tsql(int port, const QString &login, const QString &password, const QString &database, const QString &script,
             const QStringList &extraEnvironment = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // tsql is pinned to TDS 7.4 unless extraEnvironment sets TDSVER again, since those inserts
    // come afterwards and replace it.
    environment.insert(QStringLiteral("TDSVER"), QStringLiteral("7.4"));
    // Each assignment is split at its first '=', so "A=b=c" sets A to "b=c".
    for (const QString &assignment : extraEnvironment)
        environment.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("-H"), QStringLiteral("127.0.0.1"),
                          QStringLiteral("-p"), QString::number(port),
                          QStringLiteral("-U"), login,
                          QStringLiteral("-P"), password};
    // With no -D the login's default database is used, which loginFailures relies on for its
    // closing check.
    if (!database.isEmpty())
        arguments << QStringLiteral("-D") << database;
    process.start(QStringLiteral("tsql"), arguments);
    // The trailing "exit" and the closed write channel make tsql end after the last batch instead
    // of waiting for more input.
    process.write(script.toUtf8() + "\nexit\n");
    process.closeWriteChannel();
    ToolRun run;
    // On a time-out the process is killed and the partial output is kept for the failure message.
    if (!process.waitForFinished(kToolMilliseconds)) {
        process.kill();
        process.waitForFinished();
        run.output = QStringLiteral("tsql did not finish: ") + QString::fromUtf8(process.readAll());
        return run;
    }
    run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

// Waits until the server confirms a standard-input line, so the next request sees it.
bool sendFaultLine(TdsServer &server, const QString &line)
{
    // The count of this confirmation is taken before sending, so a line sent again (such as
    // --clear-faults before every test) is only confirmed by a new occurrence, not by an old one.
    const QString confirmation = QStringLiteral("applied \"%1\"").arg(line);
    const qsizetype before = server.errorOutput().count(confirmation);
    server.command(line);
    QElapsedTimer timer;
    timer.start();
    // Polls every 20 ms through QTest::qWait, which also runs the event loop, and gives up after
    // kToolMilliseconds.
    while (server.errorOutput().count(confirmation) == before) {
        if (timer.hasExpired(kToolMilliseconds))
            return false;
        QTest::qWait(20);
    }
    return true;
}

// A bare TCP client of the server, for bytes no TDS client would send.
class RawClient
{
public:
    // Connects to the loopback address at construction; connected() reports whether that worked,
    // and the socket is closed by the destructor either way.
    explicit RawClient(int port)
        : m_socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<quint16>(port));
        // sockaddr_in is value-initialised and the address and port are in network byte order, as
        // connect requires.
        m_connected = ::connect(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~RawClient() { ::close(m_socket); }
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool connected() const { return m_connected; }
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE; a short
    // write also counts as failure.
    bool send(const QByteArray &bytes)
    {
        return ::send(m_socket, bytes.constData(), bytes.size(), MSG_NOSIGNAL) == bytes.size();
    }
    // True when the server closes the connection within the time; what it sent before is skipped.
    // Sends one message in a single packet.
    bool sendMessage(quint8 type, const QByteArray &payload)
    {
        // The length in the header covers the 8 header bytes too, and it is written in two bytes,
        // so the payload plus 8 must fit in 16 bits.
        const qsizetype length = payload.size() + 8;
        QByteArray packet;
        // The second header byte is the status, set to 1 here so the packet is also the last one
        // of its message.
        packet.append(static_cast<char>(type)).append('\x01');
        packet.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF));
        // The four zero bytes fill the rest of the 8-byte header after type, status and length.
        packet.append(QByteArray(4, '\0')) += payload;
        return send(packet);
    }
    // The data of the server's next message, its packets joined; empty when none comes in time.
    QByteArray readMessage(int milliseconds)
    {
        // Packets are joined until one has the end-of-message status bit; any short read or
        // time-out returns an empty array, even if earlier packets arrived.
        QByteArray message;
        for (;;) {
            const QByteArray header = receive(8, milliseconds);
            if (header.size() < 8)
                return {};
            // The packet length is big-endian in header bytes 2 and 3 and includes the header,
            // hence length - 8 for the data.
            const int length = static_cast<quint8>(header[2]) << 8 | static_cast<quint8>(header[3]);
            const QByteArray data = receive(length - 8, milliseconds);
            if (data.size() < length - 8)
                return {};
            message += data;
            if (header[1] & 1)
                return message;
        }
    }
    // Reads and drops whatever arrives in 100 ms poll slices; only recv returning 0 (orderly
    // close) or an error counts as closed.
    bool closedByServer(int milliseconds)
    {
        QElapsedTimer timer;
        timer.start();
        while (!timer.hasExpired(milliseconds)) {
            pollfd watched{m_socket, POLLIN, 0};
            if (::poll(&watched, 1, 100) <= 0)
                continue;
            char buffer[4096];
            if (::recv(m_socket, buffer, sizeof buffer, 0) <= 0)
                return true;
        }
        return false;
    }

private:
    // Reads until exactly size bytes are in or the time runs out; a closed or failed socket ends
    // early and returns what was read so far.
    QByteArray receive(qsizetype size, int milliseconds)
    {
        QByteArray data;
        QElapsedTimer timer;
        timer.start();
        while (data.size() < size && !timer.hasExpired(milliseconds)) {
            pollfd watched{m_socket, POLLIN, 0};
            if (::poll(&watched, 1, 100) <= 0)
                continue;
            char buffer[4096];
            // Each recv is capped at the bytes still missing, so the next packet's header is never
            // consumed here.
            const ssize_t count = ::recv(m_socket, buffer, std::min<qsizetype>(sizeof buffer, size - data.size()), 0);
            if (count <= 0)
                break;
            data.append(buffer, count);
        }
        return data;
    }

    int m_socket;
    bool m_connected = false;
};

// An unreadable file gives an empty string, which lets QTRY_VERIFY keep polling the capture file
// until it appears.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Little-endian bytes of a hand-built request, laid out as MS-TDS describes them.
class Bytes
{
public:
    Bytes &u8(int value)
    {
        m_data.append(static_cast<char>(value));
        return *this;
    }
    // Writes the lowest size bytes of value, least significant first; higher bits are dropped.
    Bytes &le(quint64 value, int size)
    {
        for (int i = 0; i < size; ++i)
            u8(static_cast<int>((value >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes &raw(const QByteArray &bytes)
    {
        m_data += bytes;
        return *this;
    }
    // Each UTF-16 code unit becomes two little-endian bytes, so a text of n units adds 2n bytes.
    Bytes &utf16(const QString &text)
    {
        for (QChar c : text)
            le(c.unicode(), 2);
        return *this;
    }
    // A one-byte length in characters, not bytes, followed by the UTF-16 text; an empty text gives
    // a single zero byte.
    Bytes &name(const QString &text) { return u8(static_cast<int>(text.size())).utf16(text); }
    const QByteArray &data() const { return m_data; }

private:
    QByteArray m_data;
};

const QByteArray kCyrillicCollation = QByteArray::fromHex("1904d00000");

// The 18 of the second field is the header's own length: 4 + 2 + 8 + 4, the total 22 adding the
// 4-byte total-length field.
Bytes allHeaders()
{
    // One transaction descriptor header: 4 + 4 + 2 + 8 + 4 bytes.
    return Bytes().le(22, 4).le(18, 4).le(2, 2).le(0, 8).le(1, 4);
}

// sp_executesql with a parameter of each kind the ODBC driver binds, then sp_unprepare in the
// same message after a batch flag.
QByteArray rpcMessage()
{
    // Every RPC is preceded by the same headers block that batches use.
    Bytes b = allHeaders();
    const QString statement = QStringLiteral("SELECT 1 WHERE @P1 = 42");
    // Procedure given by id rather than by name: the 0xFFFF marker, then id 10 (checked as procId
    // 10), then option flags 0.
    b.le(0xFFFF, 2).le(10, 2).le(0, 2);
    b.name(QStringLiteral("@stmt")).u8(0).u8(0xE7).le(8000, 2).raw(kCyrillicCollation);
    // The statement's length is written in bytes, two per UTF-16 code unit.
    b.le(static_cast<quint64>(statement.size() * 2), 2).utf16(statement);
    // Each parameter is a name, a status byte (0 here) and its type information and value.
    b.name(QStringLiteral("@P1")).u8(0).u8(0x26).u8(4).u8(4).le(42, 4);
    // Two single-byte characters under the collation; the test expects them read as "Ёж" with type
    // VarChar and wire type varchar(20).
    b.name(QStringLiteral("@P2")).u8(0).u8(0xA7).le(20, 2).raw(kCyrillicCollation).le(2, 2).raw("\xA8\xE6");
    // 2024-02-29 13:45:07.003: 45349 days after 1900-01-01, one 1/300 s tick past the second.
    b.name(QStringLiteral("@P3")).u8(0).u8(0x6F).u8(8).u8(8).le(45349, 4).le(49507 * 300 + 1, 4);
    // Length 0xFFFF with an all-ones 8-byte total is a null value in the partially length-prefixed
    // layout; the test expects null with kMaxLength.
    b.name(QStringLiteral("@P4")).u8(0).u8(0xE7).le(0xFFFF, 2).raw(kCyrillicCollation).le(~0ull, 8);
    b.name(QStringLiteral("@P5"))
        .u8(0)
        .u8(0x24)
        .u8(16)
        .u8(16)
        .raw(QByteArray::fromHex("33221100554477668899AABBCCDDEEFF"));
    b.name(QStringLiteral("@P6")).u8(0).u8(0xA5).le(8000, 2).le(3, 2).raw("\x01\x02\x03");
    // datetime2(7) 2024-02-29 13:45:07.1234567: time units, then 738944 days after 0001-01-01.
    b.name(QStringLiteral("@P7")).u8(0).u8(0x2A).u8(7).u8(8).le(495071234567ull, 5).le(738944, 3);
    // decimal(9,2) 123.45: length 5, sign 1 (not negative), 12345 in four bytes.
    b.name(QStringLiteral("@P8")).u8(0).u8(0x6A).u8(5).u8(9).u8(2).u8(5).u8(1).le(12345, 4);
    // Status byte 1 marks this as an output parameter; its value is the single byte 1, checked as
    // true.
    b.name(QStringLiteral("@P9")).u8(1).u8(0x68).u8(1).u8(1).u8(1);
    // The IEEE 754 double 2.5, little-endian.
    b.name(QStringLiteral("@P10")).u8(0).u8(0x6D).u8(8).u8(8).le(0x4004000000000000ull, 8);
    b.name(QStringLiteral("@P11")).u8(0).u8(0xE7).le(0xFFFF, 2).raw(kCyrillicCollation);
    // Total length 6 bytes, then a 4-byte chunk holding "Ан", a 2-byte chunk holding "я" and the
    // zero-length terminator; the chunks must be joined into "Аня".
    b.le(6, 8).le(4, 4).utf16(QStringLiteral("Ан")).le(2, 4).utf16(QStringLiteral("я")).le(0, 4);
    // The flag byte ends the first call, and a second RPC of the same message follows.
    b.u8(0xFF);
    // The second call has id 15, no parameter name and a single int parameter 7, checked after the
    // first call's twelve.
    b.le(0xFFFF, 2).le(15, 2).le(0, 2).name(QString()).u8(0).u8(0x26).u8(4).u8(4).le(7, 4);
    return b.data();
}

// A LOGIN7 of SQL Server authentication: the fixed part, then the texts it points to.
QByteArray login7(const QString &user, const QString &password, const QString &database)
{
    QByteArray scrambled = Bytes().utf16(password).data();
    for (char &byte : scrambled) {
        const auto value = static_cast<quint8>(byte);
        byte = static_cast<char>(((value << 4) | (value >> 4)) ^ 0xA5);
    }
    // The fields written below add up to 94: 36 bytes of lengths, versions and flags, eleven
    // 4-byte offset/length pairs, 6 bytes of client id and the final 4-byte length.
    constexpr int fixedSize = 94;
    const int userOffset = fixedSize;
    // Offsets are in bytes and lengths in characters: a 3-character user puts the password at 94 +
    // 6 = 100, and a 2-character password puts the database at 104.
    const int passwordOffset = userOffset + static_cast<int>(user.size()) * 2;
    const int databaseOffset = passwordOffset + static_cast<int>(scrambled.size());
    const int end = databaseOffset + static_cast<int>(database.size()) * 2;
    Bytes b;
    // The first field is the whole login's length, which is end because the texts are the last
    // thing in it.
    b.le(static_cast<quint64>(end), 4).le(0x74000004, 4).le(4096, 4).le(0, 4).le(0, 4).le(0, 4);
    b.u8(0).u8(0).u8(0).u8(0).le(0, 4).le(0, 4);
    b.le(fixedSize, 2).le(0, 2);                                                                // host name
    b.le(static_cast<quint64>(userOffset), 2).le(static_cast<quint64>(user.size()), 2);         // user name
    b.le(static_cast<quint64>(passwordOffset), 2).le(static_cast<quint64>(password.size()), 2); // password
    // Fields not used point at end with length 0, so their offsets still lie inside the message.
    for (int unused = 0; unused < 5; ++unused)                                                  // app .. language
        b.le(static_cast<quint64>(end), 2).le(0, 2);
    b.le(static_cast<quint64>(databaseOffset), 2).le(static_cast<quint64>(database.size()), 2); // database
    b.raw(QByteArray(6, '\0'));                                                                 // client id
    b.le(static_cast<quint64>(end), 2).le(0, 2).le(static_cast<quint64>(end), 2).le(0, 2);      // SSPI, attach
    b.le(static_cast<quint64>(end), 2).le(0, 2).le(0, 4);                                       // change password
    b.utf16(user).raw(scrambled).utf16(database);
    return b.data();
}

// The 13 bytes of a DONE token.
QByteArray doneToken(quint16 status, quint16 command, quint64 rowCount)
{
    // Token byte, 2-byte status, 2-byte command and 8-byte row count: 1 + 2 + 2 + 8 = 13, compared
    // against the end of a server message.
    return Bytes().u8(0xFD).le(status, 2).le(command, 2).le(rowCount, 8).data();
}

} // namespace

// A single server serves all test functions; each test that sets a fault expects cleanup to clear
// it before the next one.
class TestTdsd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // A test that fails half-way must not leave its faults to the next one.
    void cleanup();

    void tsqlReadsEveryColumnType();
    void loginFailures_data();
    void loginFailures();
    void encryptionRequiredFailsFast();
    void odbcReadsMillisecondsAsSqlServerRoundsThem();
    void attentionCancelsAStalledRequest();
    void attentionStopsRowsBeingSent();
    void dropAfterRowsClosesMidAnswer();
    void errorFaultAimedAtOneStatement();
    void malformedPacketsEndOnlyTheirSession_data();
    void malformedPacketsEndOnlyTheirSession();
    void capturedRequestsAreAnswered();
    void serverExitsOnStandardInputEndAndSigterm();

    void rpcParametersAreReadFromSqlServerLayouts();
    void truncatedRequestsAreRejected();

private:
    TdsServer &server() { return *m_server; }
    // tsql with the server's own credentials and kDatabase, for tests that only care about the
    // script's output.
    ToolRun query(const QString &script) { return tsql(server().port(), login(), password(), kDatabase, script); }
    void openOdbc(db::Connection &connection);

    // The credentials come from the options the server was started with, so tests and server
    // cannot disagree on them.
    QString login() const { return m_server->options().login; }
    QString password() const { return m_server->options().password; }
    const QString kDatabase = QStringLiteral("KovantisDB");

    // m_env owns the temporary folder; m_database is the SQLite file the server serves, m_capture
    // the file it logs requests and answers to.
    std::unique_ptr<TestEnvironment> m_env;
    QString m_database;
    QString m_capture;
    std::unique_ptr<TdsServer> m_server;
};

// Builds the fixture with kRows, then starts the server on it with request capture turned on;
// start reports why it failed through problem.
void TestTdsd::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_database = createAcsFixture(m_env->folder() + QStringLiteral("/acs.sqlite"), {kRows});
    m_capture = m_env->folder() + QStringLiteral("/capture.txt");
    TdsServer::Options options;
    options.databaseFile = m_database;
    options.extraArguments = {QStringLiteral("--capture"), m_capture};
    m_server = std::make_unique<TdsServer>(options);
    QString problem;
    QVERIFY2(m_server->start(&problem), qPrintable(problem));
}

void TestTdsd::cleanup()
{
    // Clearing must be confirmed by the server, or a leftover fault could break the next test.
    QVERIFY(sendFaultLine(server(), QStringLiteral("--clear-faults")));
}

// The program's own connection class, pointed at the server's connection string, so the requests
// are those the program sends.
void TestTdsd::openOdbc(db::Connection &connection)
{
    connection.setConnectionString(server().connectionString());
    connection.open();
}

void TestTdsd::tsqlReadsEveryColumnType()
{
    // The joins and WHERE pick log 5000000003, so exactly one row comes back.
    const ToolRun run = query(QStringLiteral(
        "SELECT e._id, e.LastName, e.SecondName, e.Comment, e.IsLocked, e.CreationDateTime, l._id AS LogId,"
        " p.Photo, CAST(2.5 AS FLOAT) AS Ratio, p.EmployeeImageType"
        " FROM Employee e JOIN EmployeePhoto p ON p.EmployeeID = e._id JOIN Log l ON l.EmployeeID = e._id"
        " WHERE l._id = 5000000003\ngo"));
    QCOMPARE(run.exitCode, 0);
    // tsql separates columns by tabs and prints NULL, a 12-hour date and lower-case hex for the
    // binary photo.
    QVERIFY2(run.output.contains(QStringLiteral("0E000001-0000-0000-0000-00000000A001\tЁлкина\tNULL\t"
                                                "Примечание «в кавычках»\t1\tFeb 29 2024 01:45PM\t5000000003\t"
                                                "ffd8ffe000104a46\t2.5\t0\n")),
             qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("(1 row affected)")), qPrintable(run.output));
}

void TestTdsd::loginFailures_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("expected");

    // The login-failed text names the login that was tried, so it is built from login().
    const QString failed = QStringLiteral("Login failed for user '%1'.").arg(login());
    // Lower-casing gives a wrong password only when the real one has an upper-case letter.
    QTest::newRow("wrong password") << login() << password().toLower() << kDatabase << QString()
                                    << QStringList{QStringLiteral("Msg 18456 (severity 14, state 1)"), failed};
    QTest::newRow("unknown login") << QStringLiteral("sa") << password() << kDatabase << QString()
                                   << QStringList{QStringLiteral("Login failed for user 'sa'.")};
    QTest::newRow("unknown database")
        << login() << password() << QStringLiteral("master") << QString()
        << QStringList{QStringLiteral("Msg 4060 (severity 11, state 1)"),
                       QStringLiteral("Cannot open database \"master\" requested by the login. The login failed."),
                       QStringLiteral("Msg 18456"), failed};
    // The only row with a fault: the server refuses logins until the fault is cleared.
    QTest::newRow("server refusing logins")
        << login() << password() << kDatabase << QStringLiteral("--refuse-logins")
        << QStringList{QStringLiteral("Msg 17142 (severity 14, state 1)"),
                       QStringLiteral("SQL Server service has been paused. No new connections will be allowed.")};
}

void TestTdsd::loginFailures()
{
    QFETCH(QString, user);
    QFETCH(QString, secret);
    QFETCH(QString, database);
    QFETCH(QString, fault);
    QFETCH(QStringList, expected);
    // An empty fault column means the failure comes from the login data alone.
    if (!fault.isEmpty())
        QVERIFY(sendFaultLine(server(), fault));
    const ToolRun run = tsql(server().port(), user, secret, database, QStringLiteral("SELECT 7 AS Seven\ngo"));
    // A failed login must end tsql with a non-zero code, no result of the batch, and every
    // expected message.
    QVERIFY2(run.exitCode != 0, qPrintable(run.output));
    QVERIFY2(!run.output.contains(QStringLiteral("Seven")), qPrintable(run.output));
    for (const QString &text : expected)
        QVERIFY2(run.output.contains(text), qPrintable(run.output));

    // The right login, with the default database and no fault, still gets in.
    QVERIFY(sendFaultLine(server(), QStringLiteral("--clear-faults")));
    // The fault is cleared first so the refusing row does not block this check; no database is
    // passed, so the default one is used.
    const ToolRun right =
        tsql(server().port(), login(), password(), QString(), QStringLiteral("SELECT 7 AS Seven\ngo"));
    QVERIFY2(right.output.contains(QStringLiteral("Seven\n7\n")), qPrintable(right.output));
}

void TestTdsd::encryptionRequiredFailsFast()
{
    const QString config = m_env->folder() + QStringLiteral("/freetds.conf");
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // FreeTDS reads the server section named tdsd, and encryption = require makes tsql insist on
    // encryption.
    file.write(QStringLiteral("[tdsd]\n\thost = 127.0.0.1\n\tport = %1\n\ttds version = 7.4\n\tencryption = require\n")
                   .arg(server().port())
                   .toUtf8());
    file.close();

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // FREETDSCONF makes tsql use this configuration file, and -S picks the section from it.
    environment.insert(QStringLiteral("FREETDSCONF"), config);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("tsql"), {QStringLiteral("-S"), QStringLiteral("tdsd"), QStringLiteral("-U"), login(),
                                           QStringLiteral("-P"), password()});
    process.write("SELECT 1\ngo\nexit\n");
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(kToolMilliseconds));
    const QString output = QString::fromUtf8(process.readAll());
    QVERIFY2(process.exitCode() != 0, qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("connection failed")), qPrintable(output));
    // The server's log may come after tsql has already ended, so it is polled.
    QTRY_VERIFY2(server().errorOutput().contains(QStringLiteral("requires encryption")),
                 qPrintable(server().errorOutput()));
}

void TestTdsd::odbcReadsMillisecondsAsSqlServerRoundsThem()
{
    db::Connection connection;
    openOdbc(connection);
    db::Query query(connection);
    // One :ID parameter; ORDER BY _id keeps the rows in the order kRows inserted them.
    query.setSql(
        {QStringLiteral("SELECT DateTime, CAST(DateTime AS DATETIME2) AS Exact, CAST(DateTime AS DATE) AS Day,"),
         QStringLiteral(" CAST(DateTime AS TIME) AS Clock FROM Log WHERE EmployeeID = :ID ORDER BY _id")});
    query.setParam(QStringLiteral("ID"), kEmployee);
    query.open();
    QStringList rows;
    while (query.next()) {
        QStringList row;
        // The plain datetime and the DATETIME2 cast are both printed to the millisecond, so the
        // rounding shows side by side.
        for (const QString &field : {QStringLiteral("DateTime"), QStringLiteral("Exact")})
            row << query.value(field).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        row << query.value(QStringLiteral("Day")).toDate().toString(Qt::ISODate)
            << query.value(QStringLiteral("Clock")).toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
        rows << row.join(QStringLiteral(" | "));
    }
    // datetime keeps 1/300 s: .001 -> .000, .002 -> .003, .005 -> .007, .999 -> the next day;
    // datetime2 and time keep the milliseconds.
    const QStringList expected{
        QStringLiteral("2024-02-29 08:00:00.000 | 2024-02-29 08:00:00.001 | 2024-02-29 | 08:00:00.001"),
        QStringLiteral("2024-02-29 08:00:00.003 | 2024-02-29 08:00:00.002 | 2024-02-29 | 08:00:00.002"),
        QStringLiteral("2024-02-29 08:00:00.007 | 2024-02-29 08:00:00.005 | 2024-02-29 | 08:00:00.005"),
        QStringLiteral("2024-03-01 00:00:00.000 | 2024-02-29 23:59:59.999 | 2024-02-29 | 23:59:59.999")};
    QCOMPARE(rows, expected);
}

void TestTdsd::attentionCancelsAStalledRequest()
{
    db::Connection connection;
    openOdbc(connection);
    // The stall only hits statements containing "FROM Log", so the later query on Employee is not
    // delayed.
    QVERIFY(sendFaultLine(server(), QStringLiteral("--fault-on FROM Log")));
    QVERIFY(sendFaultLine(server(), QStringLiteral("--stall-seconds 60")));
    {
        // The ODBC driver's query time-out sends an ATTENTION and waits for its acknowledgement.
        QSqlQuery stalled(connection.database());
        stalled.setForwardOnly(true);
        // Prepared, not executed, so the time-out can be set on the native ODBC statement before
        // exec.
        QVERIFY(stalled.prepare(QStringLiteral("SELECT _id FROM Log")));
        const QVariant handle = stalled.result()->handle();
        // The Qt ODBC result exposes its statement handle in the QVariant; it is read out to call
        // the ODBC API directly.
        SQLHANDLE statement = *static_cast<const SQLHANDLE *>(handle.constData());
        QVERIFY(statement);
        // A 1-second query time-out against a 60-second stall makes the driver give up, send
        // ATTENTION and wait for it to be acknowledged.
        SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(1), SQL_IS_UINTEGER);
        QVERIFY(!stalled.exec());
        QVERIFY2(stalled.lastError().text().contains(QLatin1String("Timeout expired")),
                 qPrintable(stalled.lastError().text()));
    }
    // Faults are cleared before anything else runs on this connection, so the follow-up statement
    // is not stalled.
    QVERIFY(sendFaultLine(server(), QStringLiteral("--clear-faults")));
    // The capture shows the stalled request ending through the ATTENTION, not through the stall
    // running out.
    QTRY_VERIFY2(readFile(m_capture).contains(QStringLiteral("-> cancelled by ATTENTION")),
                 qPrintable(readFile(m_capture)));

    // The cancel was acknowledged: the same connection answers the next statement.
    db::Query next(connection);
    next.setSql({QStringLiteral("SELECT LastName FROM Employee")});
    next.open();
    QVERIFY(next.next());
    QCOMPARE(next.string(QStringLiteral("LastName")), QStringLiteral("Ёлкина"));
}

void TestTdsd::attentionStopsRowsBeingSent()
{
    // The raw client logs in itself, so the ATTENTION can be sent without waiting for any rows.
    RawClient client(server().port());
    QVERIFY(client.connected());
    // Packet type 0x10 carries the LOGIN7; a successful login answer ends in a DONE token with
    // zero status, command and count.
    QVERIFY(client.sendMessage(0x10, login7(login(), password(), kDatabase)));
    QVERIFY(client.readMessage(kToolMilliseconds).endsWith(doneToken(0, 0, 0)));

    // 4^10 rows, cancelled right after the request while they stream.
    QStringList tables;
    // Ten aliases of Log, a to j; with four rows in Log the cross join has 4^10 = 1048576 rows.
    for (char alias = 'a'; alias < 'k'; ++alias)
        tables << QStringLiteral("Log %1").arg(QLatin1Char(alias));
    const QString everyCombination = QStringLiteral("SELECT a._id FROM ") + tables.join(QStringLiteral(", "));
    // Type 0x01 is a batch; the text follows the same headers block that RPCs use.
    QVERIFY(client.sendMessage(0x01, allHeaders().utf16(everyCombination).data()));
    // Type 0x06 is the ATTENTION, sent at once without reading, while rows are still being
    // produced.
    QVERIFY(client.sendMessage(0x06, {}));
    // The answer must end with a DONE of status 0x20, the acknowledgement the session needs before
    // it can go on.
    QVERIFY(client.readMessage(kToolMilliseconds).endsWith(doneToken(0x20, 0, 0)));
    static const QRegularExpression cancelled(QStringLiteral("cancelled by ATTENTION after (\\d+) rows"));
    QTRY_VERIFY(cancelled.match(readFile(m_capture)).hasMatch());
    // Fewer than 1048576 rows sent proves the stream was cut, not finished.
    QVERIFY(cancelled.match(readFile(m_capture)).captured(1).toLongLong() < 1048576);

    // The session goes on: the next batch is answered in full.
    QVERIFY(client.sendMessage(0x01, allHeaders().utf16(QStringLiteral("SELECT 7 AS Seven")).data()));
    // A full answer to the one-row batch ends with a DONE counting that row.
    QVERIFY(client.readMessage(kToolMilliseconds).endsWith(doneToken(0x10, 0xC1, 1)));
}

void TestTdsd::dropAfterRowsClosesMidAnswer()
{
    // The server closes the connection after sending two rows of an answer.
    QVERIFY(sendFaultLine(server(), QStringLiteral("--drop-after-rows 2")));
    const ToolRun run = query(QStringLiteral("SELECT _id FROM Log ORDER BY _id\ngo\nSELECT 7 AS Seven\ngo"));
    QVERIFY(sendFaultLine(server(), QStringLiteral("--clear-faults")));
    // The ids are ordered, so the first two are shown and the third is not.
    QVERIFY2(run.output.contains(QStringLiteral("5000000001\n5000000002\n")), qPrintable(run.output));
    QVERIFY2(!run.output.contains(QStringLiteral("5000000003")), qPrintable(run.output));
    // The connection is gone: the next batch of the same session does not run.
    QVERIFY2(!run.output.contains(QStringLiteral("Seven")), qPrintable(run.output));
}

void TestTdsd::errorFaultAimedAtOneStatement()
{
    // Aimed with "from log" in lower case while the statement says "FROM Log", so the test relies
    // on the match ignoring case.
    QVERIFY(sendFaultLine(server(), QStringLiteral("--fault-on from log")));
    QVERIFY(sendFaultLine(server(), QStringLiteral("--error-number 1205")));
    // The first batch does not match the fault and must return its row; only the second gets error
    // 1205.
    const ToolRun run = query(QStringLiteral("SELECT 7 AS Seven\ngo\nSELECT _id FROM Log\ngo"));
    QVERIFY(sendFaultLine(server(), QStringLiteral("--clear-faults")));
    QVERIFY2(run.output.contains(QStringLiteral("Seven\n7\n")), qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("Msg 1205 (severity 13, state 51)")), qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("was deadlocked on lock resources with another process and has been "
                                                "chosen as the deadlock victim. Rerun the transaction.")),
             qPrintable(run.output));
    // The failed statement must return no rows at all.
    QVERIFY2(!run.output.contains(QStringLiteral("5000000001")), qPrintable(run.output));
}

void TestTdsd::malformedPacketsEndOnlyTheirSession_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each row is a whole raw packet named after its defect; the server must end that session and
    // nothing more.
    QTest::newRow("length below the header") << QByteArray::fromHex("1201000400000000");
    QTest::newRow("unknown packet type") << QByteArray::fromHex("2a0100090000000000");
    QTest::newRow("PRELOGIN option past the end") << QByteArray::fromHex("1201000e000000000000ff00ffff");
    QTest::newRow("LOGIN7 shorter than its fixed part") << QByteArray::fromHex("1001000c00000000ff000000");
    QTest::newRow("batch before login") << QByteArray::fromHex("0101000a000000004100");
}

void TestTdsd::malformedPacketsEndOnlyTheirSession()
{
    QFETCH(QByteArray, bytes);
    RawClient client(server().port());
    QVERIFY(client.connected());
    QVERIFY(client.send(bytes));
    // The server closes just this connection, stays running and still answers a new tsql session.
    QVERIFY(client.closedByServer(kToolMilliseconds));
    QVERIFY(server().isRunning());
    const ToolRun run = query(QStringLiteral("SELECT 7 AS Seven\ngo"));
    QVERIFY2(run.output.contains(QStringLiteral("Seven\n7\n")), qPrintable(run.output));
}

void TestTdsd::capturedRequestsAreAnswered()
{
    // What the program's ODBC path sends at connect and for a statement with :NAME parameters.
    QVERIFY(sendFaultLine(server(), QStringLiteral("--clear-faults")));
    // Only the capture written after this point is checked, so earlier tests' lines are not
    // counted.
    const qsizetype before = readFile(m_capture).size();
    {
        db::Connection connection;
        openOdbc(connection);
        db::Query query(connection);
        query.setSql(
            {QStringLiteral("SELECT LastName, CreationDateTime FROM Employee"),
             QStringLiteral("WHERE LastName LIKE :NAME AND IsLocked = :LOCKED AND CreationDateTime < :BEFORE")});
        query.setParam(QStringLiteral("NAME"), QStringLiteral("Ёл%"));
        query.setParam(QStringLiteral("LOCKED"), true);
        query.setParam(QStringLiteral("BEFORE"), QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
        query.open();
        QVERIFY(query.next());
        QCOMPARE(query.string(QStringLiteral("LastName")), QStringLiteral("Ёлкина"));
    }
    // The connection and query were destroyed in the block above, so the capture holds the whole
    // session.
    const QString capture = readFile(m_capture).mid(before);
    // Every request has its answer, and none failed.
    static const QRegularExpression request(QStringLiteral("^\\[\\d+\\] (SQLBatch|RPC) "),
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression answer(QStringLiteral("^\\[\\d+\\]   -> "), QRegularExpression::MultilineOption);
    const qsizetype requests = capture.count(request);
    QVERIFY2(requests > 0, qPrintable(capture));
    // Each request must have one answer line; a count mismatch means a request went unanswered or
    // was answered twice.
    QCOMPARE(capture.count(answer), requests);
    QVERIFY2(!capture.contains(QStringLiteral("ERROR")), qPrintable(capture));

    // The fixture shows the engine's side what the client stack sends; it must stay what it sends.
    const QString fixture = sourceFileText(QStringLiteral("tests/fixtures/tdsd-capture.txt"));
    // Session numbers differ from run to run, so both texts have them replaced by "[N]" before
    // comparing.
    static const QRegularExpression spid(QStringLiteral("^\\[\\d+\\]"), QRegularExpression::MultilineOption);
    QString fresh = capture;
    fresh.replace(spid, QStringLiteral("[N]"));
    QString kept = fixture;
    kept.replace(spid, QStringLiteral("[N]"));
    // Every fixture line but comments and LOGIN7 lines must still appear in the fresh capture;
    // extra fresh lines are allowed.
    for (const QString &line : kept.split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith(u'#') && !line.contains(QLatin1String("LOGIN7")))
            QVERIFY2(fresh.contains(line), qPrintable(QStringLiteral("not sent any more: %1\n%2").arg(line, capture)));
    }
}

void TestTdsd::serverExitsOnStandardInputEndAndSigterm()
{
    // The same start is checked twice: once ended by closing standard input, once by terminate,
    // which sends SIGTERM.
    for (const bool sigterm : {false, true}) {
        QProcess process;
        process.start(tdsServerExecutable(), {QStringLiteral("--database"), m_database, QStringLiteral("--login"),
                                              login(), QStringLiteral("--password"), password()});
        QVERIFY(process.waitForStarted(kToolMilliseconds));
        QVERIFY(process.waitForReadyRead(kToolMilliseconds));
        // The first output line announces the address, and the port is read from the text after
        // its colon.
        const QString line = QString::fromUtf8(process.readLine());
        QVERIFY2(line.startsWith(QLatin1String("listening on 127.0.0.1:")), qPrintable(line));
        // A client in the middle of its session does not keep the server up.
        RawClient client(line.section(u':', 1).toInt());
        QVERIFY(client.connected());
        if (sigterm)
            process.terminate();
        else
            process.closeWriteChannel();
        QVERIFY(process.waitForFinished(kToolMilliseconds));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    QProcess bad;
    // A port that is not a number must end the server with code 2 and a message naming --port.
    bad.start(tdsServerExecutable(),
              {QStringLiteral("--database"), m_database, QStringLiteral("--port"), QStringLiteral("many")});
    QVERIFY(bad.waitForFinished(kToolMilliseconds));
    QCOMPARE(bad.exitCode(), 2);
    QVERIFY(QString::fromUtf8(bad.readAllStandardError()).contains(QStringLiteral("--port")));
}

void TestTdsd::rpcParametersAreReadFromSqlServerLayouts()
{
    // Packet type 3 is an RPC message; the result must hold both calls the message carries.
    const tdsd::ClientRequest request = tdsd::parseRequest(3, rpcMessage());
    QCOMPARE(request.kind, tdsd::ClientRequest::Kind::Rpc);
    QCOMPARE(request.rpcs.size(), 2);
    const tdsd::RpcCall &call = request.rpcs[0].call;
    QCOMPARE(call.procId, 10);
    QCOMPARE(call.params.size(), 12);
    // value(i) is the i-th parameter of the first call; index 0 is @stmt, so @Pn sits at index n.
    const auto value = [&](int i) { return call.params[i].value; };
    QCOMPARE(std::get<QString>(value(0)), QStringLiteral("SELECT 1 WHERE @P1 = 42"));
    QCOMPARE(call.params[1].name, QStringLiteral("@P1"));
    QCOMPARE(std::get<qint64>(value(1)), 42);
    QCOMPARE(call.params[2].type, tdsd::SqlType::VarChar);
    QCOMPARE(std::get<QString>(value(2)), QStringLiteral("Ёж")); // Windows-1251 A8 E6
    QCOMPARE(std::get<QDateTime>(value(3)), QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7, 3), Qt::UTC));
    QCOMPARE(call.params[4].length, tdsd::kMaxLength);
    QVERIFY(tdsd::isNull(value(4)));
    QCOMPARE(std::get<QUuid>(value(5)), QUuid(QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}")));
    QCOMPARE(std::get<QByteArray>(value(6)), QByteArray("\x01\x02\x03"));
    QCOMPARE(std::get<QDateTime>(value(7)), QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7, 123), Qt::UTC));
    QCOMPARE(std::get<double>(value(8)), 123.45);
    QVERIFY(call.params[9].output);
    QCOMPARE(std::get<bool>(value(9)), true);
    QCOMPARE(std::get<double>(value(10)), 2.5);
    QCOMPARE(std::get<QString>(value(11)), QStringLiteral("Аня")); // PLP in two chunks
    // wireTypes keeps the declared type with the length from the message, 20 for @P2.
    QCOMPARE(request.rpcs[0].wireTypes[2], QStringLiteral("varchar(20)"));

    // The second call is read after the flag byte, with its unnamed int parameter.
    QCOMPARE(request.rpcs[1].call.procId, 15);
    QCOMPARE(std::get<qint64>(request.rpcs[1].call.params[0].value), 7);

    const QString batch = QStringLiteral("SELECT N'Ё'");
    // Type 1 is a batch: after the headers, the rest of the message is the batch text.
    QCOMPARE(tdsd::parseRequest(1, allHeaders().utf16(batch).data()).batchText, batch);
}

void TestTdsd::truncatedRequestsAreRejected()
{
    // Every cut of a valid message is read within its bounds: a protocol error, never a crash
    // (the sanitizer build checks the reads).
    const QByteArray message = rpcMessage();
    // Every prefix shorter than the message, from empty up, is parsed; any exception other than
    // ProtocolError fails the test.
    for (qsizetype size = 0; size < message.size(); ++size) {
        try {
            tdsd::parseRequest(3, message.left(size));
        } catch (const tdsd::ProtocolError &) {
        }
    }
    // The last byte is part of the final parameter, so the one-byte cut must be rejected rather
    // than read as a complete message.
    QVERIFY_THROWS_EXCEPTION(tdsd::ProtocolError, tdsd::parseRequest(3, message.left(message.size() - 1)));
    // A four-byte batch that is not a valid message must also end in ProtocolError.
    QVERIFY_THROWS_EXCEPTION(tdsd::ProtocolError, tdsd::parseRequest(1, QByteArray::fromHex("ffffff7f")));
}

QTEST_MAIN(TestTdsd)
#include "tst_tdsd.moc"
