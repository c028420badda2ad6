// Output formats from the command line, end to end: a CSV input sorted and written as JSON,
// and an output to many files, with the program's report and exit code.

#include "support/quarrowprocess.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

} // namespace

// Each test fills a fresh scratch folder, starts the program on a .transform file there through
// run(), then compares the exit code and the exact bytes of the files left behind. The folder is
// replaced by init() before each test, so no test sees another's results.
class TstFormatCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void sortedJson();
    void multipleFiles();
    void failingTarget();

private:
    // Copies the named fixtures into the scratch folder.
    bool copyFixtures(const QStringList &names);
    QuarrowRunResult run(const QStringList &arguments);
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstFormatCommandLine::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

bool TstFormatCommandLine::copyFixtures(const QStringList &names)
{
    for (const QString &name : names) {
        // QFile::copy does not overwrite, so a name that is already in the folder fails just like
        // a missing fixture. The first failure ends the loop.
        if (!QFile::copy(QStringLiteral(QUARROW_FIXTURES "/output/formats/") + name, path(name)))
            return false;
    }
    return true;
}

QuarrowRunResult TstFormatCommandLine::run(const QStringList &arguments)
{
    QuarrowRunOptions options;
    // Working, home and configuration folders all lie in the scratch folder, which keeps a run
    // apart from the user's own.
    options.workingDirectory = m_dir->path();
    options.home = m_dir->path();
    options.configHome = path(QStringLiteral("config"));
    return runQuarrow(QStringList{QStringLiteral("-cli")} + arguments +
                          QStringList{QStringLiteral("-verbosity"), QStringLiteral("3")},
                      options);
}

void TstFormatCommandLine::sortedJson()
{
    QVERIFY(copyFixtures({"sort-json.transform", "people.csv"}));
    const QuarrowRunResult result = run({path(QStringLiteral("sort-json.transform"))});
    QVERIFY2(result.exitCode == 0, qPrintable(result.lines().join('\n')));
    // A text sort of id would put 10 between 1 and 2; the expected order is 1, 2, 10, with the ids
    // unquoted.
    QCOMPARE(fileBytes(path(QStringLiteral("result.json"))),
             QByteArray("[\n  {\n    \"id\": 1,\n    \"name\": \"Ann\"\n  },\n"
                        "  {\n    \"id\": 2,\n    \"name\": \"Bob\"\n  },\n"
                        "  {\n    \"id\": 10,\n    \"name\": \"Cy\"\n  }\n]\n"));
}

void TstFormatCommandLine::multipleFiles()
{
    QVERIFY(copyFixtures({"multi.transform", "paths.csv"}));
    const QuarrowRunResult result = run({path(QStringLiteral("multi.transform"))});
    const QStringList lines = result.lines();
    QVERIFY2(result.exitCode == 0, qPrintable(lines.join('\n')));
    // The header holds only v: the column that names the target is not written.
    QCOMPARE(fileBytes(path(QStringLiteral("A.csv"))), QByteArray("v\n1\n3\n"));
    QCOMPARE(fileBytes(path(QStringLiteral("B.csv"))), QByteArray("v\n2\n"));
    const auto hasLine = [&](const QString &text) {
        return std::any_of(lines.cbegin(), lines.cend(),
                           [&](const QString &line) { return line.contains(text); });
    };
    QVERIFY2(hasLine(QStringLiteral("2 file(s) written")), qPrintable(lines.join('\n')));
    QVERIFY2(hasLine(QStringLiteral("Outputs written: 2")), qPrintable(lines.join('\n')));
}

void TstFormatCommandLine::failingTarget()
{
    QVERIFY(copyFixtures({"multi.transform"}));
    QFile paths(path(QStringLiteral("paths.csv")));
    QVERIFY(paths.open(QIODevice::WriteOnly));
    // Value 1 goes to A.csv and value 2 to sub, which is made a folder below and so cannot be
    // written as a file.
    paths.write("file,v\nA.csv,1\nsub,2\n");
    paths.close();
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("sub")));
    const QuarrowRunResult result = run({path(QStringLiteral("multi.transform"))});
    QCOMPARE(result.exitCode, 1);
    // One failed target makes the exit code 1 but does not undo or prevent the other file.
    QCOMPARE(fileBytes(path(QStringLiteral("A.csv"))), QByteArray("v\n1\n"));
}

QTEST_MAIN(TstFormatCommandLine)
#include "tst_formatcommandline.moc"
