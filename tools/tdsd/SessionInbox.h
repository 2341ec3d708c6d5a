#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <QByteArray>
#include <QString>

namespace tdsd {

// One message the client sent, its packets joined.
struct ClientMessage
{
    quint8 type = 0;
    quint8 status = 0; // of its first packet (RESETCONNECTION lives there)
    QByteArray data;
};

// What a session's reader thread hands to the session: messages in order, ATTENTION signals
// as soon as they arrive (they overtake the answer being sent), and the end of the connection.
class SessionInbox
{
public:
    enum class Event { Message, Attention, Closed };

    // Called from the reader thread when an attention arrives or the connection ends, so that a
    // statement running long without rows stops too.
    void setInterruptHandler(std::function<void()> handler);

    void push(ClientMessage message);
    void pushAttention();
    void close(const QString &reason);

    // Waits for the next message, an attention, or the end.
    Event next(ClientMessage *message);
    bool attentionPending() const { return m_attentions.load() > 0; }
    // Consumes the pending attentions; true when there was one.
    bool takeAttention();
    // Waits up to `duration`; true when an attention or the end of the connection cut it short.
    bool waitInterrupted(std::chrono::milliseconds duration);
    bool isClosed() const;
    QString closeReason() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<ClientMessage> m_messages;
    std::atomic<int> m_attentions{0};
    std::function<void()> m_interrupt;
    bool m_closed = false;
    QString m_closeReason;

    void interrupt();
};

// The reader thread's loop: reads packets from the socket into the inbox until the connection
// ends or breaks the protocol.
void readClientMessages(int socket, SessionInbox &inbox);

} // namespace tdsd
