/*
 * Writes a version 3 compound document in one forward pass. write() first gives every part a
 * sector number: the large streams' chains, the mini stream's container, the mini allocation
 * table, the directory, the allocation table and the DIFAT. It then emits the header and those
 * parts in that same order. Each stream's bytes are pulled through its write callback, and a count
 * that differs from the declared size stops the export with an error. Runs of consecutive sectors
 * let writeTable produce allocation entries without building the table in memory, and buildTree
 * links the directory entries into a red-black tree under the root.
 */
#include "reports/CompoundFile.h"

#include "app/Error.h"
#include "reports/ExportFile.h"
#include "reports/LittleEndian.h"

#include <algorithm>
#include <vector>

namespace reports {

namespace {

constexpr qint64 kSector = 512;
constexpr qint64 kMiniSector = 64;
constexpr qint64 kMiniStreamCutoff = 4096;
// 128 four-byte sector numbers fit in one sector.
constexpr quint32 kEntriesPerSector = kSector / 4;
constexpr quint32 kHeaderDifat = 109;
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kDirectoryEntry = 128;
// Four 128-byte directory entries fit in one sector.
constexpr quint32 kEntriesPerDirectorySector = kSector / kDirectoryEntry;

qint64 units(qint64 bytes, qint64 unit)
{
    // Rounds up: units(4097, 512) is 9, units(4096, 512) is 8.
    return (bytes + unit - 1) / unit;
}

// A run of consecutive sectors: a chain, or sectors of the allocation tables themselves.
struct Run
{
    quint32 start = 0;
    quint32 count = 0;
    // A table run writes mark in each of its entries instead of a link to the next sector.
    quint32 mark = 0; // 0 for a chain, else kFatSector or kDifatSector
};

// Writes the allocation entries of runs laid out one after the other, padded with free entries.
void writeTable(ExportFile &out, const std::vector<Run> &runs, qint64 sectors)
{
    // Entries are gathered and written in 64 KiB pieces.
    QByteArray buffer;
    buffer.reserve(64 * 1024);
    qint64 written = 0;
    auto put = [&](quint32 value) {
        putU32(buffer, value);
        ++written;
        if (buffer.size() >= 64 * 1024) {
            out.write(buffer);
            buffer.clear();
        }
    };
    // Entries are written in sequence, not at run.start, so the runs must start at entry 0 and
    // follow each other without gaps.
    for (const Run &run : runs) {
        for (quint32 i = 0; i < run.count; ++i) {
            if (run.mark != 0)
                put(run.mark);
            else
                put(i + 1 == run.count ? kEndOfChain : run.start + i + 1);
        }
    }
    // Fills the rest of the table's last sector with free entries.
    while (written < sectors * kEntriesPerSector)
        put(kFree);
    out.write(buffer);
}

void pad(ExportFile &out, qint64 written, qint64 unit)
{
    // The zero bytes up to the next multiple of unit: 700 written with unit 512 gives 324, and
    // 1024 gives 0.
    const qint64 rest = (unit - written % unit) % unit;
    if (rest > 0)
        out.write(QByteArray(rest, '\0'));
}

// Directory order of names: shorter first, then by upper-cased code units.
bool nameLess(const QString &a, const QString &b)
{
    // Sizes are compared in UTF-16 code units.
    if (a.size() != b.size())
        return a.size() < b.size();
    return a.toUpper() < b.toUpper();
}

struct Node
{
    quint32 left = kNoStream;
    quint32 right = kNoStream;
    bool red = false;
};

// A balanced search tree over entries sorted by name; the deepest level is red so that every path
// holds the same number of black nodes, as a red-black tree must.
quint32 buildTree(const std::vector<quint32> &sorted, int low, int high, int depth, int deepest,
                  std::vector<Node> &nodes)
{
    if (low >= high)
        return kNoStream;
    const int middle = (low + high) / 2;
    const quint32 id = sorted[std::size_t(middle)];
    Node &node = nodes[id];
    // With 4 entries the deepest level is 2. The root is black, its children are black and the one
    // grandchild is red, so every path passes two black nodes. The root is never red.
    node.red = depth == deepest && depth > 0;
    node.left = buildTree(sorted, low, middle, depth + 1, deepest, nodes);
    nodes[id].right = buildTree(sorted, middle + 1, high, depth + 1, deepest, nodes);
    return id;
}

int treeDepth(int count)
{
    // Gives floor(log2(count)): 1 gives 0, 3 gives 1, 4 gives 2, and 0 gives -1.
    int depth = -1;
    while (count > 0) {
        count /= 2;
        ++depth;
    }
    return depth;
}

QByteArray directoryEntry(const QString &name, quint8 type, const Node &node, quint32 child, const QByteArray &classId,
                          quint32 start, quint64 size)
{
    QByteArray e;
    e.reserve(kDirectoryEntry);
    QByteArray utf16;
    putUtf16(utf16, name);
    // The name is cut to 31 UTF-16 characters so the terminating zero still fits in the 64-byte
    // field.
    e.append(utf16.left(62));
    e.append(64 - e.size(), '\0');
    // The length counts the terminating zero: "Root Entry" gives 22.
    putU16(e, name.isEmpty() ? 0 : quint16(std::min<qsizetype>(utf16.size(), 62) + 2));
    putU8(e, type);
    // The colour byte is 0 for red and 1 for black.
    putU8(e, node.red ? 0 : 1);
    putU32(e, node.left);
    putU32(e, node.right);
    putU32(e, child);
    e.append(classId.size() == 16 ? classId : QByteArray(16, '\0'));
    putU32(e, 0); // state bits
    putU64(e, 0); // creation time
    putU64(e, 0); // modification time
    putU32(e, start);
    putU64(e, size);
    return e;
}

} // namespace

CompoundFile::CompoundFile(const QByteArray &rootClassId)
    : m_rootClassId(rootClassId)
{}

void CompoundFile::write(ExportFile &out) const
{
    const int count = int(m_streams.size());
    // Layout: the large streams, the mini stream, the mini allocation table, the directory, the
    // allocation table, its continuation (DIFAT).
    std::vector<quint32> start(std::size_t(count), kEndOfChain);
    std::vector<Run> runs;
    std::vector<Run> miniRuns;
    quint32 next = 0;
    quint32 nextMini = 0;
    for (int i = 0; i < count; ++i) {
        const qint64 size = m_streams[i].size;
        if (size == 0)
            continue;
        // A 5000-byte stream takes 10 regular sectors, and a 100-byte stream takes 2 mini sectors.
        if (size >= kMiniStreamCutoff) {
            const auto n = quint32(units(size, kSector));
            start[std::size_t(i)] = next;
            runs.push_back({next, n, 0});
            next += n;
        } else {
            const auto n = quint32(units(size, kMiniSector));
            start[std::size_t(i)] = nextMini;
            miniRuns.push_back({nextMini, n, 0});
            nextMini += n;
        }
    }
    const qint64 miniStreamSize = qint64(nextMini) * kMiniSector;
    // The mini sectors live inside regular sectors: 20 mini sectors are 1280 bytes, which take 3
    // sectors.
    const auto miniContainer = quint32(units(miniStreamSize, kSector));
    const quint32 miniStart = miniContainer ? next : kEndOfChain;
    if (miniContainer)
        runs.push_back({next, miniContainer, 0});
    next += miniContainer;
    // One entry per mini sector, 128 entries to a sector.
    const auto miniFatSectors = quint32(units(nextMini, kEntriesPerSector));
    const quint32 miniFatStart = miniFatSectors ? next : kEndOfChain;
    if (miniFatSectors)
        runs.push_back({next, miniFatSectors, 0});
    next += miniFatSectors;
    // The root entry counts too: 3 streams need 1 directory sector, 4 need 2.
    const auto directorySectors = quint32(units(count + 1, kEntriesPerDirectorySector));
    const quint32 directoryStart = next;
    runs.push_back({next, directorySectors, 0});
    next += directorySectors;

    // The allocation table covers every sector, its own and the DIFAT's included.
    quint32 fatSectors = 1;
    quint32 difatSectors = 0;
    // The table's size is searched for because it must also number its own sectors and the
    // DIFAT's. With 200 sectors before it, one table sector needs units(201, 128) = 2 sectors, and
    // two need units(202, 128) = 2, so the search stops at 2. Beyond 109 table sectors, each DIFAT
    // sector lists 127 more.
    for (;;) {
        difatSectors = fatSectors > kHeaderDifat ? quint32(units(fatSectors - kHeaderDifat, kEntriesPerSector - 1)) : 0;
        const auto needed = quint32(units(qint64(next) + fatSectors + difatSectors, kEntriesPerSector));
        if (needed <= fatSectors)
            break;
        fatSectors = needed;
    }
    const quint32 fatStart = next;
    runs.push_back({fatStart, fatSectors, kFatSector});
    const quint32 difatStart = fatStart + fatSectors;
    if (difatSectors)
        runs.push_back({difatStart, difatSectors, kDifatSector});
    // Sector numbers from 0xFFFFFFFA up are reserved as markers, so the last sector must stay
    // below them.
    if (qint64(difatStart) + difatSectors >= qint64(0xFFFFFFFA))
        throw velmora::Error(QStringLiteral("Таблица слишком велика для файла Excel 97-2003."));

    // Header.
    QByteArray header;
    header.reserve(kSector);
    // The compound document signature, followed by a zero class id.
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(16, '\0');
    putU16(header, 0x003E); // minor version
    putU16(header, 0x0003); // major version 3: 512-byte sectors
    putU16(header, 0xFFFE); // little-endian
    putU16(header, 9);      // sector size 2^9
    putU16(header, 6);      // mini sector size 2^6
    header.append(6, '\0');
    putU32(header, 0); // directory sectors (always 0 in version 3)
    putU32(header, fatSectors);
    putU32(header, directoryStart);
    putU32(header, 0); // transaction signature
    putU32(header, quint32(kMiniStreamCutoff));
    putU32(header, miniFatStart);
    putU32(header, miniFatSectors);
    putU32(header, difatSectors ? difatStart : kEndOfChain);
    putU32(header, difatSectors);
    // The header itself lists the first 109 allocation-table sectors.
    for (quint32 i = 0; i < kHeaderDifat; ++i)
        putU32(header, i < fatSectors ? fatStart + i : kFree);
    out.write(header);

    // Large streams.
    for (int i = 0; i < count; ++i) {
        const Stream &stream = m_streams[i];
        // Zero-size streams are skipped here too, since 0 is below the cutoff.
        if (stream.size < kMiniStreamCutoff)
            continue;
        qint64 written = 0;
        stream.write([&](const QByteArray &bytes) {
            out.write(bytes);
            written += bytes.size();
        });
        if (written != stream.size)
            throw velmora::Error(QStringLiteral("Поток «%1» записан не полностью.").arg(stream.name));
        // Each stream is padded to a whole sector so that the next one starts at its planned
        // sector.
        pad(out, written, kSector);
    }
    // Mini stream.
    qint64 miniWritten = 0;
    for (int i = 0; i < count; ++i) {
        const Stream &stream = m_streams[i];
        if (stream.size == 0 || stream.size >= kMiniStreamCutoff)
            continue;
        QByteArray bytes;
        // Each mini stream is under 4096 bytes and is gathered whole before it is checked and
        // padded.
        stream.write([&](const QByteArray &piece) { bytes.append(piece); });
        if (bytes.size() != stream.size)
            throw velmora::Error(QStringLiteral("Поток «%1» записан не полностью.").arg(stream.name));
        // Padding to 64 bytes keeps each stream on its planned mini sector: 100 bytes get 28
        // zeros.
        bytes.append(QByteArray(units(bytes.size(), kMiniSector) * kMiniSector - bytes.size(), '\0'));
        out.write(bytes);
        miniWritten += bytes.size();
    }
    // The container ends on a sector boundary, ahead of the mini table.
    pad(out, miniWritten, kSector);
    if (miniFatSectors)
        writeTable(out, miniRuns, miniFatSectors);

    // Directory: the root storage holds every stream in one tree.
    std::vector<quint32> sorted;
    // Directory ids: 0 is the root, and stream i is id i + 1.
    for (int i = 0; i < count; ++i)
        sorted.push_back(quint32(i + 1));
    std::sort(sorted.begin(), sorted.end(),
              [&](quint32 a, quint32 b) { return nameLess(m_streams[int(a) - 1].name, m_streams[int(b) - 1].name); });
    std::vector<Node> nodes(std::size_t(count + 1));
    const quint32 top = buildTree(sorted, 0, count, 0, treeDepth(count), nodes);
    QByteArray directory;
    // The root entry's start and size describe the mini stream container.
    directory.append(directoryEntry(QStringLiteral("Root Entry"), 5, Node{}, top, m_rootClassId, miniStart,
                                    quint64(miniStreamSize)));
    for (int i = 0; i < count; ++i) {
        const Stream &stream = m_streams[i];
        directory.append(directoryEntry(stream.name, 2, nodes[std::size_t(i + 1)], kNoStream, {}, start[std::size_t(i)],
                                        quint64(stream.size)));
    }
    // Unused entries fill out the directory's last sector.
    while (directory.size() < qint64(directorySectors) * kSector)
        directory.append(directoryEntry({}, 0, Node{}, kNoStream, {}, 0, 0));
    out.write(directory);

    // The runs are listed in the same order as the sectors were written, so the table matches the
    // layout from sector 0.
    writeTable(out, runs, fatSectors);

    // DIFAT sectors: 127 more allocation-table sector numbers each, then the next DIFAT sector.
    QByteArray difat;
    // The first 109 table sectors are already in the header; the DIFAT numbers the rest.
    quint32 listed = kHeaderDifat;
    for (quint32 d = 0; d < difatSectors; ++d) {
        for (quint32 i = 0; i < kEntriesPerSector - 1; ++i, ++listed)
            putU32(difat, listed < fatSectors ? fatStart + listed : kFree);
        // The last entry of each DIFAT sector links to the next one, and the final sector ends the
        // chain.
        putU32(difat, d + 1 < difatSectors ? difatStart + d + 1 : kEndOfChain);
    }
    out.write(difat);
}

} // namespace reports
