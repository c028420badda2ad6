// An output set to "Multiple files": rows grouped by the path in a column, one file per
// target, the confirmation text, relative paths, the warning limit, and targets that are
// refused or fail.

#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testfiles.h"

#include "app/windowhooks.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "graph/runstate.h"
#include "input/xl/xlbook.h"
#include "input/xl/xlsheet.h"
#include "output/outputnode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <utility>

// Not file-local: the test class below holds one, and a class in a unity batch may not hold
// a member of a type of no linkage.
class MultiFileOutputWindow : public WindowHooks
{
public:
    // Empty stands for a document that was not saved. Relative targets are resolved against the
    // folder of this path, so a test sets it before runAll().
    QString path;
    bool isAutoRunChecked() const override { return false; }
    QString documentPath() const override { return path; }
    void clearAllItemData() override {}
    bool saveAutoRecoveryFile() override { return false; }
    QWidget *dialogParent() override { return nullptr; }
};

// Each test builds a two-node graph with setUp(), adjusts the output or the input data, and runs
// it with runAll(). The results are read from the node's status, info and warnings and from the
// files in the scratch folder. Confirmation questions go to a hook that records them, so no dialog
// has to be answered.
class TstMultiFileOutput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void groupsRowsByTarget();
    void sheetsAreTargets();
    void codesKeepTheirColumnTextInEveryWorkbook();
    void relativePaths();
    void newModeWithEveryTargetExisting();
    void cancel();
    void emptyCellsHitTheWarningLimit();
    void blockedExtensionWarnedOnce();
    void droppedRowsFailTheItem_data();
    void droppedRowsFailTheItem();
    void refusedAndFailingTargets();
    void stopEndsAtTheTargetItCameIn_data();
    void stopEndsAtTheTargetItCameIn();

private:
    // An input holding path,value rows (cells as given) into a CSV multi-file output.
    OutputNode *setUp(const QStringList &paths, int fileType = FormatDelimited);
    QString file(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<ScratchSettings> m_settings;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SceneFixture> m_scene;
    // Set anew by setUp(), so a test may use it only after that call, for example to replace the
    // rows.
    StubItem *m_input = nullptr;
    MultiFileOutputWindow m_window;
    // One entry per question asked, so its size also shows whether the user was asked at all.
    QStringList m_confirmTexts;
};

void TstMultiFileOutput::init()
{
    m_settings = std::make_unique<ScratchSettings>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_scene = std::make_unique<SceneFixture>();
    // The window is a plain member that outlives a single test, so a path set by the test before
    // must be cleared here.
    m_window.path.clear();
    setWindowHooks(&m_window);
    m_confirmTexts.clear();
    // The hook's result decides whether the write goes on: true accepts, false cancels. A test
    // that wants another answer installs its own hook after this one.
    OutputNode::setMultiFileConfirmHook([this](const QString &text) {
        m_confirmTexts.append(text);
        return true;
    });
}

void TstMultiFileOutput::cleanup()
{
    // The hook is static and its lambda holds this, so it has to be taken out before the test
    // object goes. The window hooks hold a pointer to a member for the same reason.
    OutputNode::setMultiFileConfirmHook({});
    setWindowHooks(nullptr);
    // The fixtures are released in the reverse of the order init() made them: the scene goes while
    // its folder and settings still exist.
    m_scene.reset();
    m_dir.reset();
    m_settings.reset();
}

OutputNode *TstMultiFileOutput::setUp(const QStringList &paths, int fileType)
{
    // The second cell is the row's number counted from 1, so the values in a written file tell
    // which rows reached it.
    QList<QStringList> rows;
    for (int i = 0; i < paths.size(); ++i)
        rows.append({paths.at(i), QString::number(i + 1)});
    m_input = m_scene->add(new StubItem(QStringLiteral("in"), true));
    m_input->setData({QStringLiteral("path"), QStringLiteral("v")}, rows);
    auto *output = m_scene->add(new OutputNode(fileType, QString(), QString(), QString()), 300);
    output->setSingleOrMulti(MultipleFiles);
    // Column 0 names the target of each row, which leaves v as the one column in the files.
    output->setFilesColumn(m_input->ref(0));
    // Fixed line endings and no byte order mark let the tests compare whole files byte by byte on
    // any platform.
    output->setLineEndings(LineEndingUnix);
    output->setByteOrderMark(false);
    m_scene->link(m_input, output);
    return output;
}

void TstMultiFileOutput::groupsRowsByTarget()
{
    // Rows 1 and 3 share a target though row 2 lies between them: A.csv gets 1 and 3 in input
    // order, B.csv gets 2.
    OutputNode *output = setUp({file("A.csv"), file("B.csv"), file("A.csv")});
    m_scene->runAll();
    QCOMPARE(output->status(), int(StatusDone));
    QCOMPARE(fileBytes(file("A.csv")), QByteArray("v\n1\n3\n"));
    QCOMPARE(fileBytes(file("B.csv")), QByteArray("v\n2\n"));
    QVERIFY(output->info().contains(QStringLiteral("2 file(s) written")));
    QCOMPARE(output->writtenFiles().size(), 2);
    // One question covers all targets; it is not asked per file.
    QCOMPARE(m_confirmTexts.size(), 1);
    QCOMPARE(m_confirmTexts.first(),
             QStringLiteral("2 new file(s) to be created:\n%1\n%2\n\n2 file(s) will be written")
                 .arg(file("A.csv"), file("B.csv")));
}

void TstMultiFileOutput::sheetsAreTargets()
{
    // Two sheets of one workbook are two targets; both end up in the workbook.
    OutputNode *output = setUp({file("w.xlsx") + "[S2]", file("w.xlsx") + "[S1]"}, FormatExcelXlsx);
    m_scene->runAll();
    QCOMPARE(m_confirmTexts.size(), 1);
    // The rows name S2 first but the question lists S1 first, so the list does not follow row
    // order. The single argument fills both places of %1.
    QCOMPARE(m_confirmTexts.first(),
             QStringLiteral("2 new file(s)/sheets(s) to be created:\n%1[S1]\n%1[S2]\n\n"
                            "2 file(s)/sheets(s) will be written")
                 .arg(file("w.xlsx")));
    QCOMPARE(output->status(), int(StatusDone));
    // The count is of targets, so two sheets in one workbook give 2.
    QVERIFY(output->info().contains(QStringLiteral("2 file(s) written")));
}

// The Excel formats are chosen once for the whole column: a code in the rows of one workbook
// keeps the column Text in every workbook of the write.
void TstMultiFileOutput::codesKeepTheirColumnTextInEveryWorkbook()
{
    OutputNode *output = setUp({file("plain.xlsx"), file("codes.xlsx")}, FormatExcelXlsx);
    // Replaces the values 1 and 2 from setUp(), keeping the same targets. Only the second row
    // holds a code with leading zeros.
    m_input->setData(
        {QStringLiteral("path"), QStringLiteral("v")},
        {{file("plain.xlsx"), QStringLiteral("12")}, {file("codes.xlsx"), QStringLiteral("0012")}});
    m_scene->runAll();
    QCOMPARE(output->status(), int(StatusDone));
    // One line per workbook: plain.xlsx reports Text too, although its own value 12 would pass as
    // a number.
    QCOMPARE(output->info().filter(QStringLiteral("v: ")),
             (QStringList{QStringLiteral("v: Text"), QStringLiteral("v: Text")}));
    // The information lines name the columns of the workbooks: never the Files column, which
    // none holds.
    QVERIFY2(output->info().filter(QStringLiteral("path: ")).isEmpty(),
             qPrintable(output->info().join('|')));
    for (const auto &[name, text] : {std::pair<QString, QString>{"plain.xlsx", "12"},
                                     std::pair<QString, QString>{"codes.xlsx", "0012"}}) {
        XlBook book(XlBook::Xlsx);
        QVERIFY2(book.load(file(name)), qPrintable(book.errorMessage()));
        const XlSheet *sheet = book.getSheet(0);
        QVERIFY(sheet);
        // Row 0 is the header, so the value is in row 1. It is in column 0 because the path column
        // is left out of the workbook.
        QCOMPARE(sheet->cellType(1, 0), XlCellString);
        QCOMPARE(sheet->readStr(1, 0), text);
    }
}

void TstMultiFileOutput::relativePaths()
{
    OutputNode *output = setUp({QStringLiteral("rel.csv")});
    m_scene->runAll();
    // With no document path there is no folder to start from, so the only row is dropped and the
    // item ends in Error.
    QVERIFY(output->warnings().contains(
        QStringLiteral("Relative file path for 'rel.csv' at row 1, but .transform not saved "
                       "for it to be relative to.")));
    QVERIFY(!QFile::exists(file("rel.csv")));
    QCOMPARE(output->status(), int(StatusError));

    // The document itself is not created; its path alone is enough to place rel.csv in the scratch
    // folder.
    m_window.path = file("doc.transform");
    // The first run left the node in Error, so it is set back to be done before the second run.
    output->setStatus(StatusToDo, false);
    m_scene->runAll();
    QCOMPARE(output->status(), int(StatusDone));
    QCOMPARE(fileBytes(file("rel.csv")), QByteArray("v\n1\n"));
}

void TstMultiFileOutput::newModeWithEveryTargetExisting()
{
    QVERIFY(writeFileBytes(file("A.csv"), "old"));
    OutputNode *output = setUp({file("A.csv")});
    // In this mode an existing file is not a target to write. With A.csv the only one, nothing is
    // left to confirm, and writing no file counts as an error.
    output->setWriteMode(WriteNew);
    m_scene->runAll();
    QVERIFY(m_confirmTexts.isEmpty());
    QVERIFY(output->warnings().contains(QStringLiteral("0 files written")));
    QCOMPARE(output->status(), int(StatusError));
    QCOMPARE(fileBytes(file("A.csv")), QByteArray("old"));
}

void TstMultiFileOutput::cancel()
{
    QVERIFY(writeFileBytes(file("A.csv"), "old"));
    // Takes the place of the accepting hook from init(), still recording the text but answering
    // no.
    OutputNode::setMultiFileConfirmHook([this](const QString &text) {
        m_confirmTexts.append(text);
        return false;
    });
    OutputNode *output = setUp({file("A.csv"), file("B.csv")});
    m_scene->runAll();
    // A.csv exists and B.csv does not, so the question has a section for each kind and one total.
    // value(0) gives an empty string if nothing was asked, which makes the comparison fail rather
    // than the access.
    QCOMPARE(m_confirmTexts.value(0),
             QStringLiteral("1 existing file(s) to be overwritten:\n%1\n\n"
                            "1 new file(s) to be created:\n%2\n\n2 file(s) will be written")
                 .arg(file("A.csv"), file("B.csv")));
    QVERIFY(output->warnings().contains(QStringLiteral("Output cancelled by user")));
    QVERIFY(output->warnings().contains(QStringLiteral("0 files written")));
    QCOMPARE(output->status(), int(StatusError));
    QCOMPARE(fileBytes(file("A.csv")), QByteArray("old"));
    // Cancelling holds for the whole output: the new file is not created either.
    QVERIFY(!QFile::exists(file("B.csv")));
}

void TstMultiFileOutput::emptyCellsHitTheWarningLimit()
{
    QStringList paths;
    // Row 1 has a folder but no file name, and the other 1499 rows are empty, so every row earns a
    // warning.
    for (int i = 0; i < 1500; ++i)
        paths.append(i == 0 ? QStringLiteral("dir/") : QString());
    OutputNode *output = setUp(paths);
    output->setConfirmMultiFile(false);
    m_scene->runAll();
    const QStringList warnings = output->warnings();
    QCOMPARE(warnings.first(), QStringLiteral("no file name for row 1"));
    // Index 999 is the 1000th warning, about row 1000. The remaining 500 rows are covered by the
    // one "...etc" entry, while the closing messages still follow after the limit.
    QCOMPARE(warnings.at(999), QStringLiteral("Empty value for row 1000"));
    QCOMPARE(warnings.at(1000), QStringLiteral("\n...etc"));
    QCOMPARE(warnings.at(1001), QStringLiteral("0 files written"));
    QCOMPARE(warnings.at(1002), QStringLiteral("1,500 row(s) not written to any file"));
    QCOMPARE(output->status(), int(StatusError));
}

void TstMultiFileOutput::blockedExtensionWarnedOnce()
{
    QStringList paths;
    for (int i = 0; i < 300; ++i)
        paths.append(file("x.exe"));
    paths.append(file("ok.csv"));
    OutputNode *output = setUp(paths);
    output->setConfirmMultiFile(false);
    m_scene->runAll();
    const QString warning =
        QStringLiteral("Extension for '%1' is blocked in 'Preferences>Output Extensions'.")
            .arg(file("x.exe"));
    // The warning belongs to the target, not the row: 300 rows with the same path give it once.
    QCOMPARE(output->warnings().count(warning), 1);
    QVERIFY(!QFile::exists(file("x.exe")));
    // The other rows are written, but rows that reached no file fail the item.
    QCOMPARE(fileBytes(file("ok.csv")), QByteArray("v\n301\n"));
    // The closing count, in contrast, goes by rows, and it comes after the other warnings.
    QCOMPARE(output->warnings().last(), QStringLiteral("300 row(s) not written to any file"));
    QCOMPARE(output->status(), int(StatusError));
}

void TstMultiFileOutput::droppedRowsFailTheItem_data()
{
    // The path is relative to the scratch folder; an empty one stands for an empty cell.
    QTest::addColumn<QString>("path");
    QTest::newRow("empty value") << "";
    QTest::newRow("missing folder") << "missing/a.csv";
    QTest::newRow("blocked extension") << "x.exe";
    // Windows drops trailing dots and blanks from a file name, so this name would end up as x.exe
    // there. The extension has to be judged without them, and in the next row without regard to
    // case.
    QTest::newRow("blocked extension, trailing dot") << "x.exe.";
    QTest::newRow("blocked extension, trailing dots and blanks") << "x.EXE. .";
}

void TstMultiFileOutput::droppedRowsFailTheItem()
{
    QFETCH(QString, path);
    // An empty value must stay empty, since file() would turn it into the path of the folder.
    const QString target = path.isEmpty() ? QString() : file(path);
    OutputNode *output = setUp({file("ok.csv"), target});
    output->setConfirmMultiFile(false);
    m_scene->runAll();
    QCOMPARE(fileBytes(file("ok.csv")), QByteArray("v\n1\n"));
    // An empty target has no name to look for, so the test checks instead that ok.csv is the only
    // file in the folder.
    QVERIFY(!target.isEmpty() || QDir(m_dir->path()).entryList(QDir::Files).size() == 1);
    if (!target.isEmpty())
        QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(output->warnings().last(), QStringLiteral("1 row(s) not written to any file"));
    QCOMPARE(output->status(), int(StatusError));
}

void TstMultiFileOutput::refusedAndFailingTargets()
{
    // The open document, the file an input reads and a folder are never written; the other
    // target still is, and the item ends in Error.
    m_window.path = file("doc.transform");
    // Real files with known contents let the test show afterwards that their bytes did not change.
    QVERIFY(writeFileBytes(m_window.path, "<doc/>"));
    QVERIFY(writeFileBytes(file("source.csv"), "a\n1\n"));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder.csv")));
    // The first target is relative and the open document's path is absolute, so the two match only
    // once the target has been resolved.
    OutputNode *output = setUp({QStringLiteral("doc.transform"), file("source.csv"),
                                file("folder.csv"), file("good.csv")});
    // This input is not linked to the output. Being in the scene with source.csv as its file is
    // enough to protect that file.
    auto *reader =
        m_scene->add(new StubItem(file("source.csv"), QStringLiteral("src"), Dataset()), 0, 300);
    Q_UNUSED(reader);
    output->setConfirmMultiFile(false);
    m_scene->runAll();
    const QStringList warnings = output->warnings();
    QVERIFY2(
        warnings.contains(
            QStringLiteral("'%1' at row 1 is the open document: not written").arg(m_window.path)),
        qPrintable(warnings.join(" | ")));
    QVERIFY(warnings.contains(QStringLiteral("'%1' at row 2 is a file an input reads: not written")
                                  .arg(file("source.csv"))));
    QVERIFY(
        warnings.contains(QStringLiteral("'%1' is not a regular file").arg(file("folder.csv"))));
    QCOMPARE(fileBytes(m_window.path), QByteArray("<doc/>"));
    QCOMPARE(fileBytes(file("source.csv")), QByteArray("a\n1\n"));
    // The good target was row 4, hence the value 4; the three refusals before it did not stop the
    // write.
    QCOMPARE(fileBytes(file("good.csv")), QByteArray("v\n4\n"));
    QVERIFY(output->info().contains(QStringLiteral("1 file(s) written")));
    // A written file does not outweigh the refused ones.
    QCOMPARE(output->status(), int(StatusError));
}

void TstMultiFileOutput::stopEndsAtTheTargetItCameIn_data()
{
    // Both formats must react to a stop in the same way, so the one test runs for each.
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QString>("extension");
    QTest::newRow("csv") << int(FormatDelimited) << QStringLiteral("csv");
    QTest::newRow("xlsx") << int(FormatExcelXlsx) << QStringLiteral("xlsx");
}

// Stop pressed while the first target is written leaves every target as it was and the
// later ones are not begun: one stop, one message.
void TstMultiFileOutput::stopEndsAtTheTargetItCameIn()
{
    QFETCH(int, fileType);
    QFETCH(QString, extension);
    QStringList paths;
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        // The rows of a target lie together, 1500 for each, in the order A, B, C.
        for (int i = 0; i < 1500; ++i)
            paths << file(name + "." + extension);
    }
    OutputNode *output = setUp(paths, fileType);
    output->setConfirmMultiFile(false);
    // Asks for the stop from inside the run, at a progress signal below 1.0. The first such signal
    // has to come while A is being written, because the expected message names A.
    connect(output, &Node::processed, this, [](Node *, double fraction) {
        if (fraction < 1.0)
            stopRequested = true;
    });
    m_scene->runAll();
    // The flag is global and would stop the next run as well. It is reset before the checks, since
    // a failing check returns from the function at once.
    stopRequested = false;
    QCOMPARE(output->status(), int(StatusError));
    const QStringList stops = output->warnings().filter(QStringLiteral("Stopped"));
    // Comparing the whole list also proves that B and C added no stop message of their own.
    QCOMPARE(
        stops,
        QStringList{QStringLiteral("Stopped: '%1' left as it was").arg(file("A." + extension))});
    QVERIFY(output->warnings().contains(QStringLiteral("0 files written")));
    // The folder holds no files at all, so the interrupted A left no partial file behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
}

QTEST_MAIN(TstMultiFileOutput)
#include "tst_multifileoutput.moc"
