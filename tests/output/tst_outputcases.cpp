// Every output case folder under tests/fixtures/outputs/FORMAT/CASE/ (see
// tests/fixtures/README.md): the case's input.csv written by an output item of FORMAT with
// the case's options, compared byte for byte with the case's expected file.

#include "support/goldenfolders.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testfiles.h"

#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "output/outputnode.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

namespace
{

// The file format whose name, lower case with "_" for blanks, is `folder`; -1 for none.
int formatOfFolder(const QString &folder)
{
    // The first format whose name fits is returned. Only blanks and case are changed before the
    // comparison, so a name of the shape "Ab Cd" matches the folder "ab_cd", and a folder written
    // with capitals matches nothing.
    for (int format = 0; format < NoFileFormat; ++format) {
        if (fileFormatName(format).toLower().replace(QLatin1Char(' '), QLatin1Char('_')) == folder)
            return format;
    }
    return -1;
}

// Applies one "name=value" option to the output item; false for an unknown name or value.
bool applyOption(OutputNode &output, const QString &name, const QString &value)
{
    // The words an options file may use. The tables are static, so they are built at the first
    // call and shared by all later ones.
    static const QHash<QString, int> delimiters = {
        {"comma", DelimiterComma}, {"semicolon", DelimiterSemicolon},
        {"colon", DelimiterColon}, {"tab", DelimiterTab},
        {"pipe", DelimiterPipe},   {"caret", DelimiterCaret},
        {"space", DelimiterSpace}, {"unit_separator", DelimiterUnitSeparator}};
    static const QHash<QString, int> lineEndings = {
        {"automatic", LineEndingAutomatic},
        {"windows", LineEndingWindows},
        {"unix", LineEndingUnix},
        {"old_mac", LineEndingOldMac},
        {"record_separator", LineEndingRecordSeparator}};
    static const QHash<QString, int> quoting = {{"as_needed", OutputQuotingAsNeeded},
                                                {"always", OutputQuotingAlways},
                                                {"never", OutputQuotingNever}};
    // Only "1" switches a flag on; any other text, "true" included, switches it off and is not
    // rejected.
    const bool on = value == QLatin1String("1");
    if (name == QLatin1String("delimiter")) {
        // The table is asked first, so "tab" is the tab delimiter while "*" becomes the custom
        // delimiter '*'. A value that is not in the table and is empty or longer than one
        // character is refused.
        if (delimiters.contains(value)) {
            output.setDelimiter(delimiters.value(value));
        } else if (value.size() == 1) {
            output.setDelimiter(DelimiterCustom);
            output.setCustomDelimiter(value.at(0));
        } else {
            return false;
        }
    } else if (name == QLatin1String("line_endings") && lineEndings.contains(value)) {
        // The value is looked up in the condition itself, so an unknown word falls through to the
        // last branch and returns false.
        output.setLineEndings(lineEndings.value(value));
    } else if (name == QLatin1String("quoting") && quoting.contains(value)) {
        // The options are copied, changed in one field and set as a whole, which leaves the other
        // fields at their present values.
        OutputOptions options = output.options();
        options.delimited.quote = quoting.value(value);
        output.setOptions(options);
    } else if (name == QLatin1String("byte_order_mark")) {
        output.setByteOrderMark(on);
    } else if (name == QLatin1String("header")) {
        output.setWriteHeader(on, false);
    } else if (name == QLatin1String("encoding")) {
        output.setEncoding(value);
    } else if (name == QLatin1String("comment")) {
        output.setFileComment(value);
    } else if (name == QLatin1String("json_types") && value == QLatin1String("string")) {
        OutputOptions options = output.options();
        options.json.typesMode = JsonTypesString;
        output.setOptions(options);
    } else if (name == QLatin1String("remove_empty")) {
        output.setRemoveEmpty(on);
    } else {
        return false;
    }
    return true;
}

} // namespace

// Runs one data row for each case folder. The scratch folder lasts for the whole class, while each
// row builds its own scene.
class TstOutputCases : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_scratch = std::make_unique<ScratchSettings>();
        QVERIFY(m_scratch->isValid());
    }
    void cleanupTestCase() { m_scratch.reset(); }
    void cases_data();
    void cases();

private:
    std::unique_ptr<ScratchSettings> m_scratch;
};

void TstOutputCases::cases_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("folder");
    const QList<GoldenCase> cases = goldenCases(QStringLiteral("outputs"));
    // Without this check an empty or misplaced fixtures folder would pass with nothing compared.
    QVERIFY(!cases.isEmpty());
    for (const GoldenCase &c : cases)
        QTest::newRow(qPrintable(c.name)) << c.group << c.path;
}

void TstOutputCases::cases()
{
    QFETCH(QString, format);
    QFETCH(QString, folder);
    const QDir dir(folder);
    const int fileFormat = formatOfFolder(format);
    QVERIFY2(fileFormat >= 0, "the folder names no file format");
    // The dot in the pattern keeps expected_status.txt, expected_warnings.txt and
    // expected_info.txt out of the list, so exactly one file is left to compare with.
    QStringList expectedFiles = dir.entryList({QStringLiteral("expected.*")}, QDir::Files);
    QCOMPARE(expectedFiles.size(), 1);
    const QString expectedFile = dir.filePath(expectedFiles.first());

    QString error;
    Dataset data;
    QVERIFY2(readGoldenCsv(dir.filePath(QStringLiteral("input.csv")), &data, &error),
             qPrintable(error));
    // The written file takes the suffix of the expected one, as the extension takes part in the
    // output item's defaults and checks.
    const QString written =
        m_scratch->filePath(QStringLiteral("output.") + QFileInfo(expectedFile).suffix());
    // Rows share the scratch folder. A file left by an earlier case of the same suffix must not
    // stand in for a write that failed.
    QFile::remove(written);

    SceneFixture scene;
    auto *input =
        scene.add(new StubItem(QStringLiteral("input.csv"), QStringLiteral("input"), data));
    auto *output = scene.add(new OutputNode(fileFormat, written, QString(), QString()), 300, 0);
    // Unless the case says otherwise: LF line ends, no byte order mark and no comment.
    output->setLineEndings(LineEndingUnix);
    // These settings come before the loop over the case's options, so an option can still override
    // them.
    output->setByteOrderMark(false);
    output->setFileComment(QString());
    GoldenOptions options;
    QVERIFY2(readGoldenOptions(dir.filePath(QStringLiteral("options.txt")), &options, &error),
             qPrintable(error));
    for (const auto &option : qAsConst(options)) {
        QVERIFY2(applyOption(*output, option.first, option.second),
                 qPrintable(QStringLiteral("bad option %1=%2").arg(option.first, option.second)));
    }
    scene.link(input, output);
    scene.runAll();

    // A null text stands for a case without a status of its own, which then has to end as Done.
    const QString status = readGoldenText(dir.filePath(QStringLiteral("expected_status.txt")));
    const int expectedStatus = status.isNull() ? int(StatusDone) : goldenStatus(status);
    QVERIFY2(output->status() == expectedStatus,
             qPrintable(output->warnings().join(QStringLiteral(" | "))));
    // The bytes are compared whatever status was expected.
    QCOMPARE(fileBytes(written), fileBytes(expectedFile));
    // Warnings must match as a whole list, in order.
    if (dir.exists(QStringLiteral("expected_warnings.txt")))
        QCOMPARE(output->warnings(), readGoldenLines(dir.filePath("expected_warnings.txt")));
    // Info lines need only be contained, since the item also reports lines such as the one naming
    // the scratch path it wrote.
    if (dir.exists(QStringLiteral("expected_info.txt"))) {
        const QStringList info = output->info();
        for (const QString &line : readGoldenLines(dir.filePath("expected_info.txt")))
            QVERIFY2(info.contains(line), qPrintable(line + " | " + info.join(" | ")));
    }
}

QTEST_MAIN(TstOutputCases)
#include "tst_outputcases.moc"
