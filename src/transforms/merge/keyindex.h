#pragma once

#include "data/compactcolumn.h"
#include "data/indexes.h"
#include "data/progresscallback.h"
#include "data/texttable.h"

#include <QString>
#include <QStringView>

#include <vector>

class Dataset;

// The distinct keys of a key column, each numbered by the order it was first added (its
// group). Built for matching one dataset's keys against another's on the table of distinct
// texts: each key is hashed once, the characters of all keys sit in one buffer and a slot holds
// each key's hash beside its group, so that a lookup compares characters only for a key that
// most likely matches. It holds the answer, so it never gives up.
class KeyIndex
{
public:
    // expected is a hint for the number of keys that will be added.
    explicit KeyIndex(int expected = 0);

    // The group of key, numbering it as the next group when it is new.
    int insert(QStringView key) { return insert(key, hashOf(key)); }
    // The group of key; -1 when it was never added.
    int find(QStringView key) const { return find(key, hashOf(key)); }
    // insert() and find() for a key whose hashOf() is known.
    int insert(QStringView key, uint hash);
    int find(QStringView key, uint hash) const;
    // The hash a key is filed under.
    static uint hashOf(QStringView key) { return TextTableBase::hashOf(key); }
    // Starts loading where a key of this hash is filed, for a lookup a few keys later.
    void prefetch(uint hash) const { m_table.prefetch(hash); }
    // Number of distinct keys added.
    int size() const { return int(m_offsets.size()) - 1; }
    // The key of a group (0 .. size() - 1).
    QString key(int group) const;

    // The key as matched: key itself when caseSensitive, else key.toLower(). A lower-cased
    // ASCII key is built in buffer (reused from call to call, so no text is allocated per
    // key); the view is valid until buffer or key changes.
    static QStringView folded(QStringView key, bool caseSensitive, QString &buffer);
    // folded() for a text stored in a compact column: Latin-1 texts are widened in buffer,
    // so that the key matches the same text stored as UTF-16 or made into a cell.
    static QStringView folded(const CompactText &key, bool caseSensitive, QString &buffer);

private:
    struct Slot {
        uint hash = 0;
        int group = -1; // -1: free
        bool isFree() const { return group < 0; }
    };
    static uint slotHash(const Slot &slot) { return slot.hash; }

    // The slot holding key (of the given hash), or the free slot where it would go.
    size_t slotOf(QStringView key, uint hash) const;
    bool equals(int group, QStringView key) const;

    TextTable<Slot> m_table;
    std::vector<char16_t> m_chars;
    std::vector<size_t> m_offsets{0}; // group g spans m_offsets[g] .. m_offsets[g + 1]
};

// The rows of each group (0 .. groupCount - 1) among `rows` rows' groups.
std::vector<int> rowsPerGroup(const int *groups, int rows, int groupCount);

// Passes over key columns from this many rows on share out their rows among the idle cores.
constexpr int ParallelKeyRows = 65536;

// Threads for a pass over `rows` rows in `pieces` pieces: the idle cores from ParallelKeyRows
// rows on, at most one per piece.
int keyPassThreads(qint64 rows, int pieces);

// Numbers the distinct folded keys (KeyIndex::folded) of a column in keys, continuing its
// numbering (each row's group goes to groups), on this thread. A compact column is read from
// its arenas. progress hears (done + rows numbered) / total; false (the groups incomplete)
// when it asked to stop.
bool numberKeys(const Dataset &data, ColumnIndex column, bool caseSensitive, int *groups,
                KeyIndex &keys, double done, double total, const ProgressCallback &progress);

// Numbers the distinct folded keys (KeyIndex::folded) of the build side's column in keys, in
// order of their first row (each row's group goes to buildGroup), and looks up the probe
// side's keys (probeGroup; -1 for a key the build side lacks), the probe rows on the idle
// cores. A compact column is read from its arenas, its cells never made. False (the groups
// incomplete) when progress asked to stop.
bool groupKeys(const Dataset &build, ColumnIndex buildColumn, bool caseSensitive, int *buildGroup,
               const Dataset &probe, ColumnIndex probeColumn, int *probeGroup, KeyIndex &keys,
               const ProgressCallback &progress);
