/*
 * Holds only constants, shared by both sides: the request and parameter readers, and the token and
 * value writers, name the same wire numbers through these enums. A code changed here therefore
 * changes what is both read and written.
 */
#pragma once

#include <QtGlobal>

// Numbers of the TDS 7.4 wire format that more than one file needs.
namespace tdsd::tds {

enum PacketType : quint8 {
    SqlBatch = 0x01,
    Rpc = 0x03,
    TabularResult = 0x04,
    Attention = 0x06,
    TransactionManager = 0x0E,
    Login7 = 0x10,
    PreLogin = 0x12,
};

// Status bits of the packet header, which may be combined.
enum PacketStatus : quint8 {
    EndOfMessage = 0x01,
    IgnoreEvent = 0x02,
};

// Bytes of every packet header, counted inside the packet size.
inline constexpr int kHeaderSize = 8;
// Packet size used before any negotiation, with the bounds a negotiated size must stay between.
inline constexpr int kDefaultPacketSize = 4096;
inline constexpr int kMinPacketSize = 512;
inline constexpr int kMaxPacketSize = 32767;

inline constexpr quint32 kTds74 = 0x74000004;
inline constexpr quint32 kTds73A = 0x730A0003;

enum Token : quint8 {
    ReturnStatusToken = 0x79,
    ColMetadataToken = 0x81,
    ErrorToken = 0xAA,
    InfoToken = 0xAB,
    ReturnValueToken = 0xAC,
    LoginAckToken = 0xAD,
    RowToken = 0xD1,
    EnvChangeToken = 0xE3,
    DoneToken = 0xFD,
    DoneProcToken = 0xFE,
    DoneInProcToken = 0xFF,
};

// Bit flags that are ORed together. DoneMore | DoneCount is 0x11, and DoneFinal is the value with
// no bit set.
enum DoneStatus : quint16 {
    DoneFinal = 0x00,
    DoneMore = 0x01,
    DoneError = 0x02,
    DoneCount = 0x10,
    DoneAttention = 0x20,
};

// CurCmd values of DONE tokens as SQL Server sends them.
inline constexpr quint16 kCmdSelect = 0xC1;
inline constexpr quint16 kCmdExecute = 0xE0;

enum EnvChangeType : quint8 {
    EnvDatabase = 1,
    EnvLanguage = 2,
    EnvPacketSize = 4,
    EnvCollation = 7,
};

// TYPE_INFO type codes.
enum DataType : quint8 {
    NullType = 0x1F,
    Int1Type = 0x30,
    BitType = 0x32,
    Int2Type = 0x34,
    Int4Type = 0x38,
    DateTim4Type = 0x3A,
    Flt4Type = 0x3B,
    MoneyType = 0x3C,
    DateTimeType = 0x3D,
    Flt8Type = 0x3E,
    Money4Type = 0x7A,
    Int8Type = 0x7F,
    DecimalLegacyType = 0x37,
    NumericLegacyType = 0x3F,
    GuidType = 0x24,
    IntNType = 0x26,
    BitNType = 0x68,
    DecimalNType = 0x6A,
    NumericNType = 0x6C,
    FltNType = 0x6D,
    MoneyNType = 0x6E,
    DateTimNType = 0x6F,
    DateNType = 0x28,
    TimeNType = 0x29,
    DateTime2NType = 0x2A,
    DateTimeOffsetNType = 0x2B,
    BigVarBinaryType = 0xA5,
    BigVarCharType = 0xA7,
    BigBinaryType = 0xAD,
    BigCharType = 0xAF,
    NVarCharType = 0xE7,
    NCharType = 0xEF,
    TextType = 0x23,
    ImageType = 0x22,
    NTextType = 0x63,
};

// The USHORT maximum length that marks a (max) type sent as PLP.
inline constexpr quint16 kPlpMaxLength = 0xFFFF;
// A PLP total length that means NULL; no chunks follow it.
inline constexpr quint64 kPlpNull = 0xFFFFFFFFFFFFFFFFull;
// A PLP total length that gives no size; the value ends only at its zero-length chunk.
inline constexpr quint64 kPlpUnknownLength = 0xFFFFFFFFFFFFFFFEull;

} // namespace tdsd::tds
