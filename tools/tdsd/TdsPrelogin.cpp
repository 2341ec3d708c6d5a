/*
 * Reads the encryption request out of a client's PRELOGIN and builds the server's fixed PRELOGIN
 * answer. Both messages are a header table of token, offset and length entries ended by a
 * terminator, followed by the option data. parsePrelogin walks that table, requires VERSION first
 * and at least one option, and keeps only the ENCRYPTION byte. wantsEncryption then judges that
 * byte.
 */
#include "TdsPrelogin.h"

#include "TdsBytes.h"

#include <array>

namespace tdsd {

namespace {

enum Option : quint8 {
    Version = 0x00,
    Encryption = 0x01,
    InstOpt = 0x02,
    ThreadId = 0x03,
    Mars = 0x04,
    Terminator = 0xFF,
};

constexpr quint8 kEncryptOn = 0x01;
constexpr quint8 kEncryptNotSupported = 0x02;
constexpr quint8 kEncryptRequired = 0x03;
constexpr quint8 kEncryptClientCertificate = 0x80;

// The version the server reports: SQL Server 2022 (16.0), build 1000.
constexpr quint8 kMajor = 16;
constexpr quint8 kMinor = 0;
constexpr quint16 kBuild = 1000;

} // namespace

bool PreloginRequest::wantsEncryption() const
{
    // The low nibble holds the level and the high bit the client-certificate flag. 0x01, 0x03 and
    // 0x81 return true; 0x00 (off) and 0x02 (not supported) return false.
    const quint8 level = encryption & 0x0F;
    return level == kEncryptOn || level == kEncryptRequired || (encryption & kEncryptClientCertificate);
}

PreloginRequest parsePrelogin(const QByteArray &message)
{
    PreloginRequest request;
    ByteReader options(message);
    bool first = true;
    // Offsets count from the start of the whole message, so the data reader and the ENCRYPTION
    // read both index `message`, not the option table.
    for (quint8 token = options.u8(); token != Terminator; token = options.u8()) {
        const quint16 offset = options.u16be();
        const quint16 length = options.u16be();
        if (first && token != Version)
            throw ProtocolError(QStringLiteral("PRELOGIN does not start with VERSION"));
        first = false;
        ByteReader data(message, offset);
        data.skip(length); // the option's data lies inside the message
        if (token == Encryption && length >= 1)
            request.encryption = static_cast<quint8>(message[offset]);
    }
    if (first)
        throw ProtocolError(QStringLiteral("PRELOGIN without options"));
    return request;
}

QByteArray preloginAnswer()
{
    QByteArray version;
    put::u8(version, kMajor);
    put::u8(version, kMinor);
    put::u16be(version, kBuild);
    put::u16(version, 0); // sub-build

    const std::array<std::pair<quint8, QByteArray>, 5> options{{
        {Version, version},
        {Encryption, QByteArray(1, static_cast<char>(kEncryptNotSupported))},
        {InstOpt, QByteArray(1, '\0')},
        {ThreadId, QByteArray()},
        {Mars, QByteArray(1, '\0')},
    }};
    QByteArray header;
    QByteArray data;
    // Each header entry is a token, offset and length (5 bytes), plus one terminator byte: 5 × 5 +
    // 1 = 26. VERSION's 6 bytes start at 26, ENCRYPTION at 32 and INSTOPT at 33. THREADID is
    // empty, so it and MARS both sit at 34, for 35 bytes in all.
    const int headerSize = static_cast<int>(options.size()) * 5 + 1;
    for (const auto &[token, value] : options) {
        put::u8(header, token);
        put::u16be(header, static_cast<quint16>(headerSize + data.size()));
        put::u16be(header, static_cast<quint16>(value.size()));
        data += value;
    }
    put::u8(header, Terminator);
    return header + data;
}

} // namespace tdsd
