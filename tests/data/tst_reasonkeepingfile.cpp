// The system's reason for a failed save, where Qt itself has none to give.

#include "data/reasonkeepingfile.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{

// Sets or clears the immutable flag of a folder; false where the file system or the
// process's rights do not allow it.
bool setImmutable(const QString &folder, bool on)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

} // namespace

class TestReasonKeepingFile : public QObject
{
    Q_OBJECT

private slots:
    void failedRenameGivesTheSystemsReason();
};

// The folder turns immutable between the write and the rename: Qt says "Unknown error", the
// file keeps "Operation not permitted", and the old contents stay.
void TestReasonKeepingFile::failedRenameGivesTheSystemsReason()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/data.csv");
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old\n");
    }
    ReasonKeepingFile<QSaveFile> file(target);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QCOMPARE(file.write("new\n"), qint64(4));
    if (!setImmutable(folder, true))
        QSKIP("the folder cannot be made immutable here");
    const bool committed = file.commitKeepingReason();
    QVERIFY(setImmutable(folder, false));
    QVERIFY(!committed);
    QCOMPARE(file.writeFailure(), QString::fromLocal8Bit(std::strerror(EPERM)));
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("old\n"));
}

QTEST_GUILESS_MAIN(TestReasonKeepingFile)
#include "tst_reasonkeepingfile.moc"
