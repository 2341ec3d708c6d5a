#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tdsd {

// The server's default collation, chosen once at start (--collation): Cyrillic_General_CI_AS, the
// collation of a Russian ACS site, unless told otherwise. False for a name this server does not know.
bool setDefaultCollation(const QString &name);
QString defaultCollationName();
QStringList knownCollationNames();

// The 5-byte COLLATION of the server, its databases and its text columns: the default collation's
// LCID (0x0419 or 0x0409), ignoring case, kana and width, sort id 0.
QByteArray serverCollation();

// The statement as SQL Server reads it: a plain '...' literal is varchar in the default collation's
// code page, so a character that code page lacks becomes "?" (a Cyrillic letter on a Latin1 server).
// N'...' literals, names and comments are kept.
QString withVarcharLiteralsInCodePage(const QString &tsql);

// Text of a varchar value in the code page its 5-byte collation names (Windows-1251 for the
// Cyrillic languages, UTF-8 for a UTF-8 collation, Windows-1252 otherwise).
QString decodeCollatedText(const QByteArray &bytes, const QByteArray &collation);

} // namespace tdsd
