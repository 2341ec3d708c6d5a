/*
 * Loads a settings file into a list of lines, and looks up, reads and edits keys in place in that
 * list. flush writes it back. locate is the single search behind reads and writes: it finds the
 * first section of a name, the key in it, and where a new key goes. The line ending found in the
 * file is kept, a read failure blocks every later flush, and only a change makes flush write.
 */
#include "app/IniFile.h"

#include "app/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace app {

namespace {

QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    // Bytes that are not valid UTF-8 are decoded as windows-1251, or as Latin-1 when that codec is
    // unavailable.
    if (utf8.hasError()) {
        QStringDecoder cp1251("windows-1251");
        text = cp1251.isValid() ? cp1251(bytes) : QString::fromLatin1(bytes);
    }
    // The byte order mark is dropped so that the first line starts with its own text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

std::optional<QString> sectionName(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(u'['))
        return std::nullopt;
    // The last ']' closes the name, so "[Main] ; note" gives "Main" and "[a]b]" gives "a]b".
    const qsizetype close = trimmed.lastIndexOf(u']');
    if (close < 0)
        return std::nullopt;
    return trimmed.mid(1, close - 1).trimmed();
}

bool isComment(const QString &line)
{
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(u';') || trimmed.startsWith(u'#');
}

// A value is one line of the file: line breaks inside it would start new keys.
QString singleLine(QString value)
{
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
#ifdef Q_OS_WIN
    m_lineEnd = QStringLiteral("\r\n");
#else
    m_lineEnd = QStringLiteral("\n");
#endif
    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_readError = file.errorString();
        return;
    }
    const QString text = decode(file.readAll());
    // Any CRLF in the file makes every written line end in CRLF; otherwise the platform default
    // stays.
    if (text.contains(QStringLiteral("\r\n")))
        m_lineEnd = QStringLiteral("\r\n");
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_lines = normalized.split(u'\n');
    // A final line break splits off an empty last line. It is dropped because flush adds the line
    // end back, and otherwise each save would add a blank line.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList found;
    const Location at = locate(section, QString());
    if (at.sectionLine < 0)
        return found;
    // Scanning stops at the next header of any name, so a repeated section of the same name adds
    // no keys.
    for (qsizetype i = at.sectionLine + 1; i < m_lines.size() && !sectionName(m_lines[i]); ++i) {
        const QString &line = m_lines[i];
        const qsizetype eq = line.indexOf(u'=');
        // eq > 0 skips lines starting with '=', which have no key name.
        if (eq > 0 && !isComment(line))
            found << line.left(eq).trimmed();
    }
    return found;
}

IniFile::Location IniFile::locate(const QString &section, const QString &key) const
{
    Location at;
    bool inSection = false;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString &line = m_lines[i];
        if (const auto name = sectionName(line)) {
            if (inSection)
                break; // the first section of that name is the one that counts
            // Header names compare without regard to case.
            inSection = name->compare(section, Qt::CaseInsensitive) == 0;
            if (inSection) {
                at.sectionLine = i;
                at.insertLine = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (line.trimmed().isEmpty() || isComment(line))
            continue;
        at.insertLine = i + 1;
        const qsizetype eq = line.indexOf(u'=');
        // A line without '=' moves insertLine but is not a key.
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            at.keyLine = i;
            // The first matching key in the section wins.
            return at;
        }
    }
    return at;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const Location at = locate(section, key);
    if (at.keyLine < 0)
        return std::nullopt;
    const QString &line = m_lines[at.keyLine];
    return line.mid(line.indexOf(u'=') + 1).trimmed();
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return value(section, key).value_or(defaultValue);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const auto text = value(section, key);
    if (!text)
        return defaultValue;
    bool ok = false;
    // Base 10 only. Text such as "12abc", an empty value or a number beyond int fails, and the
    // default is returned.
    const int number = text->toInt(&ok, 10);
    return ok ? number : defaultValue;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString line = key + u'=' + singleLine(value);
    const Location at = locate(section, key);
    if (at.keyLine >= 0) {
        // The key keeps the spelling it has in the file; only its value changes.
        QString &existing = m_lines[at.keyLine];
        // Everything up to and including '=' stays, spacing around the key included.
        existing = existing.left(existing.indexOf(u'=') + 1) + singleLine(value);
    } else if (at.sectionLine >= 0) {
        m_lines.insert(at.insertLine, line);
    } else {
        // An absent section is added at the end of the file, right after the last line, with no
        // blank line before it.
        m_lines.append(u'[' + section + u']');
        m_lines.append(line);
    }
    m_changed = true;
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::flush()
{
    const auto fail = [this](const QString &reason) {
        throw velmora::Error(QStringLiteral("Не удалось записать файл настроек \"%1\": %2")
                                 .arg(QFileInfo(m_path).absoluteFilePath(), reason));
    };
    // A file that exists but could not be read is never overwritten: its values would be lost.
    if (!m_readError.isNull())
        fail(m_readError);
    if (!m_changed)
        return;

    // Creates the folder first, so a first save into a missing data folder can succeed.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file intact.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    const QString text = m_lines.join(m_lineEnd) + m_lineEnd;
    if (file.write(text.toUtf8()) < 0 || !file.commit())
        fail(file.errorString());
    // Cleared only after a successful commit, so a failed flush can be retried.
    m_changed = false;
}

} // namespace app
