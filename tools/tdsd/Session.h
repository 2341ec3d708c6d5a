#pragma once

#include "PacketWriter.h"
#include "SessionInbox.h"
#include "SqlValue.h"

#include <memory>
#include <mutex>
#include <QString>

namespace tdsd {

class Capture;
class Engine;
class Faults;
class TdsAnswer;
struct ClientRequest;
struct LoginRequest;
struct ServerOptions;

// One client connection: PRELOGIN, LOGIN7, then requests answered by its own Engine until the
// client leaves, breaks the protocol, or a fault drops it. Whatever the client sends ends at
// most this session.
class Session
{
public:
    struct Shared
    {
        const ServerOptions &options;
        Faults &faults;
        Capture &capture;
    };

    Session(int socket, quint16 spid, const Shared &shared);
    ~Session();

    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Serves the connection to its end and closes the socket.
    void run();
    // Cuts the connection from another thread (server shutdown); run() then returns soon.
    void disconnect();

private:
    bool handshake();
    bool answerPrelogin(const ClientMessage &message);
    bool answerLogin(const ClientMessage &message);
    // Fails the login with the given errors, as SQL Server does: ERRORs, DONE with the error flag.
    bool refuseLogin(const QList<ServerError> &errors);
    void serve();
    void answerRequest(const ClientRequest &request);
    bool runFaults(const ClientRequest &request, TdsAnswer &answer, bool *answered);
    void runEngine(const ClientRequest &request, TdsAnswer &answer);
    QString statementText(const ClientRequest &request) const;
    void acknowledgeAttention();
    void answerUnsupported(const QString &what);
    void log(const QString &text) const;
    void interruptEngine();

    int m_socket;
    quint16 m_spid;
    Shared m_shared;
    SessionInbox m_inbox;
    PacketWriter m_writer;
    std::unique_ptr<Engine> m_engine;
    std::mutex m_engineMutex; // the engine's creation and end against interrupts from the reader
    QString m_user;
    std::mutex m_socketMutex;
    bool m_socketOpen = true;
};

} // namespace tdsd
