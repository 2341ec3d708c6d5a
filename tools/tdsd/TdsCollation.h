#pragma once

#include <QByteArray>
#include <QString>

namespace tdsd {

// The 5-byte COLLATION of the server, its databases and its text columns: Cyrillic_General_CI_AS
// (LCID 0x0419, ignoring case, kana and width, sort id 0), the collation of a Russian ACS site.
QByteArray serverCollation();

// Text of a varchar value in the code page its 5-byte collation names (Windows-1251 for the
// Cyrillic languages, UTF-8 for a UTF-8 collation, Windows-1252 otherwise).
QString decodeCollatedText(const QByteArray &bytes, const QByteArray &collation);

} // namespace tdsd
