// Reading a delimited file in parts on several threads: whatever the part and block sizes,
// the item ends with exactly what the single pass gives (cells, header, widths, empty rows,
// faults and every message), also where quotes, line breaks and characters straddle a part
// edge.

#include "graph/runstate.h"
#include "input/chunkeddelimitedreader.h"
#include "input/inputnode.h"
#include "input/textblocks.h"
#include "support/scratchsettings.h"

#include <QTextCodec>
#include <QtTest>

#include <memory>

namespace
{

// The defaults describe the plainest quoted read: no header row, nothing ignored, no whitespace
// changed. Each data row changes just the members it is about.
struct Options {
    bool quoted = true;
    bool header = false;
    int ignoredRows = 0;
    bool ignoreEmptyRows = false;
    bool trim = false;
    bool simplify = false;
    QString encoding = QStringLiteral("Automatic");
};

// What an item read: status, header, rows (cells in brackets, so that ragged and empty
// cells show), warnings and information lines.
QString outcome(const InputNode &node)
{
    // Everything goes into one text, so a single comparison covers cells, messages and their
    // order. Cells a and b give "[a][b]", a single empty cell gives "[]".
    QStringList lines;
    lines << QStringLiteral("status %1").arg(node.status());
    lines << QStringLiteral("header [%1]").arg(node.dataset()->headerNames().join("]["));
    const Dataset *data = node.dataset();
    for (int r = 0; r < data->rowCount(); ++r)
        lines << QStringLiteral("[%1]").arg(data->row(RowIndex(r)).join("]["));
    lines << node.warnings() << node.info();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// QTest can hand over an Options column only if the type is known to QVariant. The macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Options)

class TstChunkedDelimitedReader : public QObject
{
    Q_OBJECT

private:
    // Holds the folder in which write() puts its file, so it must exist before the first test
    // function runs. initTestCase() creates it.
    std::unique_ptr<ScratchSettings> m_settings;

    // Returns the path, or an empty string if the file could not be opened or was not written in
    // full. Every call overwrites the same file, so only the latest text can be read. The QFile
    // closes on return, which puts the buffered bytes on disk before read() opens the path.
    QString write(const QByteArray &bytes)
    {
        const QString path = m_settings->filePath(QStringLiteral("input.csv"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    // Builds a fresh item for every read, so nothing carries over from one read to the next. Block
    // and part sizes are not parameters: they are static settings, and the read uses whatever the
    // caller set last. The delimiter is fixed, so no guess depends on the text.
    std::unique_ptr<InputNode> read(const QString &path, const Options &options)
    {
        auto node = std::make_unique<InputNode>(FormatDelimited, path, QString(), QString());
        node->setHeader(options.header);
        node->setDelimiter(DelimiterComma);
        node->setQuoting(options.quoted ? InputQuotingQuoted : InputQuotingUnquoted);
        node->setIgnoredRows(options.ignoredRows);
        node->setIgnoreEmptyRows(options.ignoreEmptyRows);
        node->setTrimWhitespace(options.trim);
        node->setSimplifyWhitespace(options.simplify);
        node->setEncoding(options.encoding);
        node->process(false, false);
        return node;
    }

private slots:
    void initTestCase() { m_settings = std::make_unique<ScratchSettings>(); }

    void cleanupTestCase() { m_settings.reset(); }

    void init() { resetGraphGlobals(); }

    // Puts the sizes back after every data row. A failing check returns from the test at once, so
    // a reset at the end of the test itself could be skipped and leave later single passes with
    // small parts.
    void cleanup()
    {
        ChunkedDelimitedReader::setSizes(0, 0);
        TextBlocks::setDefaultBlockSize(0);
    }

    void sameAsSinglePass_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Options>("options");
        const Options plain;
        Options unquoted;
        unquoted.quoted = false;
        Options header;
        header.header = true;
        Options emptyIgnored;
        emptyIgnored.ignoreEmptyRows = true;
        Options ignoredRows;
        ignoredRows.ignoredRows = 3;
        Options ignoredRow;
        ignoredRow.ignoredRows = 1;
        Options whitespace;
        whitespace.trim = true;
        whitespace.simplify = true;
        whitespace.ignoreEmptyRows = true;
        Options latin1;
        latin1.encoding = QStringLiteral("ISO-8859-1");

        QTest::newRow("line breaks inside quotes")
            << QByteArray("a,\"one\ntwo\nthree\",b\nc,\"x\ny\",d\ne,f,g\n\"\n\n\",h\n") << plain;
        QTest::newRow("doubled quotes")
            << QByteArray("\"x\"\"y\",z\n\"\"\"\",w\n\"a\"\"\nb\",c\n") << plain;
        QTest::newRow("text after a closing quote stays quoted")
            << QByteArray("\"ab\"cd,e\nf\"\ng,h\n\"i\"j\nk\",l\n") << plain;
        QTest::newRow("quote inside an unquoted field")
            << QByteArray("ab\"c,d\ne,f\"\ng\"\nh,i\n") << plain;
        // The quoted text fills bytes 3 to 28. The 13 bytes from byte 13 to byte 25, for instance,
        // hold line breaks but no quote, so nothing within them tells that these breaks end no
        // row.
        QTest::newRow("a part that is all one quoted field")
            << QByteArray("a,\"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\",b\nc,d\n") << plain;
        QTest::newRow("CR LF") << QByteArray("a,b\r\nc,\"d\r\ne\"\r\n\r\nf,g\r\n") << plain;
        QTest::newRow("lone CR") << QByteArray("a,b\rc,d\r\re,\"f\rg\"\rh") << plain;
        QTest::newRow("ragged rows") << QByteArray("a\nb,c\nd,e,f\ng\nh,i\nj,k,l,m\n") << plain;
        QTest::newRow("empty rows kept") << QByteArray("a,b\n\n,\nc,d\n\n\ne,f\n") << plain;
        QTest::newRow("empty rows ignored")
            << QByteArray("a,b\n\n,\nc,d\n\n\ne,f\n,\n") << emptyIgnored;
        QTest::newRow("ignored rows beyond the first part")
            << QByteArray("x\ny,y\nz,z,z\na,b\nc,d\n") << ignoredRows;
        QTest::newRow("one ignored row") << QByteArray("x,x,x\na,b\nc,d\ne,f\n") << ignoredRow;
        QTest::newRow("header row") << QByteArray("id,name\n1,a\n2,b\n3,c\n") << header;
        // The NUL at byte 42, past every part size tried.
        static const char nulRows[] =
            "a,b\nc,d\ne,f\ng,h\ni,j\nk,l\nm,n\no,p\nq,r\ns,t\nu,\0v\nw,x\n";
        // The length is passed because a QByteArray made from a plain char pointer would stop at
        // the NUL. The subtracted one is the terminator that sizeof counts.
        QTest::newRow("NUL in a late part")
            << QByteArray(nulRows, int(sizeof nulRows) - 1) << plain;
        QTest::newRow("unclosed quote at the end")
            << QByteArray("a,b\nc,\"d\ne\nf,g\nh\n") << plain;
        QTest::newRow("last row without a line end") << QByteArray("a,b\nc,d\ne") << plain;
        QTest::newRow("trim and simplify")
            << QByteArray(" a\t ,\"b\r\nc\"  \n\t,\n d  e ,\"f\tg\"\n") << whitespace;
        // Holds characters of two, three and four bytes, inside and outside quotes. Parts or
        // blocks of a few bytes cut through them, and the halves must still come together as one
        // character.
        QTest::newRow("multi-byte characters at every edge")
            << QByteArray("Zo\xC3\xAB,K\xC3\xB6ln\n\xE2\x82\xAC,\xF0\x9D\x84\x9E!\n"
                          "\xE2\x82\xAC\xE2\x82\xAC,\"\xC3\xA9\n\xC3\xA9\"\n")
            << plain;
        // The lead byte C3 is followed by a line feed instead of a continuation byte, and FF and
        // FE never occur in UTF-8. Both ways of reading must treat such bytes alike, also where an
        // edge falls beside them.
        QTest::newRow("malformed UTF-8") << QByteArray("a,\xC3\nb,\xFF\xFE\nc,d\n") << plain;
        QTest::newRow("Latin-1") << QByteArray("caf\xE9,x\n\"\xE9\n\xE8\",y\n") << latin1;
        // The literal is split after the mark because a hexadecimal escape takes in every hex
        // digit that follows: the a and b of the first row would become part of it.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF"
                                                       "a,b\nc,d\n")
                                         << plain;
        // Quotes, delimiters and line breaks in every order, so that the quick scan for where
        // rows start meets each of them at every block and part edge.
        static const char alphabet[] = {'a', ',', '"', '\n', '\r', '"'};
        // The fixed seed gives the same texts on every run, so a failure can be repeated. It is
        // not reset between the four texts, which therefore differ.
        quint32 seed = 12345;
        for (int text = 0; text < 4; ++text) {
            QByteArray mixed;
            for (int i = 0; i < 160; ++i) {
                // The unsigned arithmetic wraps at 32 bits by definition. The upper half is used
                // because the low bits of such a generator repeat after short periods. The first
                // step gives 3554416254, whose upper half 54236 leaves 2 modulo 6, which picks a
                // quote. The quote is in the alphabet twice, so about a third of the characters
                // are quotes.
                seed = seed * 1103515245u + 12345u;
                mixed += alphabet[(seed >> 16) % sizeof alphabet];
            }
            QTest::addRow("quotes mixed %d", text) << mixed << plain;
        }
        QTest::newRow("unquoted: quotes are text")
            << QByteArray("\"a,b\nc\",d\r\ne,\"\n") << unquoted;
    }

    void sameAsSinglePass()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Options, options);
        const QString path = write(bytes);
        QVERIFY(!path.isEmpty());
        // The reference is read before this test sets any size, thus with the defaults that
        // cleanup() restored.
        const QString single = outcome(*read(path, options));
        // Zero keeps the default block size. Blocks of three put block edges inside fields and
        // characters too, and they combine with every part size to 14 reads for each text.
        for (const int blockSize : {0, 3}) {
            TextBlocks::setDefaultBlockSize(blockSize);
            for (const int partBytes : {1, 2, 3, 5, 8, 13, 40}) {
                // The first size is the smallest file to be read in parts. One byte lets these
                // tiny texts qualify.
                ChunkedDelimitedReader::setSizes(1, partBytes);
                const QString parts = outcome(*read(path, options));
                ChunkedDelimitedReader::setSizes(0, 0);
                // Both outcomes go in with a single arg() call, so a percent sign followed by a
                // digit in the first is not taken for the place of the second.
                QVERIFY2(parts == single, qPrintable(QStringLiteral("parts of %1 bytes, blocks of "
                                                                    "%2:\n%3\n--- single pass:\n%4")
                                                         .arg(partBytes)
                                                         .arg(blockSize)
                                                         .arg(parts, single)));
            }
        }
    }

    // A line break inside a quoted field with no quote over more than a block (64 KB) after it:
    // the part edge there is taken for a row start until the part before it is parsed, which
    // ends inside the quotes, and the text is then scanned and parsed again.
    void quotedFieldLongerThanABlockAcrossAnEdge()
    {
        const QString path = write("a,b\nc,\"" + QByteArray(2000, 'x') + "\n" +
                                   QByteArray(70000, 'y') + "\",d\ne,f\n");
        const QString single = outcome(*read(path, Options()));
        // Equal outcomes alone would not show that the quoted field ended where it should. The
        // last row split into two cells does.
        QVERIFY(single.contains(QStringLiteral("[e][f]")));
        for (const int partBytes : {1, 40, 4096}) {
            ChunkedDelimitedReader::setSizes(1, partBytes);
            QCOMPARE(outcome(*read(path, Options())), single);
        }
    }

    void tooManyColumnsInALatePart()
    {
        // 100000 commas make 100001 cells, one over the limit. With parts of 4 bytes, the three
        // short rows of 4 bytes each lie in parts before it, and the message must still count them
        // to name row 4.
        const QString path =
            write(QByteArray("a,b\nc,d\ne,f\n") + QByteArray(100000, ',') + "\ng,h\n");
        const QString single = outcome(*read(path, Options()));
        QVERIFY(single.contains(QStringLiteral("has more than 100000 columns in input row 4")));
        ChunkedDelimitedReader::setSizes(1, 4);
        QCOMPARE(outcome(*read(path, Options())), single);
    }

    // Equal texts of a column share one buffer within a part, as in a single pass.
    void equalTextsShareWithinAPart()
    {
        QByteArray bytes;
        for (int r = 0; r < 200; ++r)
            bytes += "key" + QByteArray::number(r % 3) + "," + QByteArray::number(r) + "\n";
        const QString path = write(bytes);
        ChunkedDelimitedReader::setSizes(1, 64);
        // Rows 0 and 3 both hold "key0", and the first four rows take 28 bytes, well inside the
        // first part of 64. Comparing the data pointers shows one shared buffer, not just equal
        // text.
        auto node = read(path, Options());
        QCOMPARE(node->rowCount(), 200);
        const Dataset *data = node->dataset();
        QCOMPARE(data->cell(RowIndex(0), ColumnIndex(0)).constData(),
                 data->cell(RowIndex(3), ColumnIndex(0)).constData());
        // Shared texts count their cells exactly: once the dataset is gone, a copy is the
        // text's only holder.
        QString kept = data->cell(RowIndex(0), ColumnIndex(0));
        // The dataset goes away with the item, so the data pointer must not be used after this.
        node.reset();
        QVERIFY(kept.isDetached());
        QCOMPARE(kept, QStringLiteral("key0"));
    }

    // Which texts are read in parts: large enough files in an encoding whose parts decode on
    // their own; the rest is left to the single pass untouched.
    void readsInPartsOnlyWhereItCan_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<qint64>("minFileBytes");
        QTest::addColumn<int>("outcome");
        const QByteArray rows("a,b\nc,d\ne,f\ng,h\n");
        QTest::newRow("UTF-8") << rows << QByteArray() << qint64(1)
                               << int(ChunkedDelimitedReader::Result::Read);
        QTest::newRow("Windows-1252") << rows << QByteArray("Windows-1252") << qint64(1)
                                      << int(ChunkedDelimitedReader::Result::Read);
        // A UTF-16 character takes at least two bytes, so an edge at any byte could cut one in
        // half, and a byte with the value of a line feed need not be one. The length of 16 is
        // given because of the NUL bytes.
        QTest::newRow("UTF-16") << QByteArray("a\0,\0b\0\n\0c\0,\0d\0\n\0", 16)
                                << QByteArray("UTF-16LE") << qint64(1)
                                << int(ChunkedDelimitedReader::Result::NotTried);
        // The text has 16 bytes, fewer than the 1000 asked for here.
        QTest::newRow("small file") << rows << QByteArray() << qint64(1000)
                                    << int(ChunkedDelimitedReader::Result::NotTried);
    }

    void readsInPartsOnlyWhereItCan()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, codec);
        QFETCH(qint64, minFileBytes);
        // This local hides the outcome() function of the unnamed namespace within the test.
        QFETCH(int, outcome);
        QFile file(write(bytes));
        QVERIFY(file.open(QIODevice::ReadOnly));
        TextBlocks text(&file, codec.isEmpty() ? nullptr : QTextCodec::codecForName(codec));
        text.setRefuseNul(true);
        ChunkedDelimitedReader::setSizes(minFileBytes, 4);
        ChunkedDelimitedReader::Parse parse;
        parse.delimiter = QLatin1Char(',');
        Dataset dataset;
        const auto result = ChunkedDelimitedReader::read(text, parse, dataset, {});
        QCOMPARE(int(result.outcome), outcome);
        // A text that is not tried must leave the dataset empty, since the single pass has yet to
        // fill it.
        QCOMPARE(dataset.rowCount(), outcome == ChunkedDelimitedReader::Result::Read ? 4 : 0);
    }

    void stopEndsTheRead()
    {
        QByteArray bytes;
        for (int r = 0; r < 2000; ++r)
            bytes += QByteArray::number(r) + ",x\n";
        QFile file(write(bytes));
        QVERIFY(file.open(QIODevice::ReadOnly));
        TextBlocks text(&file, nullptr);
        // The text has 12890 bytes, so parts of 100 bytes make about 129 of them, nearly all
        // unread when the stop comes.
        ChunkedDelimitedReader::setSizes(1, 100);
        ChunkedDelimitedReader::Parse parse;
        parse.delimiter = QLatin1Char(',');
        Dataset dataset;
        // Stop at the first report, which comes before the parts are read.
        const auto result =
            ChunkedDelimitedReader::read(text, parse, dataset, [](qint64) { return false; });
        QCOMPARE(int(result.outcome), int(ChunkedDelimitedReader::Result::Stopped));
        QCOMPARE(dataset.rowCount(), 0);
    }
};

// Starts a QCoreApplication only, so the test needs no display. The moc file included below it is
// needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TstChunkedDelimitedReader)
#include "tst_chunkeddelimitedreader.moc"
