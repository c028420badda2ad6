#pragma once

// The auto-recovery files: a copy of the edited document that each running instance keeps in
// the temporary folder, so that a crash or a forced end loses little work.
//
// Every instance writes its own file, named after its process id
// ("QRWAutoRecovery_<pid>.transform"), so that instances never overwrite or delete each
// other's copy. A file whose instance is no longer running is orphaned; the next start offers
// it to the user.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class BatchSettings;
class GraphScene;

// Path of this instance's auto-recovery file (forward slashes), in QDir::tempPath().
QString autoRecoveryFilePath();

// Whole seconds since the file was last modified; -1 when it does not exist. Without a path,
// this instance's file.
qint64 autoRecoveryFileAge(const QString &path = QString());

// True when the path names an auto-recovery file of any instance (this one, an orphaned one,
// or the single shared file of earlier versions) in the temporary folder.
bool isAutoRecoveryFile(const QString &path);

// The clock that file ages are measured against; the default reads the current time. Tests
// install their own; an empty function restores the default.
void setAutoRecoveryClock(std::function<QDateTime()> clock);

// Deletes this instance's file; a missing file or a failure is ignored.
void removeAutoRecoveryFile();

// Number of running processes of this program (processes whose executable is this program's
// file); at least 1 where the process table can be read, 0 when it cannot.
int countRunningInstances();

// Auto-recovery files of instances that no longer run (not this instance's own), newest
// first. A file is orphaned when its process id is not a running process of this program, and
// the old shared file is orphaned when this is the only running instance.
QStringList orphanedAutoRecoveryFiles();

// Moves an orphaned file onto this instance's path, so that the usual removal covers it after
// it has been opened. Returns the new path, or the empty text with errorText set.
QString adoptAutoRecoveryFile(const QString &path, QString &errorText);

// The age in words for the offer: "%1 second(s)", "%1 minute(s)", "%1 hour(s)" or "%1 day(s)",
// every number rounded half up.
QString ageText(qint64 seconds);

// Whether an auto-recovery save is due: the scene holds an item, the document has unsaved
// changes, and this instance's file is missing or older than minAgeSeconds (60 for the
// periodic save, 0 on the failure path).
bool isAutoRecoverySaveDue(const GraphScene *scene, bool modified, qint64 minAgeSeconds);

// Writes the document into this instance's file (atomically, no lock); false with errorText
// on failure. documentPath is the path of the user's document (empty while it was never
// saved): the file records it, so that the recovered document is read and named as that one.
bool saveAutoRecoveryFile(GraphScene *scene, const QString &notes, bool autoRunOn,
                          const BatchSettings &batchSettings, QString &errorText,
                          const QString &documentPath = QString());
