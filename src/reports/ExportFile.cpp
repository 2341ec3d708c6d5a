/*
 * Wraps QSaveFile so that every failing step goes through fail(), which reads the device's error
 * text, abandons the temporary file and throws; the target is replaced only when commit()
 * succeeds.
 */
#include "reports/ExportFile.h"

#include "app/Error.h"

#include <QDir>

namespace reports {

QString cannotWriteMessage(const QString &path, const QString &reason)
{
    return QStringLiteral("Не удалось записать файл «%1»: %2").arg(QDir::toNativeSeparators(path), reason);
}

ExportFile::ExportFile(const QString &path)
    : m_path(path)
    , m_file(path)
{
    if (!m_file.open(QIODevice::WriteOnly))
        fail();
}

void ExportFile::write(const char *data, qint64 size)
{
    if (m_file.write(data, size) != size)
        fail();
}

void ExportFile::check()
{
    if (m_file.error() != QFileDevice::NoError)
        fail();
}

void ExportFile::commit()
{
    // check() runs first so that an error raised while a writer used device() directly is thrown
    // with its own reason.
    check();
    if (!m_file.commit())
        fail();
}

void ExportFile::fail()
{
    // The reason is taken before cancelWriting() so that the message reports the failure that
    // actually happened.
    const QString reason = m_file.errorString();
    m_file.cancelWriting();
    throw velmora::Error(cannotWriteMessage(m_path, reason));
}

} // namespace reports
