// Every input case folder under tests/fixtures/inputs/FORMAT/CASE/ (see
// tests/fixtures/README.md): the case's input file read by an input item of FORMAT with the
// case's options, compared with the expected dataset, status and messages.

#include "support/goldenfolders.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"

#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "input/inputnode.h"

#include <QDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace
{

// The file format whose name, lower case with "_" for blanks, is `folder`; -1 for none.
int formatOfFolder(const QString &folder)
{
    // Format codes run from 0 up to NoFileFormat, which serves as the end bound and is never
    // matched itself. A format named "A B" would match the folder a_b.
    for (int format = 0; format < NoFileFormat; ++format) {
        if (fileFormatName(format).toLower().replace(QLatin1Char(' '), QLatin1Char('_')) == folder)
            return format;
    }
    return -1;
}

// A Delimiter code from its name ("comma", "tab", ..., "auto") or a single character.
bool delimiterOption(InputNode &input, const QString &value)
{
    // Named delimiters are looked up before the single-character rule. None of the names is one
    // character long, so the two forms cannot collide.
    static const QHash<QString, int> names = {{"auto", DelimiterAutomatic},
                                              {"comma", DelimiterComma},
                                              {"semicolon", DelimiterSemicolon},
                                              {"colon", DelimiterColon},
                                              {"tab", DelimiterTab},
                                              {"pipe", DelimiterPipe},
                                              {"caret", DelimiterCaret},
                                              {"space", DelimiterSpace},
                                              {"unit_separator", DelimiterUnitSeparator}};
    if (names.contains(value)) {
        input.setDelimiter(names.value(value));
        return true;
    }
    // An empty value or a misspelled name such as "coma" is refused here, so the case fails
    // instead of running with another delimiter.
    if (value.size() != 1)
        return false;
    // A custom delimiter takes two settings, the code and the character. A literal "," therefore
    // becomes DelimiterCustom with that character, while "comma" selects DelimiterComma.
    input.setDelimiter(DelimiterCustom);
    input.setCustomDelimiter(value.at(0));
    return true;
}

// Applies one "name=value" option to the input item; false for an unknown name or value.
bool applyOption(InputNode &input, const QString &name, const QString &value)
{
    bool ok = true;
    // The conversion is tried for every option, but its result counts only for the numeric ones
    // below. The encoding, delimiter and fixed_widths branches return before ok is looked at,
    // because their values are text.
    const int number = value.toInt(&ok);
    using Setter = std::function<void(InputNode &, int)>;
    // Switches take any nonzero number as true. The options quoting, ignored_rows and long pass
    // the number on unchanged, so a case has to give the numeric code, not a name.
    static const QHash<QString, Setter> numeric = {
        {"header", [](InputNode &i, int v) { i.setHeader(v != 0); }},
        {"quoting", [](InputNode &i, int v) { i.setQuoting(v); }},
        {"ignored_rows", [](InputNode &i, int v) { i.setIgnoredRows(v); }},
        {"trim", [](InputNode &i, int v) { i.setTrimWhitespace(v != 0); }},
        {"simplify", [](InputNode &i, int v) { i.setSimplifyWhitespace(v != 0); }},
        {"ignore_empty_rows", [](InputNode &i, int v) { i.setIgnoreEmptyRows(v != 0); }},
        {"ignore_empty_columns", [](InputNode &i, int v) { i.setIgnoreEmptyColumns(v != 0); }},
        {"ignore_repeated_delimiters",
         [](InputNode &i, int v) { i.setIgnoreRepeatedDelimiters(v != 0); }},
        {"long", [](InputNode &i, int v) { i.setLongOrWide(v); }}};
    if (name == QLatin1String("encoding")) {
        input.setEncoding(value);
        return true;
    }
    if (name == QLatin1String("delimiter"))
        return delimiterOption(input, value);
    if (name == QLatin1String("fixed_widths")) {
        // Manual widths, comma-separated.
        QList<int> widths;
        for (const QString &width : value.split(QLatin1Char(',')))
            widths.append(width.toInt());
        // Mode and widths are set together: "3,7" gives manual mode with the widths {3, 7}.
        input.setFixedWidthsMode(FixedWidthManual);
        input.setFixedWidths(widths);
        return true;
    }
    // Rejects an unknown name as well as a known one whose value is not an integer, such as
    // header=yes.
    if (!numeric.contains(name) || !ok)
        return false;
    numeric.value(name)(input, number);
    return true;
}

// Returns the expected lines that have no identical line in actual, regardless of order or extra
// lines. Expected {a, b} against actual {b, c} gives {a}.
QStringList missingLines(const QStringList &expected, const QStringList &actual)
{
    QStringList missing;
    for (const QString &line : expected) {
        if (!actual.contains(line))
            missing.append(line);
    }
    return missing;
}

} // namespace

// Qt Test calls cases() once for each row that cases_data() adds, one row per case folder. Each
// call builds its own scene, so no item carries over between cases, while the scratch settings are
// shared by the whole run.
class TstInputCases : public QObject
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

void TstInputCases::cases_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("folder");
    const QList<GoldenCase> cases = goldenCases(QStringLiteral("inputs"));
    // Finding no case folder is a failure, otherwise a run that compared nothing could pass.
    QVERIFY(!cases.isEmpty());
    for (const GoldenCase &c : cases)
        QTest::newRow(qPrintable(c.name)) << c.group << c.path;
}

void TstInputCases::cases()
{
    QFETCH(QString, format);
    QFETCH(QString, folder);
    const QDir dir(folder);
    const int fileFormat = formatOfFolder(format);
    QVERIFY2(fileFormat >= 0, "the folder names no file format");
    const QStringList files = dir.entryList({QStringLiteral("input.*")}, QDir::Files);
    // Exactly one input file is required, whatever its extension. This also guards files.first()
    // below against an empty list.
    QCOMPARE(files.size(), 1);

    SceneFixture scene;
    auto *input =
        scene.add(new InputNode(fileFormat, dir.filePath(files.first()), QString(), QString()));
    QString error;
    GoldenOptions options;
    QVERIFY2(readGoldenOptions(dir.filePath(QStringLiteral("options.txt")), &options, &error),
             qPrintable(error));
    // Options are applied in list order and before scene.runAll(), since the read has to see them.
    // The first one refused ends the case and is named in the message.
    for (const auto &option : qAsConst(options)) {
        QVERIFY2(applyOption(*input, option.first, option.second),
                 qPrintable(QStringLiteral("bad option %1=%2").arg(option.first, option.second)));
    }
    scene.runAll();

    // A null text means that the case states no status, and StatusDone is then expected. Only
    // cases ending otherwise need the file.
    const QString status = readGoldenText(dir.filePath(QStringLiteral("expected_status.txt")));
    const int expectedStatus = status.isNull() ? int(StatusDone) : goldenStatus(status);
    QVERIFY2(input->status() == expectedStatus,
             qPrintable(input->warnings().join(QStringLiteral(" | "))));
    const QString expected = readGoldenText(dir.filePath(QStringLiteral("expected.csv")));
    // Null skips the comparison, but an empty text that is not null is still compared with the
    // dataset.
    if (!expected.isNull())
        QCOMPARE(goldenCsvText(*input->dataset()), expected);
    // Warnings must match completely, in number and order, but only if the case has this file.
    // Without it, warnings are not checked.
    if (dir.exists(QStringLiteral("expected_warnings.txt")))
        QCOMPARE(input->warnings(), readGoldenLines(dir.filePath("expected_warnings.txt")));
    // Information lines name the file and its size: each expected line must be among them.
    const QStringList missing = missingLines(
        readGoldenLines(dir.filePath(QStringLiteral("expected_info.txt"))), input->info());
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(" | "))));
}

QTEST_MAIN(TstInputCases)
#include "tst_inputcases.moc"
