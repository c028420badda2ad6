/*
 * Names, finds, ages, adopts and writes the recovery copies in the temporary folder. The process
 * id in a file name is the link between a copy and its instance: it is looked up under /proc, and
 * the copy counts as in use only while that process runs the same executable as this one. At
 * start, orphaned copies can be listed and one of them adopted, which renames it to this
 * instance's own path. From then on the age check, the periodic save and the removal all work on
 * that single path.
 */
#include "document/autorecovery.h"

#include "document/documentfile.h"
#include "graph/graphscene.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace
{

const QString &stem()
{
    static const QString text = QStringLiteral("QRWAutoRecovery");
    return text;
}

const QString &extension()
{
    static const QString text = QStringLiteral("transform");
    return text;
}

// "QRWAutoRecovery_<pid>.transform", or the single shared name of earlier versions.
const QRegularExpression &fileNamePattern()
{
    // The id group is optional: "QRWAutoRecovery_4711.transform" captures "4711",
    // "QRWAutoRecovery.transform" captures an empty text. Ten digits at most always fit the qint64
    // it is converted to.
    static const QRegularExpression pattern(
        QStringLiteral("^%1(?:_(\\d{1,10}))?\\.%2$").arg(stem(), extension()));
    return pattern;
}

QString temporaryFolder()
{
    return QDir::fromNativeSeparators(QDir::tempPath());
}

// The program file of a process as the kernel reports it; empty when it cannot be read
// (no such process, or a process of another user).
QString processExecutable(const QString &pid)
{
    QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    // A program file replaced while the process runs is shown with this suffix.
    const QLatin1String deleted(" (deleted)");
    // Cutting the suffix lets an instance started before an update still match one started after
    // it.
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return target;
}

QString ownExecutable()
{
    static const QString exe = processExecutable(QStringLiteral("self"));
    return exe;
}

bool isRunningInstance(qint64 pid)
{
    if (pid <= 0)
        return false;
    const QString exe = processExecutable(QString::number(pid));
    // An id that now belongs to another program has a different path and so does not count. The
    // test for empty is needed because two unreadable paths would otherwise compare equal.
    return !exe.isEmpty() && exe == ownExecutable();
}

std::function<QDateTime()> &recoveryClock()
{
    static std::function<QDateTime()> function;
    return function;
}

QDateTime now()
{
    return recoveryClock() ? recoveryClock()() : QDateTime::currentDateTime();
}

} // namespace

void setAutoRecoveryClock(std::function<QDateTime()> function)
{
    recoveryClock() = std::move(function);
}

QString autoRecoveryFilePath()
{
    return QStringLiteral("%1/%2_%3.%4")
        .arg(temporaryFolder(), stem())
        .arg(static_cast<qint64>(::getpid()))
        .arg(extension());
}

qint64 autoRecoveryFileAge(const QString &path)
{
    const QFileInfo info(path.isEmpty() ? autoRecoveryFilePath() : path);
    if (!info.exists())
        return -1;
    return info.lastModified().secsTo(now());
}

bool isAutoRecoveryFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // The folders are compared as cleaned absolute texts, so ".." and doubled slashes do not
    // matter, but symbolic links are not resolved.
    if (QDir::cleanPath(info.absolutePath()) !=
        QDir::cleanPath(QFileInfo(temporaryFolder()).absoluteFilePath()))
        return false;
    return fileNamePattern().match(info.fileName()).hasMatch();
}

void removeAutoRecoveryFile()
{
    QFile::remove(autoRecoveryFilePath());
}

int countRunningInstances()
{
    const QString own = ownExecutable();
    // With an empty own path, every process that cannot be read would match it.
    if (own.isEmpty())
        return 0;
    int count = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool numeric = false;
        entry.toLongLong(&numeric);
        // Entries such as "self" are not numeric, so this process is counted once, under its id.
        if (numeric && processExecutable(entry) == own)
            ++count;
    }
    return count;
}

QStringList orphanedAutoRecoveryFiles()
{
    const QString ownPath = autoRecoveryFilePath();
    const uint owner = static_cast<uint>(::getuid());
    QList<QFileInfo> orphans;
    // The wildcard is wider than the naming rule; the pattern in the loop makes the exact choice.
    const QFileInfoList candidates =
        QDir(temporaryFolder())
            .entryInfoList({stem() + QStringLiteral("*.") + extension()}, QDir::Files);
    for (const QFileInfo &info : candidates) {
        const QRegularExpressionMatch match = fileNamePattern().match(info.fileName());
        // Only files of this user: the temporary folder may be shared.
        if (!match.hasMatch() || info.ownerId() != owner || info.size() == 0)
            continue;
        if (info.absoluteFilePath() == QFileInfo(ownPath).absoluteFilePath())
            continue;
        const QString pid = match.captured(1);
        // A name without an id cannot be tied to a process, so it is orphaned only when no second
        // instance could own it. The count is 1 for this instance alone and 0 when the process
        // table cannot be read.
        const bool orphaned =
            pid.isEmpty() ? countRunningInstances() <= 1 : !isRunningInstance(pid.toLongLong());
        if (orphaned)
            orphans.append(info);
    }
    std::stable_sort(orphans.begin(), orphans.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() > b.lastModified();
    });
    QStringList paths;
    for (const QFileInfo &info : qAsConst(orphans))
        paths.append(info.absoluteFilePath());
    return paths;
}

QString adoptAutoRecoveryFile(const QString &path, QString &errorText)
{
    const QString ownPath = autoRecoveryFilePath();
    // This must come before the removal below, which would otherwise delete the very file to be
    // adopted.
    if (QFileInfo(path).absoluteFilePath() == QFileInfo(ownPath).absoluteFilePath())
        return ownPath;
    if (!isAutoRecoveryFile(path) || !QFileInfo(path).isFile()) {
        errorText = QStringLiteral("'%1' is not an auto recovery file.")
                        .arg(QDir::toNativeSeparators(path));
        return QString();
    }
    // QFile::rename does not overwrite an existing file, so the target has to be gone first.
    QFile::remove(ownPath);
    QFile file(path);
    if (!file.rename(ownPath)) {
        errorText = QStringLiteral("Can't take over the auto recovery file '%1'. %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString());
        return QString();
    }
    return ownPath;
}

QString ageText(qint64 seconds)
{
    // Rounded to the nearest integer, halves upward.
    auto rounded = [](double x) {
        return QString::number(static_cast<qint64>(std::floor(x + 0.5)));
    };
    const double x = static_cast<double>(seconds);
    // The unit is chosen before rounding: 90 seconds are 1.5 minutes and give "2 minute(s)", while
    // 3599 seconds are still below 60 minutes and give "60 minute(s)".
    if (x < 60)
        return QStringLiteral("%1 second(s)").arg(rounded(x));
    const double minutes = x / 60;
    if (minutes < 60)
        return QStringLiteral("%1 minute(s)").arg(rounded(minutes));
    if (minutes / 60 < 24)
        return QStringLiteral("%1 hour(s)").arg(rounded(minutes / 60));
    return QStringLiteral("%1 day(s)").arg(rounded(minutes / 60 / 24));
}

bool isAutoRecoverySaveDue(const GraphScene *scene, bool modified, qint64 minAgeSeconds)
{
    if (!scene || !modified || scene->nodes(false).isEmpty())
        return false;
    const qint64 age = autoRecoveryFileAge();
    // A negative age means a missing file or one dated later than the clock, and both call for a
    // save. The limit itself is not yet due: with 60, an age of 60 waits and 61 saves.
    return age < 0 || age > minAgeSeconds;
}

bool saveAutoRecoveryFile(GraphScene *scene, const QString &notes, bool autoRunOn,
                          const BatchSettings &batchSettings, QString &errorText,
                          const QString &documentPath)
{
    // The target is this instance's recovery path, whatever documentPath says; that one is only
    // passed along.
    return saveDocument(nullptr, scene, autoRecoveryFilePath(), notes, autoRunOn, batchSettings,
                        errorText, documentPath);
}
