#pragma once

// What a run changed on disk, so that a run that was stopped can leave its targets as they
// were: a file it created is removed, a file it appended to is cut back to its old length,
// and a file it replaced gets its previous contents back. The previous contents are kept
// aside under a second name (a hard link, or a copy where links are not possible) beside the
// target until the run ends; a second stop signal removes what is kept aside.

#include <QString>
#include <QStringList>

namespace WriteJournal
{

// Starts an empty journal; until then (and after rollBack or clear) nothing is recorded.
void begin();
// Forgets what was recorded, removes what was kept aside and stops recording.
void clear();
// A write created path (an empty file or none existed before). Contents kept aside for path
// earlier in the run are dropped: taking the file away puts it back as it was.
void recordCreated(const QString &path);
// A write appended to path, which held oldSize bytes before.
void recordAppended(const QString &path, qint64 oldSize);
// A write is about to replace the existing file at path (a rename over it): its contents
// are kept aside, once per run (the first contents are the ones to put back; a file the run
// created needs nothing). Call it before the replacing rename. A file that cannot be kept
// aside is listed, and a roll-back names it with the reason.
void recordReplaced(const QString &path);
// Undoes every recorded change, the last first, and stops recording. Returns the files
// that could not be put back, each with the reason.
QStringList rollBack(int *undone = nullptr);

} // namespace WriteJournal
