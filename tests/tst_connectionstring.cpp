// ctest-label: db
// The connection string kept by the connection, and the ODBC connection string handed to QODBC,
// down to what the FreeTDS driver really sends to a server.
#include "db/ConnectionString.h"
#include "db/DbError.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QTest>

#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace QTest {
// Lets QCOMPARE print a db::ConnectionParams when two differ. Each field is shown in square
// brackets, so the leading and trailing blanks that several rows below depend on stay visible.
// QTest takes ownership of the returned string.
template <> char *toString(const db::ConnectionParams &p)
{
    return toString(QStringLiteral("server=[%1] database=[%2] user=[%3] password=[%4] driver=[%5]")
                        .arg(p.server, p.database, p.userName, p.password, p.driverId));
}
} // namespace QTest

namespace {

// Builds the params in the aggregate's field order: server, database, user, password, driver. Rows
// that leave out the driver get "MSSQL", which is also what a string without DriverID reads back
// as.
db::ConnectionParams params(const QString &server, const QString &database, const QString &user,
                            const QString &password, const QString &driverId = QStringLiteral("MSSQL"))
{
    return {server, database, user, password, driverId};
}

// Runs the action and returns the message of the db::DbError it throws, or an empty string when
// nothing is thrown. A test can then check both that a refusal happened and what it says in one
// step. Exceptions of other types pass through.
QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const db::DbError &e) {
        return e.message();
    }
    return {};
}

// What a SQL Server learns from a client's login packet (TDS LOGIN7).
struct Login {
    // Stays false until a LOGIN7 message long enough to read is received; while it is false every
    // other field keeps its default, so tests check it first.
    bool received = false;
    // The 32-bit version from payload bytes 4 to 7, built little-endian from two 16-bit halves.
    quint32 tdsVersion = 0;
    bool readOnlyIntent = false;
    QString userName, password, serverName, database;
};

// Plays a SQL Server on a free local port just far enough to read one client's login, then hangs up.
class FakeTdsServer
{
public:
    // Binds the loopback address with port 0, so the system picks a free port, and reads that
    // choice back with getsockname. If bind, listen or getsockname fails, m_port stays 0, serveOne
    // returns at once and the test sees port() == 0. The serving thread is started last, when
    // every member is already constructed, and handles at most one client.
    FakeTdsServer()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr *>(&address), size) == 0 &&
            ::listen(m_socket, 1) == 0 &&
            ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &size) == 0) {
            m_port = ntohs(address.sin_port);
        }
        m_thread = std::thread([this] { serveOne(); });
    }
    // Joins before closing the listening socket, because serveOne polls and accepts on it. When no
    // client ever connects, this waits until serveOne's 20-second poll runs out.
    ~FakeTdsServer()
    {
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_socket);
    }
    int port() const { return m_port; }
    // Joins the serving thread first, so m_login is read only after serveOne has finished writing
    // it. Later calls find the thread already joined and return the same Login.
    Login login()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_login;
    }

private:
    // Fills exactly size bytes, looping because recv may return fewer bytes than asked for. Each
    // wait is capped at 20 seconds. A timeout, a receive error or the peer closing (recv returning
    // 0) yields false and leaves a partial buffer.
    static bool readExactly(int fd, char *data, size_t size)
    {
        while (size > 0) {
            pollfd waiting{fd, POLLIN, 0};
            if (::poll(&waiting, 1, 20000) <= 0)
                return false;
            const ssize_t n = ::recv(fd, data, size, 0);
            if (n <= 0)
                return false;
            data += n;
            size -= size_t(n);
        }
        return true;
    }
    // One message: packets up to the one marked end-of-message. Returns its type, or -1.
    static int readMessage(int fd, QByteArray &payload)
    {
        // Cleared so that a second call on the same buffer holds only the new message; bodies of a
        // multi-packet message are appended in the loop below.
        payload.clear();
        for (;;) {
            char header[8];
            if (!readExactly(fd, header, sizeof header))
                return -1;
            // The packet length counts the 8-byte header and is big-endian in header bytes 2 and
            // 3: bytes 0x00 0x2A give 42, so 34 body bytes follow.
            const int length = (uchar(header[2]) << 8) | uchar(header[3]);
            QByteArray body(length - 8, Qt::Uninitialized);
            // A length under 8 cannot even cover the header, so the read ends with -1.
            if (length < 8 || !readExactly(fd, body.data(), size_t(body.size())))
                return -1;
            payload += body;
            // Status bit 0x01 marks the last packet of a message; the type returned is the one in
            // that packet's header.
            if (uchar(header[1]) & 0x01)
                return uchar(header[0]);
        }
    }
    // Reads the little-endian 16-bit value at the given byte offset, the way LOGIN7 stores its
    // numbers. The caller must keep at + 1 inside data.
    static quint16 u16(const QByteArray &data, qsizetype at)
    {
        return quint16(uchar(data[at]) | uchar(data[at + 1]) << 8);
    }
    // LOGIN7 lists its variable fields in a table of 4-byte entries starting at payload byte 36: a
    // 16-bit offset, then a 16-bit length in UTF-16 characters. For index 2 the offset is read at
    // bytes 44–45 and the length at 46–47, and a length of 8 means 16 bytes. QByteArray::mid
    // shortens a range that runs past the end instead of failing.
    static QString field(const QByteArray &login, int index, bool obfuscated)
    {
        const qsizetype offset = u16(login, 36 + 4 * index);
        const qsizetype length = u16(login, 38 + 4 * index) * 2;
        QByteArray bytes = login.mid(offset, length);
        // Undoes the scrambling LOGIN7 applies to the password. Each byte is XORed with 0xA5 and
        // then its two four-bit halves are swapped, which gives plain UTF-16 again.
        if (obfuscated) {
            for (char &c : bytes) {
                const uchar b = uchar(c) ^ 0xA5;
                c = char((b >> 4) | (b << 4));
            }
        }
        // The byte count is halved to get the number of UTF-16 code units.
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    }
    // Serves a single client. It waits up to 20 seconds for a connection, answers a PRELOGIN
    // message with the fixed reply below, then reads the LOGIN7 message and records its fields.
    // Any other message type or order ends the exchange with nothing recorded. The client is
    // closed without any login response, which is why the test expects opening the database to
    // fail.
    void serveOne()
    {
        pollfd waiting{m_socket, POLLIN, 0};
        if (m_port == 0 || ::poll(&waiting, 1, 20000) <= 0)
            return;
        const int client = ::accept(m_socket, nullptr, nullptr);
        QByteArray message;
        if (readMessage(client, message) == 0x12) { // PRELOGIN: answer "version 15, no encryption"
            const char reply[] = {4,    1, 0,  26, 0, 0,          1,  0, 0x00, 0,          11, 0, 6,
                                  0x01, 0, 17, 0,  1, char(0xFF), 15, 0, 0x07, char(0xD0), 0,  0, 2};
            ::send(client, reply, sizeof reply, MSG_NOSIGNAL);
            // The size check keeps the fixed-position reads below inside the payload; the last
            // table entry read, index 8, ends at byte 71.
            if (readMessage(client, message) == 0x10 && message.size() >= 94) { // LOGIN7
                m_login.received = true;
                m_login.tdsVersion = quint32(u16(message, 4)) | quint32(u16(message, 6)) << 16;
                // Bit 0x20 of byte 26 carries the read-only intent that ApplicationIntent=ReadOnly
                // in the ODBC string asks for.
                m_login.readOnlyIntent = uchar(message[26]) & 0x20;
                // Table entries 1, 2, 4 and 8 are read as user name, password, server name and
                // database; only the password arrives scrambled.
                m_login.userName = field(message, 1, false);
                m_login.password = field(message, 2, true);
                m_login.serverName = field(message, 4, false);
                m_login.database = field(message, 8, false);
            }
        }
        ::close(client);
    }

    // The listening socket; it is closed only in the destructor, after the serving thread has been
    // joined.
    int m_socket = -1;
    // Stays 0 when the socket could not be set up; serveOne and the test both treat 0 as "no
    // server".
    int m_port = 0;
    std::thread m_thread;
    // Written only by the serving thread, and read only after the join in login().
    Login m_login;
};

// A local port that nothing listens on: bound once by the system's choice, then released.
int unusedPort()
{
    // Binds port 0 without listening, so the system names a free port, then closes the socket so
    // that a connection there is refused. Returns 0 if bind or getsockname fails. The port is only
    // known to be free at the moment of the probe.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr *>(&address), size) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr *>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(probe);
    return port;
}

// Opens QODBC with the FreeTDS driver on the given ODBC connection string; returns the driver's error.
QString openThroughFreeTds(const QString &odbc)
{
    QString error;
    {
        // The QSqlDatabase handle lives in its own scope so that it is destroyed before
        // removeDatabase; Qt warns and keeps the connection if a handle is still alive when the
        // connection is removed.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("probe"));
        // For QODBC the database name carries the whole ODBC connection string.
        database.setDatabaseName(odbc);
        // Caps the login at 5 seconds, so a server that never answers cannot stall the test.
        database.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=5"));
        // error stays empty when open succeeds; the tests below only ever expect failures.
        if (!database.open())
            error = database.lastError().text();
        database.close();
    }
    // The fixed connection name "probe" lets each call replace the registration made by the
    // previous one.
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return error;
}

} // namespace

// QtTest runs each private slot as a test, in declaration order, and feeds it the rows from the
// slot of the same name with _data appended.
class TestConnectionString : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void buildsAndReadsBack_data();
    void buildsAndReadsBack();
    void readsStringsWrittenByHand_data();
    void readsStringsWrittenByHand();
    void refusesDamagedString_data();
    void refusesDamagedString();
    void buildsOdbcString_data();
    void buildsOdbcString();
    void refusesWhatCannotReachTheDriver_data();
    void refusesWhatCannotReachTheDriver();
    void defaultOdbcDriverFitsThePlatform();
    void freeTdsReportsRefusedConnection();
    void freeTdsSendsTheFieldsUnchanged_data();
    void freeTdsSendsTheFieldsUnchanged();
};

void TestConnectionString::buildsAndReadsBack_data()
{
    // Each row is checked both ways: building from the fields must give the text, and parsing the
    // text must give the fields back.
    QTest::addColumn<db::ConnectionParams>("fields");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain")
        << params("srv\\KOVANTIS", "KovantisDB", "sa", "Secret-1")
        << "Server=srv\\KOVANTIS;Database=KovantisDB;User_Name=sa;Password=Secret-1;DriverID=MSSQL";
    QTest::newRow("empty fields") << params("", "", "", "")
                                  << "Server=;Database=;User_Name=;Password=;DriverID=MSSQL";
    // Values holding ;, braces, or a blank at either end are written in braces, with each } inside
    // doubled: " p;w}=x" becomes "{ p;w}}=x}".
    QTest::newRow("password with ; } = and a leading blank")
        << params("host,1433", "KovantisDB", "sa", " p;w}=x")
        << "Server=host,1433;Database=KovantisDB;User_Name=sa;Password={ p;w}}=x};DriverID=MSSQL";
    // The braces keep the DriverID inside the password from being read as an attribute; the real
    // DriverID=MSSQL still ends the string.
    QTest::newRow("password that looks like an attribute")
        << params("srv", "db", "sa", "x;DriverID=SQLite")
        << "Server=srv;Database=db;User_Name=sa;Password={x;DriverID=SQLite};DriverID=MSSQL";
    // Worked through: doubling each } in "{x}}" gives "{x}}}}", and wrapping that gives
    // "{{x}}}}}".
    QTest::newRow("braces at the ends")
        << params("srv", "db", "sa", "{x}}")
        << "Server=srv;Database=db;User_Name=sa;Password={{x}}}}};DriverID=MSSQL";
    QTest::newRow("trailing blank") << params("srv", "db", "sa ", "pw ")
                                    << "Server=srv;Database=db;User_Name={sa };Password={pw };DriverID=MSSQL";
    // Letters outside ASCII need no braces.
    QTest::newRow("cyrillic")
        << params("сервер", "База", "Иванов", "Пароль")
        << "Server=сервер;Database=База;User_Name=Иванов;Password=Пароль;DriverID=MSSQL";
    // The ; in the SQLite file path is enough to make the value braced.
    QTest::newRow("sqlite file") << params("", "/data/acs;1.db", "", "", "SQLite")
                                 << "Server=;Database={/data/acs;1.db};User_Name=;Password=;DriverID=SQLite";
}

void TestConnectionString::buildsAndReadsBack()
{
    QFETCH(db::ConnectionParams, fields);
    QFETCH(QString, text);
    QCOMPARE(db::buildConnectionString(fields), text);
    QCOMPARE(db::parseConnectionString(text), fields);
}

void TestConnectionString::readsStringsWrittenByHand_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<db::ConnectionParams>("fields");

    // An empty string reads as empty fields with the driver MSSQL, the same as any string without
    // DriverID.
    QTest::newRow("empty") << QString() << params("", "", "", "");
    // Keys match without regard to case and blanks around a key are dropped, but a blank before ;
    // stays in the value: " server=srv " reads as "srv ". A final ; is accepted.
    QTest::newRow("keys in any case, blanks around them, no DriverID")
        << " server=srv ; DATABASE=db;user_name=sa;PASSWORD=pw;" << params("srv ", "db", "sa", "pw");
    // Unknown keys are skipped, even when their value is braced and holds a ;.
    QTest::newRow("unknown keys ignored")
        << "Server=srv;Pooled=False;DriverID=SQLite;Extra={a;b}" << params("srv", "", "", "", "SQLite");
    // Only blanks may follow a closing brace before the next ;. Inside the braces, "a}}b" reads as
    // "a}b".
    QTest::newRow("braced value followed by blanks")
        << "Password={a}}b}  ;Server=s" << params("s", "", "", "a}b");
    // A repeated key does not fail; its later value replaces the earlier one.
    QTest::newRow("the last of a repeated key wins") << "Server=a;Server=b" << params("b", "", "", "");
}

void TestConnectionString::readsStringsWrittenByHand()
{
    QFETCH(QString, text);
    QFETCH(db::ConnectionParams, fields);
    QCOMPARE(db::parseConnectionString(text), fields);
}

void TestConnectionString::refusesDamagedString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    // Each row's fragment names the kind of damage and, where there is one, the key involved.
    // refusesDamagedString also requires the shared prefix at the start of the message.
    QTest::newRow("brace not closed") << "Server=s;Password={abc"
                                      << "«Password» не закрыто";
    QTest::newRow("text after closing brace") << "Password={a}b;Server=s"
                                              << "после значения «Password»";
    QTest::newRow("part without =") << "Server=s;garbage"
                                    << "без знака «=»";
}

void TestConnectionString::refusesDamagedString()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    // If parsing throws nothing, error is empty and both checks fail with an empty message.
    const QString error = errorOf([&] { db::parseConnectionString(text); });
    QVERIFY2(error.startsWith(QStringLiteral("Строка подключения повреждена")), qPrintable(error));
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestConnectionString::buildsOdbcString_data()
{
    QTest::addColumn<db::ConnectionParams>("fields");
    QTest::addColumn<QString>("odbcDriver");
    QTest::addColumn<QString>("odbc");

    // Every FreeTDS string ends with this tail: protocol version 7.4, UTF-8 on the client side,
    // and read-only intent. The Microsoft rows below get only ApplicationIntent.
    const QString tail = "TDS_Version=7.4;ClientCharset=UTF-8;ApplicationIntent=ReadOnly;";
    const QString ms = "ODBC Driver 17 for SQL Server";
    QTest::newRow("FreeTDS, host")
        << params("sqlhost", "KovantisDB", "sa", "Secret-1") << "FreeTDS"
        << "DRIVER={FreeTDS};SERVER=sqlhost;DATABASE=KovantisDB;UID=sa;PWD=Secret-1;" + tail;
    QTest::newRow("FreeTDS, instance")
        << params("sqlhost\\KOVANTIS", "db", "sa", "pw") << "FreeTDS"
        << "DRIVER={FreeTDS};SERVER=sqlhost\\KOVANTIS;DATABASE=db;UID=sa;PWD=pw;" + tail;
    // For FreeTDS a ",port" suffix is split off into a separate PORT attribute; the Microsoft row
    // further down keeps "sqlhost,1433" inside SERVER.
    QTest::newRow("FreeTDS, host,port")
        << params("sqlhost,14330", "db", "sa", "pw") << "FreeTDS"
        << "DRIVER={FreeTDS};SERVER=sqlhost;PORT=14330;DATABASE=db;UID=sa;PWD=pw;" + tail;
    // Blanks and a tcp: prefix are dropped, and when a port is given the instance name is left
    // out: " tcp:sqlhost\KOVANTIS , 1433 " gives SERVER=sqlhost;PORT=1433.
    QTest::newRow("FreeTDS, tcp: and port over instance")
        << params(" tcp:sqlhost\\KOVANTIS , 1433 ", "db", "sa", "pw") << "FreeTDS"
        << "DRIVER={FreeTDS};SERVER=sqlhost;PORT=1433;DATABASE=db;UID=sa;PWD=pw;" + tail;
    // "(LOCAL)" and a lone dot both become localhost; an instance after them is kept.
    QTest::newRow("FreeTDS, local computer")
        << params("(LOCAL)\\KOVANTIS", "db", "sa", "pw") << "FreeTDS"
        << "DRIVER={FreeTDS};SERVER=localhost\\KOVANTIS;DATABASE=db;UID=sa;PWD=pw;" + tail;
    // A driver given as a library path is braced, just like a driver name.
    QTest::newRow("FreeTDS, dot")
        << params(".", "db", "sa", "pw") << "/usr/lib/odbc/libtdsodbc.so"
        << "DRIVER={/usr/lib/odbc/libtdsodbc.so};SERVER=localhost;DATABASE=db;UID=sa;PWD=pw;" + tail;
    // In FreeTDS rows the value is placed inside the braces unchanged, without doubling }. Compare
    // the Microsoft row, where the single } of " p;w}=x" is doubled.
    // freeTdsSendsTheFieldsUnchanged checks what FreeTDS then sends.
    QTest::newRow("FreeTDS, password with ; }} = and a leading blank")
        << params("h", "db", "sa", " p;w}}=x") << "FreeTDS"
        << "DRIVER={FreeTDS};SERVER=h;DATABASE=db;UID=sa;PWD={ p;w}}=x};" + tail;
    // A value without ;, such as "pa}ss=x{", goes in bare.
    QTest::newRow("FreeTDS, lone } without ; needs no braces")
        << params("h", "db", "sa", "pa}ss=x{") << "FreeTDS"
        << "DRIVER={FreeTDS};SERVER=h;DATABASE=db;UID=sa;PWD=pa}ss=x{;" + tail;
    QTest::newRow("FreeTDS, attribute inside a value")
        << params("h", "KovantisDB", "sa", "x;DATABASE=master") << "FreeTDS"
        << "DRIVER={FreeTDS};SERVER=h;DATABASE=KovantisDB;UID=sa;PWD={x;DATABASE=master};" + tail;
    // An empty driver name falls back to the platform default, which is FreeTDS outside Windows;
    // buildsOdbcString skips this row on Windows.
    QTest::newRow("FreeTDS, empty driver name is the default on Linux")
        << params("h", "db", "sa", "") << ""
        << "DRIVER={FreeTDS};SERVER=h;DATABASE=db;UID=sa;PWD=;" + tail;
    QTest::newRow("Microsoft, password with ; } = and a leading blank")
        << params("sqlhost,1433", "KovantisDB", "sa", " p;w}=x") << ms
        << "DRIVER={ODBC Driver 17 for SQL Server};SERVER=sqlhost,1433;DATABASE=KovantisDB;UID=sa;"
           "PWD={ p;w}}=x};ApplicationIntent=ReadOnly;";
    // The Microsoft driver gets braces around values holding braces, with each } inside doubled:
    // "{sa}" becomes "{{sa}}}".
    QTest::newRow("Microsoft, instance and braces")
        << params("srv\\KOVANTIS", "Kov{antis}", "{sa}", "x;DATABASE=master") << ms
        << "DRIVER={ODBC Driver 17 for SQL Server};SERVER=srv\\KOVANTIS;DATABASE={Kov{antis}}};UID={{sa}}};"
           "PWD={x;DATABASE=master};ApplicationIntent=ReadOnly;";
}

void TestConnectionString::buildsOdbcString()
{
    QFETCH(db::ConnectionParams, fields);
    QFETCH(QString, odbcDriver);
    QFETCH(QString, odbc);
#ifdef Q_OS_WIN
    if (odbcDriver.isEmpty())
        QSKIP("the default driver differs on Windows");
#endif
    QCOMPARE(db::odbcConnectionString(fields, odbcDriver), odbc);
}

void TestConnectionString::refusesWhatCannotReachTheDriver_data()
{
    QTest::addColumn<db::ConnectionParams>("fields");
    QTest::addColumn<QString>("odbcDriver");
    QTest::addColumn<QString>("message");

    const QString ms = "ODBC Driver 17 for SQL Server";
    // The FreeTDS rows refuse values that could not be passed through unchanged: a ; together with
    // a single }, the pair "};", an odd } after a leading {, or a } before a trailing blank. The
    // message names the field, never its value.
    QTest::newRow("FreeTDS, lone } with ;") << params("h", "db", "sa", " p;w}=x") << "FreeTDS"
                                            << "Значение поля «Пароль» нельзя передать драйверу FreeTDS";
    QTest::newRow("FreeTDS, };") << params("h", "db", "sa", "a};b") << "FreeTDS"
                                 << "«Пароль»";
    QTest::newRow("FreeTDS, odd } after leading {") << params("h", "db", "{x}", "") << "FreeTDS"
                                                    << "«Логин»";
    QTest::newRow("FreeTDS, } ending a value with a blank") << params("h", "db} ", "sa", "") << "FreeTDS"
                                                            << "«База данных»";
    // The port must be a number no greater than 65535, and the message quotes both the port and
    // the whole server text.
    QTest::newRow("FreeTDS, port not a number") << params("h,abc", "db", "sa", "") << "FreeTDS"
                                                << "Неверный номер порта «abc» в адресе сервера «h,abc»";
    QTest::newRow("FreeTDS, port out of range") << params("h,65536", "db", "sa", "") << "FreeTDS"
                                                << "Неверный номер порта «65536»";
    // ".dsn" is refused in any case and in any field, for the Microsoft driver as well as for
    // FreeTDS ("my.DSN1", "sql.dsnet.local"). As the row name says, QODBC would otherwise read the
    // string as a file DSN.
    QTest::newRow(".dsn makes QODBC read a file DSN")
        << params("h", "db", "sa", "my.DSN1") << ms
        << "Значение поля «Пароль» нельзя передать через драйвер ODBC Qt";
    QTest::newRow(".dsn in a server name") << params("sql.dsnet.local", "db", "sa", "") << "FreeTDS"
                                           << "«Сервер»";
    // A NUL character inside a field is refused.
    QTest::newRow("zero character") << params("h", QString(QChar(0)), "sa", "") << ms
                                    << "Значение поля «База данных» содержит нулевой символ";
}

void TestConnectionString::refusesWhatCannotReachTheDriver()
{
    QFETCH(db::ConnectionParams, fields);
    QFETCH(QString, odbcDriver);
    QFETCH(QString, message);
    const QString error = errorOf([&] { db::odbcConnectionString(fields, odbcDriver); });
    QVERIFY2(error.contains(message), qPrintable(error));
    // The message must not echo the password. An empty password is excused because every string
    // contains the empty string.
    QVERIFY2(!error.contains(fields.password) || fields.password.isEmpty(), "the message shows the password");
}

void TestConnectionString::defaultOdbcDriverFitsThePlatform()
{
#ifdef Q_OS_WIN
    QCOMPARE(db::defaultOdbcDriver(), QStringLiteral("ODBC Driver 17 for SQL Server"));
#else
    QCOMPARE(db::defaultOdbcDriver(), QStringLiteral("FreeTDS"));
#endif
}

void TestConnectionString::freeTdsReportsRefusedConnection()
{
    // Needs Qt's QODBC plugin and the FreeTDS ODBC library; without either, the test skips instead
    // of failing. "Can't open lib" is the error reported when the driver library cannot be loaded.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        QSKIP("Qt's ODBC driver is not installed");
    // Nothing listens on the port, so the connection is refused. An error tagged [FreeTDS] shows
    // that the string got through QODBC to FreeTDS, which then tried to connect.
    const QString error = openThroughFreeTds(
        db::odbcConnectionString(params(QStringLiteral("127.0.0.1,%1").arg(unusedPort()), "db", "sa", "pw"),
                                 QStringLiteral("FreeTDS")));
    if (error.contains(QStringLiteral("Can't open lib")))
        QSKIP("the FreeTDS ODBC driver is not installed");
    QVERIFY2(error.contains(QStringLiteral("[FreeTDS]")), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("Unable to connect")), qPrintable(error));
}

void TestConnectionString::freeTdsSendsTheFieldsUnchanged_data()
{
    QTest::addColumn<db::ConnectionParams>("fields");

    // The server is left empty here; the test fills in the fake server's address. Every row's
    // fields must reach the server exactly as given.
    QTest::newRow("plain") << params("", "KovantisDB", "sa", "Secret-1");
    QTest::newRow("; }} = and a leading blank") << params("", "KovantisDB", " us;er", " p;w}}=x ");
    // Values shaped like more attributes must not change the database or the user that FreeTDS
    // sends.
    QTest::newRow("attribute inside a value") << params("", "Kov;antis", "sa", "x;DATABASE=master;UID=bob");
    QTest::newRow("lone braces") << params("", "db", "sa}", "pa}ss{=x");
    QTest::newRow("cyrillic") << params("", "База", "Иванов", "Пароль;1");
}

void TestConnectionString::freeTdsSendsTheFieldsUnchanged()
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        QSKIP("Qt's ODBC driver is not installed");
    QFETCH(db::ConnectionParams, fields);
    FakeTdsServer server;
    // Port 0 means the fake server could not bind or listen.
    QVERIFY(server.port() != 0);
    fields.server = QStringLiteral("127.0.0.1,%1").arg(server.port());
    const QString error = openThroughFreeTds(db::odbcConnectionString(fields, QStringLiteral("FreeTDS")));
    if (error.contains(QStringLiteral("Can't open lib")))
        QSKIP("the FreeTDS ODBC driver is not installed");
    QVERIFY2(!error.isEmpty(), "the fake server hangs up after the login, so opening must fail");

    // login() waits for serveOne, which is done once it has closed the connection.
    const Login login = server.login();
    QVERIFY2(login.received, qPrintable(error));
    QCOMPARE(login.userName, fields.userName);
    QCOMPARE(login.password, fields.password);
    QCOMPARE(login.database, fields.database);
    QCOMPARE(login.serverName, QStringLiteral("127.0.0.1"));
    // 0x74000004 is how LOGIN7 carries TDS 7.4, the version asked for by TDS_Version=7.4 in the
    // string.
    QCOMPARE(login.tdsVersion, quint32(0x74000004));
    QVERIFY(login.readOnlyIntent);
}

QTEST_GUILESS_MAIN(TestConnectionString)
#include "tst_connectionstring.moc"
