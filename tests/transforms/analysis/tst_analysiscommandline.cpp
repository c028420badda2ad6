// Golden cases of the analysis and number transforms run by the program itself, without a
// window: a document reads the case's input.csv (or input1.csv, input2.csv, ...), runs the
// transform with the case's options and writes a CSV file, which must hold the expected
// result.

#include "support/goldenfolders.h"
#include "support/quarrowprocess.h"

#include "transform/parameter.h"
#include "transform/transform.h"
#include "transforms/registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

// Makes a value fit inside a double-quoted XML attribute: a"b becomes a&quot;b, where the bare
// quote would end the attribute early.
QString attribute(const QString &text)
{
    return text.toHtmlEscaped();
}

// The option kinds of the transform, by option name.
QHash<QString, int> optionTypes(const QString &transformName)
{
    // Stays empty for an unknown transform name, and writeDocument then rejects the first option
    // of the case.
    QHash<QString, int> types;
    for (Transform *prototype : createTransformPrototypes()) {
        // The prototypes arrive as plain pointers. Each is owned before the name check, so those
        // skipped by continue are deleted too.
        std::unique_ptr<Transform> owned(prototype);
        if (prototype->name() != transformName)
            continue;
        std::unique_ptr<Transform> item(prototype->clone());
        // The options have to be created before they can be listed. No sources are needed, as only
        // names and types are read.
        item->createParameters({}, false);
        for (const Parameter *option : item->parameters())
            types.insert(option->name(), option->type());
    }
    return types;
}

// The input files of a golden folder, top to bottom.
QStringList inputFiles(const QDir &source)
{
    // A lone input.csv takes precedence over numbered files.
    if (source.exists(QStringLiteral("input.csv")))
        return {source.filePath(QStringLiteral("input.csv"))};
    QStringList files;
    // Counting stops at the first gap: with input1.csv and input3.csv present, only the first is
    // returned. An empty list makes goldenCase fail.
    for (int i = 1; source.exists(QStringLiteral("input%1.csv").arg(i)); ++i)
        files << source.filePath(QStringLiteral("input%1.csv").arg(i));
    return files;
}

// inputs -> transform -> result.csv, the options written as the document stores them.
bool writeDocument(const QString &path, const QString &transformName, int inputCount,
                   const GoldenOptions &options, QString *error)
{
    // The types come from the transform itself, so a misspelt option name in a golden case is
    // reported through error, which must not be null, before any file is written.
    const QHash<QString, int> types = optionTypes(transformName);
    QString parameters;
    for (const auto &option : options) {
        if (!types.contains(option.first)) {
            *error = QStringLiteral("no option %1").arg(option.first);
            return false;
        }
        // The value is filled in last, so a %1 inside it is not taken for a placeholder by a later
        // arg().
        parameters += QStringLiteral("<parameter name=\"%1\" type=\"%2\" value=\"%3\"/>\n")
                          .arg(option.first)
                          .arg(types.value(option.first))
                          .arg(attribute(option.second));
    }
    // Ids run on without gaps: the inputs take 1 to inputCount, then come the transform and the
    // output. Two inputs give 1 and 2, transform 3 and output 4, and the connections rely on these
    // numbers.
    const int transformId = inputCount + 1;
    QString inputs;
    QString connections;
    for (int i = 1; i <= inputCount; ++i) {
        // Placed by replace(), not arg(): the document's own "%2C" is no placeholder.
        inputs += QStringLiteral(
                      "<input medium=\"0\" id=\"@ID@\" header=\"1\" path=\"input@ID@.csv\" "
                      "file_type=\"0\" alias=\"input@ID@\" delimiter=\"1\" "
                      "custom_delimiter=\"%2C\" encoding=\"UTF-8\" pos_v12=\"100&#31;@Y@\"/>\n")
                      .replace(QStringLiteral("@ID@"), QString::number(i))
                      .replace(QStringLiteral("@Y@"), QString::number(100 * i));
        connections +=
            QStringLiteral("<connection start_id=\"%1\" end_id=\"%2\"/>\n").arg(i).arg(transformId);
    }
    connections += QStringLiteral("<connection start_id=\"%1\" end_id=\"%2\"/>\n")
                       .arg(transformId)
                       .arg(transformId + 1);
    // The parameters are inserted last, so option text that happens to contain a marker such as
    // @NAME@ is not replaced.
    const QString text =
        QStringLiteral(
            "<!DOCTYPE Quarrow>\n<root>\n<meta><version value=\"86\"/></meta>\n<inputs>\n"
            "@INPUTS@</inputs>\n<transforms>\n"
            "<transform id=\"@TID@\" name=\"@NAME@\" pos_v12=\"200&#31;100\">\n<parameters>\n"
            "@PARAMETERS@</parameters>\n</transform>\n</transforms>\n<outputs>\n"
            "<output id=\"@OID@\" path=\"result.csv\" file_type=\"0\" alias=\"result\" "
            "enable_output=\"1\" delimiter=\"1\" custom_delimiter=\"%2C\" encoding=\"UTF-8\" "
            "pos_v12=\"300&#31;100\"/>\n</outputs>\n<charts/>\n<notes/>\n<connections>\n"
            "@CONNECTIONS@</connections>\n</root>\n")
            .replace(QStringLiteral("@INPUTS@"), inputs)
            .replace(QStringLiteral("@TID@"), QString::number(transformId))
            .replace(QStringLiteral("@OID@"), QString::number(transformId + 1))
            .replace(QStringLiteral("@NAME@"), transformName)
            .replace(QStringLiteral("@CONNECTIONS@"), connections)
            .replace(QStringLiteral("@PARAMETERS@"), parameters);
    // Closed and flushed when the function returns, before the program is started on the document.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

class TstAnalysisCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void goldenCase_data();
    void goldenCase();
};

// The part of the folder before the slash is also the transform name, so a new case needs a folder
// named after its transform. The exit code selects which half of goldenCase checks the outcome.
void TstAnalysisCommandLine::goldenCase_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("exitCode");

    for (const char *name :
         {"Outliers/iqr_cap", "Outliers/zero_spread_remove", "Ngram/cat_mat",
          "Difference/key_duplicates", "Difference/max_diffs", "Impute/matching_exact",
          "Impute/median_even", "Units/meters_to_centimeters", "Cluster/manual_apples",
          "Cluster/automatic"})
        QTest::newRow(name) << QString::fromLatin1(name) << 0;
    // The case that must fail: the program has to exit with 1 and leave no result file.
    QTest::newRow("Ngram/max_below_min") << "Ngram/max_below_min" << 1;
}

void TstAnalysisCommandLine::goldenCase()
{
    QFETCH(QString, folder);
    QFETCH(int, exitCode);
    const QDir source(QStringLiteral(QUARROW_FIXTURES "/transforms/") + folder);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    GoldenOptions options;
    QVERIFY2(readGoldenOptions(source.filePath("options.txt"), &options, &error),
             qPrintable(error));
    const QString document = dir.filePath("case.transform");
    const QStringList inputs = inputFiles(source);
    QVERIFY(!inputs.isEmpty());
    // "Outliers/iqr_cap" gives the transform name "Outliers".
    QVERIFY2(writeDocument(document, folder.section('/', 0, 0), inputs.size(), options, &error),
             qPrintable(error));
    const QString log = dir.filePath("run.log");
    const QString output = dir.filePath("result.csv");

    // Working, home and configuration folders all lie in the temporary folder, which keeps the
    // settings of the person running the test out of the result.
    QuarrowRunOptions run;
    run.workingDirectory = dir.path();
    run.home = dir.path();
    run.configHome = dir.filePath("cfg");
    QStringList arguments = {"-cli", document, "-verbosity", "3", "-log", log};
    // The document names its inputs by relative paths that do not exist in the temporary folder.
    // Each alias is therefore pointed at the golden file, and a lone input.csv also goes by
    // input1.
    for (int i = 0; i < inputs.size(); ++i)
        arguments << "-file" << QStringLiteral("input%1=%2").arg(i + 1).arg(inputs.at(i));
    // Sends the output with the alias result to the path checked below.
    arguments << "-file"
              << "result=" + output;
    const QuarrowRunResult result = runQuarrow(arguments, run);
    // On a mismatch the message shows the actual exit code and what the program printed.
    QVERIFY2(result.exitCode == exitCode,
             qPrintable(QString::number(result.exitCode) + ": " + result.lines().join('\n')));

    if (exitCode != 0) {
        // The item failed: its message is in the log and no result file was written.
        const QStringList warnings = readGoldenLines(source.filePath("expected_warnings.txt"));
        // Guards the first() call below, which needs a list that is not empty. Only that first
        // line is looked for in the log.
        QVERIFY(!warnings.isEmpty());
        const QString logText = readGoldenText(log);
        QVERIFY2(logText.contains(warnings.first()), qPrintable(logText));
        QVERIFY(!QFile::exists(output));
        return;
    }
    Dataset written;
    // The result is parsed and written out again by goldenCsvText, while expected.csv is compared
    // as plain text. The expected file must therefore follow the format of that function.
    QVERIFY2(readGoldenCsv(output, &written, &error), qPrintable(error));
    QCOMPARE(goldenCsvText(written), readGoldenText(source.filePath("expected.csv")));
}

QTEST_GUILESS_MAIN(TstAnalysisCommandLine)
#include "tst_analysiscommandline.moc"
