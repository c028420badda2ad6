// Auto-recovery files: one per running instance, orphans found after a crash, the age text of
// the offer and when a save is due.

#include "app/settings.h"
#include "data/enumerationsio.h"
#include "document/autorecovery.h"
#include "document/batchsettings.h"
#include "document/documentfile.h"
#include "graph/graphscene.h"
#include "graph/runstate.h"
#include "input/inputnode.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <unistd.h>

// Runs the auto-recovery functions inside a temporary folder of its own. initTestCase() points
// TMPDIR there before a test asks for a path, so files of a real running program are neither seen
// nor removed. cleanup() empties the folder of recovery files after each test, because a leftover
// would count as an orphan or as a recent save in the next one.
class TstAutoRecovery : public QObject
{
    Q_OBJECT

private:
    // Declared before the settings, so it is destroyed after them: their file lies in this folder.
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<Settings> m_settings;
    QByteArray m_oldTmpDir;

    // Creates a file in the temporary folder and returns its path. A positive secondsOld moves its
    // modification time back by that much.
    QString tmpFile(const QString &name, const QByteArray &bytes = "x", int secondsOld = 0) const
    {
        const QString p = m_tmp->filePath(name);
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        // The bytes must reach the file before its time is set; a later write would set the time
        // to now again.
        f.flush();
        if (secondsOld > 0)
            f.setFileTime(QDateTime::currentDateTime().addSecs(-secondsOld),
                          QFileDevice::FileModificationTime);
        return p;
    }

    // A process id that no process has now.
    static qint64 deadPid()
    {
        // Tries ids downwards from a high number and takes the first without a folder under /proc.
        // The result 0 means that none was free, and the caller checks for it.
        for (qint64 pid = 4000000; pid > 1000; pid -= 7919) {
            if (!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)))
                return pid;
        }
        return 0;
    }

private slots:
    void initTestCase()
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        m_oldTmpDir = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
        m_settings = std::make_unique<Settings>(m_tmp->filePath("quarrow.ini"));
        setStandaloneSettings(m_settings.get());
    }

    void cleanupTestCase()
    {
        // The pointer is taken back before the settings object behind it is destroyed with the
        // class.
        setStandaloneSettings(nullptr);
        qputenv("TMPDIR", m_oldTmpDir);
    }

    void cleanup()
    {
        for (const QString &name : QDir(m_tmp->path()).entryList({"QRWAutoRecovery*"}, QDir::Files))
            QFile::remove(m_tmp->filePath(name));
    }

    void ageTexts_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("59 s") << qint64(59) << "59 second(s)";
        QTest::newRow("90 s") << qint64(90) << "2 minute(s)";
        // The unit is chosen from the seconds before rounding: 3599 is below an hour, so it is
        // shown in minutes, and 59.98 rounds to 60. The row for 86399 gives 24 hours in the same
        // way.
        QTest::newRow("hour less a second") << qint64(3599) << "60 minute(s)";
        QTest::newRow("one hour") << qint64(3600) << "1 hour(s)";
        QTest::newRow("day less a second") << qint64(86399) << "24 hour(s)";
        QTest::newRow("one day") << qint64(86400) << "1 day(s)";
        QTest::newRow("ten days") << qint64(864000) << "10 day(s)";
    }

    void ageTexts()
    {
        QFETCH(qint64, seconds);
        QTEST(ageText(seconds), "expected");
    }

    void pathPerInstance()
    {
        const QString own = autoRecoveryFilePath();
        // The process id in the name keeps two running instances from writing to the same file.
        QCOMPARE(own, QStringLiteral("%1/QRWAutoRecovery_%2.transform")
                          .arg(QDir::fromNativeSeparators(QDir::tempPath()))
                          .arg(::getpid()));
        QVERIFY(own.startsWith(m_tmp->path()));
        QVERIFY(isAutoRecoveryFile(own));
        // The name without a process id is accepted as well. A suffix must be a number, and the
        // file must lie in the temporary folder, as the checks below show.
        QVERIFY(isAutoRecoveryFile(m_tmp->filePath("QRWAutoRecovery.transform")));
        QVERIFY(isAutoRecoveryFile(m_tmp->filePath("QRWAutoRecovery_12.transform")));
        QVERIFY(!isAutoRecoveryFile(m_tmp->filePath("QRWAutoRecovery_x.transform")));
        QVERIFY(!isAutoRecoveryFile("/elsewhere/QRWAutoRecovery_12.transform"));
        QVERIFY(!isAutoRecoveryFile(QString()));
        // No file yet, which is reported as -1 and not as an age of 0.
        QCOMPARE(autoRecoveryFileAge(), qint64(-1));
        tmpFile(QFileInfo(own).fileName(), "x", 120);
        // One second of tolerance for the rounding of file times.
        QVERIFY(autoRecoveryFileAge() >= 119);
        removeAutoRecoveryFile();
        QVERIFY(!QFileInfo::exists(own));
        // Removing a file that is already gone must do no harm.
        removeAutoRecoveryFile();
    }

    void orphansFoundAndAdopted()
    {
        // This test program is the only process running its file.
        QCOMPARE(countRunningInstances(), 1);
        const qint64 dead = deadPid();
        QVERIFY(dead > 0);
        // The file of this running instance, which must not be listed as an orphan.
        tmpFile(QFileInfo(autoRecoveryFilePath()).fileName());
        const QString orphan =
            tmpFile(QStringLiteral("QRWAutoRecovery_%1.transform").arg(dead), "old", 300);
        // A running process of another program does not keep its file either.
        const QString otherProgram = tmpFile("QRWAutoRecovery_1.transform", "newer", 60);
        const QString legacy = tmpFile("QRWAutoRecovery.transform", "oldest", 900);
        tmpFile("QRWAutoRecovery_2.transform", ""); // empty: nothing to recover
        tmpFile("QRWAutoRecovery_3.txt");

        const QStringList orphans = orphanedAutoRecoveryFiles();
        // Newest first: 60, 300 and 900 seconds old.
        QCOMPARE(orphans, QStringList({otherProgram, orphan, legacy}));

        QString error;
        // Adopting moves the orphan to this instance's path and replaces the file already there:
        // the content read below is "old", not the "x" written above.
        const QString adopted = adoptAutoRecoveryFile(orphan, error);
        QCOMPARE(adopted, autoRecoveryFilePath());
        QVERIFY(!QFileInfo::exists(orphan));
        QFile f(adopted);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old"));
        QVERIFY(adoptAutoRecoveryFile(m_tmp->filePath("other.transform"), error).isEmpty());
        QVERIFY(!error.isEmpty());
    }

    void saveWhenDue()
    {
        GraphScene scene;
        // An empty scene is never worth saving, even though no recovery file exists yet.
        QVERIFY(!isAutoRecoverySaveDue(&scene, true, 60));
        InputOptions options;
        options.clipboardText = "a";
        scene.addItem(new InputNode(MediumClipboard, 1, 0, QString(), QString(), QString(),
                                    DelimiterComma, QChar('*'), "Automatic", options, QString()));
        QVERIFY(!isAutoRecoverySaveDue(&scene, false, 60));
        QVERIFY(isAutoRecoverySaveDue(&scene, true, 60));

        BatchSettings batch;
        QString error;
        QVERIFY2(saveAutoRecoveryFile(&scene, "n", false, batch, error), qPrintable(error));
        // Written just now: neither the periodic save nor the failure save is due.
        QVERIFY(!isAutoRecoverySaveDue(&scene, true, 60));
        // Even an interval of 0 does not make a file written this moment due again.
        QVERIFY(!isAutoRecoverySaveDue(&scene, true, 0));
        QFile file(autoRecoveryFilePath());
        // The file must be open for its time to be set.
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTime().addSecs(-30),
                         QFileDevice::FileModificationTime);
        // 30 seconds are within the interval of 60; the 61 set next are past it.
        QVERIFY(!isAutoRecoverySaveDue(&scene, true, 60));
        file.setFileTime(QDateTime::currentDateTime().addSecs(-61),
                         QFileDevice::FileModificationTime);
        file.close();
        QVERIFY(isAutoRecoverySaveDue(&scene, true, 60));

        // The file is an ordinary document.
        GraphScene loaded;
        QString notes, messages, locale;
        // Starts as true, so the false checked below must come from the loaded file.
        bool autoRunOn = true, newer = false, moved = false;
        QVERIFY(loadDocument(autoRecoveryFilePath(), &loaded, notes, batch, autoRunOn, error,
                             messages, newer, locale, moved));
        QCOMPARE(loaded.nodes(false).size(), 1);
        QVERIFY(!autoRunOn);
    }
};

QTEST_MAIN(TstAutoRecovery)
#include "tst_autorecovery.moc"
