/*
 * Reads a LOGIN7 message: a fixed part of counts and flags, then an OffsetLength block of (offset,
 * character count) pairs pointing at UTF-16 strings elsewhere in the message. Each string is read
 * through its own ByteReader at its offset, so a pair that points outside the message throws
 * ProtocolError. The password field is unscrambled before it is read as text.
 */
#include "TdsLogin.h"

#include "TdsBytes.h"

namespace tdsd {

namespace {

constexpr qsizetype kFixedPartSize = 94;
constexpr quint8 kIntegratedSecurity = 0x80; // OptionFlags2
constexpr quint8 kReadOnlyIntent = 0x20;     // TypeFlags

// One (offset, length in characters) pair of the OffsetLength block, read as UTF-16 text.
QString textAt(const QByteArray &message, ByteReader &offsets)
{
    const quint16 offset = offsets.u16();
    const quint16 characters = offsets.u16();
    // A zero count returns empty text without checking the offset.
    if (characters == 0)
        return {};
    ByteReader text(message, offset);
    return text.utf16(characters);
}

} // namespace

QString decodeLoginPassword(const QByteArray &scrambled)
{
    QByteArray plain = scrambled;
    for (char &byte : plain) {
        // Each byte is XORed with 0xA5 and then its two 4-bit halves are swapped.
        const auto value = static_cast<quint8>(static_cast<quint8>(byte) ^ 0xA5);
        byte = static_cast<char>(static_cast<quint8>((value << 4) | (value >> 4)));
    }
    ByteReader reader(plain);
    // An odd trailing byte is left out.
    return reader.utf16(plain.size() / 2);
}

LoginRequest parseLogin(const QByteArray &message)
{
    ByteReader fixed(message);
    const quint32 length = fixed.u32();
    // The declared length must cover at least the fixed part and not exceed the bytes received.
    if (length < kFixedPartSize || length > static_cast<quint32>(message.size()))
        throw ProtocolError(
            QStringLiteral("LOGIN7 length %1 in a message of %2 bytes").arg(length).arg(message.size()));
    LoginRequest login;
    login.tdsVersion = fixed.u32();
    login.packetSize = fixed.u32();
    fixed.skip(4 + 4 + 4); // ClientProgVer, ClientPID, ConnectionID
    fixed.u8();            // OptionFlags1
    login.integratedSecurity = fixed.u8() & kIntegratedSecurity;
    login.readOnlyIntent = fixed.u8() & kReadOnlyIntent;
    fixed.u8();    // OptionFlags3
    fixed.skip(8); // ClientTimeZone, ClientLCID

    login.hostName = textAt(message, fixed);
    login.userName = textAt(message, fixed);
    {
        const quint16 offset = fixed.u16();
        const quint16 characters = fixed.u16();
        // An empty password reads zero bytes at offset 0, so its stated offset is not checked.
        ByteReader scrambled(message, characters ? offset : 0);
        login.password = decodeLoginPassword(scrambled.bytes(qsizetype(characters) * 2));
    }
    login.appName = textAt(message, fixed);
    login.serverName = textAt(message, fixed);
    fixed.skip(4); // extension block: features this server does not offer
    login.libraryName = textAt(message, fixed);
    login.language = textAt(message, fixed);
    login.database = textAt(message, fixed);
    return login;
}

} // namespace tdsd
