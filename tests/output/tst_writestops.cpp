// Command-line runs that are stopped by a signal, and runs that write one target at the same
// time, in child processes: a stopped run leaves its targets as they were and exits 1; two
// runs appending to one file, or adding sheets to one workbook, take turns.

#include "data/dataset.h"
#include "data/fileformat.h"
#include "input/excelworkbook.h"
#include "support/quarrowprocess.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{

struct OutputSpec {
    QString path;
    int writeMode = 1; // 1 Overwrite, 2 Append
    int fileType = FormatDelimited;
    QString sheet;
    int input = 0; // which input of the document feeds it
};

// The state letter of a process as /proc shows it (R running, T stopped, Z ended, ...); 0 when
// the process is gone.
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close > 0 && line.size() > close + 2 ? line.at(close + 2) : 0;
}

QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

class TstWriteStops : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void stopSignalLeavesTargetsAsTheyWere_data();
    void stopSignalLeavesTargetsAsTheyWere();
    void stopSignalPutsBackReplacedTargets_data();
    void stopSignalPutsBackReplacedTargets();
    void secondSignalEndsAtOnce();
    void secondSignalLeavesNoFilesOfTheRun();
    void concurrentAppendsDoNotInterleave();
    void concurrentSheetsAreAllKept();
    void concurrentNewWorkbooksKeepEverySheet();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // An input of `rows` rows "prefix,i" with the header "k,v".
    bool writeInput(const QString &name, const QString &prefix, int rows);
    // A document reading inputPath (alias "in") into the outputs, top to bottom.
    QString writeDocument(const QString &name, const QString &inputPath,
                          const QList<OutputSpec> &outputs);
    // The same with several inputs, top to bottom (run in that order); each output reads the
    // input its spec names.
    QString writeDocument(const QString &name, const QStringList &inputPaths,
                          const QList<OutputSpec> &outputs);
    // The names in the test's folder.
    QStringList names() const;
    // Waits until underWay() holds and then stops the process where it is (SIGSTOP), so that
    // the signals the test sends next reach a run that is still under way, however loaded the
    // machine; false when the run ended first. resume() lets it go on to receive them.
    bool freezeWhen(QProcess &process, const std::function<bool()> &underWay);
    static void resume(QProcess &process);
    // Calls attempt(rows) with inputs of 100,000 rows and then more, until an attempt caught
    // its run under way (it sets *caught) or failed: a slow machine catches the first run, a
    // fast one needs a longer input.
    void withGrowingInput(const std::function<void(int rows, bool *caught)> &attempt);
    void start(QProcess &process, const QStringList &arguments);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstWriteStops::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The runs' settings folder, there before any test lists the folder's names.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("config")));
}

bool TstWriteStops::writeInput(const QString &name, const QString &prefix, int rows)
{
    QFile file(path(name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text("k,v\n");
    const QByteArray p = prefix.toUtf8() + ',';
    text.reserve(text.size() + rows * (p.size() + 9));
    char digits[16];
    for (int i = 0; i < rows; ++i) {
        text.append(p);
        const int length = std::snprintf(digits, sizeof digits, "%d\n", i);
        text.append(digits, length);
    }
    return file.write(text) == text.size();
}

QString TstWriteStops::writeDocument(const QString &name, const QString &inputPath,
                                     const QList<OutputSpec> &outputs)
{
    return writeDocument(name, QStringList{inputPath}, outputs);
}

QString TstWriteStops::writeDocument(const QString &name, const QStringList &inputPaths,
                                     const QList<OutputSpec> &outputs)
{
    QString text = QStringLiteral("<!DOCTYPE Quarrow>\n<root>\n<meta><version value=\"86\"/>"
                                  "</meta>\n<inputs>\n");
    for (int i = 0; i < inputPaths.size(); ++i) {
        text +=
            QStringLiteral("<input medium=\"0\" id=\"%1\" header=\"1\" path=\"%2\" "
                           "file_type=\"0\" alias=\"in%1\" delimiter=\"1\" "
                           "pos_v12=\"0&#31;%3\"/>\n")
                .arg(QString::number(i + 1), encoded(inputPaths.at(i)), QString::number(i * 1000));
    }
    text += QStringLiteral("</inputs>\n<transforms/>\n<outputs>\n");
    QString connections;
    for (int i = 0; i < outputs.size(); ++i) {
        const OutputSpec &output = outputs.at(i);
        const int id = 10 + i;
        text += QStringLiteral("<output id=\"%1\" path=\"%2\" file_type=\"%3\" alias=\"o%1\" "
                               "enable_output=\"%4\" delimiter=\"1\" write_header=\"0\" bom=\"0\" "
                               "worksheet=\"%5\" overwrite_sheet=\"1\" line_endings=\"2\" "
                               "pos_v12=\"300&#31;%6\"/>\n")
                    .arg(QString::number(id), encoded(output.path),
                         QString::number(output.fileType), QString::number(output.writeMode),
                         encoded(output.sheet), QString::number(output.input * 1000 + i * 100));
        connections += QStringLiteral("<connection start_id=\"%1\" end_id=\"%2\"/>\n")
                           .arg(output.input + 1)
                           .arg(id);
    }
    text += QStringLiteral("</outputs>\n<charts/>\n<notes/>\n<connections>\n%1</connections>\n"
                           "</root>\n")
                .arg(connections);
    QFile out(path(name));
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    out.write(text.toUtf8());
    return out.fileName();
}

void TstWriteStops::start(QProcess &process, const QStringList &arguments)
{
    QuarrowRunOptions options;
    options.workingDirectory = m_dir->path();
    options.home = m_dir->path();
    options.configHome = path(QStringLiteral("config"));
    startQuarrow(process, QStringList{QStringLiteral("-cli")} + arguments, options);
}

QStringList TstWriteStops::names() const
{
    return QDir(m_dir->path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name);
}

bool TstWriteStops::freezeWhen(QProcess &process, const std::function<bool()> &underWay)
{
    // Waiting on the process (not sleeping) lets it notice that the child has ended.
    while (process.state() == QProcess::Running && !underWay())
        process.waitForFinished(1);
    if (process.state() != QProcess::Running)
        return false;
    const qint64 pid = process.processId();
    ::kill(pid_t(pid), SIGSTOP);
    // The run may have ended between the look and the stop: wait until the process shows as
    // stopped, or as ended.
    for (;;) {
        const char state = processState(pid);
        if (state == 'T' || state == 't')
            return true;
        if (state == 0 || state == 'Z' || state == 'X')
            return false;
        QThread::usleep(200);
    }
}

void TstWriteStops::resume(QProcess &process)
{
    ::kill(pid_t(process.processId()), SIGCONT);
}

void TstWriteStops::withGrowingInput(const std::function<void(int, bool *)> &attempt)
{
    for (int rows = 100000; rows <= 6400000; rows *= 4) {
        bool caught = false;
        attempt(rows, &caught);
        if (caught || QTest::currentTestFailed())
            return;
    }
    QFAIL("every run ended before it could be stopped");
}

void TstWriteStops::stopSignalLeavesTargetsAsTheyWere_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("name");
    QTest::newRow("SIGINT") << int(SIGINT) << QStringLiteral("SIGINT");
    QTest::newRow("SIGTERM") << int(SIGTERM) << QStringLiteral("SIGTERM");
}

// A new file written first, then an append that is stopped part way: the new file goes, the
// appended one is cut back to what it held.
void TstWriteStops::stopSignalLeavesTargetsAsTheyWere()
{
    QFETCH(int, signalNumber);
    QFETCH(QString, name);
    const QByteArray old("kept,0\n");
    withGrowingInput([&](int rows, bool *caught) {
        QFile::remove(path(QStringLiteral("created.csv")));
        QVERIFY(writeInput(QStringLiteral("big.csv"), QStringLiteral("row"), rows));
        {
            QFile file(path(QStringLiteral("old.csv")));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(old);
        }
        const QString document = writeDocument(
            QStringLiteral("stop.transform"), path(QStringLiteral("big.csv")),
            {{path(QStringLiteral("created.csv")), 1}, {path(QStringLiteral("old.csv")), 2}});
        QProcess process;
        start(process, {document});
        QVERIFY(process.waitForStarted());
        // The signal comes while the append is under way.
        if (!freezeWhen(process, [&] {
                return QFileInfo(path(QStringLiteral("old.csv"))).size() > old.size();
            })) {
            QVERIFY(process.waitForFinished(120000));
            return;
        }
        QVERIFY(QFile::exists(path(QStringLiteral("created.csv"))));
        ::kill(pid_t(process.processId()), signalNumber);
        resume(process);
        QVERIFY(process.waitForFinished(120000));
        const QString output =
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // The last lines may have reached the file, and the run its end, before the process was
        // held: a run that ended without a stop leaves both files written, and a longer input
        // is tried.
        if (process.exitCode() == 0 && !output.contains(QStringLiteral("Processing stopped")))
            return;
        *caught = true;
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(output.contains(QStringLiteral("Processing stopped by %1").arg(name)),
                 qPrintable(output));
    });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(fileBytes(path(QStringLiteral("old.csv"))), old);
    QVERIFY(!QFile::exists(path(QStringLiteral("created.csv"))));
}

void TstWriteStops::secondSignalEndsAtOnce()
{
    const QString out = path(QStringLiteral("out.csv"));
    withGrowingInput([&](int rows, bool *caught) {
        QVERIFY(writeInput(QStringLiteral("big.csv"), QStringLiteral("row"), rows));
        {
            QFile file(out);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("kept,0\n");
        }
        const QString document = writeDocument(QStringLiteral("stop.transform"),
                                               path(QStringLiteral("big.csv")), {{out, 2}});
        QProcess process;
        start(process, {document});
        QVERIFY(process.waitForStarted());
        if (!freezeWhen(process, [&] { return QFileInfo(out).size() > 7; })) {
            QVERIFY(process.waitForFinished(120000));
            return;
        }
        // Two signals of one kind pending at once reach the process as one: the second is
        // sent once the process goes on (to its id taken before: a process id of 0 would be
        // the test's own group).
        const pid_t pid = pid_t(process.processId());
        ::kill(pid, SIGINT);
        resume(process);
        ::kill(pid, SIGINT);
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // Stopped after its last look at the signals, the run had nothing left to stop and
        // ended as a finished run before the second signal came: a longer input is tried.
        if (process.exitCode() == 0)
            return;
        *caught = true;
        QCOMPARE(process.exitCode(), 1);
    });
}

void TstWriteStops::stopSignalPutsBackReplacedTargets_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QString>("target");
    QTest::newRow("overwritten file") << int(FormatDelimited) << QStringLiteral("over.csv");
    QTest::newRow("edited workbook") << int(FormatExcelXlsx) << QStringLiteral("book.xlsx");
}

// A target an earlier output of the run finished replacing gets its old contents back when
// a later output is stopped; a run that is not stopped leaves nothing of what it kept aside.
void TstWriteStops::stopSignalPutsBackReplacedTargets()
{
    QFETCH(int, fileType);
    QFETCH(QString, target);
    QVERIFY(writeInput(QStringLiteral("small.csv"), QStringLiteral("new"), 10));
    QVERIFY(writeInput(QStringLiteral("big.csv"), QStringLiteral("row"), 1));
    const QString targetPath = path(target);
    const OutputSpec replace{targetPath, 1, fileType, QStringLiteral("Added"), 0};
    if (fileType == FormatDelimited) {
        QFile file(targetPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old,1\n");
    } else {
        QProcess base;
        start(base,
              {writeDocument(QStringLiteral("base.transform"), path(QStringLiteral("small.csv")),
                             {{targetPath, 1, fileType, QStringLiteral("Base")}})});
        QVERIFY(base.waitForFinished(120000));
        QCOMPARE(base.exitCode(), 0);
    }
    const QByteArray before = fileBytes(targetPath);
    const QByteArray old("kept,0\n");
    {
        QFile file(path(QStringLiteral("old.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    const QString document = writeDocument(
        QStringLiteral("stop.transform"),
        QStringList{path(QStringLiteral("small.csv")), path(QStringLiteral("big.csv"))},
        {replace, {path(QStringLiteral("old.csv")), 2, FormatDelimited, QString(), 1}});
    const QString quick = writeDocument(QStringLiteral("quick.transform"),
                                        path(QStringLiteral("small.csv")), {replace});
    const QStringList namesBefore = names();

    withGrowingInput([&](int rows, bool *caught) {
        // A run that ended before it could be stopped changed both targets: as they were.
        QVERIFY(writeFileBytes(targetPath, before));
        QVERIFY(writeFileBytes(path(QStringLiteral("old.csv")), old));
        QVERIFY(writeInput(QStringLiteral("big.csv"), QStringLiteral("row"), rows));
        QProcess process;
        start(process, {document});
        QVERIFY(process.waitForStarted());
        // The signal comes while the append is under way, after the target was replaced.
        if (!freezeWhen(process, [&] {
                return QFileInfo(path(QStringLiteral("old.csv"))).size() > old.size();
            })) {
            QVERIFY(process.waitForFinished(120000));
            return;
        }
        QVERIFY(fileBytes(targetPath) != before);
        ::kill(pid_t(process.processId()), SIGINT);
        resume(process);
        QVERIFY(process.waitForFinished(120000));
        const QString output =
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        // As in stopSignalLeavesTargetsAsTheyWere: the append may have reached its end before
        // the process was held; a run that ended without a stop is tried again, longer.
        if (process.exitCode() == 0 && !output.contains(QStringLiteral("Processing stopped")))
            return;
        *caught = true;
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(output.contains(QStringLiteral("Processing stopped by SIGINT")),
                 qPrintable(output));
    });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(fileBytes(targetPath), before);
    QCOMPARE(fileBytes(path(QStringLiteral("old.csv"))), old);
    QCOMPARE(names(), namesBefore);

    QProcess complete;
    start(complete, {quick});
    QVERIFY(complete.waitForFinished(120000));
    QCOMPARE(complete.exitCode(), 0);
    QVERIFY(fileBytes(targetPath) != before);
    QCOMPARE(names(), namesBefore);
}

// A second signal ends the run at once, and takes along the files only the run needed: the
// contents kept aside for a replaced target, and the temporary file of a save under way
// (where the file system gives it a name).
void TstWriteStops::secondSignalLeavesNoFilesOfTheRun()
{
    QVERIFY(writeInput(QStringLiteral("small.csv"), QStringLiteral("new"), 10));
    QVERIFY(writeInput(QStringLiteral("big.csv"), QStringLiteral("row"), 1));
    const QString first = path(QStringLiteral("first.csv"));
    const QString out = path(QStringLiteral("out.csv"));
    const QByteArray kept("kept,0\n");
    for (const QString &name : {first, out})
        QVERIFY(writeFileBytes(name, kept));
    const QString document = writeDocument(
        QStringLiteral("stop.transform"),
        QStringList{path(QStringLiteral("small.csv")), path(QStringLiteral("big.csv"))},
        {{first, 1, FormatDelimited, QString(), 0}, {out, 1, FormatDelimited, QString(), 1}});
    const QStringList namesBefore = names();
    withGrowingInput([&](int rows, bool *caught) {
        for (const QString &name : {first, out})
            QVERIFY(writeFileBytes(name, kept));
        QVERIFY(writeInput(QStringLiteral("big.csv"), QStringLiteral("row"), rows));
        QProcess process;
        start(process, {document});
        QVERIFY(process.waitForStarted());
        // Under way: first.csv is replaced (its old contents kept aside), out.csv is not yet.
        if (!freezeWhen(process, [&] { return fileBytes(first) != kept; })) {
            QVERIFY(process.waitForFinished(120000));
            return;
        }
        *caught = true;
        // Two different signals: two of one kind pending at once reach the process as one.
        ::kill(pid_t(process.processId()), SIGINT);
        ::kill(pid_t(process.processId()), SIGTERM);
        resume(process);
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
    });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(names(), namesBefore);
    QCOMPARE(fileBytes(out), QByteArray("kept,0\n"));
}

void TstWriteStops::concurrentAppendsDoNotInterleave()
{
    const int rows = 300000;
    QVERIFY(writeInput(QStringLiteral("a.csv"), QStringLiteral("a"), rows));
    QVERIFY(writeInput(QStringLiteral("b.csv"), QStringLiteral("b"), rows));
    const QString target = path(QStringLiteral("shared.csv"));
    const QString documentA =
        writeDocument(QStringLiteral("a.transform"), path(QStringLiteral("a.csv")), {{target, 2}});
    const QString documentB =
        writeDocument(QStringLiteral("b.transform"), path(QStringLiteral("b.csv")), {{target, 2}});
    QProcess first;
    QProcess second;
    start(first, {documentA});
    start(second, {documentB});
    QVERIFY(first.waitForFinished(120000));
    QVERIFY(second.waitForFinished(120000));
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);

    // Two blocks, each whole and in its order.
    const QList<QByteArray> lines = fileBytes(target).split('\n');
    QCOMPARE(lines.size(), 2 * rows + 1);
    QVERIFY(lines.last().isEmpty());
    const char firstPrefix = lines.first().isEmpty() ? '?' : lines.first().at(0);
    for (int block = 0; block < 2; ++block) {
        const char prefix = block == 0 ? firstPrefix : (firstPrefix == 'a' ? 'b' : 'a');
        for (int i = 0; i < rows; ++i) {
            QByteArray expected;
            expected.append(prefix).append(',').append(QByteArray::number(i));
            if (lines.at(block * rows + i) != expected)
                QFAIL(qPrintable(QStringLiteral("line %1 is '%2', expected '%3'")
                                     .arg(block * rows + i + 1)
                                     .arg(QString::fromUtf8(lines.at(block * rows + i)),
                                          QString::fromUtf8(expected))));
        }
    }
}

// Runs adding sheets to one workbook at the same time keep every sheet.
void TstWriteStops::concurrentSheetsAreAllKept()
{
    QVERIFY(writeInput(QStringLiteral("in.csv"), QStringLiteral("x"), 20000));
    const QString book = path(QStringLiteral("book.xlsx"));
    QProcess base;
    start(base, {writeDocument(QStringLiteral("base.transform"), path(QStringLiteral("in.csv")),
                               {{book, 1, FormatExcelXlsx, QStringLiteral("Base")}})});
    QVERIFY(base.waitForFinished(120000));
    QCOMPARE(base.exitCode(), 0);

    QStringList sheets{QStringLiteral("Base")};
    for (int round = 0; round < 3; ++round) {
        const QString a = QStringLiteral("A%1").arg(round);
        const QString b = QStringLiteral("B%1").arg(round);
        const QString documentA =
            writeDocument(a + QStringLiteral(".transform"), path(QStringLiteral("in.csv")),
                          {{book, 1, FormatExcelXlsx, a}});
        const QString documentB =
            writeDocument(b + QStringLiteral(".transform"), path(QStringLiteral("in.csv")),
                          {{book, 1, FormatExcelXlsx, b}});
        QProcess first;
        QProcess second;
        start(first, {documentA});
        start(second, {documentB});
        QVERIFY(first.waitForFinished(120000));
        QVERIFY(second.waitForFinished(120000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);
        sheets << a << b;
        for (const QString &sheet : qAsConst(sheets)) {
            Dataset data;
            ExcelReadResult read;
            QVERIFY2(readExcelSheet({FormatExcelXlsx, book, sheet}, data, &read),
                     qPrintable(sheet + QStringLiteral(": ") + read.error));
            QCOMPARE(data.rowCount(), 20000);
        }
    }
}

// Runs creating the same new workbook at the same time keep both sheets.
void TstWriteStops::concurrentNewWorkbooksKeepEverySheet()
{
    QVERIFY(writeInput(QStringLiteral("in.csv"), QStringLiteral("x"), 20000));
    const QString book = path(QStringLiteral("new.xlsx"));
    for (int round = 0; round < 3; ++round) {
        QFile::remove(book);
        const QString a = QStringLiteral("A%1").arg(round);
        const QString b = QStringLiteral("B%1").arg(round);
        QProcess first;
        QProcess second;
        start(first,
              {writeDocument(a + QStringLiteral(".transform"), path(QStringLiteral("in.csv")),
                             {{book, 1, FormatExcelXlsx, a}})});
        start(second,
              {writeDocument(b + QStringLiteral(".transform"), path(QStringLiteral("in.csv")),
                             {{book, 1, FormatExcelXlsx, b}})});
        QVERIFY(first.waitForFinished(120000));
        QVERIFY(second.waitForFinished(120000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);
        for (const QString &sheet : {a, b}) {
            Dataset data;
            ExcelReadResult read;
            QVERIFY2(
                readExcelSheet({FormatExcelXlsx, book, sheet}, data, &read),
                qPrintable(QStringLiteral("round %1, %2: %3").arg(round).arg(sheet, read.error)));
            QCOMPARE(data.rowCount(), 20000);
        }
    }
}

QTEST_GUILESS_MAIN(TstWriteStops)
#include "tst_writestops.moc"
