#pragma once

#include <QByteArray>
#include <QString>

// The scrambled form of a remembered password in the settings file: each byte of the single-byte
// text XOR the key byte at the same position (the key repeats), written as two lowercase hex digits.
// It keeps the password from being read at a glance, nothing more: the key ships with the program.
namespace db {

// Lowercase hex, two digits per byte; an empty key leaves the bytes as they are.
QByteArray XorEncode(const QByteArray &text, const QByteArray &key);

// The inverse of XorEncode. A pair that is not two hex digits stands for byte 32 before the XOR;
// a last odd digit is ignored. Never fails: a damaged value gives a wrong password, not an error.
QByteArray XorDecode(const QByteArray &hex, const QByteArray &key);

// The program's fixed key: 63 printable ASCII characters, also the default of Connect/Hash.
extern const QByteArray kDefaultHash;

// Conversions between a QString and the single-byte code page of stored passwords (Windows-1251).
// A character outside the code page becomes '?'; every byte converts back to the character it came from.
QByteArray toSingleByte(const QString &text);
QString fromSingleByte(const QByteArray &bytes);

} // namespace db
