/*
 * Serves one client connection on its own thread. A reader thread fills m_inbox with client
 * messages, while run drives prelogin, LOGIN7 and then one request at a time. Each request is
 * answered through TdsAnswer into m_writer, either by the Engine opened at login or as directed by
 * the fault settings read from the shared Faults. The engine pointer is also reached by the
 * inbox's interrupt handler, so it is created and reset under m_engineMutex. The socket is shut
 * down and closed under m_socketMutex so that Server::stopAll can call disconnect from another
 * thread.
 */
#include "Session.h"

#include "Capture.h"
#include "Engine.h"
#include "Faults.h"
#include "ServerOptions.h"
#include "TdsAnswer.h"
#include "TdsBytes.h"
#include "TdsCollation.h"
#include "TdsLogin.h"
#include "TdsPrelogin.h"
#include "TdsProtocol.h"
#include "TdsRequest.h"
#include "TdsTokens.h"

#include <cstdio>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tdsd {

using namespace tds;

namespace {

constexpr int kLoginFailed = 18456;
constexpr int kCannotOpenDatabase = 4060;
constexpr int kUntrustedDomain = 18452;
constexpr int kServerPaused = 17142;
constexpr int kDeadlockVictim = 1205;

ServerError loginFailed(const QString &user)
{
    return {kLoginFailed, 1, 14, QStringLiteral("Login failed for user '%1'.").arg(user), {}, 1};
}

// kDeadlockVictim gets a deadlock message naming this session's id. Any other number gets a
// generic message with severity 16.
ServerError faultError(int number, quint16 spid)
{
    if (number == kDeadlockVictim)
        return {number,
                51,
                13,
                QStringLiteral("Transaction (Process ID %1) was deadlocked on lock resources with another process "
                               "and has been chosen as the deadlock victim. Rerun the transaction.")
                    .arg(spid),
                {},
                1};
    return {number, 1, 16, QStringLiteral("Error %1 raised by the server's --error-number fault.").arg(number), {}, 1};
}

} // namespace

Session::Session(int socket, quint16 spid, const Shared &shared)
    : m_socket(socket)
    , m_spid(spid)
    , m_shared(shared)
    , m_writer(socket)
{
    m_writer.setSpid(spid);
    // The inbox calls this handler, which lets a request be interrupted while the session thread
    // is busy inside the engine.
    m_inbox.setInterruptHandler([this] { interruptEngine(); });
}

Session::~Session() = default;

void Session::log(const QString &text) const
{
    std::fprintf(stderr, "velmora-tdsd: session %d: %s\n", m_spid, qPrintable(text));
}

void Session::interruptEngine()
{
    const std::lock_guard lock(m_engineMutex);
    if (m_engine)
        m_engine->interrupt();
}

// Only shuts the socket down. The descriptor stays valid until run closes it, and m_socketOpen
// keeps a late call from touching a closed descriptor.
void Session::disconnect()
{
    const std::lock_guard lock(m_socketMutex);
    if (m_socketOpen)
        ::shutdown(m_socket, SHUT_RDWR);
}

void Session::run()
{
    std::thread reader([this] { readClientMessages(m_socket, m_inbox); });
    try {
        if (handshake())
            serve();
    } catch (const ProtocolError &error) {
        log(QStringLiteral("protocol error: %1").arg(QString::fromStdString(error.what())));
    } catch (const std::exception &error) {
        log(QStringLiteral("ended by an error: %1").arg(QString::fromStdString(error.what())));
    }
    // Shutting the socket down ends the reader's blocking work so the join below returns. The
    // descriptor is closed only after that join.
    disconnect();
    reader.join();
    {
        const std::lock_guard lock(m_socketMutex);
        m_socketOpen = false;
        ::close(m_socket);
    }
    {
        // Reset under the lock so that an interrupt arriving late never reaches a destroyed
        // engine.
        const std::lock_guard lock(m_engineMutex);
        m_engine.reset();
    }
    if (m_inbox.isClosed())
        log(QStringLiteral("ended: %1").arg(m_inbox.closeReason()));
}

bool Session::handshake()
{
    ClientMessage message;
    // Prelogin is optional. A client may start directly with LOGIN7, so the first message is
    // reused when it is not PreLogin.
    if (m_inbox.next(&message) != SessionInbox::Event::Message)
        return false;
    if (message.type == PreLogin) {
        if (!answerPrelogin(message))
            return false;
        if (m_inbox.next(&message) != SessionInbox::Event::Message)
            return false;
    }
    if (message.type != Login7) {
        log(QStringLiteral("expected LOGIN7, got a message of type %1").arg(message.type));
        return false;
    }
    return answerLogin(message);
}

bool Session::answerPrelogin(const ClientMessage &message)
{
    const PreloginRequest request = parsePrelogin(message.data);
    // The answer is sent even when the client wants encryption, so the client sees the refusal
    // before the connection ends.
    m_writer.buffer() += preloginAnswer();
    m_writer.endMessage();
    if (request.wantsEncryption()) {
        // ENCRYPT_NOT_SUP to a client that asked for encryption ends the connection.
        log(QStringLiteral("the client requires encryption, which this server does not offer"));
        return false;
    }
    return !m_writer.broken();
}

bool Session::refuseLogin(const QList<ServerError> &errors)
{
    for (const ServerError &error : errors) {
        token::error(m_writer.buffer(), error);
        log(QStringLiteral("login refused: %1").arg(error.message));
    }
    // All error tokens come before one DONE carrying the error flag, in a single message.
    // Returning false ends the session.
    token::done(m_writer.buffer(), DoneToken, DoneError, 0, 0);
    m_writer.endMessage();
    return false;
}

bool Session::answerLogin(const ClientMessage &message)
{
    const LoginRequest login = parseLogin(message.data);
    // Every login is recorded, including those refused below.
    m_shared.capture.record(m_spid, describeLogin(login));
    const ServerOptions &options = m_shared.options;
    // The checks run in a fixed order: paused server, integrated security, TDS version,
    // credentials, then database name. The first match decides, so a wrong password under
    // refuseLogins still reports the pause.
    if (m_shared.faults.current().refuseLogins)
        return refuseLogin({{kServerPaused,
                             1,
                             14,
                             QStringLiteral("SQL Server service has been paused. No new connections will be allowed. "
                                            "To resume the service, use SQL Computer Manager or the Services "
                                            "application in Control Panel."),
                             {},
                             1}});
    if (login.integratedSecurity)
        return refuseLogin({{kUntrustedDomain,
                             1,
                             14,
                             QStringLiteral("Login failed. The login is from an untrusted domain and cannot be used "
                                            "with Integrated authentication."),
                             {},
                             1}});
    // A client asking for a version below kTds73A gets the login-failed error, with its version
    // appended as eight hex digits.
    if (login.tdsVersion < kTds73A) {
        ServerError error = loginFailed(login.userName);
        error.message += QStringLiteral(" The client asked for TDS version 0x%1; this server speaks TDS 7.3 and 7.4.")
                             .arg(login.tdsVersion, 8, 16, QLatin1Char('0'));
        return refuseLogin({error});
    }
    // User names compare case-insensitively, but passwords must match exactly.
    if (login.userName.compare(options.login, Qt::CaseInsensitive) != 0 || login.password != options.password)
        return refuseLogin({loginFailed(login.userName)});
    // An empty database in the login means the served one. Any other name must match databaseName,
    // ignoring case.
    if (!login.database.isEmpty() && login.database.compare(options.databaseName, Qt::CaseInsensitive) != 0)
        return refuseLogin({{kCannotOpenDatabase,
                             1,
                             11,
                             QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.")
                                 .arg(login.database),
                             {},
                             1},
                            loginFailed(login.userName)});

    Engine::Options engineOptions;
    engineOptions.databaseFile = options.databaseFile;
    engineOptions.databaseName = options.databaseName;
    engineOptions.login = login.userName;
    engineOptions.readOnlyIntent = login.readOnlyIntent;
    QString openError;
    bool opened = false;
    {
        // Under the lock: an interrupt from the reader thread must not meet a half-open engine.
        const std::lock_guard lock(m_engineMutex);
        m_engine = std::make_unique<Engine>(engineOptions);
        opened = m_engine->open(&openError);
    }
    if (!opened) {
        log(QStringLiteral("cannot open the database: %1").arg(openError));
        return refuseLogin({{kCannotOpenDatabase,
                             1,
                             11,
                             QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.")
                                 .arg(options.databaseName),
                             {},
                             1},
                            loginFailed(login.userName)});
    }
    m_user = login.userName;

    // A packet size of 0 in the login means the default. Otherwise the value is first capped at
    // kMaxPacketSize before the int cast, so a huge quint32 cannot turn negative, and then clamped
    // between kMinPacketSize and kMaxPacketSize.
    const int packetSize = login.packetSize == 0
                               ? kDefaultPacketSize
                               : std::clamp(static_cast<int>(std::min<quint32>(login.packetSize, kMaxPacketSize)),
                                            kMinPacketSize, kMaxPacketSize);
    // The login answer is a fixed token sequence ending in a final DONE. The acknowledged version
    // is the lower of the client's and kTds74.
    QByteArray &out = m_writer.buffer();
    token::envChange(out, EnvDatabase, options.databaseName, QStringLiteral("master"));
    token::info(out, 5701, 2, QStringLiteral("Changed database context to '%1'.").arg(options.databaseName));
    token::collationChange(out, serverCollation());
    token::envChange(out, EnvLanguage, QStringLiteral("us_english"), QString());
    token::info(out, 5703, 1, QStringLiteral("Changed language setting to us_english."));
    token::loginAck(out, std::min(login.tdsVersion, kTds74));
    token::envChange(out, EnvPacketSize, QString::number(packetSize), QString::number(kDefaultPacketSize));
    token::done(out, DoneToken, DoneFinal, 0, 0);
    m_writer.endMessage();
    // The negotiated size applies only after the login answer has gone out at the size the writer
    // already had.
    m_writer.setPacketSize(packetSize);
    return !m_writer.broken();
}

void Session::serve()
{
    for (;;) {
        ClientMessage message;
        // Requests are handled one by one. An attention between requests is answered with a DONE
        // carrying the attention flag.
        switch (m_inbox.next(&message)) {
        case SessionInbox::Event::Closed:
            return;
        case SessionInbox::Event::Attention:
            acknowledgeAttention();
            break;
        case SessionInbox::Event::Message:
            if (message.type == SqlBatch || message.type == Rpc) {
                const ClientRequest request = parseRequest(message.type, message.data);
                m_shared.capture.record(m_spid, describeRequest(request));
                answerRequest(request);
            } else if (message.type == TransactionManager) {
                answerUnsupported(QStringLiteral("Transaction manager requests are not supported by this server."));
            } else {
                log(QStringLiteral("a message of type %1 after login").arg(message.type));
                return;
            }
            break;
        }
        // A failed send means the client is gone, so the loop stops instead of waiting for more
        // messages.
        if (m_writer.broken())
            return;
    }
}

void Session::acknowledgeAttention()
{
    m_inbox.takeAttention();
    token::done(m_writer.buffer(), DoneToken, DoneAttention, 0, 0);
    m_writer.endMessage();
}

void Session::answerUnsupported(const QString &what)
{
    token::error(m_writer.buffer(), {40000, 1, 16, what, {}, 1});
    token::done(m_writer.buffer(), DoneToken, DoneError, 0, 0);
    m_writer.endMessage();
}

// Builds the text that the fault-on setting is matched against: the batch as sent, or the engine's
// statement text for each RPC call, joined by newlines.
QString Session::statementText(const ClientRequest &request) const
{
    if (request.kind == ClientRequest::Kind::Batch)
        return request.batchText;
    QStringList texts;
    for (const RpcRequest &rpc : request.rpcs)
        texts << m_engine->statementText(rpc.call);
    return texts.join(QLatin1Char('\n'));
}

void Session::answerRequest(const ClientRequest &request)
{
    // Faults are copied once per request, so a change from standard input takes effect from the
    // next request on.
    const FaultSettings faults = m_shared.faults.current();
    const bool faulty = faults.hasRequestFault() && faults.appliesTo(statementText(request));
    // A drop count is passed only when the request is faulty. The callback shuts the socket down
    // when the answer drops the connection.
    TdsAnswer answer(m_writer, m_inbox, faulty ? faults.dropAfterRows : std::nullopt, [this] {
        log(QStringLiteral("dropping the connection mid-answer (--drop-after-rows)"));
        disconnect();
    });
    bool answered = false;
    // When waitInterrupted returns true, the request counts as answered, and neither the error
    // fault nor the engine runs.
    if (faulty && faults.stallSeconds > 0) {
        const auto stall = std::chrono::milliseconds(static_cast<qint64>(faults.stallSeconds * 1000));
        answered = m_inbox.waitInterrupted(stall);
    }
    // The error fault replaces the engine's work. A batch gets one error and a failed DONE, while
    // each RPC call is wrapped as a procedure with the error inside.
    if (!answered && faulty && faults.errorNumber != 0) {
        const ServerError error = faultError(faults.errorNumber, m_spid);
        if (request.kind == ClientRequest::Kind::Batch) {
            answer.error(error);
            answer.statementDone(std::nullopt, true);
        } else {
            for (const RpcRequest &rpc : request.rpcs) {
                answer.beginProcedure(rpc.call);
                answer.error(error);
                answer.endProcedure();
            }
        }
        answered = true;
    }
    if (!answered)
        runEngine(request, answer);
    // finish runs on every path, including stalls and faults, and its summary is recorded right
    // after the request in the capture.
    answer.finish();
    m_shared.capture.record(m_spid, QStringLiteral("  -> %1").arg(answer.summary()));
}

void Session::runEngine(const ClientRequest &request, TdsAnswer &answer)
{
    // An engine exception becomes error 50000 in the answer instead of ending the session, and the
    // answer still finishes normally.
    const auto guarded = [&](const auto &work) {
        try {
            work();
        } catch (const std::exception &error) {
            log(QStringLiteral("the engine failed: %1").arg(QString::fromStdString(error.what())));
            answer.error(
                {50000, 1, 16, QStringLiteral("Internal error: %1").arg(QString::fromStdString(error.what())), {}, 1});
        }
    };
    if (request.kind == ClientRequest::Kind::Batch) {
        guarded([&] { m_engine->runBatch(request.batchText, answer); });
        return;
    }
    // The calls of one RPC request run in order and stop once the answer is stopped, for example
    // after a cancel or a drop.
    for (const RpcRequest &rpc : request.rpcs) {
        if (answer.stopped())
            return;
        answer.beginProcedure(rpc.call);
        // A call sent with NoExec is answered with an error inside its procedure instead of being
        // run.
        if (rpc.execute)
            guarded([&] { m_engine->runRpc(rpc.call, answer); });
        else
            answer.error(
                {8556, 1, 16, QStringLiteral("The RPC was not executed: the client sent it with NoExec."), {}, 1});
        answer.endProcedure();
    }
}

} // namespace tdsd
