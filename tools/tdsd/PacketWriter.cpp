/*
 * Frames the bytes collected in the buffer into TDS packets and writes them to the client socket.
 * sendFullPackets sends payload-sized slices and keeps the remainder in the buffer. endMessage
 * flushes that remainder with EOM and restarts packet numbering at 1, and sendPartial flushes it
 * without EOM. After the first failed send the writer is broken, and every later packet is dropped
 * without error.
 */
#include "PacketWriter.h"

#include "TdsProtocol.h"

#include <cerrno>
#include <sys/socket.h>

namespace tdsd {

// Loops because send may write fewer bytes than asked. EINTR retries, and any other failure or a
// zero return reports the connection as gone. MSG_NOSIGNAL keeps a closed peer from raising
// SIGPIPE.
bool sendAll(int socket, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

PacketWriter::PacketWriter(int socket)
    : m_socket(socket)
    , m_packetSize(tds::kDefaultPacketSize)
{}

void PacketWriter::setPacketSize(int size)
{
    m_packetSize = size;
}

void PacketWriter::sendPacket(qsizetype offset, qsizetype size, bool last)
{
    if (!m_broken) {
        const qsizetype length = size + tds::kHeaderSize;
        QByteArray packet;
        packet.reserve(length);
        packet.append(static_cast<char>(tds::TabularResult));
        packet.append(static_cast<char>(last ? tds::EndOfMessage : 0));
        packet.append(static_cast<char>(length >> 8));
        packet.append(static_cast<char>(length & 0xFF));
        packet.append(static_cast<char>(m_spid >> 8));
        packet.append(static_cast<char>(m_spid & 0xFF));
        packet.append(static_cast<char>(m_packetId));
        packet.append('\0');
        packet.append(m_buffer.constData() + offset, size);
        m_broken = !sendAll(m_socket, packet.constData(), packet.size());
        // The quint8 cast makes the packet id wrap from 255 back to 0 within a long message.
        m_packetId = static_cast<quint8>(m_packetId + 1);
    }
}

void PacketWriter::sendFullPackets()
{
    // The payload of a packet is the negotiated size minus the header.
    const qsizetype payload = m_packetSize - tds::kHeaderSize;
    // Strictly more than a packet: the last bytes of a message always go out with EOM.
    qsizetype offset = 0;
    // The comparison is strict, so a buffer holding exactly two payloads sends one packet here and
    // keeps the second for endMessage or sendPartial.
    for (; m_buffer.size() - offset > payload; offset += payload)
        sendPacket(offset, payload, false);
    m_buffer.remove(0, offset);
}

void PacketWriter::endMessage()
{
    sendFullPackets();
    sendPacket(0, m_buffer.size(), true);
    m_buffer.clear();
    m_packetId = 1;
}

void PacketWriter::sendPartial()
{
    sendFullPackets();
    if (!m_buffer.isEmpty())
        sendPacket(0, m_buffer.size(), false);
    m_buffer.clear();
}

} // namespace tdsd
