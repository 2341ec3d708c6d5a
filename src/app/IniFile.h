#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace app {

// An INI file held in memory between opening and flushing: section and key names match
// without regard to case, a value is everything after the first '=' (a ';' or '#' in it
// belongs to the value), lines the program does not know are kept as they are.
// Written as UTF-8; a file that is not valid UTF-8 is read as Windows-1251.
class IniFile
{
public:
    explicit IniFile(QString path);

    const QString &path() const { return m_path; }

    std::optional<QString> value(const QString &section, const QString &key) const;
    // The keys of a section in file order, as written; none when the section is absent.
    QStringList keys(const QString &section) const;
    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    int readInteger(const QString &section, const QString &key, int defaultValue) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);

    // Writes the file to disk; raises velmora::Error naming the file when that fails.
    void flush();

private:
    struct Location
    {
        qsizetype sectionLine = -1; // the section's header line, -1 when the section is absent
        qsizetype keyLine = -1;     // the key's line, -1 when the key is absent
        qsizetype insertLine = -1;  // where a new key of the section goes
    };
    Location locate(const QString &section, const QString &key) const;

    QString m_path;
    QStringList m_lines;
    QString m_lineEnd;
    QString m_readError;
    bool m_changed = false;
};

} // namespace app
