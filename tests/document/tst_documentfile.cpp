// Saving and loading document files: the checks and messages of a load, which leave the open
// document alone when they fail; atomic saves with the document lock; batch sections; the id
// counter after a load.

#include "app/settings.h"
#include "data/enumerationsio.h"
#include "document/batchsettings.h"
#include "document/documentfile.h"
#include "graph/graphscene.h"
#include "graph/runstate.h"
#include "input/inputnode.h"
#include "output/outputnode.h"
#include "support/folderflags.h"
#include "support/scratchsettings.h"
#include "support/testfiles.h"

#include <QDomDocument>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// These tests save and load real document files in a scratch folder and check the results, the
// messages and what stays untouched on failure. init() gives each test a fresh scene, which the
// helpers fill with clipboard inputs; load() then gathers all that loadDocument() reports in one
// Loaded. Tests that must know whether a load cleared the open document register a CountingHooks,
// which empties the scene as asked and counts the calls. The later tests turn to file modes,
// folders that refuse a save, and DocumentLock, using system calls where Qt can't set up the case.
class CountingHooks : public DocumentHooks
{
public:
    explicit CountingHooks(GraphScene *scene) : m_scene(scene) {}
    void clearDocument() override
    {
        ++calls;
        m_scene->deleteAllItems();
    }
    int calls = 0;

private:
    // Not owned. The hooks work on the scene that was current when they were made, so a test that
    // swaps m_scene needs new hooks.
    GraphScene *m_scene;
};

} // namespace

class TstDocumentFile : public QObject
{
    Q_OBJECT

private:
    // Created in initTestCase() and dropped in cleanupTestCase(), so all tests share one folder
    // and files of earlier tests are still there.
    std::unique_ptr<ScratchSettings> m_scratch;
    // Owned by the test: init() creates it, cleanup() deletes it, and saveThenLoad() replaces it
    // halfway.
    GraphScene *m_scene = nullptr;

    QString path(const QString &name) const { return m_scratch->filePath(name); }

    // Replaces a file of the same name and returns the full path. The file is closed when the
    // function returns, so the bytes are on disk for the load that follows.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(path(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

    QByteArray contents(const QString &file)
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    // The input holds pasted text, so a document made from it needs no data file. The caller picks
    // the id, which lets a test check the id counter after a load.
    InputNode *addInput(int id, const QString &text)
    {
        InputOptions options;
        options.clipboardText = text;
        auto *in = new InputNode(MediumClipboard, id, 0, QString(), QString(), QString(),
                                 DelimiterComma, QChar('*'), "Automatic", options, QString());
        m_scene->addItem(in);
        return in;
    }

    // autoRunOn, newerVersion and pathsChanged start as true, the opposite of what the tests for
    // failed and older documents expect. A load that forgot to set them would be noticed.
    struct Loaded {
        bool ok = false;
        QString error;
        QString notes;
        BatchSettings batch;
        bool autoRunOn = true;
        QString messages;
        bool newerVersion = true;
        QString locale;
        bool pathsChanged = true;
    };

    // Loads into the current m_scene. Each call starts from a new Loaded, so nothing of an earlier
    // load can pass for a result of this one.
    Loaded load(const QString &file)
    {
        Loaded l;
        l.ok = loadDocument(file, m_scene, l.notes, l.batch, l.autoRunOn, l.error, l.messages,
                            l.newerVersion, l.locale, l.pathsChanged);
        return l;
    }

private slots:
    void initTestCase() { m_scratch = std::make_unique<ScratchSettings>(); }

    void cleanupTestCase() { m_scratch.reset(); }

    // Runs before each test and each data row. The graph globals outlive a scene, so they are
    // reset before the next one is made.
    void init()
    {
        resetGraphGlobals();
        m_scene = new GraphScene();
    }

    // Runs after failed tests too. The hooks are a local object of the test, so their registration
    // must be dropped before anything else is loaded.
    void cleanup()
    {
        setDocumentHooks(nullptr);
        delete m_scene;
        m_scene = nullptr;
    }

    // In the expected text %1 stands for the file path and %2 for the XML parser's own words,
    // which the test does not fix. Rows without %2 give only the start of the message.
    void failedLoadsKeepTheOpenDocument_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QByteArray() << "File '%1' is empty (size=0).";
        QTest::newRow("not xml") << QByteArray("a,b\n1,2\n")
                                 << "Format error '%2' detected at line 1 column 1.\nContact "
                                    "support if you are sure this a Quarrow file.";
        // The document type is right but the text ends inside an open element, so the parser fails
        // before the type or root is looked at.
        QTest::newRow("truncated")
            << QByteArray("<!DOCTYPE Quarrow>\n<root>\n    <meta>") << "Format error";
        QTest::newRow("other doctype")
            << QByteArray("<!DOCTYPE html><root/>") << "Incorrect document type.";
        QTest::newRow("no doctype") << QByteArray("<root/>") << "Incorrect document type.";
        QTest::newRow("other root")
            << QByteArray("<!DOCTYPE Quarrow><doc/>") << "Document root not found.";
        // Well-formed, with the right type and root: the entity declaration alone is the reason to
        // refuse it.
        QTest::newRow("entities") << QByteArray("<!DOCTYPE Quarrow [<!ENTITY a \"aaaa\">]>"
                                                "<root><meta><notes value=\"&a;\"/></meta>"
                                                "</root>")
                                  << "The document declares entities";
        // Declares no entity itself, but a reference to an outside definition is refused with the
        // same message.
        QTest::newRow("external dtd")
            << QByteArray("<!DOCTYPE Quarrow SYSTEM \"file:///etc/passwd\"><root/>")
            << "The document declares entities";
    }

    void failedLoadsKeepTheOpenDocument()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        // Stands for the open document, which must still be there after the failed load.
        addInput(1, "keep me");
        CountingHooks hooks(m_scene);
        setDocumentHooks(&hooks);
        const QString file = writeFile("bad.transform", bytes);
        const Loaded l = load(file);
        QVERIFY(!l.ok);
        // arg() fills the lowest marker it finds. Without this check the row that has only %2
        // would get the file path in place of the parser's words.
        if (expected.contains("%1"))
            expected = expected.arg(QDir::toNativeSeparators(file));
        // Compares the text before and after the parser's words: the start up to the opening
        // quote, and the end from "' detected" on, which includes line and column.
        if (expected.contains("%2")) {
            QVERIFY2(l.error.startsWith("Format error '"), qPrintable(l.error));
            QVERIFY2(l.error.endsWith(expected.mid(expected.indexOf("' detected"))),
                     qPrintable(l.error));
        } else {
            QVERIFY2(l.error.startsWith(expected), qPrintable(l.error));
        }
        // The refusal has to come before the document is cleared: no call of the hooks, and the
        // one input still in the scene.
        QCOMPARE(hooks.calls, 0);
        QCOMPARE(m_scene->nodes(false).size(), 1);
        QVERIFY(!l.newerVersion && !l.pathsChanged);
    }

    void missingFileAndFolder()
    {
        Loaded l = load(path("nowhere.transform"));
        QVERIFY(!l.ok);
        QCOMPARE(l.error, QStringLiteral("Can't open file '%1'.")
                              .arg(QDir::toNativeSeparators(path("nowhere.transform"))));
        // A folder is there but can't be opened as a file, so it gets the same kind of message as
        // a missing one.
        l = load(m_scratch->path());
        QVERIFY(!l.ok);
        QVERIFY(l.error.startsWith("Can't open file"));
    }

    void olderDocumentLoads()
    {
        // This item must be gone after the load, which the count of 3 nodes below confirms. Its
        // id, above those in the file, must not affect the counter either.
        addInput(40, "replaced");
        CountingHooks hooks(m_scene);
        setDocumentHooks(&hooks);
        // Set after addInput() and to a value between the ids in the file, so that only a load
        // that moves the counter past 12 gives the expected 13.
        Node::nextNodeId = 5;
        const Loaded l = load(QUARROW_FIXTURES "/document/version71.transform");
        QVERIFY2(l.ok, qPrintable(l.error));
        QCOMPARE(hooks.calls, 1);
        QCOMPARE(l.notes, QStringLiteral("Monthly run"));
        QVERIFY(!l.autoRunOn);
        QCOMPARE(l.locale, QStringLiteral("en_GB"));
        QVERIFY(!l.newerVersion);
        // A transform that is no longer supported does not fail the load: it is left out and named
        // in the messages, while l.ok stays true.
        QCOMPARE(l.messages,
                 QStringLiteral("The following deprecated transforms were not added:\n"
                                "'Rename' (1 occurrence) - use the newer 'Rename' transform."));
        QVERIFY(m_scene->snapToGrid());
        QCOMPARE(m_scene->nodes(false).size(), 3);
        QCOMPARE(m_scene->connections(false).size(), 2);
        // Ids 3, 7 and 12 were read: new items start above them.
        QCOMPARE(Node::nextNodeId, 13);

        // The casts are unchecked: items 3 and 12 of the fixture must remain an input and an
        // output, or the lines below read the wrong type.
        auto *in = static_cast<InputNode *>(m_scene->nodeById(3));
        QCOMPARE(in->path(), QStringLiteral("/work/data/sales.xlsx"));
        QCOMPARE(in->sheet(), QStringLiteral("Sheet1"));
        QVERIFY(in->ignoreExcelHiddenColumns() && in->ignoreExcelHiddenRows());
        QCOMPARE(in->alias(), QStringLiteral("sales"));
        QCOMPARE(in->pos(), QPointF(100, 50));
        auto *out = static_cast<OutputNode *>(m_scene->nodeById(12));
        QVERIFY(out->fileComment().isEmpty());

        // Batch sections of a version before "verbosity": "verbose" 1 gives Normal.
        QCOMPARE(l.batch.rowCount(), 3);
        // Windows paths come back as they were stored, without a change of separators.
        QCOMPARE(l.batch.value(0, "sales"), QStringLiteral("C:\\in\\jan.xlsx"));
        QCOMPARE(l.batch.verbosity(), 2);
        QVERIFY(l.batch.loggingEnabled());
        QVERIFY(l.batch.appendLog());
        QCOMPARE(l.batch.logPath(), QStringLiteral("C:\\logs\\batch.log"));
    }

    // A document with no batch section still loads and gives an empty table, verbosity 1 and
    // logging off.
    void clipboardFormLoadsWithBatchDefaults()
    {
        const QString file = writeFile(
            "clip.transform", "<!DOCTYPE Quarrow>\n<root><meta><version value=\"83\"/></meta>"
                              "<inputs/><transforms/><outputs/><charts/><notes/><connections/>"
                              "</root>");
        Loaded l = load(file);
        QVERIFY(l.ok);
        QCOMPARE(l.batch.rowCount(), 0);
        QCOMPARE(l.batch.verbosity(), 1);
        QVERIFY(!l.batch.loggingEnabled() && !l.batch.appendLog());
        QVERIFY(l.batch.logPath().isEmpty());
    }

    void saveThenLoad()
    {
        // The line break and the non-ASCII letter must survive being written and read; a loss
        // would show when the second save is compared with the first.
        addInput(3, QString::fromUtf8("a,b\n1,ü"));
        addInput(12, "c");
        BatchSettings batch;
        // Rows 0 and 2 are filled and row 1 is left out, so the comparison after the load also
        // covers a gap in the table.
        batch.addValue(0, "in", "/data/a.csv");
        batch.addValue(2, "in", "/data/c.csv");
        batch.setLogging(3, true, "/logs/{date}.log", false);
        const QString file = path("saved.transform");
        QString error;
        // Orders taken from a QHash depend on the seed. With a fixed one, two saves of the same
        // content can be compared byte by byte.
        qSetGlobalQHashSeed(0);
        QVERIFY2(saveDocument(nullptr, m_scene, file, "notes", true, batch, error),
                 qPrintable(error));
        // The program keeps hash seed 0 for reproducible orders; a save must not change it.
        QCOMPARE(qGlobalQHashSeed(), 0);
        const QByteArray first = contents(file);
        QVERIFY(first.startsWith("<!DOCTYPE Quarrow>\n<root>\n    <meta>"));

        // A new scene makes sure that the items counted below come from the file and not from the
        // scene that was saved.
        delete m_scene;
        m_scene = new GraphScene();
        const Loaded l = load(file);
        QVERIFY2(l.ok, qPrintable(l.error));
        QCOMPARE(l.batch, batch);
        QCOMPARE(l.notes, QStringLiteral("notes"));
        QVERIFY(l.autoRunOn);
        QVERIFY(Node::nextNodeId >= 13);
        QCOMPARE(m_scene->nodes(false).size(), 2);

        // Saving the loaded scene again gives the same text apart from the time stamp.
        QVERIFY(saveDocument(nullptr, m_scene, file, "notes", true, batch, error));
        // Cuts from the start of the element to the end of its line. This relies on the stamp
        // having a line of its own, as anything else there would be left out of the comparison
        // too.
        auto stamp = [](QByteArray t) {
            const int from = t.indexOf("<last_saved_by");
            return t.remove(from, t.indexOf('\n', from) - from);
        };
        QCOMPARE(stamp(contents(file)), stamp(first));
    }

    // A new document gets the mode any new file gets under the user's umask; saving over it
    // keeps the mode (and owner) it has by then.
    void newDocumentFollowsUmask_data()
    {
        // A new file gets 0666 without the bits of the mask: 022 leaves 0644, 002 leaves 0664 and
        // 077 leaves 0600.
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        QTest::newRow("022") << 022 << 0644;
        QTest::newRow("002") << 002 << 0664;
        QTest::newRow("077") << 077 << 0600;
    }

    void newDocumentFollowsUmask()
    {
        QFETCH(int, mask);
        QFETCH(int, mode);
        addInput(1, "x");
        // Each row needs a file that does not exist yet, and the folder is shared, so the mask
        // goes into the name. It is written in decimal: 022 gives mode18.transform.
        const QString file = path(QStringLiteral("mode%1.transform").arg(mask));
        QString error;
        // The umask belongs to the whole process. It is put back right after the save and before
        // the first check, because a failed QVERIFY2 leaves the function at once.
        const mode_t before = ::umask(mode_t(mask));
        const bool saved =
            saveDocument(nullptr, m_scene, file, QString(), false, BatchSettings(), error);
        ::umask(before);
        QVERIFY2(saved, qPrintable(error));
        // Returns the nine permission bits, or -1 when the file can't be examined, which equals no
        // expected mode.
        auto unixMode = [](const QString &name) {
            struct stat info {
            };
            return ::stat(QFile::encodeName(name).constData(), &info) == 0
                       ? int(info.st_mode & 0777)
                       : -1;
        };
        QCOMPARE(unixMode(file), mode);
        // Every bit as it was, a read-only document's (that the user may write all the same)
        // too, and the owner and group where the user may give them.
        for (int kept : {0640, 0444, 0604}) {
            QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(kept)) == 0);
            QVERIFY(saveDocument(nullptr, m_scene, file, QString(), false, BatchSettings(), error));
            QCOMPARE(unixMode(file), kept);
        }
        // Only root may give a file to another user. The ids are plain numbers and need no account
        // behind them. The mode expected at the end is 0604, the last one set in the loop above.
        if (::geteuid() == 0) {
            QVERIFY(::chown(QFile::encodeName(file).constData(), 4321, 4322) == 0);
            QVERIFY(saveDocument(nullptr, m_scene, file, QString(), false, BatchSettings(), error));
            struct stat info {
            };
            QVERIFY(::stat(QFile::encodeName(file).constData(), &info) == 0);
            QCOMPARE(int(info.st_uid), 4321);
            QCOMPARE(int(info.st_gid), 4322);
            QCOMPARE(unixMode(file), 0604);
        }
    }

    // A save its folder refuses names the folder and why, not the file: a missing folder, one
    // that takes no new file (immutable), one that takes the saved file but not in the
    // document's place (append-only). A document the system does not let be written, in a
    // folder that takes files, is the file's own refusal and never blames the folder.
    void saveErrors_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("flag");        // a FolderFlag, 0 for none
        QTest::addColumn<bool>("onDocument"); // the flag on the document, else on its folder
        QTest::addColumn<QString>("message");
        // Two levels are missing, so the test can also check that the failed save has created
        // neither.
        QTest::newRow("missing folder")
            << "missing/folder" << 0 << false << "Can't save '%1': its folder '%2' does not exist.";
        // The message is compared up to the opening bracket, since the system's reason that
        // follows may differ.
        QTest::newRow("folder that takes no file")
            << "immutable" << int(FolderFlag::Immutable) << false
            << "Can't save '%1': its folder '%2' does not let files be written into it (";
        // An append-only folder lets new files be created but not renamed or removed, so the save
        // gets as far as putting the finished file in place and fails there.
        QTest::newRow("folder that takes no file in the document's place")
            << "append-only" << int(FolderFlag::AppendOnly) << false
            << "Can't save '%1': its folder '%2' does not let the saved file take the "
               "document's place (";
        QTest::newRow("document that takes no write, in a folder that does")
            << "plain" << int(FolderFlag::Immutable) << true << "Can't open file '%1' to write.";
    }

    void saveErrors()
    {
        QFETCH(QString, folder);
        QFETCH(int, flag);
        QFETCH(bool, onDocument);
        QFETCH(QString, message);
        addInput(1, "x");
        QString error;
        const QString file = path(folder + "/a.transform");
        // Held by a pointer because only some rows set a flag, and declared out here so that the
        // flag lasts until the end of the test and not just of the block below.
        std::unique_ptr<FolderFlagScope> scope;
        if (flag) {
            QVERIFY(QDir().mkpath(path(folder)));
            // The document has to be saved before the flag is set, since afterwards the folder or
            // the file would refuse it.
            QVERIFY(saveDocument(nullptr, m_scene, file, QString(), false, BatchSettings(), error));
            scope = std::make_unique<FolderFlagScope>(onDocument ? file : path(folder),
                                                      FolderFlag(flag));
            // Setting such flags takes privileges and a file system that supports them. Where
            // either is lacking the row is skipped, not failed.
            if (!scope->isSet())
                QSKIP("file flags cannot be set here");
        }
        // Taken after the flag is set and compared after the refused save, to show that the old
        // document kept its content.
        const QByteArray before = fileBytes(file);
        QVERIFY(!saveDocument(nullptr, m_scene, file, QString(), false, BatchSettings(), error));
        message.replace(QLatin1String("%1"), QDir::toNativeSeparators(file))
            .replace(QLatin1String("%2"), QDir::toNativeSeparators(path(folder)));
        QVERIFY2(error.startsWith(message), qPrintable(error));
        QCOMPARE(fileBytes(file), before);
        // The save must not create the missing folder on its own.
        if (!flag)
            QVERIFY(!QFileInfo::exists(path("missing")));
    }

    void lockedSaveReplacesAndRelocks()
    {
        // A longer document on disk is replaced by a shorter one with no remains, and the
        // lock now holds the new file.
        const QString file = path("locked.transform");
        // Long enough that the next, much shorter save would leave x characters behind if it wrote
        // over the old text without cutting it off.
        addInput(1, QString(5000, QChar('x')));
        QString error;
        QVERIFY(saveDocument(nullptr, m_scene, file, QString(), false, BatchSettings(), error));
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadGroup);
        DocumentLock lock;
        QVERIFY2(lock.acquire(file, &error), qPrintable(error));
        DocumentLock other;
        // The second lock is in the same process and is refused all the same, so the test needs no
        // second program to play the other instance.
        QVERIFY(!other.acquire(file, &error));
        QCOMPARE(error, QStringLiteral("The file is in use by another instance."));

        m_scene->deleteAllItems();
        addInput(2, "short");
        // With a lock given, the text goes to the locked file and not to the path passed in, so no
        // elsewhere.transform may appear.
        QVERIFY(saveDocument(&lock, m_scene, path("elsewhere.transform"), QString(), false,
                             BatchSettings(), error));
        QVERIFY(!QFileInfo::exists(path("elsewhere.transform")));
        const QByteArray text = contents(file);
        // Remains of the longer document would follow the closing tag, so the end of the text is
        // checked as well as the missing x characters.
        QVERIFY(text.endsWith("</root>\n"));
        QVERIFY(!text.contains("xxxx"));
        // The path given becomes the stored document path.
        QVERIFY(text.contains("elsewhere.transform"));
        // An existing document keeps its permissions.
        QVERIFY(QFile::permissions(file) & QFileDevice::ReadGroup);
        QVERIFY(lock.isValid());
        // The save has put a new file under the same name. That a second lock is still refused
        // shows that the lock has moved on to it.
        QVERIFY(!other.acquire(file, &error));
        lock.release();
        QVERIFY(other.acquire(file, &error));
    }

    void lockFailures()
    {
        DocumentLock lock;
        QString error;
        // Taking a lock must not create the file it is asked for.
        QVERIFY(!lock.acquire(path("absent.transform"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo::exists(path("absent.transform")));
        const QString readOnly = writeFile("readonly.transform", "x");
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
        // Root may write despite the permission bits, so the refusal can be expected only from
        // other users.
        if (::geteuid() != 0)
            QVERIFY(!lock.acquire(readOnly, &error));
        // By now no attempt has succeeded, so there is no lock to renew and the call has to report
        // failure.
        QVERIFY(!lock.renew());
    }
};

QTEST_MAIN(TstDocumentFile)
#include "tst_documentfile.moc"
