// The transforms that cut, pad, reverse, count or classify the characters of a value, run by the
// program itself on values holding characters beyond the Basic Multilingual Plane (emoji, which
// are two UTF-16 units each): a written CSV file, read back byte for byte, holds every such
// character whole (never a half, never U+FFFD) and counts each as one character.

#include "support/goldendocument.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// The text with E and F standing for two emoji.
QString withEmoji(const char *text)
{
    return QString::fromUtf8(text)
        .replace(QLatin1Char('E'), QString::fromUcs4(U"\U0001F600"))
        .replace(QLatin1Char('F'), QString::fromUcs4(U"\U0001F603"));
}

} // namespace

class TstWholeCharacters : public QObject
{
    Q_OBJECT

private slots:
    void writtenWhole_data();
    void writtenWhole();
};

void TstWholeCharacters::writtenWhole_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("input"); // the data lines of input.csv, header "t"
    // The data lines of the file written (List, Split Col and Calculate add their columns).
    QTest::addColumn<QString>("expected");

    const struct {
        const char *name;
        const char *transform;
        QStringList options;
        const char *input;
        const char *expected;
    } cases[] = {
        {"Chop from the end",
         "Chop",
         {"Columns=1", "Length=1", "From=End"},
         "aE\nEF\nab",
         "a\nE\na"},
        {"Chop from the start", "Chop", {"Columns=1", "Length=1"}, "Eb\nEF", "b\nF"},
        {"Chop two from the end",
         "Chop",
         {"Columns=1", "Length=2", "From=End"},
         "aEF\nabE",
         "a\na"},
        {"Extract from the start",
         "Extract",
         {"Columns=1", "Using=Text", "Length=1"},
         "Eb\nbE",
         "E\nb"},
        {"Extract after an offset",
         "Extract",
         {"Columns=1", "Using=Text", "Length=2", "Offset=1"},
         "EFEx\naEb",
         "FE\nEb"},
        {"Extract from the end",
         "Extract",
         {"Columns=1", "Using=Text", "Length=1", "From=End"},
         "aE\nEb",
         "E\nb"},
        {"List reverses items",
         "List",
         {"Column=1", "Delimiter=,", "Operation=ReverseItems"},
         "\"aE,bF\"",
         "\"aE,bF\",\"Ea,Fb\""},
        {"Pad with an emoji",
         "Pad",
         {"Columns=1", "Length=3", "Pad_With=E"},
         "7\nab\nabc",
         "EE7\nEab\nabc"},
        {"Pad counts an emoji as one",
         "Pad",
         {"Columns=1", "Length=2", "Left_Right=Right"},
         "E\nEF",
         "E0\nEF"},
        {"Split Col by lengths",
         "Split",
         {"Columns=1", "Delimiter_Type=Lengths", "Lengths=1,-1,*"},
         "EFab\naEb",
         "EFab,E,ab\naEb,a,b"},
        {"Replace non-ASCII",
         "Replace_Multi",
         {"Columns=1", "Replace=10^^?"},
         "aEb\ncaf\u00e9",
         "a?b\ncaf\u00e9"},
        {"Replace symbols", "Replace_Multi", {"Columns=1", "Replace=7^^-"}, "a E", "a -"},
        {"Calculate a length",
         "Calculate",
         {"Operation=Length", "Column1=1"},
         "aE\nEF\nabc",
         "aE,2\nEF,2\nabc,3"},
    };
    for (const auto &c : cases) {
        QTest::newRow(c.name) << QString::fromLatin1(c.transform) << c.options << withEmoji(c.input)
                              << withEmoji(c.expected);
    }
}

void TstWholeCharacters::writtenWhole()
{
    QFETCH(QString, transform);
    QFETCH(QStringList, options);
    QFETCH(QString, input);
    QFETCH(QString, expected);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile in(folder.filePath("input.csv"));
    QVERIFY(in.open(QIODevice::WriteOnly));
    in.write(QStringLiteral("t\n%1\n").arg(input).toUtf8());
    in.close();
    GoldenOptions golden;
    for (const QString &option : options) {
        const int at = option.indexOf(QLatin1Char('='));
        // A value of E alone stands for the emoji ("Pad_With=E"); others stand as they are.
        const QString value = option.mid(at + 1);
        golden.append({option.left(at), value == QLatin1String("E") ? withEmoji("E") : value});
    }
    QString error;
    const QString document = folder.filePath("case.transform");
    QVERIFY2(writeGoldenDocument(document, transform, golden, &error), qPrintable(error));
    QuarrowRunOptions run;
    run.workingDirectory = folder.path();
    run.home = folder.path();
    run.configHome = folder.filePath("cfg");
    const QuarrowRunResult result = runQuarrow({"-cli", document, "-verbosity", "3"}, run);
    QVERIFY2(result.exitCode == 0, qPrintable(result.lines().join('\n')));

    QFile out(folder.filePath("result.csv"));
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(out.readAll());
    QVERIFY2(!written.contains(QChar(0xFFFD)), qPrintable(written));
    QStringList lines = written.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.mid(1).join(QLatin1Char('\n')), expected);
    // No warning of characters the writer could not hold.
    QVERIFY2(!result.standardOutput.contains(QStringLiteral("were replaced")) &&
                 !result.standardOutput.contains(QStringLiteral("left out or replaced")),
             qPrintable(result.standardOutput));
}

QTEST_GUILESS_MAIN(TstWholeCharacters)
#include "tst_wholecharacters.moc"
