#pragma once

#include <QByteArray>

namespace tdsd {

// What the server needs of a client's PRELOGIN: whether it wants encryption.
struct PreloginRequest
{
    quint8 encryption = 0; // ENCRYPT_OFF
    // The client asked for encryption (ENCRYPT_ON, ENCRYPT_REQ or a client certificate), which
    // this server cannot give: it answers ENCRYPT_NOT_SUP and closes, as SQL Server does.
    bool wantsEncryption() const;
};

// Parses a PRELOGIN message; throws ProtocolError when it is malformed.
PreloginRequest parsePrelogin(const QByteArray &message);

// The server's PRELOGIN answer: VERSION, ENCRYPTION = ENCRYPT_NOT_SUP, INSTOPT, THREADID, MARS off.
QByteArray preloginAnswer();

} // namespace tdsd
