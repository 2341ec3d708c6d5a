#pragma once

#include <QByteArray>

namespace tdsd {

// Sends one answer message at a time as TDS packets of the negotiated size: the answer is built in
// buffer(), whole packets leave as soon as they fill (so a long answer streams), the last one
// carries EOM.
class PacketWriter
{
public:
    explicit PacketWriter(int socket);

    void setPacketSize(int size);
    void setSpid(quint16 spid) { m_spid = spid; }

    QByteArray &buffer() { return m_buffer; }
    // Sends every full packet of what the buffer holds.
    void sendFullPackets();
    // Sends the rest with EOM; the next bytes start a new message.
    void endMessage();
    // Sends what the buffer holds without EOM, as a connection that breaks mid-answer does.
    void sendPartial();
    // A send failed: the client is gone, and nothing more is sent.
    bool broken() const { return m_broken; }

private:
    void sendPacket(qsizetype offset, qsizetype size, bool last);

    int m_socket;
    int m_packetSize;
    quint16 m_spid = 0;
    quint8 m_packetId = 1;
    QByteArray m_buffer;
    bool m_broken = false;
};

// Writes all bytes to a socket; false when the connection is gone.
bool sendAll(int socket, const char *data, qsizetype size);

} // namespace tdsd
