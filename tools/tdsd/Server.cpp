/*
 * Accepts TCP clients on the loopback address and runs each one in a Session on its own thread. A
 * single poll loop also watches a stop descriptor and standard input for fault lines. Finished
 * sessions are joined and removed once per loop pass, at the latest every kReapMilliseconds, and
 * at the end every session is shut down and joined. The Faults and Capture objects are owned here
 * and handed to each session by reference. The program clock reads from Faults for as long as the
 * server exists.
 */
#include "Server.h"

#include "app/Clock.h"

#include "Session.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tdsd {

namespace {

// Also the poll timeout, so finished sessions are reaped within about a second even when no event
// arrives.
constexpr int kReapMilliseconds = 1000;
constexpr quint16 kFirstSpid = 51;

} // namespace

struct Server::Running
{
    std::unique_ptr<Session> session;
    std::thread thread;
    std::atomic<bool> finished{false};
};

Server::Server(const ServerOptions &options)
    : m_options(options)
    , m_faults(options.faults)
{
    // GETDATE() in the engine reads the program's clock.
    app::Clock::setSource([this] { return m_faults.now(); });
}

Server::~Server()
{
    // The clock source captures this, so sessions are stopped and the source cleared before
    // m_faults is destroyed.
    stopAll();
    app::Clock::setSource({});
    if (m_listenSocket >= 0)
        ::close(m_listenSocket);
}

bool Server::listen(QString *error)
{
    if (!m_capture.open(m_options.capturePath, error))
        return false;
    m_listenSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenSocket < 0) {
        *error = QStringLiteral("socket: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const int yes = 1;
    ::setsockopt(m_listenSocket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<quint16>(m_options.port));
    if (::bind(m_listenSocket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(m_listenSocket, SOMAXCONN) != 0) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2")
                     .arg(m_options.port)
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // With port 0 the kernel picked the port, so the real one is read back for port().
    socklen_t length = sizeof address;
    ::getsockname(m_listenSocket, reinterpret_cast<sockaddr *>(&address), &length);
    m_port = ntohs(address.sin_port);
    return true;
}

void Server::run(int stopSignalFd)
{
    bool inputOpen = true;
    for (;;) {
        // Rebuilt on each pass because poll writes revents into the array.
        pollfd watched[3] = {{m_listenSocket, POLLIN, 0}, {stopSignalFd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const int ready = ::poll(watched, inputOpen ? 3 : 2, kReapMilliseconds);
        if (ready < 0 && errno != EINTR)
            break;
        // Any event on the stop descriptor ends the loop before new connections are accepted.
        if (watched[1].revents)
            break;
        // End of standard input or a read error also stops the server.
        if (inputOpen && watched[2].revents && !readStandardInput())
            break;
        if (watched[0].revents & POLLIN)
            accept();
        reapFinished();
    }
    stopAll();
}

bool Server::readStandardInput()
{
    char chunk[4096];
    const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (count < 0 && errno == EINTR)
        return true;
    if (count <= 0)
        return false;
    m_pendingInput.append(chunk, count);
    // Only complete lines are applied. A partial line stays in m_pendingInput until its newline
    // arrives, so a command split across two reads still works.
    for (qsizetype end = m_pendingInput.indexOf('\n'); end >= 0; end = m_pendingInput.indexOf('\n')) {
        const QString line = QString::fromUtf8(m_pendingInput.left(end)).trimmed();
        m_pendingInput.remove(0, end + 1);
        if (line.isEmpty())
            continue;
        QString error;
        if (m_faults.applyLine(line, &error))
            std::fprintf(stderr, "velmora-tdsd: applied \"%s\"\n", qPrintable(line));
        else
            std::fprintf(stderr, "velmora-tdsd: ignored \"%s\": %s\n", qPrintable(line), qPrintable(error));
    }
    return true;
}

void Server::accept()
{
    const int socket = ::accept4(m_listenSocket, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0)
        return;
    const int yes = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    auto running = std::make_unique<Running>();
    running->session = std::make_unique<Session>(socket, m_nextSpid, Session::Shared{m_options, m_faults, m_capture});
    // After 0xFFFF the id wraps back to kFirstSpid, skipping the values below it.
    m_nextSpid = m_nextSpid == 0xFFFF ? kFirstSpid : static_cast<quint16>(m_nextSpid + 1);
    // The thread gets a raw pointer. The Running object stays owned by m_sessions and is erased
    // only after its thread is joined.
    Running *raw = running.get();
    raw->thread = std::thread([raw] {
        raw->session->run();
        raw->finished = true;
    });
    m_sessions.push_back(std::move(running));
}

void Server::reapFinished()
{
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if ((*it)->finished) {
            (*it)->thread.join();
            it = m_sessions.erase(it);
        } else {
            ++it;
        }
    }
}

void Server::stopAll()
{
    // Every socket is shut down first so that each session's blocking work returns, and only then
    // are all threads joined.
    for (const auto &running : m_sessions)
        running->session->disconnect();
    for (const auto &running : m_sessions)
        running->thread.join();
    m_sessions.clear();
}

} // namespace tdsd
