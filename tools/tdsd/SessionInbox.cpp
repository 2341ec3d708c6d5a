/*
 * A reader thread runs readClientMessages, which joins TDS packets from the socket into whole
 * messages and pushes them into a SessionInbox, while ATTENTION packets skip that joining and
 * raise a counter that also fires the interrupt handler. The session thread takes events with
 * next() and can pause in waitInterrupted, both woken through one condition variable. One mutex
 * guards the queue, the closed flag, its reason and the handler. Each change is notified after the
 * lock is released.
 */
#include "SessionInbox.h"

#include "TdsProtocol.h"

#include <cerrno>
#include <sys/socket.h>

namespace tdsd {

namespace {

// A request larger than this (a huge parameter) ends the session instead of the server's memory.
constexpr qsizetype kMaxMessageSize = 256 * 1024 * 1024;

bool receiveAll(int socket, char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t received = ::recv(socket, data, static_cast<size_t>(size), 0);
        // A signal interrupting recv is retried. Zero means the peer closed and a negative result
        // is an error, and both end the read.
        if (received < 0 && errno == EINTR)
            continue;
        if (received <= 0)
            return false;
        data += received;
        size -= received;
    }
    return true;
}

} // namespace

void SessionInbox::setInterruptHandler(std::function<void()> handler)
{
    const std::lock_guard lock(m_mutex);
    m_interrupt = std::move(handler);
}

void SessionInbox::interrupt()
{
    // The handler is copied under the lock and called after it is released, so it runs without
    // m_mutex held and may call back into the inbox.
    std::function<void()> handler;
    {
        const std::lock_guard lock(m_mutex);
        handler = m_interrupt;
    }
    if (handler)
        handler();
}

void SessionInbox::push(ClientMessage message)
{
    {
        const std::lock_guard lock(m_mutex);
        m_messages.push_back(std::move(message));
    }
    m_changed.notify_all();
}

void SessionInbox::pushAttention()
{
    {
        const std::lock_guard lock(m_mutex);
        ++m_attentions;
    }
    m_changed.notify_all();
    interrupt();
}

void SessionInbox::close(const QString &reason)
{
    {
        const std::lock_guard lock(m_mutex);
        // Only the first reason is kept. A later close, such as the reader ending after a
        // disconnect, does not overwrite it.
        if (!m_closed)
            m_closeReason = reason;
        m_closed = true;
    }
    m_changed.notify_all();
    interrupt();
}

SessionInbox::Event SessionInbox::next(ClientMessage *message)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_closed || m_attentions.load() > 0 || !m_messages.empty(); });
    // Closed outranks attention, and attention outranks queued messages, so an attention overtakes
    // messages queued before it. next() does not consume it: until takeAttention() runs, next()
    // keeps returning Attention.
    if (m_closed)
        return Event::Closed;
    if (m_attentions.load() > 0)
        return Event::Attention;
    *message = std::move(m_messages.front());
    m_messages.pop_front();
    return Event::Message;
}

bool SessionInbox::takeAttention()
{
    // exchange(0) folds several pending attentions into a single true.
    return m_attentions.exchange(0) > 0;
}

bool SessionInbox::waitInterrupted(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_mutex);
    // A new message does not end this wait; only an attention or the close does.
    return m_changed.wait_for(lock, duration, [&] { return m_closed || m_attentions.load() > 0; });
}

bool SessionInbox::isClosed() const
{
    const std::lock_guard lock(m_mutex);
    return m_closed;
}

QString SessionInbox::closeReason() const
{
    const std::lock_guard lock(m_mutex);
    return m_closeReason;
}

void readClientMessages(int socket, SessionInbox &inbox)
{
    ClientMessage message;
    bool inMessage = false;
    for (;;) {
        char header[tds::kHeaderSize];
        if (!receiveAll(socket, header, sizeof header)) {
            inbox.close(QStringLiteral("the client closed the connection"));
            return;
        }
        const auto type = static_cast<quint8>(header[0]);
        const auto status = static_cast<quint8>(header[1]);
        // The length is big-endian and counts the header: bytes 0x01 0x00 give 256, of which 256 -
        // kHeaderSize bytes are payload.
        const int length = static_cast<quint8>(header[2]) << 8 | static_cast<quint8>(header[3]);
        if (length < tds::kHeaderSize || length > tds::kMaxPacketSize) {
            inbox.close(QStringLiteral("a packet of length %1").arg(length));
            return;
        }
        QByteArray data(length - tds::kHeaderSize, Qt::Uninitialized);
        if (!receiveAll(socket, data.data(), data.size())) {
            inbox.close(QStringLiteral("the client closed the connection inside a packet"));
            return;
        }
        // An attention's payload is read and dropped, even between the packets of another message,
        // whose assembly goes on afterwards.
        if (type == tds::Attention) {
            inbox.pushAttention();
            continue;
        }
        if (inMessage && type != message.type) {
            inbox.close(QStringLiteral("a packet of type %1 inside a message of type %2").arg(type).arg(message.type));
            return;
        }
        if (!inMessage) {
            message = ClientMessage{type, status, {}};
            inMessage = true;
        }
        // The cap is checked before appending, so the joined data never exceeds kMaxMessageSize.
        if (message.data.size() + data.size() > kMaxMessageSize) {
            inbox.close(QStringLiteral("a message larger than %1 bytes").arg(kMaxMessageSize));
            return;
        }
        message.data += data;
        if (status & tds::EndOfMessage) {
            inMessage = false;
            // The client withdrew the message (IgnoreEvent): nothing to answer.
            if (!(status & tds::IgnoreEvent))
                inbox.push(std::move(message));
            message = ClientMessage{};
        }
    }
}

} // namespace tdsd
