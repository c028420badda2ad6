// The system's reason for a failed save, where Qt itself has none to give.

#include "data/reasonkeepingfile.h"
#include "support/folderflags.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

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
    bool committed = true;
    {
        const FolderFlagScope immutable(folder, FolderFlag::Immutable);
        if (!immutable.isSet())
            QSKIP("the folder cannot be made immutable here");
        committed = file.commitKeepingReason();
    }
    QVERIFY(!committed);
    QCOMPARE(file.writeFailure(), QString::fromLocal8Bit(std::strerror(EPERM)));
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("old\n"));
}

QTEST_GUILESS_MAIN(TestReasonKeepingFile)
#include "tst_reasonkeepingfile.moc"
