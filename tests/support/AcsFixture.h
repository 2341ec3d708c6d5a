#pragma once

#include <QString>
#include <QStringList>

// Writes a small ACS database file: the schema of the embedded database, then the given SQL
// scripts from tests/fixtures (file names) or literal SQL text. Fails the test process when the
// SQL is wrong, since every later check would be meaningless.
QString createAcsFixture(const QString &path, const QStringList &scripts = {});

// The text of a file under the source tree.
QString sourceFileText(const QString &relativePath);
