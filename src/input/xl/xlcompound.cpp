#include "input/xl/xlcompound.h"

#include "input/xl/xlstopcheck.h"

#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <functional>

namespace
{

const quint32 freeSector = 0xFFFFFFFF;
const quint32 endOfChain = 0xFFFFFFFE;
const quint32 fatSector = 0xFFFFFFFD;
const quint32 difatSector = 0xFFFFFFFC;
const quint32 maxRegularSector = 0xFFFFFFFA;
const quint32 noStream = 0xFFFFFFFF;
const int miniCutoff = 4096;
const int sectorSize = 512;
const int miniSectorSize = 64;
const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
// Owners of a sector in Reader::chainOwners(): none, or a structure of the file itself.
const int noOwner = -1;
const int ownedByFile = -2;

quint16 compoundU16(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 compoundU32(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

class Reader
{
public:
    Reader(const QByteArray &bytes, bool withData, QString *error, QString *warning,
           XlStopCheck *check)
        : m_bytes(bytes), m_error(error), m_warning(warning), m_withData(withData), m_check(check)
    {
    }

    bool read(XlCompoundEntry *root)
    {
        if (m_bytes.size() < 512 || !m_bytes.startsWith(QByteArray(signature, 8)))
            return fail(QStringLiteral("not a compound file"));
        const int shift = compoundU16(m_bytes, 0x1E);
        if (shift != 9 && shift != 12)
            return fail(QStringLiteral("unknown sector size"));
        m_sectorSize = 1 << shift;
        if (compoundU16(m_bytes, 0x20) != 6)
            return fail(QStringLiteral("unknown mini sector size"));
        m_sectorCount = (m_bytes.size() - m_sectorSize + m_sectorSize - 1) / m_sectorSize;
        m_cutoff = compoundU32(m_bytes, 0x38);

        // The FAT: its sectors are listed in the header and then in the DIFAT chain.
        const quint32 fatCount = compoundU32(m_bytes, 0x2C);
        if (fatCount > quint32(m_sectorCount))
            return fail(QStringLiteral("the sector table is larger than the file"));
        std::vector<quint32> fatSectors;
        for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(compoundU32(m_bytes, 0x4C + 4 * i));
        quint32 difat = compoundU32(m_bytes, 0x44);
        qint64 steps = 0;
        while (fatSectors.size() < fatCount && difat <= maxRegularSector) {
            if (difat >= quint32(m_sectorCount) || ++steps > m_sectorCount)
                return fail(QStringLiteral("the sector table list is broken"));
            const qint64 at = offset(difat);
            const int perSector = m_sectorSize / 4 - 1;
            for (int i = 0; i < perSector && fatSectors.size() < fatCount; ++i)
                fatSectors.push_back(sectorWord(at, i));
            difat = sectorWord(at, perSector);
        }
        if (fatSectors.size() < fatCount)
            return fail(QStringLiteral("the sector table list is short"));
        m_fat.reserve(fatSectors.size() * size_t(m_sectorSize / 4));
        for (quint32 s : fatSectors) {
            if (s >= quint32(m_sectorCount))
                return fail(QStringLiteral("a sector table sector is outside the file"));
            const qint64 at = offset(s);
            for (int i = 0; i < m_sectorSize / 4; ++i)
                m_fat.push_back(sectorWord(at, i));
        }

        QByteArray directory;
        m_directoryBroken = !directoryChain(compoundU32(m_bytes, 0x30), &directory);
        if (directory.isEmpty())
            return fail(QStringLiteral("the directory chain is broken"));
        m_entryCount = int(directory.size() / 128);
        if (m_entryCount < 1 || quint8(directory.at(0x42)) != 5)
            return fail(QStringLiteral("there is no root entry"));
        if (!hasValidNameLength(directory.constData()))
            return fail(QStringLiteral("a directory entry is damaged"));
        m_directory = directory;

        // The mini stream is the root entry's data; the mini FAT has a chain of its own.
        QByteArray miniFatBytes;
        if (!chain(compoundU32(m_bytes, 0x3C), m_fat, m_sectorSize, -1, &miniFatBytes))
            return fail(QStringLiteral("the mini sector table chain is broken"));
        for (int i = 0; i + 4 <= miniFatBytes.size(); i += 4)
            m_miniFat.push_back(compoundU32(miniFatBytes, i));
        const qint64 rootSize = entrySize(0);
        if (m_withData && rootSize > 0 &&
            !chain(entryStart(0), m_fat, m_sectorSize, rootSize, &m_miniStream)) {
            if (stopped())
                return fail(QStringLiteral("stopped"));
            if (!inOrder(0, false, m_sectorSize, rootSize, &m_miniStream))
                return fail(QStringLiteral("the mini stream chain is broken"));
            m_repairs << QStringLiteral("the chain of its small streams' sectors is broken; they "
                                        "were read in order");
        }
        // A root entry may give the mini stream's exact size: its last mini sector is then
        // partial, and is padded as a short last sector of the file is.
        if (m_miniStream.size() % miniSectorSize != 0)
            m_miniStream.append(
                QByteArray(miniSectorSize - int(m_miniStream.size() % miniSectorSize), '\0'));

        root->name = entryName(0);
        root->storage = true;
        root->clsid = directory.mid(0x50, 16);
        std::vector<bool> seen(size_t(m_entryCount), false);
        seen[0] = true;
        if (!readChildren(compoundU32(directory, 0x4C), root, &seen, 0))
            return false;
        if (m_directoryBroken) {
            m_repairs.prepend(QStringLiteral("its directory is damaged after its first %1 "
                                             "entries; it was read from the entries before the "
                                             "damage")
                                  .arg(m_entryCount));
        }
        if (m_warning && !m_repairs.isEmpty())
            *m_warning = QStringLiteral("The file is damaged: %1.")
                             .arg(m_repairs.join(QStringLiteral("; ")));
        return true;
    }

private:
    bool fail(const QString &text)
    {
        *m_error = text;
        return false;
    }
    // Whether the check heard a stop: the streams gathered so far are incomplete.
    bool stopped() const { return m_check && m_check->stopped(); }
    // Counts a sector gathered; false once a stop was heard.
    bool keepGoing(int unit) { return xlKeepGoing(m_check, unit, 0.0); }
    qint64 offset(quint32 sector) const { return qint64(sector + 1) * m_sectorSize; }
    // A word of a sector; sectors past the end of a cut file read as free.
    quint32 sectorWord(qint64 at, int index) const
    {
        const qint64 p = at + 4 * index;
        return p + 4 <= m_bytes.size() ? compoundU32(m_bytes, p) : freeSector;
    }

    // Follows a chain through the table, appending each sector's bytes; size < 0 reads the
    // whole chain. False on a loop, a sector outside the file or a chain shorter than size.
    bool chain(quint32 start, const std::vector<quint32> &table, int unit, qint64 size,
               QByteArray *out)
    {
        const bool mini = &table == &m_miniFat;
        const qint64 limit = mini ? m_miniStream.size() / unit : m_sectorCount;
        if (size > qint64(limit) * unit)
            return false;
        if (size >= 0)
            out->reserve(int(size));
        // Each chain marks the sectors it passes with a number of its own: a sector met twice
        // is a loop, which would otherwise repeat its bytes until the size is reached.
        std::vector<quint32> &marks = mini ? m_miniMarks : m_marks;
        if (marks.size() < size_t(limit))
            marks.assign(size_t(limit), 0);
        const quint32 mark = ++m_chainMark;
        quint32 s = start;
        while (s != endOfChain && (size < 0 || out->size() < size)) {
            if (s >= table.size() || s >= quint64(limit) || marks[s] == mark || !keepGoing(unit))
                return false;
            marks[s] = mark;
            appendSector(s, mini, unit, out);
            s = table[s];
        }
        if (size >= 0) {
            if (out->size() < size)
                return false;
            out->truncate(int(size));
        }
        return true;
    }

    void appendSector(quint32 s, bool mini, int unit, QByteArray *out) const
    {
        if (mini) {
            out->append(m_miniStream.constData() + qint64(s) * unit, unit);
            return;
        }
        const qint64 at = offset(s);
        const qint64 have = qMin<qint64>(unit, m_bytes.size() - at);
        out->append(m_bytes.constData() + at, int(have));
        if (have < unit)
            out->append(QByteArray(int(unit - have), '\0'));
    }

    // A stream of size bytes read from its sectors in order from start, as other readers read
    // a stream whose chain is broken. Only sectors that are the entry's own are taken: false
    // when those sectors run past the file, or one of them holds the sector table, lies in
    // another entry's chain (whose bytes would pass for the stream's) or the directory's, or,
    // past the ones its own chain reached, is free.
    bool inOrder(int entryId, bool mini, int unit, qint64 size, QByteArray *out)
    {
        const quint32 start = entryStart(entryId);
        const qint64 limit = mini ? m_miniStream.size() / unit : m_sectorCount;
        const qint64 count = (size + unit - 1) / unit;
        if (start >= quint64(limit) || qint64(start) + count > limit)
            return false;
        const std::vector<quint32> &table = mini ? m_miniFat : m_fat;
        const std::vector<int> &owners = chainOwners(mini);
        for (qint64 i = 0; i < count; ++i) {
            const quint32 s = start + quint32(i);
            if (s >= table.size() || table[s] == fatSector || table[s] == difatSector)
                return false;
            // The sectors its own chain reached are its own, the one it broke at included.
            if (owners[s] == entryId)
                continue;
            if (owners[s] != noOwner || table[s] == freeSector)
                return false;
        }
        out->clear();
        out->reserve(int(size));
        for (qint64 i = 0; i < count; ++i) {
            if (!keepGoing(unit))
                return false;
            appendSector(start + quint32(i), mini, unit, out);
        }
        out->truncate(int(size));
        return true;
    }

    // The entry whose chain passes each sector (the file's regular sectors, or the mini
    // stream's), ownedByFile for the directory's and the mini sector table's, noOwner for
    // none. Each chain is followed up to a sector another chain passed (or it passed before)
    // or its break. Made once, when a broken chain is first read in order.
    const std::vector<int> &chainOwners(bool mini)
    {
        std::vector<int> &owners = mini ? m_miniOwners : m_owners;
        if (!owners.empty())
            return owners;
        const std::vector<quint32> &table = mini ? m_miniFat : m_fat;
        const qint64 limit = mini ? m_miniStream.size() / miniSectorSize : m_sectorCount;
        owners.assign(size_t(qMax<qint64>(limit, 1)), noOwner);
        auto mark = [&](quint32 start, int owner) {
            for (quint32 s = start; s < table.size() && s < quint64(limit); s = table[s]) {
                if (owners[s] != noOwner)
                    break;
                owners[s] = owner;
            }
        };
        if (!mini) {
            mark(compoundU32(m_bytes, 0x30), ownedByFile);
            mark(compoundU32(m_bytes, 0x3C), ownedByFile);
        }
        for (int id = 0; id < m_entryCount; ++id) {
            const int type = quint8(entry(id)[0x42]);
            const qint64 size = entrySize(id);
            // The root's chain is the mini stream's, in regular sectors.
            const bool small = type == 2 && size < m_cutoff;
            if ((type == 2 && size > 0 && small == mini) || (type == 5 && !mini))
                mark(entryStart(id), id);
        }
        return owners;
    }

    // The directory's sectors. A chain that breaks (a sector outside the file or a special
    // value in the table, or a loop) keeps the sectors before the break, as other readers do:
    // the entries there are read, and only an entry the tree reaches past the break fails.
    // False when the chain broke.
    bool directoryChain(quint32 start, QByteArray *out) const
    {
        std::vector<bool> visited(size_t(m_sectorCount), false);
        for (quint32 s = start; s != endOfChain; s = m_fat[s]) {
            if (s >= m_fat.size() || s >= quint64(m_sectorCount) || visited[s])
                return false;
            visited[s] = true;
            const qint64 at = offset(s);
            const qint64 have = qMin<qint64>(m_sectorSize, m_bytes.size() - at);
            out->append(m_bytes.constData() + at, int(have));
            if (have < m_sectorSize)
                out->append(QByteArray(int(m_sectorSize - have), '\0'));
        }
        return true;
    }

    // A name is at most 32 UTF-16 units with its terminator; a longer length is a damaged
    // entry (other readers copy that many bytes).
    static bool hasValidNameLength(const char *e)
    {
        const int nameBytes = qFromLittleEndian<quint16>(e + 0x40);
        return nameBytes <= 64 && nameBytes % 2 == 0;
    }

    const char *entry(int index) const { return m_directory.constData() + qint64(index) * 128; }
    QString entryName(int index) const
    {
        const int bytes = qBound(0, int(qFromLittleEndian<quint16>(entry(index) + 0x40)), 64);
        QString name;
        for (int i = 0; i + 1 < bytes; i += 2) {
            const QChar c(qFromLittleEndian<quint16>(entry(index) + i));
            if (c.isNull())
                break;
            name.append(c);
        }
        return name;
    }
    quint32 entryStart(int index) const { return qFromLittleEndian<quint32>(entry(index) + 0x74); }
    qint64 entrySize(int index) const
    {
        // Version 3 files leave the high word undefined: only the low one counts.
        const quint32 low = qFromLittleEndian<quint32>(entry(index) + 0x78);
        return m_sectorSize == 512 ? qint64(low)
                                   : qint64(qFromLittleEndian<quint64>(entry(index) + 0x78));
    }

    // The stream's data by its chain; a broken chain is read from the sectors in order when
    // they lie so, else the stream is marked damaged. Either is told in the warning.
    void readStream(int id, XlCompoundEntry *stream)
    {
        const qint64 size = entrySize(id);
        if (size <= 0)
            return;
        const bool small = size < m_cutoff;
        const int unit = small ? miniSectorSize : m_sectorSize;
        if (chain(entryStart(id), small ? m_miniFat : m_fat, unit, size, &stream->data) ||
            stopped())
            return;
        const QString name = compoundDisplayName(stream->name);
        if (inOrder(id, small, unit, size, &stream->data)) {
            m_repairs << QStringLiteral("the chain of the stream '%1' is broken; it was read from "
                                        "its sectors in order")
                             .arg(name);
            return;
        }
        stream->data.clear();
        stream->damaged = true;
        m_repairs
            << QStringLiteral("the stream '%1' is cut or broken and was passed over").arg(name);
    }

    // Adds the storage's children: the entries of the tree hanging from childId.
    bool readChildren(quint32 childId, XlCompoundEntry *parent, std::vector<bool> *seen, int depth)
    {
        if (depth > 64)
            return fail(QStringLiteral("storages are nested too deep"));
        std::vector<quint32> pending;
        if (childId != noStream)
            pending.push_back(childId);
        while (!pending.empty()) {
            const quint32 id = pending.back();
            pending.pop_back();
            if (id >= quint32(m_entryCount) || (*seen)[id])
                return fail(m_directoryBroken && id >= quint32(m_entryCount)
                                ? QStringLiteral("the directory chain is broken")
                                : QStringLiteral("the directory tree is broken"));
            (*seen)[id] = true;
            const char *e = entry(int(id));
            const quint32 left = qFromLittleEndian<quint32>(e + 0x44);
            const quint32 right = qFromLittleEndian<quint32>(e + 0x48);
            if (right != noStream)
                pending.push_back(right);
            if (left != noStream)
                pending.push_back(left);
            const int type = quint8(e[0x42]);
            if (type != 1 && type != 2)
                continue;
            if (!hasValidNameLength(e))
                return fail(QStringLiteral("a directory entry is damaged"));
            XlCompoundEntry child;
            child.name = entryName(int(id));
            child.storage = type == 1;
            child.clsid = QByteArray(e + 0x50, 16);
            child.stateBits = qFromLittleEndian<quint32>(e + 0x60);
            if (child.storage) {
                if (!readChildren(qFromLittleEndian<quint32>(e + 0x4C), &child, seen, depth + 1))
                    return false;
            } else {
                if (m_withData)
                    readStream(int(id), &child);
                if (stopped())
                    return fail(QStringLiteral("stopped"));
            }
            parent->children.push_back(std::move(child));
        }
        // Directory trees are sorted by name; keep the file's own order of creation out of
        // it and list children by name for a stable result.
        std::sort(
            parent->children.begin(), parent->children.end(),
            [](const XlCompoundEntry &a, const XlCompoundEntry &b) { return a.name < b.name; });
        return true;
    }

    const QByteArray &m_bytes;
    QString *m_error;
    QString *m_warning;
    bool m_withData = true;
    XlStopCheck *m_check;
    bool m_directoryBroken = false;
    int m_sectorSize = 512;
    qint64 m_sectorCount = 0;
    quint32 m_cutoff = miniCutoff;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    QByteArray m_directory;
    QByteArray m_miniStream;
    int m_entryCount = 0;
    std::vector<quint32> m_marks; // per sector: the last chain that passed it
    std::vector<quint32> m_miniMarks;
    quint32 m_chainMark = 0;
    std::vector<int> m_owners; // chainOwners(), made when first asked
    std::vector<int> m_miniOwners;
    QStringList m_repairs; // what the warning tells
};

void put16(QByteArray &b, qint64 at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

void put32(QByteArray &b, qint64 at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

// Compound file names sort by length first, then by upper-case text.
bool nameLess(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    return a.toUpper() < b.toUpper();
}

struct FlatEntry {
    const XlCompoundEntry *entry = nullptr;
    quint32 left = noStream, right = noStream, child = noStream;
    quint32 start = endOfChain;
    quint64 size = 0;
};

// Fields of the header and of a directory entry, by their offsets.
namespace field
{
const int minorVersion = 0x18;
const int majorVersion = 0x1A;
const int byteOrder = 0x1C;
const int sectorShift = 0x1E;
const int miniSectorShift = 0x20;
const int fatSectorCount = 0x2C;
const int firstDirectorySector = 0x30;
const int miniStreamCutoff = 0x38;
const int firstMiniFatSector = 0x3C;
const int miniFatSectorCount = 0x40;
const int firstDifatSector = 0x44;
const int difatSectorCount = 0x48;
const int headerDifat = 0x4C; // the first 109 sector table sectors
const int headerDifatCount = 109;

const int entrySize = 128;
const int entryNameLength = 0x40;
const int entryType = 0x42;
const int entryColour = 0x43;
const int entryLeft = 0x44;
const int entryRight = 0x48;
const int entryChild = 0x4C;
const int entryClsid = 0x50;
const int entryStateBits = 0x60;
const int entryStart = 0x74;
const int entrySize32 = 0x78;
} // namespace field

const quint8 typeStorage = 1;
const quint8 typeStream = 2;
const quint8 typeRoot = 5;
const quint8 colourBlack = 1;

// Writes a compound file of the tree: the streams, the mini stream and its table, the
// directory, the sector table and its list, the header, in that order.
class CompoundWriter
{
public:
    CompoundWriter(const XlCompoundEntry &root, XlStopCheck *check) : m_root(root), m_check(check)
    {
    }

    // Empty when the check heard a stop.
    QByteArray write()
    {
        m_flat.push_back(FlatEntry{&m_root});
        m_flat[0].child = addChildren(m_root);
        // The header's sector is filled in last, in place: the file is never copied whole.
        qint64 dataSize = 0;
        for (const FlatEntry &f : m_flat)
            dataSize += f.entry->data.size() + sectorSize;
        m_body.reserve(int(qMin<qint64>(dataSize + dataSize / 64 + 8 * sectorSize, INT_MAX)));
        m_body.append(QByteArray(sectorSize, '\0'));
        if (!placeStreams())
            return QByteArray();
        const quint32 firstMiniFat = addMiniFat();
        const quint32 firstDirectory = addDirectory();
        addSectorTables();
        const QByteArray head = header(firstDirectory, firstMiniFat);
        std::copy(head.cbegin(), head.cend(), m_body.begin());
        return std::move(m_body);
    }

private:
    // Flattens a storage's children (damaged streams left out) into a balanced tree by name
    // order (every node black, which readers accept); the id of its top, or noStream.
    quint32 addChildren(const XlCompoundEntry &storage)
    {
        std::vector<const XlCompoundEntry *> sorted;
        for (const XlCompoundEntry &c : storage.children) {
            if (!c.damaged)
                sorted.push_back(&c);
        }
        std::sort(sorted.begin(), sorted.end(),
                  [](const XlCompoundEntry *a, const XlCompoundEntry *b) {
                      return nameLess(a->name, b->name);
                  });
        return addTree(sorted, 0, int(sorted.size()));
    }

    quint32 addTree(const std::vector<const XlCompoundEntry *> &sorted, int lo, int hi)
    {
        if (lo >= hi)
            return noStream;
        const int mid = (lo + hi) / 2;
        const quint32 id = quint32(m_flat.size());
        m_flat.push_back(FlatEntry{sorted[size_t(mid)]});
        const quint32 left = addTree(sorted, lo, mid);
        const quint32 right = addTree(sorted, mid + 1, hi);
        m_flat[id].left = left;
        m_flat[id].right = right;
        if (sorted[size_t(mid)]->storage) {
            const quint32 child = addChildren(*sorted[size_t(mid)]);
            m_flat[id].child = child;
        }
        return id;
    }

    // A chain of count sectors at the end of the table; its first sector, or endOfChain.
    static quint32 addChain(std::vector<quint32> &table, int count)
    {
        if (count == 0)
            return endOfChain;
        const quint32 first = quint32(table.size());
        for (int i = 0; i < count; ++i)
            table.push_back(i + 1 < count ? first + quint32(i) + 1 : endOfChain);
        return first;
    }

    static void padTo(QByteArray &b, int unit)
    {
        if (b.size() % unit)
            b.append(QByteArray(unit - b.size() % unit, '\0'));
    }

    // Appends a stream's bytes a megabyte at a time; false once the check heard a stop.
    bool appendStream(const QByteArray &data)
    {
        constexpr int piece = 1 << 20;
        for (int at = 0; at < data.size(); at += piece) {
            const int n = qMin(piece, data.size() - at);
            m_body.append(data.constData() + at, n);
            if (!xlKeepGoing(m_check, n, 0.0))
                return false;
        }
        return true;
    }

    // Small streams go to the mini stream, large ones to sectors of their own; the mini
    // stream is the root's data. False once the check heard a stop.
    bool placeStreams()
    {
        for (size_t i = 1; i < m_flat.size(); ++i) {
            const XlCompoundEntry &e = *m_flat[i].entry;
            if (e.storage)
                continue;
            m_flat[i].size = quint64(e.data.size());
            if (e.data.isEmpty())
                continue;
            if (e.data.size() < miniCutoff) {
                m_flat[i].start =
                    addChain(m_miniFat, (e.data.size() + miniSectorSize - 1) / miniSectorSize);
                m_mini.append(e.data);
                padTo(m_mini, miniSectorSize);
            } else {
                m_flat[i].start = addChain(m_fat, (e.data.size() + sectorSize - 1) / sectorSize);
                if (!appendStream(e.data))
                    return false;
                padTo(m_body, sectorSize);
            }
        }
        if (!m_mini.isEmpty()) {
            m_flat[0].size = quint64(m_mini.size());
            m_flat[0].start = addChain(m_fat, (m_mini.size() + sectorSize - 1) / sectorSize);
            m_body.append(m_mini);
            padTo(m_body, sectorSize);
        }
        return true;
    }

    // The mini stream's sector table; its first sector, or endOfChain.
    quint32 addMiniFat()
    {
        if (m_miniFat.empty())
            return endOfChain;
        QByteArray table(int(m_miniFat.size()) * 4, '\0');
        for (size_t i = 0; i < m_miniFat.size(); ++i)
            put32(table, qint64(i) * 4, m_miniFat[i]);
        table.append(QByteArray((sectorSize - table.size() % sectorSize) % sectorSize, '\xFF'));
        m_miniFatSectors = table.size() / sectorSize;
        const quint32 first = addChain(m_fat, m_miniFatSectors);
        m_body.append(table);
        return first;
    }

    // The directory, its last sector filled with unused entries; its first sector.
    quint32 addDirectory()
    {
        using namespace field;
        QByteArray directory(int(m_flat.size()) * entrySize, '\0');
        for (size_t i = 0; i < m_flat.size(); ++i) {
            const qint64 at = qint64(i) * entrySize;
            const XlCompoundEntry &e = *m_flat[i].entry;
            const QString name = i == 0 ? QStringLiteral("Root Entry") : e.name.left(31);
            for (int c = 0; c < name.size(); ++c)
                put16(directory, at + 2 * c, name.at(c).unicode());
            put16(directory, at + entryNameLength, quint16((name.size() + 1) * 2));
            directory[int(at + entryType)] = char(i == 0      ? typeRoot
                                                  : e.storage ? typeStorage
                                                              : typeStream);
            directory[int(at + entryColour)] = char(colourBlack);
            put32(directory, at + entryLeft, m_flat[i].left);
            put32(directory, at + entryRight, m_flat[i].right);
            put32(directory, at + entryChild, m_flat[i].child);
            if (e.clsid.size() == 16)
                directory.replace(int(at + entryClsid), 16, e.clsid);
            put32(directory, at + entryStateBits, e.stateBits);
            put32(directory, at + entryStart, e.storage && i != 0 ? 0 : m_flat[i].start);
            put32(directory, at + entrySize32, quint32(m_flat[i].size));
        }
        while (directory.size() % sectorSize) {
            QByteArray unused(entrySize, '\0');
            put32(unused, entryLeft, noStream);
            put32(unused, entryRight, noStream);
            put32(unused, entryChild, noStream);
            directory.append(unused);
        }
        const quint32 first = addChain(m_fat, directory.size() / sectorSize);
        m_body.append(directory);
        return first;
    }

    // The sector table, which covers every sector including its own and its list's, and the
    // list of its sectors past the 109 the header holds.
    void addSectorTables()
    {
        const int perFat = sectorSize / 4;
        for (;;) {
            const int total = int(m_fat.size()) + m_fatSectors + m_difatSectors;
            const int needFat = (total + perFat - 1) / perFat;
            const int needDifat =
                needFat > field::headerDifatCount
                    ? (needFat - field::headerDifatCount + perFat - 2) / (perFat - 1)
                    : 0;
            if (needFat == m_fatSectors && needDifat == m_difatSectors)
                break;
            m_fatSectors = needFat;
            m_difatSectors = needDifat;
        }
        m_firstFat = quint32(m_fat.size());
        for (int i = 0; i < m_fatSectors; ++i)
            m_fat.push_back(fatSector);
        m_firstDifat = quint32(m_fat.size());
        for (int i = 0; i < m_difatSectors; ++i)
            m_fat.push_back(difatSector);
        QByteArray fatBytes(m_fatSectors * sectorSize, '\xFF');
        for (size_t i = 0; i < m_fat.size(); ++i)
            put32(fatBytes, qint64(i) * 4, m_fat[i]);
        m_body.append(fatBytes);
        QByteArray difatBytes(m_difatSectors * sectorSize, '\xFF');
        for (int d = 0; d < m_difatSectors; ++d) {
            for (int i = 0; i < perFat - 1; ++i) {
                const int index = field::headerDifatCount + d * (perFat - 1) + i;
                if (index < m_fatSectors)
                    put32(difatBytes, qint64(d) * sectorSize + 4 * i, m_firstFat + quint32(index));
            }
            put32(difatBytes, qint64(d) * sectorSize + sectorSize - 4,
                  d + 1 < m_difatSectors ? m_firstDifat + quint32(d) + 1 : endOfChain);
        }
        m_body.append(difatBytes);
    }

    QByteArray header(quint32 firstDirectory, quint32 firstMiniFat) const
    {
        using namespace field;
        QByteArray header(sectorSize, '\0');
        header.replace(0, 8, QByteArray(signature, 8));
        put16(header, minorVersion, 0x003E);
        put16(header, majorVersion, 3);
        put16(header, byteOrder, 0xFFFE);
        put16(header, sectorShift, 9);
        put16(header, miniSectorShift, 6);
        put32(header, fatSectorCount, quint32(m_fatSectors));
        put32(header, firstDirectorySector, firstDirectory);
        put32(header, miniStreamCutoff, miniCutoff);
        put32(header, firstMiniFatSector, firstMiniFat);
        put32(header, miniFatSectorCount, quint32(m_miniFatSectors));
        put32(header, firstDifatSector, m_difatSectors ? m_firstDifat : endOfChain);
        put32(header, difatSectorCount, quint32(m_difatSectors));
        for (int i = 0; i < headerDifatCount; ++i)
            put32(header, headerDifat + 4 * i,
                  i < m_fatSectors ? m_firstFat + quint32(i) : freeSector);
        return header;
    }

    const XlCompoundEntry &m_root;
    std::vector<FlatEntry> m_flat; // entry 0 is the root
    QByteArray m_mini;
    std::vector<quint32> m_miniFat;
    std::vector<quint32> m_fat;
    XlStopCheck *m_check;
    QByteArray m_body; // the header's sector, then the sectors after it
    int m_miniFatSectors = 0;
    int m_fatSectors = 0;
    int m_difatSectors = 0;
    quint32 m_firstFat = 0;
    quint32 m_firstDifat = 0;
};

} // namespace

XlCompoundEntry *XlCompoundEntry::child(const QString &childName)
{
    for (XlCompoundEntry &c : children) {
        if (c.name.compare(childName, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

const XlCompoundEntry *XlCompoundEntry::child(const QString &childName) const
{
    return const_cast<XlCompoundEntry *>(this)->child(childName);
}

bool readCompoundFile(const QByteArray &bytes, XlCompoundEntry *root, QString *error,
                      QString *warning, XlStopCheck *check)
{
    *root = XlCompoundEntry();
    Reader reader(bytes, true, error, warning, check);
    return reader.read(root);
}

bool readCompoundDirectory(const QByteArray &bytes, XlCompoundEntry *root, QString *error)
{
    *root = XlCompoundEntry();
    Reader reader(bytes, false, error, nullptr, nullptr);
    return reader.read(root);
}

QString compoundDisplayName(const QString &name)
{
    QString shown;
    for (const QChar c : name) {
        if (c.unicode() >= 0x20)
            shown += c;
    }
    return shown;
}

QByteArray writeCompoundFile(const XlCompoundEntry &root, XlStopCheck *check)
{
    return CompoundWriter(root, check).write();
}
