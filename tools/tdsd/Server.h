#pragma once

#include "Capture.h"
#include "Faults.h"
#include "ServerOptions.h"

#include <atomic>
#include <list>
#include <memory>
#include <QString>
#include <thread>

namespace tdsd {

class Session;

// The listener on 127.0.0.1: a thread per client session, fault lines from standard input, and
// an orderly end on SIGTERM or when standard input closes.
class Server
{
public:
    explicit Server(const ServerOptions &options);
    ~Server();

    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    bool listen(QString *error);
    int port() const { return m_port; }
    // Serves until `stopSignalFd` becomes readable (a signal handler writes to it) or standard
    // input ends; then cuts every session and waits for them.
    void run(int stopSignalFd);

private:
    struct Running;

    void accept();
    bool readStandardInput();
    void reapFinished();
    void stopAll();

    ServerOptions m_options;
    Faults m_faults;
    Capture m_capture;
    int m_listenSocket = -1;
    int m_port = 0;
    quint16 m_nextSpid = 51;
    QByteArray m_pendingInput;
    std::list<std::unique_ptr<Running>> m_sessions;
};

} // namespace tdsd
