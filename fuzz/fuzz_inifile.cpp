// IniFile on arbitrary bytes (UTF-8, or Windows-1251 when not UTF-8): reading never fails; a written
// key reads back (line breaks blanked, edges trimmed) after the file is written and read again, and
// no other key of the file changes.
#include "FuzzAssert.h"
#include "app/IniFile.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

namespace {

QString path()
{
    static const QString file = QDir::tempPath() + QStringLiteral("/velmora-fuzz-ini-%1.ini").arg(::getpid());
    return file;
}

// The section and key names the program uses, and a few odd but plain ones.
const char *const kSections[] = {"Connect", "FMain", "Splitter", "Skin", "Set", "FTabs", "connect", "Новый"};
const char *const kKeys[] = {"Server", "Width", "Password", "SkinName", "TimeClose", "InitMax", "server", "Ключ"};

struct Probe
{
    QString section, key;
};

// Every section/key pair the file names, read the simple way: sections in brackets, keys before '='.
QList<Probe> probes(const QString &text)
{
    QList<Probe> found;
    QString section;
    for (const QString &line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[') && trimmed.contains(u']')) {
            section = trimmed.mid(1, trimmed.lastIndexOf(u']') - 1).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            found.append({section, line.left(eq).trimmed()});
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString section = QString::fromUtf8(kSections[input.ConsumeIntegralInRange<size_t>(0, 7)]);
    const QString key = QString::fromUtf8(kKeys[input.ConsumeIntegralInRange<size_t>(0, 7)]);
    const std::string valueBytes = input.ConsumeRandomLengthString(100);
    const QString value = QString::fromUtf8(valueBytes.data(), qsizetype(valueBytes.size()));
    const std::string content = input.ConsumeRemainingBytesAsString();
    {
        QFile file(path());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(content.data(), qint64(content.size()));
    }

    QList<Probe> others;
    QList<std::optional<QString>> before;
    {
        const app::IniFile ini(path());
        QFile file(path());
        file.open(QIODevice::ReadOnly);
        // Probe names as the file spells them, whatever its encoding; unknown ones read as absent.
        for (const QString &text : {QString::fromUtf8(file.readAll()), QString::fromLatin1(content.data(), qsizetype(content.size()))}) {
            for (const Probe &probe : probes(text)) {
                if (probe.section.compare(section, Qt::CaseInsensitive) == 0
                    && probe.key.compare(key, Qt::CaseInsensitive) == 0)
                    continue;
                others.append(probe);
                before.append(ini.value(probe.section, probe.key));
            }
        }
    }

    app::IniFile ini(path());
    ini.writeString(section, key, value);
    ini.flush();

    const app::IniFile reread(path());
    QString expected = value;
    expected.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    FUZZ_ASSERT(reread.value(section, key) == std::optional<QString>(expected.trimmed()));
    for (qsizetype i = 0; i < others.size(); ++i)
        FUZZ_ASSERT(reread.value(others[i].section, others[i].key) == before[i]);
    QFile::remove(path());
    return 0;
}
