#pragma once

#include <QByteArray>
#include <QString>

namespace tdsd {

// The parts of a LOGIN7 message the server uses.
struct LoginRequest
{
    quint32 tdsVersion = 0;
    quint32 packetSize = 0;
    bool readOnlyIntent = false;
    bool integratedSecurity = false;
    QString hostName;
    QString userName;
    QString password;
    QString appName;
    QString serverName;
    QString libraryName;
    QString language;
    QString database;
};

// Parses a LOGIN7 message; throws ProtocolError when it is malformed.
LoginRequest parseLogin(const QByteArray &message);

// LOGIN7 passwords travel with each byte's nibbles swapped and XORed with 0xA5.
QString decodeLoginPassword(const QByteArray &scrambled);

} // namespace tdsd
