#include "graph/writejournal.h"

#include "graph/runstate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace
{

enum class ChangeKind { Created, Appended, Replaced };

struct Change {
    QString path;
    ChangeKind kind = ChangeKind::Created;
    qint64 oldSize = 0;
    QString kept;      // Replaced: where the previous contents are, empty when not kept
    QString keptError; // Replaced: why they could not be kept
    int keptSlot = -1; // the kept file's place in the disposable files
};

bool s_recording = false;
QList<Change> s_changes;

// The path the replacing rename lands on: a save through a symbolic link replaces the file
// the link points to.
QString replacedPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Keeps the file at path under a new hidden name beside it: a second name of the same file
// when the file system allows one (nothing is copied, and the rename over path leaves this
// name holding the old contents), else a copy. Returns the name, empty with error set.
QString keepAside(const QString &path, QString *error)
{
    const QFileInfo info(path);
    const QByteArray source = QFile::encodeName(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString kept = info.absoluteDir().filePath(
            QStringLiteral(".%1.kept-%2")
                .arg(info.fileName())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        const QByteArray target = QFile::encodeName(kept);
        if (::link(source.constData(), target.constData()) == 0)
            return kept;
        if (errno == EEXIST)
            continue;
        if (QFile::exists(kept))
            continue;
        // No hard links here (or not for this file): a copy of the contents.
        QFile original(path);
        if (original.copy(kept))
            return kept;
        *error = original.errorString();
        return QString();
    }
    *error = QStringLiteral("no free name beside the file");
    return QString();
}

void dropKept(Change &change)
{
    if (change.kept.isEmpty())
        return;
    QFile::remove(change.kept);
    unregisterDisposableFile(change.keptSlot);
    change.kept.clear();
    change.keptSlot = -1;
}

int findChange(const QString &path, ChangeKind kind)
{
    for (int i = 0; i < s_changes.size(); ++i) {
        if (s_changes.at(i).kind == kind && s_changes.at(i).path == path)
            return i;
    }
    return -1;
}

} // namespace

namespace WriteJournal
{

void begin()
{
    clear();
    s_recording = true;
}

void clear()
{
    for (Change &change : s_changes)
        dropKept(change);
    s_changes.clear();
    s_recording = false;
}

void recordCreated(const QString &path)
{
    if (!s_recording)
        return;
    // The file seen before this write was one the run itself put there on the way (the
    // empty file a lock makes): removing the file is the whole undo.
    const int replaced = findChange(replacedPath(path), ChangeKind::Replaced);
    if (replaced >= 0) {
        dropKept(s_changes[replaced]);
        s_changes.removeAt(replaced);
    }
    Change change;
    change.path = QFileInfo(path).absoluteFilePath();
    change.kind = ChangeKind::Created;
    s_changes.append(change);
}

void recordAppended(const QString &path, qint64 oldSize)
{
    if (!s_recording)
        return;
    Change change;
    change.path = QFileInfo(path).absoluteFilePath();
    change.kind = ChangeKind::Appended;
    change.oldSize = oldSize;
    s_changes.append(change);
}

void recordReplaced(const QString &path)
{
    if (!s_recording || !QFileInfo::exists(path))
        return;
    const QString target = replacedPath(path);
    if (findChange(target, ChangeKind::Replaced) >= 0 ||
        findChange(target, ChangeKind::Created) >= 0 ||
        findChange(QFileInfo(path).absoluteFilePath(), ChangeKind::Created) >= 0)
        return;
    Change change;
    change.path = target;
    change.kind = ChangeKind::Replaced;
    change.kept = keepAside(target, &change.keptError);
    if (!change.kept.isEmpty())
        change.keptSlot = registerDisposableFile(change.kept);
    s_changes.append(change);
}

QStringList rollBack(int *undone)
{
    QStringList failures;
    int count = 0;
    for (int i = s_changes.size() - 1; i >= 0; --i) {
        Change &change = s_changes[i];
        QFile file(change.path);
        bool ok = false;
        QString reason;
        switch (change.kind) {
        case ChangeKind::Created:
            ok = !file.exists() || file.remove();
            break;
        case ChangeKind::Appended:
            ok = file.size() < change.oldSize || file.resize(change.oldSize);
            break;
        case ChangeKind::Replaced:
            if (change.kept.isEmpty()) {
                reason = QStringLiteral("its contents could not be kept aside (%1)")
                             .arg(change.keptError);
            } else if (::rename(QFile::encodeName(change.kept).constData(),
                                QFile::encodeName(change.path).constData()) == 0) {
                // When the file was never replaced after all, both names are one file and
                // the rename leaves the second name: it goes.
                if (QFileInfo::exists(change.kept))
                    QFile::remove(change.kept);
                unregisterDisposableFile(change.keptSlot);
                change.kept.clear();
                change.keptSlot = -1;
                ok = true;
            } else {
                reason = QString::fromLocal8Bit(std::strerror(errno));
            }
            break;
        }
        if (ok) {
            ++count;
        } else {
            if (reason.isEmpty())
                reason = file.errorString();
            failures.append(
                QStringLiteral("'%1': %2").arg(QDir::toNativeSeparators(change.path), reason));
        }
    }
    clear();
    if (undone)
        *undone = count;
    return failures;
}

} // namespace WriteJournal
