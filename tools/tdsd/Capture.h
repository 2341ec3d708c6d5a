#pragma once

#include <mutex>
#include <QFile>
#include <QString>

namespace tdsd {

struct ClientRequest;
struct LoginRequest;

// The --capture file: every login and request the sessions receive, appended as readable text,
// so a test or a developer sees what a client stack really sends.
class Capture
{
public:
    // An empty path captures nothing.
    bool open(const QString &path, QString *error);
    bool isOpen() const { return m_file.isOpen(); }
    void record(quint16 spid, const QString &text);

private:
    std::mutex m_mutex;
    QFile m_file;
};

QString describeLogin(const LoginRequest &login);
// "SQLBatch: <text>" or "RPC <name> (<id>)" with a line per parameter: name, wire type, value.
QString describeRequest(const ClientRequest &request);

} // namespace tdsd
