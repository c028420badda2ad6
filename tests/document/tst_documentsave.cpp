// A save killed part way: a child process saves a large document over and over and is killed
// (SIGKILL) at a random moment or at a random byte of its write; the document on disk must
// always read back whole.

#include "../support/scratchsettings.h"
#include "data/sanitizerbuild.h"
#include "document/batchsettings.h"
#include "document/documentfile.h"
#include "graph/graphscene.h"
#include "graph/runstate.h"
#include "input/inputnode.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <memory>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

namespace
{

constexpr int inputCount = 40;
// Two megabytes of document; a fifth of it in a sanitizer build, whose child processes build
// and save it many times slower (a kill at a random byte tests the same at either size).
constexpr int textLength = addressSanitizerBuild ? 10000 : 50000;
const char saveOption[] = "--save-repeatedly";

// The pasted text of input i: distinct per input, so that a mixed-up file shows.
QString inputText(int i)
{
    return QString(textLength, QChar(QLatin1Char('a' + i % 26)));
}

// Fills the scene with inputCount pasted inputs of textLength characters each.
void fillScene(GraphScene *scene)
{
    for (int i = 0; i < inputCount; ++i) {
        InputOptions options;
        options.clipboardText = inputText(i);
        scene->addItem(new InputNode(MediumClipboard, i + 1, 0, QString(), QString(), QString(),
                                     DelimiterComma, QChar('*'), QStringLiteral("Automatic"),
                                     options, QString()));
    }
}

// Ends the process by SIGKILL where a write passed the file size limit.
void killAtSizeLimit(int)
{
    kill(getpid(), SIGKILL);
}

// The child: saves the large document to path until it is killed; it ends by itself with the
// test process, and after a minute at most. With a size limit, the first save is killed
// (SIGKILL) in the middle of writing, once the limit's byte is reached.
int saveRepeatedly(const QString &path, qint64 sizeLimit)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    ScratchSettings scratch;
    GraphScene scene;
    fillScene(&scene);
    if (sizeLimit > 0) {
        std::signal(SIGXFSZ, killAtSizeLimit);
        const rlimit limit{rlim_t(sizeLimit), rlim_t(sizeLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::fputs("saving\n", stdout);
    std::fflush(stdout);
    // The minute counts from here, so that a slow start still leaves the first save whole.
    QElapsedTimer lifetime;
    lifetime.start();
    for (int round = 1; lifetime.elapsed() < 60000; ++round) {
        QString error;
        if (!saveDocument(nullptr, &scene, path, QStringLiteral("round %1").arg(round), true,
                          BatchSettings(), error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    return 0;
}

} // namespace

class TstDocumentSave : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScratchSettings> m_scratch;

    // Loads the document and checks that every input and its whole text came back; the
    // notes name the save that wrote it.
    void verifyWhole(const QString &file)
    {
        resetGraphGlobals();
        GraphScene scene;
        QString notes;
        BatchSettings batch;
        bool autoRunOn = false;
        QString error;
        QString messages;
        bool newer = false;
        QString locale;
        bool moved = false;
        QVERIFY2(loadDocument(file, &scene, notes, batch, autoRunOn, error, messages, newer, locale,
                              moved),
                 qPrintable(error));
        QVERIFY2(notes.startsWith(QStringLiteral("round ")), qPrintable(notes));
        const QList<Node *> nodes = scene.nodes(false);
        QCOMPARE(nodes.size(), inputCount);
        QList<int> seen;
        for (const Node *node : nodes) {
            const auto *input = qobject_cast<const InputNode *>(node);
            QVERIFY(input);
            const int index = input->id() - 1;
            QVERIFY(index >= 0 && index < inputCount && !seen.contains(index));
            seen << index;
            QVERIFY(input->clipboardText() == inputText(index));
        }
    }

private slots:
    void initTestCase() { m_scratch = std::make_unique<ScratchSettings>(); }
    void cleanupTestCase() { m_scratch.reset(); }

    // Each row kills a child that saves the large document over the previous one: at a
    // random moment (most of a save is building the text), or at a random byte of the
    // write. The previous document must read back whole each time.
    void killedSaveLeavesPreviousDocument_data()
    {
        QTest::addColumn<bool>("whileWriting");
        QTest::newRow("random moments") << false;
        QTest::newRow("random bytes of the write") << true;
    }

    void killedSaveLeavesPreviousDocument()
    {
        QFETCH(bool, whileWriting);
        const QString file = m_scratch->filePath(QStringLiteral("large.transform"));
        {
            GraphScene scene;
            fillScene(&scene);
            QString error;
            QVERIFY2(saveDocument(nullptr, &scene, file, QStringLiteral("round 0"), true,
                                  BatchSettings(), error),
                     qPrintable(error));
        }
        verifyWhole(file);
        const qint64 size = QFileInfo(file).size();

        QRandomGenerator random(20261212);
        for (int iteration = 0; iteration < 3; ++iteration) {
            const qint64 limit = whileWriting ? 1 + random.bounded(int(size) - 1) : 0;
            QProcess child;
            // The child is killed before it can remove its temporary folder: it makes that
            // folder inside this test's, which goes at the end.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("TMPDIR"), m_scratch->path());
            child.setProcessEnvironment(environment);
            child.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(saveOption), file, QString::number(limit)});
            QVERIFY(child.waitForStarted());
            // No time limits on the child: it ends at its size limit, or at the kill below
            // (and with this process in any case), however slow a loaded machine runs it.
            if (!whileWriting) {
                QVERIFY(child.waitForReadyRead(-1));
                QThread::msleep(random.bounded(200));
                QCOMPARE(child.state(), QProcess::Running);
                child.kill(); // SIGKILL
            }
            QVERIFY(child.waitForFinished(-1));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            verifyWhole(file);
            if (QTest::currentTestFailed())
                return;
        }
    }
};

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], saveOption) == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return saveRepeatedly(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong());
    }
    QApplication app(argc, argv);
    TstDocumentSave test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_documentsave.moc"
