// The text readers driven through the InputReader interface alone, with a context of the
// test's own and no item: a reader learns of a stop (Stop, the memory limit) from the answer
// of its progress function, never from the run's global state. And the same stop as an
// input item sees it: the item's progress says stop once the memory limit is reached.

#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "graph/memorylimit.h"
#include "graph/runstate.h"
#include "input/chunkeddelimitedreader.h"
#include "input/inputnode.h"
#include "input/inputoptions.h"
#include "input/inputreader.h"
#include "input/textblocks.h"
#include "support/scratchsettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <memory>

namespace
{

QString delimitedText()
{
    QString text = QStringLiteral("id,name\n");
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("%1,name %1\n").arg(i);
    return text;
}

QString jsonText()
{
    QStringList records;
    for (int i = 0; i < 300; ++i)
        records << QStringLiteral("{\"id\":%1,\"name\":\"name %1\"}").arg(i);
    return QLatin1Char('[') + records.join(QStringLiteral(",\n")) + QLatin1Char(']');
}

QString xmlText()
{
    QString text = QStringLiteral("<rows>\n");
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("<row><id>%1</id><name>name %1</name></row>\n").arg(i);
    return text + QStringLiteral("</rows>\n");
}

QString vCardText()
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nFN:Name %1\nEND:VCARD\n").arg(i);
    return text;
}

QString linesText()
{
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    return text;
}

QString fixedWidthText()
{
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("%1  name%2\n").arg(i, 6).arg(i, -8);
    return text;
}

// The content with "{PAD}" replaced by as many "a" as put the character after it at the
// first block edge (1,024 bytes of UTF-8 with the test's block size), where a block's
// decoding starts.
QString padToBlockEdge(QString content)
{
    const int at = content.indexOf(QLatin1String("{PAD}"));
    const int before = content.left(at).toUtf8().size();
    return content.replace(at, 5, QString(1024 - before, QLatin1Char('a')));
}

// What one read gave.
struct ReadOutcome {
    bool ok = false;
    int rows = 0;
    int columns = 0;
    QStringList warnings;
    // Every column name and cell text, in reading order.
    QStringList texts;
    // The progress reports the reader made, and the characters the first one gave.
    int reports = 0;
    qint64 firstReport = -1;
};

} // namespace

class TstInputReaders : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScratchSettings> m_settings;

    // Reads `content` with the reader of `format` (from a file unless pasted) through a
    // context whose progress says stop at report number stopAt (never when 0).
    // The file is written in `encoding` (UTF-8 read undecoded when empty).
    ReadOutcome read(int format, bool pasted, int quoting, const QString &content, int stopAt,
                     const QByteArray &encoding = QByteArray())
    {
        ReadOutcome outcome;
        Dataset dataset;
        InputOptions options;
        options.quoting = quoting;
        QList<int> widths;
        QStringList sampleLines;
        InputReadContext context;
        context.dataset = &dataset;
        context.options = &options;
        context.delimiter = DelimiterComma;
        context.name = QStringLiteral("input");
        context.expectedChars = content.size();
        context.progress = [&outcome, stopAt](qint64 done) {
            if (++outcome.reports == 1)
                outcome.firstReport = done;
            return outcome.reports != stopAt;
        };
        context.warning = [&outcome](const QString &line) { outcome.warnings << line; };
        context.info = [](const QStringList &) {};
        context.fixedWidths = &widths;
        context.fixedWidthLines = &sampleLines;

        const InputReader *reader = inputReaderFor(format, pasted);
        if (!reader)
            return outcome;
        if (pasted) {
            TextBlocks text(content);
            outcome.ok = reader->read(text, context);
        } else {
            QTextCodec *codec = encoding.isEmpty() ? nullptr : QTextCodec::codecForName(encoding);
            // (The content's own marks only: an encoder adds none.)
            const std::unique_ptr<QTextEncoder> encoder(
                codec ? codec->makeEncoder(QTextCodec::IgnoreHeader) : nullptr);
            const QByteArray bytes = encoder ? encoder->fromUnicode(content) : content.toUtf8();
            QFile file(m_dir.filePath(QStringLiteral("input")));
            if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate) || file.write(bytes) < 0 ||
                !file.seek(0))
                return outcome;
            TextBlocks text(&file, codec);
            outcome.ok = reader->read(text, context);
        }
        outcome.rows = dataset.rowCount();
        outcome.columns = dataset.columnCount();
        outcome.texts = dataset.columnNames();
        for (int r = 0; r < dataset.rowCount(); ++r)
            outcome.texts += dataset.row(RowIndex(r));
        return outcome;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_settings = std::make_unique<ScratchSettings>();
    }

    void cleanupTestCase() { m_settings.reset(); }

    void init()
    {
        resetGraphGlobals();
        TextBlocks::setDefaultBlockSize(1024);
    }

    void cleanup()
    {
        TextBlocks::setDefaultBlockSize(0);
        ChunkedDelimitedReader::setSizes(0, 0);
        setMemoryUsageReader({});
        resetGraphGlobals();
    }

    void stopsWhenProgressSaysStop_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<int>("quoting");
        QTest::addColumn<bool>("inParts");
        QTest::addColumn<QString>("content");
        // Stop at the first report, or at the last one a whole read makes: a reader that
        // keeps what it read once the text is through still has to give it up.
        QTest::addColumn<bool>("atLastReport");

        const QString delimited = delimitedText();
        const int quoted = InputQuotingQuoted;
        const int unquoted = InputQuotingUnquoted;
        const int automatic = InputQuotingAutomatic;
        // The parts report while they are read on other threads, as often as time gives:
        // only the first report is the same in every run. Quoted text has the row starts
        // near the part edges looked for first, which reports at once.
        QTest::newRow("delimited in parts, first report")
            << int(FormatDelimited) << false << quoted << true << delimited << false;
        for (const bool last : {false, true}) {
            const char *at = last ? "last report" : "first report";
            auto row = [at](const char *kind) -> QTestData & {
                return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(kind, at)));
            };
            row("delimited quoted, one pass")
                << int(FormatDelimited) << false << quoted << false << delimited << last;
            row("delimited unquoted, one pass, pasted")
                << int(FormatDelimited) << true << unquoted << false << delimited << last;
            row("JSON") << int(FormatJson) << false << automatic << false << jsonText() << last;
            row("XML") << int(FormatXml) << false << automatic << false << xmlText() << last;
            row("vCard") << int(FormatVCard) << false << automatic << false << vCardText() << last;
            row("text lines") << int(FormatPlainText) << false << automatic << false << linesText()
                              << last;
            row("fixed width") << int(FormatFixedWidth) << false << automatic << false
                               << fixedWidthText() << last;
            row("fixed width, pasted")
                << int(FormatFixedWidth) << true << automatic << false << fixedWidthText() << last;
        }
    }

    void stopsWhenProgressSaysStop()
    {
        QFETCH(int, format);
        QFETCH(bool, pasted);
        QFETCH(int, quoting);
        QFETCH(bool, inParts);
        QFETCH(QString, content);
        QFETCH(bool, atLastReport);
        if (inParts)
            ChunkedDelimitedReader::setSizes(1, 4096);

        // Read whole, the text gives rows.
        const ReadOutcome whole = read(format, pasted, quoting, content, 0);
        QVERIFY2(whole.ok, qPrintable(whole.warnings.join('\n')));
        QVERIFY(whole.rows > 100);
        QVERIFY(whole.reports > 0);
        if (format == FormatDelimited) {
            // The parts report before any text is read, the single pass after its first
            // block: the row reads the way it says.
            QCOMPARE(whole.firstReport == 0, inParts);
        }

        const int stopAt = atLastReport ? whole.reports : 1;
        const ReadOutcome stopped = read(format, pasted, quoting, content, stopAt);
        QVERIFY(!stopRequested);
        QCOMPARE(stopped.reports, stopAt);
        QVERIFY(!stopped.ok);
        QCOMPARE(stopped.rows, 0);
        QCOMPARE(stopped.columns, 0);
        QCOMPARE(stopped.warnings,
                 QStringList{QStringLiteral("Stopped before 'input' was read completely")});
    }

    // Only the first character of a file is a byte order mark: every other U+FEFF is a
    // character of the text, after ASCII, at the start of a name or a value, at a block edge
    // or in a value's own encoding. Pasted text has no mark.
    void byteOrderMarkOnlyAtTheFileStart_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<int>("quoting");
        QTest::addColumn<bool>("inParts");
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("expected");

        const QChar m(0xFEFF);
        const QString delimited =
            QStringLiteral("%1%1id,%1name\n1,x%1y\n2,%1z\n3,{PAD}%1q\n").arg(m);
        // (Read without a header: the first line is a row.)
        const QStringList delimitedRead{QStringLiteral("1"),      QStringLiteral("2"),
                                        m + QStringLiteral("id"), m + QStringLiteral("name"),
                                        QStringLiteral("1"),      QStringLiteral("x") + m + 'y',
                                        QStringLiteral("2"),      m + QStringLiteral("z"),
                                        QStringLiteral("3"),      QString()};
        // The padded value, as padToBlockEdge made it, in its place from the end.
        auto withPad = [&](QStringList list, const QString &content, int fromEnd = 1) {
            const QString padded = padToBlockEdge(content);
            const int at = padded.lastIndexOf(QString(m) + 'q');
            int start = at;
            while (start > 0 && padded.at(start - 1) == QLatin1Char('a'))
                --start;
            list[list.size() - fromEnd] = padded.mid(start, at - start + 2);
            return list;
        };
        const int quoted = InputQuotingQuoted;
        const int automatic = InputQuotingAutomatic;
        for (const int quoting : {quoted, int(InputQuotingUnquoted)}) {
            const char *kind = quoting == quoted ? "quoted" : "unquoted";
            QTest::newRow(qPrintable(QStringLiteral("delimited %1").arg(kind)))
                << int(FormatDelimited) << false << quoting << false << QByteArray() << delimited
                << withPad(delimitedRead, delimited);
        }
        QTest::newRow("delimited in parts")
            << int(FormatDelimited) << false << quoted << true << QByteArray() << delimited
            << withPad(delimitedRead, delimited);
        QTest::newRow("delimited UTF-16LE")
            << int(FormatDelimited) << false << quoted << false << QByteArray("UTF-16LE")
            << delimited << withPad(delimitedRead, delimited);
        QStringList pastedRead = delimitedRead;
        pastedRead[2].prepend(m);
        QTest::newRow("delimited pasted")
            << int(FormatDelimited) << true << quoted << false << QByteArray() << delimited
            << withPad(pastedRead, delimited);

        const QString json = QStringLiteral("%1[{\"%1a\":\"x%1\",\"b\":\"%1y\"},"
                                            "{\"%1a\":\"\",\"b\":\"{PAD}%1q\"}]")
                                 .arg(m);
        // (The JSON reader gives an object's members in the order of their names.)
        QTest::newRow("JSON") << int(FormatJson) << false << automatic << false << QByteArray()
                              << json
                              << withPad({QStringLiteral("b"), m + QStringLiteral("a"),
                                          m + QStringLiteral("y"), QStringLiteral("x") + m,
                                          QString(), QString()},
                                         json, 2);
        const QString xml = QStringLiteral("%1<r><w><a>x%1</a><b>%1y</b></w>"
                                           "<w><a></a><b>{PAD}%1q</b></w></r>")
                                .arg(m);
        QTest::newRow("XML") << int(FormatXml) << false << automatic << false << QByteArray() << xml
                             << withPad({QStringLiteral("a"), QStringLiteral("b"),
                                         QStringLiteral("x") + m, m + QStringLiteral("y"),
                                         QString(), QString()},
                                        xml);
        const QString vCard = QStringLiteral("%1BEGIN:VCARD\nVERSION:3.0\nFN:%1x\n"
                                             "NOTE;ENCODING=QUOTED-PRINTABLE:=EF=BB=BFn\n"
                                             "TITLE:{PAD}%1q\nEND:VCARD\n")
                                  .arg(m);
        QTest::newRow("vCard") << int(FormatVCard) << false << automatic << false << QByteArray()
                               << vCard
                               << withPad({QStringLiteral("FN"), QStringLiteral("NOTE"),
                                           QStringLiteral("TITLE"), m + QStringLiteral("x"),
                                           m + QStringLiteral("n"), QString()},
                                          vCard);
        const QString lines = QStringLiteral("%1%1one\nt%1wo\n{PAD}%1q\n").arg(m);
        QTest::newRow("text lines")
            << int(FormatPlainText) << false << automatic << false << QByteArray() << lines
            << withPad({QStringLiteral("1"), m + QStringLiteral("one"),
                        QStringLiteral("t") + m + QStringLiteral("wo"), QString()},
                       lines);
    }

    void byteOrderMarkOnlyAtTheFileStart()
    {
        QFETCH(int, format);
        QFETCH(bool, pasted);
        QFETCH(int, quoting);
        QFETCH(bool, inParts);
        QFETCH(QByteArray, encoding);
        QFETCH(QString, content);
        QFETCH(QStringList, expected);
        if (inParts)
            ChunkedDelimitedReader::setSizes(1, 512);
        const ReadOutcome outcome =
            read(format, pasted, quoting, padToBlockEdge(content), 0, encoding);
        QVERIFY2(outcome.ok, qPrintable(outcome.warnings.join('\n')));
        QCOMPARE(outcome.texts, expected);
    }

    void itemStopsAtTheMemoryLimit_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("content");
        QTest::newRow("delimited") << int(FormatDelimited) << delimitedText();
        // (The JSON reader gives an object's members in the order of their names.)
        QTest::newRow("JSON") << int(FormatJson) << jsonText();
        QTest::newRow("XML") << int(FormatXml) << xmlText();
        QTest::newRow("vCard") << int(FormatVCard) << vCardText();
        QTest::newRow("text lines") << int(FormatPlainText) << linesText();
        QTest::newRow("fixed width") << int(FormatFixedWidth) << fixedWidthText();
    }

    void itemStopsAtTheMemoryLimit()
    {
        QFETCH(int, format);
        QFETCH(QString, content);
        // Over the limit from the first report on: nobody is there to raise it, so the run
        // stops there, in the middle of the read.
        setMemoryUsageReader([]() { return 1000.0; });
        InputNode node(format, content);
        node.process(false, false);
        QVERIFY(memoryLimitReached());
        QVERIFY(stopRequested);
        QCOMPARE(node.status(), int(StatusError));
        QCOMPARE(node.rowCount(), 0);
        QVERIFY2(node.warnings().contains(
                     QStringLiteral("Stopped before 'Clipboard' was read completely")),
                 qPrintable(node.warnings().join('\n')));
    }
};

QTEST_GUILESS_MAIN(TstInputReaders)
#include "tst_inputreaders.moc"
