#pragma once

// What a run changed on disk, so that a run that was stopped can leave its targets as they
// were: a file it created is removed, a file it appended to is cut back to its old length.
// A file it overwrote keeps the new contents (running again gives the same file).

#include <QString>
#include <QStringList>

namespace WriteJournal
{

// Starts an empty journal; until then (and after rollBack or clear) nothing is recorded.
void begin();
// Forgets what was recorded and stops recording.
void clear();
// A write created path (an empty file or none existed before).
void recordCreated(const QString &path);
// A write appended to path, which held oldSize bytes before.
void recordAppended(const QString &path, qint64 oldSize);
// Undoes every recorded change, the last first, and stops recording. Returns the files
// that could not be put back, each with the reason.
QStringList rollBack(int *undone = nullptr);

} // namespace WriteJournal
