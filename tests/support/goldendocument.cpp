/*
 * Runs a golden transform case through the real program and compares its result with the fixture.
 * writeGoldenDocument turns the case's options into a document, taking their types from
 * goldenOptionTypes; GoldenCaseRun::start writes it into a temporary folder and launches the
 * program. The members start fills are what again and wroteExpected use, so start has to come
 * first, and the files last only as long as the GoldenCaseRun. checkGoldenCaseRun puts these steps
 * together for a whole test.
 */
#include "goldendocument.h"

#include "quarrowprocess.h"

#include "transform/parameter.h"
#include "transform/transform.h"
#include "transforms/registry.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// An unknown transform name gives an empty hash, which makes writeGoldenDocument refuse the first
// option it is given.
QHash<QString, int> goldenOptionTypes(const QString &transformName)
{
    QHash<QString, int> types;
    for (Transform *prototype : createTransformPrototypes()) {
        // Each prototype in the list is owned by this loop. A non-matching one is skipped with
        // continue, and the loop runs on after a match, so that all of them are freed.
        std::unique_ptr<Transform> owned(prototype);
        if (prototype->name() != transformName)
            continue;
        // The types are read from a clone after createParameters, which makes the options; no
        // column names are passed to it.
        std::unique_ptr<Transform> item(prototype->clone());
        item->createParameters({}, false);
        for (const Parameter *option : item->parameters())
            types.insert(option->name(), option->type());
    }
    return types;
}

bool writeGoldenDocument(const QString &path, const QString &transformName,
                         const GoldenOptions &options, QString *error)
{
    const QHash<QString, int> types = goldenOptionTypes(transformName);
    QString parameters;
    for (const auto &option : options) {
        // Options are checked before the file is opened, so an unknown name leaves no document
        // behind.
        if (!types.contains(option.first)) {
            *error = QStringLiteral("no option %1").arg(option.first);
            return false;
        }
        // The value goes in last, so a percent sign in it is not read as a place marker. Escaping
        // keeps it inside the attribute: a<b is stored as a&lt;b.
        parameters += QStringLiteral("<parameter name=\"%1\" type=\"%2\" value=\"%3\"/>\n")
                          .arg(option.first)
                          .arg(types.value(option.first))
                          .arg(option.second.toHtmlEscaped());
    }
    // Placed by replace(), not arg(): the document's own "%2C" is no placeholder.
    const QString text =
        QStringLiteral(
            "<!DOCTYPE Quarrow>\n<root>\n<meta><version value=\"86\"/></meta>\n<inputs>\n"
            "<input medium=\"0\" id=\"1\" header=\"1\" path=\"input.csv\" file_type=\"0\" "
            "alias=\"input\" delimiter=\"1\" custom_delimiter=\"%2C\" encoding=\"UTF-8\" "
            "pos_v12=\"100&#31;100\"/>\n</inputs>\n<transforms>\n"
            "<transform id=\"2\" name=\"@NAME@\" "
            "pos_v12=\"200&#31;100\">\n<parameters>\n@PARAMETERS@"
            "</parameters>\n</transform>\n</transforms>\n<outputs>\n"
            "<output id=\"3\" path=\"result.csv\" file_type=\"0\" alias=\"result\" "
            "enable_output=\"1\" delimiter=\"1\" custom_delimiter=\"%2C\" encoding=\"UTF-8\" "
            "pos_v12=\"300&#31;100\"/>\n</outputs>\n<charts/>\n<notes/>\n<connections>\n"
            "<connection start_id=\"1\" end_id=\"2\"/>\n<connection start_id=\"2\" end_id=\"3\"/>\n"
            "</connections>\n</root>\n")
            .replace(QStringLiteral("@NAME@"), transformName)
            .replace(QStringLiteral("@PARAMETERS@"), parameters);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool GoldenCaseRun::start(const QString &caseFolder, int exitCode)
{
    source = QDir(QStringLiteral(QUARROW_FIXTURES "/transforms/") + caseFolder);
    folder = std::make_unique<QTemporaryDir>();
    // QVERIFY leaves its function with a plain return, which a function returning bool cannot
    // hold, so the checks sit in a lambda and the outcome is read from currentTestFailed(). That
    // also gives false when an earlier check of the same test has failed.
    [&]() {
        QVERIFY(folder->isValid());
        QString error;
        GoldenOptions caseOptions;
        QVERIFY2(readGoldenOptions(source.filePath("options.txt"), &caseOptions, &error),
                 qPrintable(error));
        document = folder->filePath("case.transform");
        // The first part of the case folder is the transform's name: "Name/case" runs the
        // transform Name.
        QVERIFY2(writeGoldenDocument(document, caseFolder.section('/', 0, 0), caseOptions, &error),
                 qPrintable(error));
        log = folder->filePath("run.log");
        output = folder->filePath("result.csv");
        // Working directory, home and configuration all lie in the temporary folder, to keep the
        // run apart from the user's own settings.
        options.workingDirectory = folder->path();
        options.home = folder->path();
        options.configHome = folder->filePath("cfg");
        // The names before "=" match the aliases input and result in the document; this is how the
        // real paths replace the stored input.csv and result.csv.
        result = runQuarrow({"-cli", document, "-verbosity", "3", "-log", log, "-file",
                             "input=" + source.filePath("input.csv"), "-file", "result=" + output},
                            options);
        QVERIFY2(result.exitCode == exitCode,
                 qPrintable(QString::number(result.exitCode) + ": " + result.lines().join('\n')));
    }();
    return !QTest::currentTestFailed();
}

// The exit code is not checked here and the result member keeps the first run's outcome, so the
// caller has to look at the returned result.
QuarrowRunResult GoldenCaseRun::again() const
{
    return runQuarrow({"-cli", document, "-file", "input=" + source.filePath("input.csv"), "-file",
                       "result=" + output},
                      options);
}

bool GoldenCaseRun::wroteExpected() const
{
    Dataset written;
    QString error;
    [&]() {
        QVERIFY2(readGoldenCsv(output, &written, &error), qPrintable(error));
        // The output is parsed and written again by goldenCsvText, so its quoting and line endings
        // do not matter. expected.csv is compared as text and must therefore be in goldenCsvText's
        // form: commas, and quotes only where needed.
        QCOMPARE(goldenCsvText(written), readGoldenText(source.filePath("expected.csv")));
    }();
    return !QTest::currentTestFailed();
}

void checkGoldenCaseRun(const QString &folder, int exitCode)
{
    GoldenCaseRun run;
    QVERIFY(run.start(folder, exitCode));
    if (exitCode != 0) {
        // The item failed: its message is in the log and no result file was written.
        const QStringList warnings = readGoldenLines(run.source.filePath("expected_warnings.txt"));
        // Guards the first() below, which needs a non-empty list, and makes a failing case without
        // an expected message a test failure.
        QVERIFY(!warnings.isEmpty());
        const QString logText = readGoldenText(run.log);
        QVERIFY2(logText.contains(warnings.first()), qPrintable(logText));
        // The temporary folder was new for this run, so a result file here could only come from
        // it.
        QVERIFY(!QFile::exists(run.output));
        return;
    }
    // The return value is not needed: a mismatch has already failed the current test.
    run.wroteExpected();
}
