// Output targets of a command-line run, end to end: the program copies an input file to a
// target that is not a plain new or regular file (a device, a pipe, a folder, the input itself
// under another name or link), to names holding brackets, and into failing writes. Each case
// checks the exit code, the message and that nothing the run must not touch was changed.

#include "support/folderflags.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{

// How the output path of a case is prepared.
enum class Target {
    DeviceNode,     // a character device (the null device)
    NamedPipe,      // a fifo nobody reads
    Folder,         // an existing folder
    InputOtherName, // the input's path written another way
    SymbolicLink,   // a symbolic link to the input
    HardLink,       // a second name of the input's inode
    BracketNames,   // input and output names holding "[" and "]"
    ReadOnlyFolder, // a new file in a folder without write permission
    FileSizeLimit,  // an existing output, rewritten under a file size limit of one block
    WorkbookLimit,  // a new workbook, written under a file size limit of one block
    WorkbookFolder, // a new workbook in a folder that refuses the save's rename (append-only)
    Document,       // the document being run
};

mode_t fileKind(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & S_IFMT;
}

} // namespace

class TestOutputTargets : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void target_data();
    void target();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Runs the program in the temporary folder; the exit code, or -100 on a hang and -101
    // on a crash. With a size limit, the program runs under "ulimit -f 1" with SIGXFSZ
    // ignored, so that its writes fail as on a full disk instead of ending it.
    int run(const QStringList &arguments, bool sizeLimit, QString *output);

    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_input;
};

void TestOutputTargets::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Larger than the size limit (one block: 512 or 1024 bytes, by shell).
    m_input = "name,age\n";
    for (int i = 0; i < 200; ++i)
        m_input += "person" + QByteArray::number(i) + "," + QByteArray::number(20 + i) + "\n";
    QVERIFY(writeFileBytes(path("in.csv"), m_input));
}

int TestOutputTargets::run(const QStringList &arguments, bool sizeLimit, QString *output)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    environment.insert(QStringLiteral("HOME"), m_dir->path());
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_dir->path());
    if (sizeLimit) {
        process.start(QStringLiteral("/bin/sh"),
                      QStringList{QStringLiteral("-c"),
                                  QStringLiteral("trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\""),
                                  QStringLiteral(QUARROW_EXECUTABLE)} +
                          arguments);
    } else {
        process.start(QStringLiteral(QUARROW_EXECUTABLE), arguments);
    }
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return -100;
    }
    *output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -101;
}

void TestOutputTargets::target_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QString copy = QStringLiteral("copy.transform");
    const QString append = QStringLiteral("copy-append.transform");
    const QString notRegular = QStringLiteral("is not a regular file");
    QTest::newRow("device node") << copy << int(Target::DeviceNode) << 1 << notRegular;
    QTest::newRow("named pipe") << copy << int(Target::NamedPipe) << 1 << notRegular;
    QTest::newRow("folder") << copy << int(Target::Folder) << 1 << notRegular;
    QTest::newRow("input under another name")
        << copy << int(Target::InputOtherName) << 1
        << QStringLiteral("is the file of Input 'in.csv' (Id=1): Output");
    QTest::newRow("symbolic link to the input")
        << copy << int(Target::SymbolicLink) << 1 << QStringLiteral("must not overwrite it");
    QTest::newRow("hard link to the input")
        << copy << int(Target::HardLink) << 1 << QStringLiteral("must not overwrite it");
    QTest::newRow("append to itself")
        << append << int(Target::InputOtherName) << 1 << QStringLiteral("must not append to it");
    QTest::newRow("append to a device") << append << int(Target::DeviceNode) << 1 << notRegular;
    QTest::newRow("brackets in file names") << copy << int(Target::BracketNames) << 0 << QString();
    QTest::newRow("permission denied") << copy << int(Target::ReadOnlyFolder) << 1
                                       << QStringLiteral("ro/out.csv': Permission denied");
    QTest::newRow("write error keeps the old file")
        << copy << int(Target::FileSizeLimit) << 1
        << QStringLiteral("Unable to write '%1': File too large");
    QTest::newRow("workbook write error gives the reason")
        << QStringLiteral("copy-xlsx.transform") << int(Target::WorkbookLimit) << 1
        << QStringLiteral("Unable to save to '%1': the file would pass the size limit for files "
                          "(File too large)");
    // The hint about a file open in another program, as a command line words it.
    QTest::newRow("workbook save refused by the folder")
        << QStringLiteral("copy-xlsx.transform") << int(Target::WorkbookFolder) << 1
        << QStringLiteral("Unable to save to '%1'. If this file is open in another program, "
                          "close it and run the command again.");
    QTest::newRow("the document") << copy << int(Target::Document) << 1
                                  << QStringLiteral("is the open document: Output");
    QTest::newRow("append to the document")
        << append << int(Target::Document) << 1 << QStringLiteral("must not append to it");
    QTest::newRow("append error cuts back")
        << append << int(Target::FileSizeLimit) << 1
        << QStringLiteral("Unable to append to '%1': File too large");
}

void TestOutputTargets::target()
{
    QFETCH(QString, document);
    QFETCH(int, target);
    QFETCH(QString, message);
    QFETCH(int, exitCode);

    const QString documentPath = path(document);
    QVERIFY(
        QFile::copy(QStringLiteral(QUARROW_FIXTURES "/output/targets/") + document, documentPath));
    QString input = QStringLiteral("in.csv");
    QString output;
    // Lives through the run: the folder of a save it refuses.
    std::unique_ptr<FolderFlagScope> appendOnly;
    QByteArray oldOutput;
    switch (Target(target)) {
    case Target::DeviceNode:
        if (::geteuid() == 0) {
            // Root may replace anything: a node of our own keeps the system's safe from a fault.
            output = path(QStringLiteral("null"));
            if (::mknod(QFile::encodeName(output).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("device nodes cannot be made here");
        } else {
            output = QStringLiteral("/dev/null");
        }
        break;
    case Target::NamedPipe:
        output = path(QStringLiteral("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(output).constData(), 0600), 0);
        break;
    case Target::Folder:
        output = QStringLiteral("folder");
        QVERIFY(QDir(m_dir->path()).mkdir(output));
        break;
    case Target::InputOtherName:
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("sub")));
        output = QStringLiteral("sub/../in.csv");
        break;
    case Target::SymbolicLink:
        output = QStringLiteral("link.csv");
        QVERIFY(QFile::link(QStringLiteral("in.csv"), path(output)));
        break;
    case Target::HardLink:
        output = QStringLiteral("second-name.csv");
        QCOMPARE(::link(QFile::encodeName(path(input)).constData(),
                        QFile::encodeName(path(output)).constData()),
                 0);
        break;
    case Target::BracketNames:
        input = QStringLiteral("report[2024].csv");
        QVERIFY(QFile::rename(path(QStringLiteral("in.csv")), path(input)));
        output = QStringLiteral("out[1].csv");
        break;
    case Target::ReadOnlyFolder:
        if (::geteuid() == 0)
            QSKIP("root ignores permissions");
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("ro")));
        QVERIFY(
            QFile::setPermissions(path(QStringLiteral("ro")), QFile::ReadOwner | QFile::ExeOwner));
        output = QStringLiteral("ro/out.csv");
        break;
    case Target::FileSizeLimit:
        output = QStringLiteral("out.csv");
        oldOutput = "old,content\n";
        QVERIFY(writeFileBytes(path(output), oldOutput));
        message = message.arg(QDir::toNativeSeparators(path(output)));
        break;
    case Target::WorkbookLimit:
        output = QStringLiteral("out.xlsx");
        message = message.arg(path(output));
        break;
    case Target::WorkbookFolder:
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("ao")));
        appendOnly =
            std::make_unique<FolderFlagScope>(path(QStringLiteral("ao")), FolderFlag::AppendOnly);
        if (!appendOnly->isSet())
            QSKIP("folder flags cannot be set here");
        output = QStringLiteral("ao/out.xlsx");
        message = message.arg(path(output));
        break;
    case Target::Document:
        output = document;
        break;
    }
    const QByteArray documentBefore = fileBytes(documentPath);
    const QString outputPath = QDir(m_dir->path()).absoluteFilePath(output);
    const mode_t kindBefore = fileKind(outputPath);
    const QDir::Filters everything =
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;
    const QStringList namesBefore = QDir(m_dir->path()).entryList(everything);

    QString lines;
    const int code = run(
        {QStringLiteral("-cli"), documentPath, QStringLiteral("-verbosity"), QStringLiteral("3"),
         QStringLiteral("-file"), QStringLiteral("sales=") + input, QStringLiteral("-file"),
         QStringLiteral("result=") + output},
        Target(target) == Target::FileSizeLimit || Target(target) == Target::WorkbookLimit, &lines);
    QVERIFY2(lines.contains(message), qPrintable(lines));
    QVERIFY2(!lines.contains(QLatin1String("'Data' tab")), qPrintable(lines));
    QCOMPARE(code, exitCode);
    appendOnly.reset();

    // The input and the document are never changed, and a refused target keeps its kind
    // and contents.
    QCOMPARE(fileBytes(path(input)), m_input);
    QCOMPARE(fileBytes(documentPath), documentBefore);
    // (An append-only folder refuses to remove the empty file that locked the new workbook.)
    if (exitCode != 0 && Target(target) != Target::WorkbookFolder)
        QCOMPARE(fileKind(outputPath), kindBefore);
    switch (Target(target)) {
    case Target::BracketNames:
        QCOMPARE(fileBytes(outputPath), m_input);
        break;
    case Target::ReadOnlyFolder:
        QVERIFY(QDir(path(QStringLiteral("ro"))).isEmpty());
        break;
    case Target::FileSizeLimit:
        QCOMPARE(fileBytes(outputPath), oldOutput);
        break;
    default:
        break;
    }
    // Nothing else appears: no temporary file of an atomic write, no file named after the
    // text before a "[".
    for (const QString &name : QDir(m_dir->path()).entryList(everything)) {
        QVERIFY2(namesBefore.contains(name) || name == QLatin1String("config") ||
                     (Target(target) == Target::BracketNames && name == output),
                 qPrintable(name));
    }
}

QTEST_GUILESS_MAIN(TestOutputTargets)
#include "tst_outputtargets.moc"
