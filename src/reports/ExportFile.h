#pragma once

#include <QSaveFile>
#include <QString>

namespace reports {

// The file an export writes: a temporary file beside the target, renamed into place by commit(),
// so a failed export leaves no half-written file and the previous one stays whole until then.
// Every failure throws velmora::Error naming the file.
class ExportFile
{
public:
    explicit ExportFile(const QString &path);

    void write(const char *data, qint64 size);
    void write(const QByteArray &data) { write(data.constData(), data.size()); }
    QIODevice &device() { return m_file; }
    // Raises the error when the device failed behind a writer's back (e.g. a full disk).
    void check();
    void commit();

private:
    [[noreturn]] void fail();

    QString m_path;
    QSaveFile m_file;
};

// "The file could not be written" with the file's name and the reason.
QString cannotWriteMessage(const QString &path, const QString &reason);

} // namespace reports
