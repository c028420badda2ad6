// Opening, saving and starting documents from the main window, with their failure paths:
// the lock follows the document only when a load or save succeeded.

#include "mainwindow/documentcontroller.h"
#include "mainwindow/mainwindow.h"

#include "support/storedoptionsdocument.h"

#include "app/application.h"
#include "app/settings.h"
#include "data/enumerationsio.h"
#include "data/enumerationsui.h"
#include "document/autorecovery.h"
#include "document/documentwriter.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "input/inputnode.h"
#include "mainwindow/disableautorundialog.h"
#include "output/outputnode.h"
#include "transforms/registry.h"

#include "support/testfiles.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>

namespace
{

// Filled by collectMessage and emptied by init() before a test or data row starts. A test whose
// setup may itself report something clears it again just before the step it wants to count.
QStringList s_openSaveMessages;

// Installed by initTestCase as the window's message handler, so a message ends up in the list
// instead of in a box that would wait for a click. It has no object to work on, which is why the
// list lives at namespace level.
void collectMessage(const QString &text)
{
    s_openSaveMessages.append(text);
}

// Not emptied by init(): saveOverFileChangedOnDiskAsks, which installs the question handler,
// clears it itself after opening its document.
QStringList s_openSaveQuestions;
bool s_openSaveAnswer = true;

// Stands in for the user in yes/no questions. The text is noted first, so a test can check both
// how often it was asked and what was said; true means go on and replace.
bool answerOpenSaveQuestion(const QString &text)
{
    s_openSaveQuestions.append(text);
    return s_openSaveAnswer;
}

// A file that can't be opened gives a marker, not empty bytes, so a missing file can't pass for an
// empty one. In the "empty file" row of failedOpenKeepsPreviousDocument the expected content is
// empty; had the file vanished, the comparison would see "<unreadable>" and fail.
QByteArray savedBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Answers the next real message box as a user would, by Return or by a click on OK, and notes
// its text and whether Cancel was its default button.
class NextBoxAnswer
{
public:
    // Must be constructed before the call that raises the box. That call doesn't return until the
    // box is answered, but the box runs its own event loop, and the timer started here keeps
    // firing inside it every 10 ms until a visible message box is found.
    explicit NextBoxAnswer(bool pressReturn)
    {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this, pressReturn] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // Stopped before the answer is given, so one object answers one box. Text and default
            // button are read while the box is still open, because the answer closes it.
            m_poll.stop();
            asked = box->text();
            cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
            // The key goes to the box and not to a particular button, so the box itself decides
            // what Return means. The click below picks OK whatever the default is.
            if (pressReturn)
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->button(QMessageBox::Ok)->click();
        });
        m_poll.start();
    }

    // Stays empty when no box came up, so a check on the text also fails if the question was not
    // asked.
    QString asked;
    bool cancelIsDefault = false;

private:
    // A member, so the polling ends with this object; the lambda holds a bare this and must not
    // fire after it is gone.
    QTimer m_poll;
};

} // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around every test and every
// data row; a slot ending in _data supplies the rows for the slot of the same name. Most tests
// follow one path: writeDocument puts a small document in the temporary folder, a MainWindow opens
// it through its DocumentController, one action follows, and then window state (path, lock,
// modified mark) and file bytes are compared. Messages and questions reach the lists above through
// handlers.
class TestOpenSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void openTakesPathLockAndNotes();
    void documentLockedElsewhereOpensWithoutLock();
    void failedOpenKeepsPreviousDocument_data();
    void failedOpenKeepsPreviousDocument();
    void saveAsNames_data();
    void saveAsNames();
    void failedSaveAsChangesNothing_data();
    void failedSaveAsChangesNothing();
    void saveAsProposal_data();
    void saveAsProposal();
    void newClearsDocument();
    void openReplacesWindowContents();
    void saveNamesColumnsItLeavesOut_data();
    void saveNamesColumnsItLeavesOut();
    void autoRecoverySaveNeedsChanges();
    void autoRecoveryFileOpensUnlockedAndModified();
    void outputFilesList();
    void openAutoRunPolicy_data();
    void openAutoRunPolicy();
    void disableAutoRunDialog();
    void documentLocaleAppliedOnlyWhenItDiffers_data();
    void documentLocaleAppliedOnlyWhenItDiffers();
    void saveOverFileChangedOnDiskAsks_data();
    void saveOverFileChangedOnDiskAsks();
    void replaceQuestionReturnKeepsTheOtherVersion();
    void saveAsNameGainingTheExtensionAsksBeforeReplacing_data();
    void saveAsNameGainingTheExtensionAsksBeforeReplacing();

private:
    // A document with one input of the test's CSV file, notes and Auto run off.
    QString writeDocument(const QString &name, const QString &notes,
                          const QString &outputPath = QString());
    // Builds a name and creates nothing. It needs m_dir, which exists from init() to cleanup();
    // the _data slots run before init(), so they must hold plain names or a placeholder instead of
    // calling this.
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Replaced for each test and data row, so files left by one can't affect the next. Resetting
    // it deletes the folder with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Done once for the whole run. A test that removes the handler has to put it back, as
// documentLocaleAppliedOnlyWhenItDiffers does, or later tests would face real boxes.
void TestOpenSave::initTestCase()
{
    MainWindow::setDocumentMessageHandler(collectMessage);
}

// Settings are cleared too, since a test may store one: openAutoRunPolicy sets a policy that would
// otherwise decide how the next document opens. The CSV written here has a header and one row, and
// is the input of the documents from writeDocument.
void TestOpenSave::init()
{
    settings()->clear();
    s_openSaveMessages.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QFile csv(path(QStringLiteral("in.csv")));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write("a,b\n1,2\n");
}

// Runs after the test function has returned, so the windows, which are locals of the tests, are
// already destroyed when their folder is deleted.
void TestOpenSave::cleanup()
{
    m_dir.reset();
}

// Returns the full path of the written file, or an empty string if it can't be created. The file
// is closed when the local QFile goes out of scope, so its content is complete by the time the
// caller opens it.
QString TestOpenSave::writeDocument(const QString &name, const QString &notes,
                                    const QString &outputPath)
{
    // With an output, Auto run is stored on and the input feeds the output.
    const QString output =
        outputPath.isEmpty()
            ? QStringLiteral("<outputs/>")
            : QStringLiteral("<outputs><output id=\"2\" path=\"%1\" file_type=\"0\" "
                             "alias=\"out\" delimiter=\"1\"/></outputs>")
                  .arg(QString::fromLatin1(QUrl::toPercentEncoding(outputPath)));
    // The ids must match the elements: 1 is the input written below and 2 the output above.
    const QString connections =
        outputPath.isEmpty()
            ? QStringLiteral("<connections/>")
            : QStringLiteral("<connections><connection start_id=\"1\" end_id=\"2\"/>"
                             "</connections>");
    const QString file = path(name);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    // All five values go in with a single arg() call, which replaces the markers in one pass. The
    // encoded paths contain percent sequences themselves: "/tmp" becomes "%2Ftmp", and with
    // chained arg() calls its "%2" would be taken for a marker and overwritten. The encoding also
    // keeps quotes and ampersands from breaking the XML attributes.
    out.write(QStringLiteral("<!DOCTYPE Quarrow>\n<root>\n<meta><version value=\"86\"/>"
                             "<notes value=\"%1\"/><auto_run_on value=\"%3\"/></meta>\n"
                             "<inputs><input medium=\"0\" id=\"1\" path=\"%2\" file_type=\"0\" "
                             "alias=\"in\" delimiter=\"1\"/></inputs>\n"
                             "<transforms/>%4<charts/><notes/>%5\n"
                             "</root>\n")
                  .arg(QString::fromLatin1(QUrl::toPercentEncoding(notes)),
                       QString::fromLatin1(QUrl::toPercentEncoding(path("in.csv"))),
                       outputPath.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"), output,
                       connections)
                  .toUtf8());
    return file;
}

// The two paths are compared in different forms: documentPath() uses native separators, while
// lockedDocumentPath() gives the path as it was passed in. On a platform where the two differ,
// mixing them up would fail.
void TestOpenSave::openTakesPathLockAndNotes()
{
    const QString document = writeDocument(QStringLiteral("a.transform"), QStringLiteral("hi"));
    MainWindow window(QStringList{QStringLiteral("quarrow")});
    QVERIFY(window.documentController()->openDocument(document));
    QCOMPARE(window.documentPath(), QDir::toNativeSeparators(document));
    QCOMPARE(window.documentController()->lockedDocumentPath(), document);
    QCOMPARE(window.documentController()->documentNotes(), QStringLiteral("hi"));
    QCOMPARE(window.scene()->nodesOfType(InputItemType, false).size(), 1);
    QVERIFY(!window.isWindowModified());
    QVERIFY(s_openSaveMessages.isEmpty());

    // A plain save writes the same file through the lock.
    QVERIFY(window.documentController()->saveOrSaveAs());
    QVERIFY(savedBytes(document).contains("in.csv"));
    QCOMPARE(window.documentController()->lockedDocumentPath(), document);
}

void TestOpenSave::documentLockedElsewhereOpensWithoutLock()
{
    const QString document = writeDocument(QStringLiteral("a.transform"), QString());
    // A second lock held by the test itself plays the other window. It has to be taken before the
    // window opens the document.
    DocumentLock other;
    QVERIFY(other.acquire(document));
    MainWindow window(QStringList{QStringLiteral("quarrow")});
    QVERIFY(window.documentController()->openDocument(document));
    QCOMPARE(window.documentPath(), QDir::toNativeSeparators(document));
    QVERIFY(window.documentController()->lockedDocumentPath().isEmpty());
    // Read-only: a plain save does not overwrite what the other window holds.
    const QByteArray before = savedBytes(document);
    // Drops whatever the open reported, so that the count of one below belongs to the refused save
    // alone.
    s_openSaveMessages.clear();
    window.setWindowModified(true);
    QVERIFY(!window.documentController()->saveOrSaveAs());
    QCOMPARE(savedBytes(document), before);
    QCOMPARE(s_openSaveMessages.size(), 1);
    QVERIFY(s_openSaveMessages.first().contains(QStringLiteral("Save as")));

    // Opening it again once it is free takes the lock.
    other.release();
    // The same window opens the same path a second time; reopening is what gains the lock, as
    // nothing is checked between the release and this call.
    QVERIFY(window.documentController()->openDocument(document));
    QCOMPARE(window.documentController()->lockedDocumentPath(), document);
}

// With create false the file is not written and content goes unused; the test then also expects
// that the path still does not exist afterwards. The error column is a part of the message, not
// the whole text.
void TestOpenSave::failedOpenKeepsPreviousDocument_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty file") << QByteArray() << true << QStringLiteral("is empty (size=0)");
    QTest::newRow("not xml") << QByteArray("plain words\n") << true
                             << QStringLiteral("Format error");
    QTest::newRow("other document type") << QByteArray("<!DOCTYPE Other><root/>") << true
                                         << QStringLiteral("Incorrect document type.");
    QTest::newRow("missing file") << QByteArray() << false << QStringLiteral("Can't open file");
}

// A good document is opened first, so there is something to lose. After the failed open its path,
// lock, notes, single input and unmodified state must all be as before, which means a bad file has
// to be rejected before the window is emptied.
void TestOpenSave::failedOpenKeepsPreviousDocument()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, create);
    QFETCH(QString, error);

    const QString good = writeDocument(QStringLiteral("good.transform"), QStringLiteral("kept"));
    const QString bad = path(QStringLiteral("bad.transform"));
    // The block closes the file before the window reads it; otherwise the content could still sit
    // in the QFile buffer and each row would look like an empty file.
    if (create) {
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    MainWindow window(QStringList{QStringLiteral("quarrow")});
    QVERIFY(window.documentController()->openDocument(good));
    QVERIFY(!window.isWindowModified());
    s_openSaveMessages.clear();

    QVERIFY(!window.documentController()->openDocument(bad));
    QVERIFY(!window.isWindowModified());
    QCOMPARE(s_openSaveMessages.size(), 1);
    QVERIFY2(s_openSaveMessages.first().contains(error), qPrintable(s_openSaveMessages.first()));
    QCOMPARE(window.documentPath(), QDir::toNativeSeparators(good));
    QCOMPARE(window.documentController()->lockedDocumentPath(), good);
    QCOMPARE(window.documentController()->documentNotes(), QStringLiteral("kept"));
    QCOMPARE(window.scene()->nodesOfType(InputItemType, false).size(), 1);
    // Opening a missing path creates nothing.
    QCOMPARE(QFile::exists(bad), create);

    // Saving the previous document afterwards writes its own file, never the failed one.
    QVERIFY(window.documentController()->saveOrSaveAs());
    // In the "missing file" row there is nothing to compare, because the file was not created.
    if (create)
        QCOMPARE(savedBytes(bad), content);
    QVERIFY(savedBytes(good).contains("kept"));
}

// The extension is added when the name has none. A trailing dot counts as none and is not doubled:
// "report." becomes "report.transform", not "report..transform". A different extension the user
// typed is kept.
void TestOpenSave::saveAsNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension") << "report"
                                  << "report.transform";
    QTest::newRow("trailing dot") << "report."
                                  << "report.transform";
    QTest::newRow("other extension") << "report.txt"
                                     << "report.txt";
}

// After a save under a new name the window belongs to the new file: both the path and the lock
// move from first.transform to the saved name. The DOCTYPE check shows that a document was written
// there and not just an empty file created.
void TestOpenSave::saveAsNames()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    const QString first = writeDocument(QStringLiteral("first.transform"), QString());
    MainWindow window(QStringList{QStringLiteral("quarrow")});
    QVERIFY(window.documentController()->openDocument(first));

    QVERIFY(window.documentController()->saveAsPath(path(typed)));
    QCOMPARE(window.documentPath(), QDir::toNativeSeparators(path(saved)));
    QCOMPARE(window.documentController()->lockedDocumentPath(), path(saved));
    QVERIFY(savedBytes(path(saved)).contains("<!DOCTYPE Quarrow>"));
    QVERIFY(!window.isWindowModified());
    QVERIFY(s_openSaveMessages.isEmpty());
}

// "%1" stands for the temporary folder, whose name is not known until the test runs. An empty
// message means the text is not compared, and just the fact that one message appeared is checked.
void TestOpenSave::failedSaveAsChangesNothing_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing folder") << "nofolder/x.transform"
                                    << "Folder '%1/nofolder' does not exist.";
    QTest::newRow("target is a folder") << "taken.transform"
                                        << "";
}

void TestOpenSave::failedSaveAsChangesNothing()
{
    QFETCH(QString, target);
    QFETCH(QString, message);
    // A folder that bears the target's name, so the path exists but can't be written as a file. It
    // is made in both rows, which keeps the folder listings comparable.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("taken.transform")));
    const QString first = writeDocument(QStringLiteral("first.transform"), QStringLiteral("n"));
    MainWindow window(QStringList{QStringLiteral("quarrow")});
    QVERIFY(window.documentController()->openDocument(first));
    window.setWindowModified(true);
    // Taken after the document is open, so anything that opening puts beside it appears in both
    // listings. Hidden entries are included because a leftover temporary file could be one.
    const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden);

    QVERIFY(!window.documentController()->saveAsPath(path(target)));
    QCOMPARE(s_openSaveMessages.size(), 1);
    if (!message.isEmpty())
        QCOMPARE(s_openSaveMessages.first(), message.arg(m_dir->path()));
    QCOMPARE(window.documentPath(), QDir::toNativeSeparators(first));
    QCOMPARE(window.documentController()->lockedDocumentPath(), first);
    // The mark was set before the attempt and must survive it: the changes are still unsaved, and
    // a cleared mark would hide that.
    QVERIFY(window.isWindowModified());
    // No empty or temporary file is left behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden), before);
}

// The extension after the last dot is replaced unless it is already the document's own, compared
// without regard to case. A name without a dot is proposed as it is, and a dot in a folder name
// doesn't count, so "/d.x/flow" is not cut to "/d". An empty path gives a default name in the
// folder passed in.
void TestOpenSave::saveAsProposal_data()
{
    QTest::addColumn<QString>("documentPath");
    QTest::addColumn<QString>("proposal");
    QTest::newRow("other extension") << "/d/flow.xml"
                                     << "/d/flow.transform";
    QTest::newRow("upper-case extension") << "/d/flow.TRANSFORM"
                                          << "/d/flow.TRANSFORM";
    QTest::newRow("no dot") << "/d/flow"
                            << "/d/flow";
    QTest::newRow("dot in folder only") << "/d.x/flow"
                                        << "/d.x/flow";
    QTest::newRow("never saved") << ""
                                 << "/docs/MyTransform.transform";
}

// A static function working on text, so no window is needed and the paths need not exist. The
// "/docs/" folder shows up in the "never saved" row alone.
void TestOpenSave::saveAsProposal()
{
    QFETCH(QString, documentPath);
    QFETCH(QString, proposal);
    QCOMPARE(DocumentController::saveAsProposal(documentPath, QStringLiteral("/docs/")), proposal);
}

// The window is marked modified first, so the test also shows that the mark is gone after New.
// Path, lock, notes, nodes and batch rows are checked one by one because each could be left over
// from the old document independently.
void TestOpenSave::newClearsDocument()
{
    const QString document = writeDocument(QStringLiteral("a.transform"), QStringLiteral("old"));
    MainWindow window(QStringList{QStringLiteral("quarrow")});
    QVERIFY(window.documentController()->openDocument(document));
    window.setWindowModified(true);

    window.documentController()->onFileNewAction();
    QVERIFY(window.documentPath().isEmpty());
    QVERIFY(window.documentController()->lockedDocumentPath().isEmpty());
    QVERIFY(window.documentController()->documentNotes().isEmpty());
    QVERIFY(window.scene()->nodes(false).isEmpty());
    QVERIFY(window.documentController()->batchSettings().hasNoRows());
    QVERIFY(!window.isWindowModified());
}

void TestOpenSave::openReplacesWindowContents()
{
    const QString first = writeDocument(QStringLiteral("a.transform"), QString());
    const QString second = writeDocument(QStringLiteral("b.transform"), QString());
    MainWindow window(QStringList{QStringLiteral("quarrow")});
    QVERIFY(window.documentController()->openDocument(first));
    // Puts a line in the log so that the empty log below proves it was cleared, and not that it
    // had been empty from the start.
    window.logPane()->appendMessage(QStringLiteral("a line of the first document"));

    // The loader empties the window through its hook: one input, not two, and no old log.
    QVERIFY(window.documentController()->openDocument(second));
    QCOMPARE(window.scene()->nodesOfType(InputItemType, false).size(), 1);
    QVERIFY(window.logPane()->textEdit()->toPlainText().isEmpty());
    // Qt shows the modified mark where the title holds "[*]". A title set without this placeholder
    // would leave setWindowModified() with no visible effect.
    QVERIFY(window.windowTitle().contains(QStringLiteral("[*]")));
}

// The nested loops give 16 rows: auto run off and on, times two write modes, times four
// combinations of save or save as with anyway or cancelled. The mode is part of the row name, so a
// failure tells which combination broke.
void TestOpenSave::saveNamesColumnsItLeavesOut_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<bool>("saveAnyway");
    QTest::addColumn<bool>("autoRun");
    QTest::addColumn<int>("writeMode");
    for (bool autoRun : {false, true}) {
        for (int mode : {int(WriteOverwrite), int(WriteAppend)}) {
            const QString tail = QStringLiteral(", auto run %1, %2")
                                     .arg(autoRun ? "on" : "off", writeModeName(mode));
            QTest::newRow(qPrintable("save, anyway" + tail)) << false << true << autoRun << mode;
            QTest::newRow(qPrintable("save, cancelled" + tail))
                << false << false << autoRun << mode;
            QTest::newRow(qPrintable("save as, anyway" + tail)) << true << true << autoRun << mode;
            QTest::newRow(qPrintable("save as, cancelled" + tail))
                << true << false << autoRun << mode;
        }
    }
}

// The setup needs two runs. The first, with a, b and c in the file, lets the item find its
// columns; the second, after a is gone, leaves the option with a column that the data lacks. Then
// come the recovery copy, which must not ask, and the save, which must ask once.
void TestOpenSave::saveNamesColumnsItLeavesOut()
{
    // A Copy Cols of a and c, whose input file loses a (its place is b's now): a save names
    // the item, the option and the column before it writes, and writes only when told to.
    // The auto-recovery copy is written without asking. Whatever the answer, the save writes
    // the document and nothing else: no item runs, the output below is not written again
    // (an Append output does not grow), and the session keeps a, missing.
    QFETCH(bool, saveAs);
    QFETCH(bool, saveAnyway);
    QFETCH(bool, autoRun);
    QFETCH(int, writeMode);
    const QString outPath = path(QStringLiteral("out.csv"));
    // Overwrites the two-column file from init(), as this test needs a third column to copy. The
    // same QFile object is reopened later, so it has to be closed after each write.
    QFile csv(path(QStringLiteral("in.csv")));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write("a,b,c\n1,2,3\n");
    csv.close();
    const QString document = path(QStringLiteral("copy.transform"));
    QFile out(document);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The chain is input 1, transform 3, output 4, and the last two ids are looked up below. The
    // value "1^3" picks the first and third columns, a and c. The write mode of the row goes into
    // enable_output.
    out.write(QStringLiteral("<!DOCTYPE Quarrow>\n<root>\n<meta><version value=\"86\"/>"
                             "<auto_run_on value=\"0\"/></meta>\n<inputs><input medium=\"0\" "
                             "id=\"1\" header=\"1\" path=\"%1\" file_type=\"0\" alias=\"in\" "
                             "delimiter=\"1\"/></inputs>\n<transforms><transform id=\"3\" "
                             "name=\"Copy\" pos_v12=\"300&#31;0\"><parameters><parameter "
                             "name=\"Columns\" type=\"1\" value=\"1^3\"/></parameters>"
                             "</transform></transforms><outputs><output id=\"4\" "
                             "path=\"%2\" file_type=\"0\" alias=\"out\" delimiter=\"1\" "
                             "enable_output=\"%3\" pos_v12=\"600&#31;0\"/></outputs>"
                             "<charts/><notes/><connections><connection start_id=\"1\" "
                             "end_id=\"3\"/><connection start_id=\"3\" end_id=\"4\"/>"
                             "</connections>\n</root>\n")
                  .arg(QString::fromLatin1(QUrl::toPercentEncoding(path("in.csv"))),
                       QString::fromLatin1(QUrl::toPercentEncoding(outPath)),
                       QString::number(writeMode))
                  .toUtf8());
    out.close();
    MainWindow window(QStringList{QStringLiteral("quarrow")});
    QVERIFY(window.documentController()->openDocument(document));
    window.scene()->run(RunEverything, true);
    // Truncating matters: the new text is shorter than the old, and the old tail would otherwise
    // remain as extra data. Now b is the first column and c the second.
    QVERIFY(csv.open(QIODevice::WriteOnly | QIODevice::Truncate));
    csv.write("b,c\n2,3\n");
    csv.close();
    // The items are already done from the first run, so the input is set back to be read again;
    // otherwise the changed file could go unnoticed.
    for (Node *item : window.scene()->nodesOfType(InputItemType, false))
        item->setStatus(StatusToDo, true);
    window.scene()->run(RunEverything, true);
    // Looked up by object name, so renaming the action breaks this test; the check below stops it
    // there instead of using a null pointer.
    auto *autoRunAction = window.findChild<QAction *>(QStringLiteral("m_runAutoAction"));
    QVERIFY(autoRunAction);
    // Switched after both explicit runs. If the events it posts were left in the queue, they would
    // be handled after the save and look like a run that the save had caused.
    autoRunAction->setChecked(autoRun);
    // What the toggle posts is handled now (no clock involved).
    QCoreApplication::processEvents();
    // Needed for the recovery copy below, which is written for a modified window and skipped for
    // an unchanged one.
    window.setWindowModified(true);
    Node *copy = window.scene()->nodeById(3);
    Node *output = window.scene()->nodeById(4);
    QCOMPARE(copy->status(), int(StatusDone));
    QCOMPARE(output->status(), int(StatusDone));
    // The reference for the comparison after the save. In an Append row even one further write of
    // identical rows would lengthen the file and show up here.
    const QByteArray written = fileBytes(outPath);
    QVERIFY(!written.isEmpty());

    // The recovery copy asks nothing: a question here would be counted.
    int asked = 0;
    QString question;
    QTimer answer;
    answer.setInterval(5);
    // Keeps answering until the test ends, so a box from any later step is handled instead of
    // blocking, and one raised before the count is checked is included in it. It chooses Save when
    // the row says so and the box has a text, and Cancel otherwise.
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        ++asked;
        question = box->text();
        box->button(saveAnyway && !question.isEmpty() ? QMessageBox::Save : QMessageBox::Cancel)
            ->click();
    });
    answer.start();
    // Removed first so that the copy made next is a fresh one, and again afterwards so that none
    // is left behind for other tests.
    QFile::remove(autoRecoveryFilePath());
    QVERIFY(window.saveAutoRecoveryFile());
    QCOMPARE(asked, 0);
    QFile::remove(autoRecoveryFilePath());

    const QByteArray before = savedBytes(document);
    // Save as writes to another name and leaves the opened document alone; a plain save writes
    // over it. The rest of the test looks at the target.
    const QString target = saveAs ? path(QStringLiteral("other.transform")) : document;
    const bool saved = saveAs ? window.documentController()->saveAsPath(target)
                              : window.documentController()->saveOrSaveAs();
    // The return value follows the answer: a cancelled question counts as not saved.
    QCOMPARE(saved, saveAnyway);
    QCOMPARE(asked, 1);
    QVERIFY2(question.contains(QStringLiteral("'Copy Cols' (Id=3), option 'Columns': 'a'")),
             qPrintable(question));
    // Nothing ran, nothing was written but the document, whatever the answer: a run the save
    // had posted for later would have started with the posted events handled here.
    QCoreApplication::processEvents();
    QCOMPARE(copy->status(), int(StatusDone));
    QCOMPARE(output->status(), int(StatusDone));
    QCOMPARE(fileBytes(outPath), written);
    // The session keeps a as the option's (missing), as the question said.
    QCOMPARE(columnChoicesASaveLeavesOut(window.scene()).size(), 1);
    if (saveAnyway) {
        // Reads the option back from the saved file for the transform with id 3; in each pair the
        // first part is the option name and the second its stored value.
        const auto texts = documentOptionTexts(target, 3);
        QCOMPARE(texts.value(0).first, QStringLiteral("Columns"));
        // Only c is left in the file's choice, and it is stored by its present place: in "b,c" it
        // is column 2, although it was 3 when the document was opened.
        QCOMPARE(texts.value(0).second, QStringLiteral("2"));
        QVERIFY(!window.isWindowModified());
        // With a back in the file, the session copies a and c again.
        QVERIFY(csv.open(QIODevice::WriteOnly | QIODevice::Truncate));
        csv.write("a,b,c\n1,2,3\n");
        csv.close();
        for (Node *item : window.scene()->nodesOfType(InputItemType, false))
            item->setStatus(StatusToDo, true);
        window.scene()->run(RunEverything, true);
        QCOMPARE(copy->status(), int(StatusDone));
        // Three input columns plus two copies make 5. The copies come after a, b and c, so mid(3)
        // skips the values 1, 2, 3 and leaves "1" and "3", the copies of a and c. Had the session
        // dropped a at the save, there would be one copy fewer.
        QCOMPARE(copy->dataset()->columnCount(), 5);
        QCOMPARE(copy->dataset()->row(RowIndex(0)).mid(3), QStringList({"1", "3"}));
    } else {
        // After Cancel neither name may be touched: the opened file keeps its bytes, the other one
        // does not appear, and the window still counts as modified.
        QCOMPARE(savedBytes(document), before);
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("other.transform"))));
        QVERIFY(window.isWindowModified());
    }
}

// A false result here means that nothing was written, not that something failed. The file is
// removed first because its path lies outside the test's folder, and an old copy would make the
// check for its absence fail.
void TestOpenSave::autoRecoverySaveNeedsChanges()
{
    const QString document = writeDocument(QStringLiteral("a.transform"), QString());
    MainWindow window(QStringList{QStringLiteral("quarrow")});
    QVERIFY(window.documentController()->openDocument(document));
    QFile::remove(autoRecoveryFilePath());
    QVERIFY(!window.saveAutoRecoveryFile());
    QVERIFY(!QFileInfo::exists(autoRecoveryFilePath()));

    window.setWindowModified(true);
    QVERIFY(window.saveAutoRecoveryFile());
    QVERIFY(savedBytes(autoRecoveryFilePath()).contains("in.csv"));
    // Not written again within a second.
    QVERIFY(!window.saveAutoRecoveryFile());
    QFile::remove(autoRecoveryFilePath());
}

void TestOpenSave::autoRecoveryFileOpensUnlockedAndModified()
{
    const QString document = writeDocument(QStringLiteral("a.transform"), QString());
    const QString recovery = autoRecoveryFilePath();
    // QFile::copy refuses to overwrite, so a recovery file that is already there would make the
    // next line fail.
    QFile::remove(recovery);
    QVERIFY(QFile::copy(document, recovery));
    MainWindow window(QStringList{QStringLiteral("quarrow")});
    const bool opened = window.documentController()->openDocument(recovery);
    // Removed before the checks: a failing QVERIFY returns from the function at once and would
    // leave the file behind for the tests that follow.
    QFile::remove(recovery);
    QVERIFY(opened);
    QVERIFY(window.documentPath().isEmpty());
    QVERIFY(window.documentController()->lockedDocumentPath().isEmpty());
    QVERIFY(window.isWindowModified());
}

// There are 25 writing outputs and one disabled, with a limit of 20. That gives 20 file lines and
// one closing line for the other 5, so 21 in all. If the disabled output were counted, the last
// line would say 6.
void TestOpenSave::outputFilesList()
{
    GraphScene scene;
    for (int i = 0; i < 25; ++i) {
        // The number is padded to two digits, giving f00 to f24, so the line at index 19 has to be
        // f19 if the order of adding is kept.
        auto *output =
            new OutputNode(0, QStringLiteral("/out/f%1.csv").arg(i, 2, 10, QLatin1Char('0')),
                           QString(), QString());
        scene.addItem(output);
    }
    auto *disabled = new OutputNode(0, QStringLiteral("/out/off.csv"), QString(), QString());
    disabled->setWriteMode(WriteDisabled);
    scene.addItem(disabled);

    const QStringList lines = DocumentController::outputFilesList(&scene, 20);
    QCOMPARE(lines.size(), 21);
    QCOMPARE(lines.first(), QStringLiteral("/out/f00.csv (Overwrite)"));
    QCOMPARE(lines.at(19), QStringLiteral("/out/f19.csv (Overwrite)"));
    QCOMPARE(lines.last(), QStringLiteral("...+5 more"));
    QVERIFY(!lines.join('\n').contains(QStringLiteral("off.csv")));
}

// written tells whether the output file exists after the open, which shows if the document ran.
// Both disabling policies change the loaded document, so the window then counts as modified;
// leaving auto run on does not alter it.
void TestOpenSave::openAutoRunPolicy_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<bool>("autoRun");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("modified");
    QTest::newRow("leave on") << int(OpenAutoRunLeaveEnabled) << true << true << false;
    QTest::newRow("disable outputs") << int(OpenAutoRunDisableOutputs) << true << false << true;
    QTest::newRow("disable auto run") << int(OpenAutoRunDisableAutoRun) << false << false << true;
}

void TestOpenSave::openAutoRunPolicy()
{
    QFETCH(int, policy);
    QFETCH(bool, autoRun);
    QFETCH(bool, written);
    QFETCH(bool, modified);
    // Has to be stored before the document is opened, because the policy takes effect during the
    // open.
    settings()->setOpenAutoRun(policy);
    const QString output = path(QStringLiteral("out.csv"));
    // Passing an output path is what makes writeDocument store auto run on and connect the input
    // to the output. Without that, no row would have a run to allow or prevent.
    const QString document = writeDocument(QStringLiteral("a.transform"), QString(), output);
    MainWindow window(QStringList{QStringLiteral("quarrow")});
    QVERIFY(window.documentController()->openDocument(document));
    QCOMPARE(window.isAutoRunChecked(), autoRun);
    QCOMPARE(QFile::exists(output), written);
    QCOMPARE(window.isWindowModified(), modified);
}

// The file lines are passed in ready-made, in the form that outputFilesList produces, and the
// dialog joins them with line breaks. Nothing is read from disk, so the paths need not exist.
void TestOpenSave::disableAutoRunDialog()
{
    DisableAutoRunDlg dialog(
        nullptr, QStringLiteral("/d/doc.transform"),
        {QStringLiteral("/d/a.csv (Overwrite)"), QStringLiteral("/d/b.csv (Append)")});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Disable Auto Run"));
    QCOMPARE(dialog.messageText(),
             QStringLiteral("Output items in '/d/doc.transform' write to these file(s):\n\n"
                            "/d/a.csv (Overwrite)\n/d/b.csv (Append)\n\nDo you wish to disable "
                            "auto run (you can re-enable it any time)?\n\nYou can disable this "
                            "check in 'Preferences'."));
    QCOMPARE(dialog.disableButton()->text(), QStringLiteral("Disable auto run"));
    QCOMPARE(dialog.keepButton()->text(), QStringLiteral("Keep auto run enabled"));

    // Escape keeps Auto run on; the first button turns it off.
    QTimer::singleShot(0, &dialog, [&dialog]() { QTest::keyClick(&dialog, Qt::Key_Escape); });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    // exec() blocks, so the click has to be queued beforehand; a zero timer fires once the
    // dialog's own event loop is running. The same dialog object is run twice, and the earlier
    // rejection must not affect this result.
    QTimer::singleShot(0, &dialog, [&dialog]() { dialog.disableButton()->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
}

void TestOpenSave::documentLocaleAppliedOnlyWhenItDiffers_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expectedMessage");
    QTest::addRow("same name as the default") << QStringLiteral("C") << QString();
    QTest::addRow("another locale")
        << QStringLiteral("de_DE")
        << QStringLiteral("The locale has changed to German/Germany.\nYou can turn off this "
                          "warning in 'Preferences'.");
}

// A document's locale that names the locale in use changes nothing: no message, and the
// default keeps its number options (the system's "C" groups digits, QLocale("C") does not).
void TestOpenSave::documentLocaleAppliedOnlyWhenItDiffers()
{
    QFETCH(QString, stored);
    QFETCH(QString, expectedMessage);
    // A default-constructed QLocale copies the current default, which is kept here so it can be
    // restored after the open.
    const QLocale before;
    // QLocale::c() leaves out group separators; with the default options, 1234567 is written as
    // "1,234,567". If the open replaced this default by a plain QLocale("C"), the same number
    // would come out as "1234567", which is how the test notices a needless change.
    QLocale groupingC = QLocale::c();
    groupingC.setNumberOptions(QLocale::DefaultNumberOptions);
    QLocale::setDefault(groupingC);
    const QString grouped = QLocale().toString(1234567);

    const QString document = writeDocument(QStringLiteral("a.transform"), QString());
    QFile file(document);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // writeDocument has no parameter for a locale, so the element is inserted into the finished
    // file as text. The whole content is read before the file is reopened, since opening with
    // Truncate empties it.
    bytes.replace("<meta>", QStringLiteral("<meta><locale value=\"%1\"/>").arg(stored).toUtf8());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();

    MainWindow window(QStringList{QStringLiteral("quarrow")});
    // The message box only shows without the test's message handler; close whatever box the
    // open raises and keep its text.
    MainWindow::setDocumentMessageHandler(nullptr);
    QString shown;
    QTimer closer;
    closer.setInterval(10);
    // The open waits inside the box, so it is the timer that reads the text and closes it. If no
    // box appears, shown stays empty, which is what the row with the matching locale expects.
    connect(&closer, &QTimer::timeout, this, [&shown]() {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    closer.start();
    const bool opened = window.documentController()->openDocument(document);
    closer.stop();
    MainWindow::setDocumentMessageHandler(collectMessage);
    // Taken before the default is put back, as it would otherwise copy the restored locale. The
    // handler and the default are both restored ahead of the checks, because a failing check
    // returns and would leak them into later tests.
    const QLocale after;
    QLocale::setDefault(before);

    QVERIFY(opened);
    QCOMPARE(shown, expectedMessage);
    if (expectedMessage.isEmpty()) {
        QCOMPARE(after.toString(1234567), grouped);
        QVERIFY(!window.isWindowModified());
    } else {
        QCOMPARE(after.name(), stored);
    }
}

// Where no question is expected after a change, the answer is set to false. A question asked by
// mistake would then be refused and the save would fail, so the error shows in the result as well
// as in the count. A deleted file has no other version to lose, so it is simply written again.
void TestOpenSave::saveOverFileChangedOnDiskAsks_data()
{
    QTest::addColumn<QString>("change"); // what another program did to the file meanwhile
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::newRow("unchanged") << "none" << true << false;
    QTest::newRow("same bytes written again") << "same" << false << false;
    QTest::newRow("renamed over, replace") << "rename" << true << true;
    QTest::newRow("renamed over, cancel") << "rename" << false << true;
    QTest::newRow("rewritten in place, replace") << "rewrite" << true << true;
    QTest::newRow("rewritten in place, cancel") << "rewrite" << false << true;
    QTest::newRow("deleted") << "delete" << false << false;
}

// A plain save over the document's file that another program changed since it was opened or
// last saved asks first; cancelled, the other version stays and the window stays modified.
// Asked once: after the save the file is this document's again.
void TestOpenSave::saveOverFileChangedOnDiskAsks()
{
    QFETCH(QString, change);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    const QString document = writeDocument(QStringLiteral("a.transform"), QStringLiteral("hi"));
    MainWindow window(QStringList{QStringLiteral("quarrow")});
    QVERIFY(window.documentController()->openDocument(document));
    // Installed after the open, so the questions counted are those of the save.
    MainWindow::setQuestionAnswer(answerOpenSaveQuestion);
    s_openSaveQuestions.clear();
    s_openSaveAnswer = answer;
    const QByteArray opened = savedBytes(document);
    // What the other program is taken to have written: the same document with different notes, so
    // it is still well formed but differs in its bytes.
    QByteArray other = opened;
    other.replace("hi", "theirs");
    if (change == QLatin1String("same")) {
        // Removing and rewriting gives a new file with equal content. No question is expected, so
        // the decision has to rest on the content and not just on the file having been replaced.
        QVERIFY(QFile::remove(document));
        QVERIFY(writeFileBytes(document, opened));
        other = opened;
    } else if (change == QLatin1String("rename")) {
        const QString fresh = path(QStringLiteral("a.transform.new"));
        QVERIFY(writeFileBytes(fresh, other));
        // Calls the C function because QFile::rename refuses when the target exists, while this
        // case needs the new file to take the place of the old one under the same name.
        QVERIFY(::rename(QFile::encodeName(fresh).constData(),
                         QFile::encodeName(document).constData()) == 0);
    } else if (change == QLatin1String("rewrite")) {
        QFile file(document);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(other);
    } else if (change == QLatin1String("delete")) {
        QVERIFY(QFile::remove(document));
    } else {
        other = opened;
    }
    // Marks this window's version, so that the word "mine" in the file tells who wrote it last.
    window.scene()->inputNodes(false).first()->setComment(QStringLiteral("mine"));
    window.setWindowModified(true);

    const bool saved = window.documentController()->saveOrSaveAs();
    // Removed straight after the save, before any check can return early and leave the handler
    // installed for other tests.
    MainWindow::setQuestionAnswer(nullptr);
    QCOMPARE(s_openSaveQuestions.size(), asked ? 1 : 0);
    if (asked)
        QVERIFY(s_openSaveQuestions.first().contains(QDir::toNativeSeparators(document)));
    // The save goes through if nothing was asked or the answer was yes. For "renamed over, cancel"
    // asked is true and answer false, so replaced is false; for "deleted" asked is false, so it is
    // true despite the answer.
    const bool replaced = !asked || answer;
    QCOMPARE(saved, replaced);
    QCOMPARE(window.isWindowModified(), !replaced);
    QCOMPARE(savedBytes(document).contains("mine"), replaced);
    if (!replaced) {
        QCOMPARE(savedBytes(document), other);
        return;
    }
    // The file is this document's now: the next save asks nothing.
    window.setWindowModified(true);
    QVERIFY(window.documentController()->saveOrSaveAs());
    QCOMPARE(s_openSaveQuestions.size(), asked ? 1 : 0);
}

// The box itself: Return (a habitual Enter after Ctrl+S) answers Cancel, so the other
// program's version stays and the window stays modified.
void TestOpenSave::replaceQuestionReturnKeepsTheOtherVersion()
{
    const QString document = writeDocument(QStringLiteral("a.transform"), QStringLiteral("hi"));
    MainWindow window(QStringList{QStringLiteral("quarrow")});
    QVERIFY(window.documentController()->openDocument(document));
    QByteArray other = savedBytes(document);
    other.replace("hi", "theirs");
    QVERIFY(writeFileBytes(document, other));
    window.scene()->inputNodes(false).first()->setComment(QStringLiteral("mine"));
    window.setWindowModified(true);

    // Has to exist before the save starts, because the save waits inside the box until this object
    // answers it.
    NextBoxAnswer answer(true);
    const bool saved = window.documentController()->saveOrSaveAs();
    QVERIFY(answer.asked.contains(QStringLiteral("has been changed by another program")));
    QVERIFY(answer.cancelIsDefault);
    QVERIFY(!saved);
    QVERIFY(window.isWindowModified());
    QCOMPARE(savedBytes(document), other);
}

// Return and the Cancel button lead to the same outcome, so the file is kept; replacing it takes a
// deliberate OK.
void TestOpenSave::saveAsNameGainingTheExtensionAsksBeforeReplacing_data()
{
    QTest::addColumn<bool>("pressReturn");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("Return keeps the file") << true << false;
    QTest::newRow("OK replaces it") << false << true;
}

void TestOpenSave::saveAsNameGainingTheExtensionAsksBeforeReplacing()
{
    // "report" typed in the dialog, which asked about no such file: "report.transform" exists
    // and is only replaced when the user says so.
    QFETCH(bool, pressReturn);
    QFETCH(bool, replaced);
    const QString first = writeDocument(QStringLiteral("first.transform"), QStringLiteral("mine"));
    const QString existing = path(QStringLiteral("report.transform"));
    // Four plain bytes that are no document. If they are still there afterwards, the file was not
    // touched; any saved document would differ from them.
    QVERIFY(writeFileBytes(existing, "kept"));
    MainWindow window(QStringList{QStringLiteral("quarrow")});
    QVERIFY(window.documentController()->openDocument(first));

    NextBoxAnswer answer(pressReturn);
    const bool saved = window.documentController()->saveAsPath(path(QStringLiteral("report")));
    QCOMPARE(answer.asked, QStringLiteral("%1 already exists.\nDo you want to replace it?")
                               .arg(QDir::toNativeSeparators(existing)));
    QVERIFY(answer.cancelIsDefault);
    QCOMPARE(saved, replaced);
    QCOMPARE(savedBytes(existing) == "kept", !replaced);
    // The window moves to the new name only if the file was replaced; after a refusal it stays
    // with first.transform.
    QCOMPARE(window.documentPath(), QDir::toNativeSeparators(replaced ? existing : first));
}

// Written by hand because Application needs a folder and a transform catalog, which a main
// generated by Qt Test would not supply. The order matters: the ini file and the platform variable
// must be in place before the application object is built.
int main(int argc, char **argv)
{
    // Declared before app, so it is destroyed after it and the folder exists for as long as the
    // application may use it.
    QTemporaryDir appFolder;
    // An ini file beside the "program" keeps the test away from the user's settings.
    QFile ini(appFolder.filePath(QStringLiteral("quarrow.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.close();
    // Read when the application object is constructed, so setting it later would have no effect.
    // The offscreen platform lets windows and boxes work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv, appFolder.path());
    // Set before the tests run, as they load a document containing a transform, which is looked up
    // by its name.
    app.setTransformCatalog(makeTransformRegistry());
    TestOpenSave test;
    // The result is the number of failed tests, so the process exits with zero only if all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_opensave.moc"
