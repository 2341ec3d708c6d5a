#pragma once

#include <functional>
#include <QList>
#include <QString>

class QIODevice;

namespace reports {

class ExportFile;

// Writes a compound document (the container of the Office 97-2003 binary files, version 3 with
// 512-byte sectors) holding streams at its root. Streams under 4096 bytes go to the mini stream as
// the format requires; the allocation table grows past the header's 109 sectors through DIFAT
// sectors, so a stream may be as large as the format allows.
class CompoundFile
{
public:
    struct Stream
    {
        QString name;
        qint64 size = 0;
        // Hands exactly size bytes to put, in pieces of any length.
        std::function<void(const std::function<void(const QByteArray &bytes)> &put)> write;
    };

    // The class id of the root storage (16 bytes, or empty for none).
    explicit CompoundFile(const QByteArray &rootClassId = {});
    void addStream(const Stream &stream) { m_streams.append(stream); }
    void write(ExportFile &out) const;

private:
    QByteArray m_rootClassId;
    QList<Stream> m_streams;
};

} // namespace reports
