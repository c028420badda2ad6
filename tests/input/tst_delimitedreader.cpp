// Delimited reading through an input item: quoting, line ends, repeated delimiters, ignored
// and empty rows, the delimiter and quoting guesses, encodings, ragged rows and bad files.

#include "app/settings.h"
#include "graph/memorylimit.h"
#include "graph/runstate.h"
#include "input/delimitedreader.h"
#include "input/inputnode.h"
#include "input/textblocks.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace
{

// The macro must be defined by the build as a string literal, as it is joined to the literal after
// it at compile time.
QString fixture(const QString &name)
{
    return QStringLiteral(QUARROW_FIXTURES "/input/") + name;
}

// The rows of the item's dataset, cells joined with "|", rows with "/".
QString rowsText(const Node &node)
{
    // Nothing is escaped, so test texts must not contain the two separators themselves. A dataset
    // without rows and one with a single empty cell both give an empty text, which is why some
    // tests also compare the row count.
    QStringList rows;
    const Dataset *data = node.dataset();
    for (int r = 0; r < data->rowCount(); ++r)
        rows << data->row(RowIndex(r)).join(QLatin1Char('|'));
    return rows.join(QLatin1Char('/'));
}

} // namespace

// Most tests here build an item with pasted() or fileInput(), set the options that matter, call
// process() and compare the dataset, status and messages. Block size, memory reader and settings
// are global, so what a test changes is put back outside the test, where a failed check cannot
// skip it.
class TstDelimitedReader : public QObject
{
    Q_OBJECT

private:
    // Declared before the settings, so it is destroyed after them: the folder outlives the object
    // whose file lies in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Settings> m_settings;

    // A clipboard input of delimited text without header, as plain as the options allow.
    std::unique_ptr<InputNode> pasted(const QString &text, int delimiter = DelimiterComma)
    {
        // Only header and delimiter are set. Quoting stays automatic, and whitespace trimming and
        // the dropping of empty rows stay on, so a test that compares such texts exactly has to
        // turn them off itself.
        auto node = std::make_unique<InputNode>(FormatDelimited, text);
        node->setHeader(false);
        node->setDelimiter(delimiter);
        return node;
    }

    // Leaves every option as the item starts out, including the automatic encoding. Callers set
    // the header, delimiter or quoting their expected rows depend on.
    std::unique_ptr<InputNode> fileInput(const QString &path)
    {
        auto node = std::make_unique<InputNode>(FormatDelimited, path, QString(), QString());
        return node;
    }

private slots:
    void initTestCase()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<Settings>(m_dir->filePath("quarrow.ini"));
        // Only a plain pointer is handed over and m_settings stays the owner. cleanupTestCase()
        // takes it back, or it would dangle once this object is destroyed.
        setStandaloneSettings(m_settings.get());
    }

    void cleanupTestCase() { setStandaloneSettings(nullptr); }

    void init() { resetGraphGlobals(); }

    // Runs after every data row, also when a check failed and returned early. The memory readers
    // set below capture local variables by reference, so one left in place would use variables
    // that no longer exist.
    void cleanup()
    {
        TextBlocks::setDefaultBlockSize(0);
        setMemoryUsageReader({});
    }

    void quoted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ignoreRepeated");
        QTest::addColumn<QString>("rows");
        QTest::newRow("doubled quote") << "\"a\"\"b\",c" << false << "a\"b|c";
        QTest::newRow("comma inside quotes") << "\"a,b\",c" << false << "a,b|c";
        QTest::newRow("quote inside unquoted field") << "ab\"c,d" << false << "ab\"c|d";
        // The quote after "ab" is dropped, but the field goes on as a quoted one: the comma and
        // the line break after it are still text. The quote after "f" closes it again, and the
        // line end that follows ends the row.
        QTest::newRow("text after closing quote stays quoted")
            << "\"ab\"cd,e\nf\"\ng" << false << "abcd,e\nf/g";
        QTest::newRow("CR LF inside quotes kept") << "\"a\r\nb\",c" << false << "a\r\nb|c";
        QTest::newRow("row ends: CR LF, LF, lone CR") << "a\r\nb\nc\rd" << false << "a/b/c/d";
        QTest::newRow("final line end adds no row") << "a,b\n" << false << "a|b";
        // The first row has one cell and the second two, so the first is padded with an empty
        // cell: "a|".
        QTest::newRow("last row without line end kept") << "a\nb,c" << false << "a|/b|c";
        QTest::newRow("unbalanced quote runs to the end") << "a,\"b,c\nd" << false << "a|b,c\nd";
        QTest::newRow("empty quoted field") << "\"\",x" << false << "|x";
        QTest::newRow("repeated delimiters ignored") << "a,,b" << true << "a|b";
        // A delimiter at the start of a row counts as repeated in quoted reading, so no empty
        // first cell remains. Unquoted reading keeps one, as its table below shows.
        QTest::newRow("leading delimiter ignored") << ",a" << true << "a";
        QTest::newRow("trailing delimiter gives empty cell") << "a," << false << "a|";
    }

    void quoted()
    {
        QFETCH(QString, text);
        QFETCH(bool, ignoreRepeated);
        QFETCH(QString, rows);
        auto node = pasted(text);
        node->setQuoting(InputQuotingQuoted);
        // Trimming and simplifying are turned off because they would change the line breaks that
        // the expected cells contain.
        node->setTrimWhitespace(false);
        node->setSimplifyWhitespace(false);
        node->setIgnoreRepeatedDelimiters(ignoreRepeated);
        node->process(false, false);
        QCOMPARE(node->status(), int(StatusDone));
        QCOMPARE(rowsText(*node), rows);
    }

    void unquoted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ignoreRepeated");
        QTest::addColumn<QString>("rows");
        QTest::newRow("quotes are text") << "\"a\",b\"c" << false << "\"a\"|b\"c";
        QTest::newRow("row ends: CR LF, LF, lone CR") << "a\r\nb\nc\rd" << false << "a/b/c/d";
        QTest::newRow("repeated delimiters ignored") << "a,,b" << true << "a|b";
        // Two leading delimiters shrink to one, and that one still gives an empty first cell.
        QTest::newRow("leading delimiter kept once") << ",,a" << true << "|a";
        QTest::newRow("final line end adds no row") << "a,b\n" << false << "a|b";
        QTest::newRow("empty text") << "" << false << "";
    }

    void unquoted()
    {
        QFETCH(QString, text);
        QFETCH(bool, ignoreRepeated);
        QFETCH(QString, rows);
        auto node = pasted(text);
        node->setQuoting(InputQuotingUnquoted);
        node->setIgnoreRepeatedDelimiters(ignoreRepeated);
        // For the row with empty text a single line feed is pasted instead. Its expected rows are
        // empty either way, as rowsText() shows one empty cell and no rows alike.
        node->setClipboardText(text.isEmpty() ? QStringLiteral("\n") : text);
        node->process(false, false);
        QCOMPARE(node->status(), int(StatusDone));
        QCOMPARE(rowsText(*node), rows);
    }

    // Text of many read blocks: fields cross block ends (a long quoted field holds commas,
    // CR LF and doubled quotes), rows end in CR LF, and equal cells of a column share one
    // pooled buffer.
    void longTextAcrossBlocks_data()
    {
        QTest::addColumn<bool>("quoted");
        QTest::newRow("quoted") << true;
        QTest::newRow("unquoted") << false;
    }

    void longTextAcrossBlocks()
    {
        QFETCH(bool, quoted);
        const QString longField = QString(5000, QLatin1Char('x'));
        QString text;
        QStringList expected;
        // Three kinds of rows are mixed: rows 3, 503 and so on end in a 5000-character note, rows
        // 5, 405 and so on have the long quoted middle field if quoting is on, and the others are
        // short. The seven keys recur throughout, which gives the pool something to share.
        for (int r = 0; r < 3000; ++r) {
            const QString key = QStringLiteral("key%1").arg(r % 7);
            QString note = QStringLiteral("n%1").arg(r);
            if (r % 500 == 3)
                note = longField;
            if (quoted && r % 400 == 5) {
                // The doubled quotes in the written text stand for single ones in the expected
                // cell, and the CR LF inside the field must come back unchanged.
                text += QStringLiteral("%1,\"a,\"\"b\"\"\r\n%2\",%3\r\n").arg(key, longField, note);
                expected << QStringLiteral("%1|a,\"b\"\r\n%2|%3").arg(key, longField, note);
            } else {
                text += QStringLiteral("%1,%2,%3\r\n").arg(key).arg(r).arg(note);
                expected << QStringLiteral("%1|%2|%3").arg(key).arg(r).arg(note);
            }
        }
        auto node = pasted(text);
        node->setClipboardText(text);
        node->setQuoting(quoted ? InputQuotingQuoted : InputQuotingUnquoted);
        node->setTrimWhitespace(false);
        node->setSimplifyWhitespace(false);
        node->process(false, false);
        QCOMPARE(node->status(), int(StatusDone));
        QCOMPARE(rowsText(*node), expected.join(QLatin1Char('/')));
        const Dataset *data = node->dataset();
        // 2996 is 7 times 428, so this row has the key of row 0. Equal pointers show that one
        // buffer still serves both, thousands of rows and many blocks apart.
        QCOMPARE(data->cell(RowIndex(0), ColumnIndex(0)).constData(),
                 data->cell(RowIndex(2996), ColumnIndex(0)).constData());
    }

    // Equal cells of a column share one text, which counts every cell that holds it: none
    // more (the text would never be freed) and none fewer (it would be freed while cells
    // still hold it), whether the text is short, long or wide, and also when the column's
    // pool is given up after the shared text was read.
    void pooledTextsCountTheirCells_data()
    {
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<int>("distinctAfter");
        QTest::newRow("short") << QStringLiteral("ab") << 0;
        QTest::newRow("long") << QString(40, QLatin1Char('x')) << 0;
        QTest::newRow("wide characters") << QStringLiteral("\u20ac\u00e9") << 0;
        // The 70000 different texts come after the five equal ones, so the pool is dropped while
        // cells already share a text from it.
        QTest::newRow("pool given up later") << QStringLiteral("ab") << 70000;
    }

    void pooledTextsCountTheirCells()
    {
        QFETCH(QString, repeated);
        QFETCH(int, distinctAfter);
        QString text;
        for (int r = 0; r < 5; ++r)
            text += repeated + QStringLiteral(",1\n");
        for (int r = 0; r < distinctAfter; ++r)
            text += QStringLiteral("id%1,1\n").arg(r);
        auto node = pasted(text);
        node->setQuoting(InputQuotingQuoted);
        node->process(false, false);
        QCOMPARE(node->rowCount(), 5 + distinctAfter);
        // The copy shares the buffer instead of duplicating it, so it becomes one more holder,
        // which the count below has to include.
        QString kept = node->dataset()->cell(RowIndex(0), ColumnIndex(0));
        QCOMPARE(kept, repeated);
        for (int r = 1; r < 5; ++r) {
            QCOMPARE(node->dataset()->cell(RowIndex(r), ColumnIndex(0)).constData(),
                     kept.constData());
        }
        // The five cells and the copy kept here.
        QCOMPARE(kept.data_ptr()->ref.atomic.loadRelaxed(), 6);
        node.reset();
        // With the five cells gone, only this copy may be left. A count too high would show here
        // as a text that is still shared, a count too low as a buffer freed under the copy.
        QVERIFY(kept.isDetached());
        QCOMPARE(kept, repeated);
    }

    // The reader works through the text a block at a time. Whatever the block size, from
    // one character (or byte) up, pasted text and the same text as a UTF-8 file (decoded by
    // the reader's own path, or by the codec named) give the same rows: fields, quotes,
    // multi-byte characters and line ends may all straddle a block edge.
    void blockEdges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<QString>("rows");
        QTest::newRow("cell spanning blocks")
            << "abcdefghij,klmnopq\nr,stuvwxyz" << true << "abcdefghij|klmnopq/r|stuvwxyz";
        QTest::newRow("quotes at block edges")
            << "\"ab\",\"c\"\"d\"\n\"e,f\",\"\"" << true << "ab|c\"d/e,f|";
        QTest::newRow("quoted line break and doubled quote")
            << "\"a\r\nb\"\"\",c\r\nd,e" << true << "a\r\nb\"|c/d|e";
        // The last character of the second row takes four bytes in UTF-8 and two units in a
        // QString. Blocks of one therefore split it in the file and in the pasted text alike.
        QTest::newRow("multi-byte characters")
            << QString::fromUtf8("Zoë,Köln\n€,\xF0\x9D\x84\x9E!\n") << true
            << QString::fromUtf8("Zoë|Köln/€|\xF0\x9D\x84\x9E!");
        QTest::newRow("lone CR") << "a,b\rc,d\re" << true << "a|b/c|d/e|";
        QTest::newRow("CR LF") << "a,b\r\nc,d\r\n\r\ne,f\r\n" << true << "a|b/c|d/e|f";
        // Without quoting the quote is plain text and the line break after it ends the row. The
        // two CRs in a row enclose an empty row, which the test has the item ignore.
        QTest::newRow("CR LF unquoted") << "a,\"b\r\nc,d\r\re" << false << "a|\"b/c|d/e|";
        QTest::newRow("unclosed quote") << "a,\"b\nc,d" << true << "a|b\nc,d";
        // Blocks of ASCII are read as bytes, the others decoded: equal texts on both sides.
        QTest::newRow("texts in ASCII and decoded blocks")
            << QString::fromUtf8("North,Köln\nNorth,\"Köln\"\nNorth,tab\there\nKöln,North\n")
            << true << QString::fromUtf8("North|Köln/North|Köln/North|tab\there/Köln|North");
    }

    void blockEdges()
    {
        QFETCH(QString, text);
        QFETCH(bool, quoted);
        QFETCH(QString, rows);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("edges.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        // Closing writes out what QFile still buffers. The item opens the path on its own and
        // would otherwise find the file incomplete.
        file.close();
        for (const int size : {1, 2, 3, 5, 7, 4096}) {
            TextBlocks::setDefaultBlockSize(size);
            // "pasted" is only a marker for the clipboard road, the other two are encodings for
            // the file. With six block sizes that makes 18 reads of each text.
            for (const QString &source : {"pasted", "Automatic", "UTF-8"}) {
                const bool fromFile = source != QLatin1String("pasted");
                auto node = fromFile ? fileInput(path) : pasted(text);
                if (fromFile)
                    node->setEncoding(source);
                node->setHeader(false);
                node->setDelimiter(DelimiterComma);
                node->setQuoting(quoted ? InputQuotingQuoted : InputQuotingUnquoted);
                node->setTrimWhitespace(false);
                node->setSimplifyWhitespace(false);
                node->setIgnoreEmptyRows(true);
                node->process(false, false);
                // Names the size and source in a failure, since the data row's name covers all the
                // reads of this loop.
                const QString where = QStringLiteral("block size %1, %2").arg(size).arg(source);
                QVERIFY2(node->status() == StatusDone, qPrintable(where));
                QVERIFY2(rowsText(*node) == rows, qPrintable(where + ": " + rowsText(*node)));
            }
        }
    }

    // Long ASCII blocks end the unquoted fields of 64 bytes at a time; one-byte blocks go
    // character by character. Each piece of text is repeated after fields of growing length,
    // so that it meets every position of the 64 bytes, and both reads must agree.
    void fieldsAtOnce_data()
    {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<bool>("ignoreRepeated");
        QTest::newRow("plain") << "b,c\n" << false;
        QTest::newRow("CR LF") << "b,c\r\n" << false;
        QTest::newRow("lone CR") << "b,c\rd\r" << false;
        QTest::newRow("quoted field") << "\"q,1\",\"\"\"\"\n" << false;
        QTest::newRow("quote inside unquoted field") << "b\"x,c\n" << false;
        QTest::newRow("empty fields and rows") << ",,\n\n\r\n" << false;
        QTest::newRow("repeated delimiters ignored") << ",,b,,\n" << true;
        QTest::newRow("tab and spaces trimmed") << "b\tc,  d ,\x7f\n" << false;
    }

    void fieldsAtOnce()
    {
        QFETCH(QString, piece);
        QFETCH(bool, ignoreRepeated);
        QString text;
        // The run of letters before each piece grows from 0 to 16 characters and then starts
        // again: with "b,c\n" the first line is ",b,c", the fourth "aaa,b,c". This keeps shifting
        // the pieces against the 64-byte steps.
        for (int k = 0; k < 80; ++k)
            text += QString(k % 17, QLatin1Char('a')) + QLatin1Char(',') + piece;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toLatin1());
        file.close();
        QStringList results;
        // No text here reaches 1600 characters, so a block of 4096 holds it whole, while blocks of
        // one never hold enough for a step of 64 bytes.
        for (const int size : {1, 4096}) {
            TextBlocks::setDefaultBlockSize(size);
            auto node = fileInput(path);
            node->setHeader(false);
            node->setDelimiter(DelimiterComma);
            node->setQuoting(InputQuotingQuoted);
            node->setIgnoreRepeatedDelimiters(ignoreRepeated);
            // Ignores one row and keeps empty ones, so that the counting of rows is compared as
            // well as the splitting into cells.
            node->setIgnoredRows(1);
            node->setIgnoreEmptyRows(false);
            node->process(false, false);
            QCOMPARE(node->status(), int(StatusDone));
            // The row count is added because the joined text alone does not tell a missing row
            // from one empty cell.
            results << rowsText(*node) + QStringLiteral(" %1 rows").arg(node->rowCount());
        }
        QCOMPARE(results.at(1), results.at(0));
    }

    // Files made to mislead the reader: each is read as well as it can be, or refused with a
    // message, never taken in silently.
    void hostileFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("message");
        QTest::newRow("unterminated quote")
            << "unterminated-quote.csv" << int(StatusDone) << "id|name|note"
            << "1|n1|ok/2|n2|ok/3|n3|ok/4|n4|ok/5|n5|oops 6,n6,ok"
            << "The quote opened on line 6 is never closed: the 96 line(s) from there "
               "to the end were read as one cell";
        QTest::newRow("NUL after the first block") << "late-nul.csv" << int(StatusError) << ""
                                                   << ""
                                                   << "is not a text file";
        // Only the first is the file's mark: the second is a character of the first name.
        QTest::newRow("two byte order marks")
            << "double-bom.csv" << int(StatusDone) << QStringLiteral("\uFEFFid|name") << "1|a"
            << "guesses 'UTF-8'";
        QTest::newRow("UTF-16 LE without mark")
            << "utf16le_nobom.csv" << int(StatusDone) << "name|city"
            << QString::fromUtf8("Zoë|Köln") << "guesses 'UTF-16LE'";
        QTest::newRow("UTF-16 BE without mark")
            << "utf16be_nobom.csv" << int(StatusDone) << "name|city"
            << QString::fromUtf8("Zoë|Köln") << "guesses 'UTF-16BE'";
    }

    void hostileFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, status);
        QFETCH(QString, header);
        QFETCH(QString, rows);
        QFETCH(QString, message);
        // Small blocks: the NUL and the quote lie well beyond the first block.
        TextBlocks::setDefaultBlockSize(256);
        auto node = fileInput(fixture(file));
        node->setHeader(true);
        node->process(false, false);
        QCOMPARE(node->status(), status);
        QCOMPARE(node->dataset()->headerNames().join(QLatin1Char('|')), header);
        // Compares only as many characters as are expected. For the file with the NUL that is
        // none, so status, header and message decide there.
        QCOMPARE(rowsText(*node).left(rows.size()), rows);
        // A message may be a warning or an information line, depending on whether the file was
        // refused or read. Both lists are searched.
        const QString messages = (node->warnings() + node->info()).join(QLatin1Char('\n'));
        QVERIFY2(messages.contains(message), qPrintable(messages));
    }

    void tooManyColumnsEndInError()
    {
        // Stops at the limit rather than building a table for every column.
        auto node = pasted(QStringLiteral("a,b\n") + QString(ReadRowCollector::maxColumns, ','));
        node->process(false, false);
        QCOMPARE(node->status(), int(StatusError));
        QCOMPARE(node->rowCount(), 0);
        QVERIFY2(node->warnings().join('\n').contains(
                     QStringLiteral("has more than 100000 columns in input row 2")),
                 qPrintable(node->warnings().join('\n')));
    }

    void memoryLimitIsCheckedWithinALongLine()
    {
        // One long line: the memory check comes while the line is read, not after it.
        TextBlocks::setDefaultBlockSize(1024);
        int reads = 0;
        // The reader stands in for the real memory figure. It counts how often it is asked, and
        // its answer is above the limit, as the check of memoryLimitReached() confirms.
        setMemoryUsageReader([&reads]() {
            ++reads;
            return 1000.0;
        });
        auto node = pasted(QString(20000, QLatin1Char('x')));
        node->process(false, false);
        // The text fills about 20 blocks of 1024. A single call shows that the first report came
        // within the line and that no further block was read after it.
        QCOMPARE(reads, 1);
        // The read stops there: no partial table passes for the file.
        QVERIFY(memoryLimitReached());
        QCOMPARE(node->status(), int(StatusError));
        QCOMPARE(node->rowCount(), 0);
    }

    void fileChangedWhileRead_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("cut short")
            << "truncate" << int(StatusError) << "the file was cut short while it was read";
        QTest::newRow("deleted") << "delete" << int(StatusError)
                                 << "was deleted or replaced while it was read";
        QTest::newRow("replaced by another file")
            << "replace" << int(StatusError) << "was deleted or replaced while it was read";
        // A file that only grows (a log being written) is read up to where it ends.
        QTest::newRow("appended to") << "append" << int(StatusDone) << "Read file";
    }

    void fileChangedWhileRead()
    {
        QFETCH(QString, change);
        QFETCH(int, status);
        QFETCH(QString, message);
        const QString path = m_dir->filePath(QStringLiteral("changing.csv"));
        // All data rows use the same path, and the one before may have left a changed file there.
        QFile::remove(path);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The whole file has 25788 bytes, about 25 blocks of 1024, so a change made after the
            // first block comes with nearly all of the file still to be read.
            file.write("id,name\n");
            for (int i = 0; i < 2000; ++i)
                file.write(QByteArray::number(i) + ",name" + QByteArray::number(i) + "\n");
        }
        // The progress report after the first block checks the memory in use: the file is
        // changed there, in the middle of the read.
        TextBlocks::setDefaultBlockSize(1024);
        bool changed = false;
        setMemoryUsageReader([&]() {
            // The reader may be called after later blocks too, but the file is to be changed just
            // once.
            if (!changed) {
                changed = true;
                if (change == QLatin1String("truncate")) {
                    // 100 bytes is less than the first block already read, so the file now ends
                    // before the point the read has reached.
                    QFile(path).resize(100);
                } else if (change == QLatin1String("delete")) {
                    // On Unix an open file can still be read to its end after its name is removed,
                    // so the read alone would not fail. The change has to be found by looking at
                    // the path again.
                    QFile::remove(path);
                } else if (change == QLatin1String("replace")) {
                    // The new file is written beside the old one and renamed over it. The plain
                    // rename() call replaces an existing file in one step, whereas QFile::rename()
                    // refuses to. The file is closed first so that its content is complete by
                    // then.
                    const QString other = path + QStringLiteral(".new");
                    QFile file(other);
                    if (file.open(QIODevice::WriteOnly))
                        file.write("id,name\n1,other\n");
                    file.close();
                    ::rename(QFile::encodeName(other).constData(),
                             QFile::encodeName(path).constData());
                } else {
                    QFile file(path);
                    if (file.open(QIODevice::Append))
                        file.write("2000,late\n");
                }
            }
            // Reports no memory in use, so that the limit cannot be what ends the read.
            return 0.0;
        });
        auto node = fileInput(path);
        node->setHeader(true);
        node->process(false, false);
        // Without this check an item that never asked for the memory in use would read the
        // untouched file, and the appended case would pass without testing anything.
        QVERIFY(changed);
        QCOMPARE(node->status(), status);
        const QString messages = (node->warnings() + node->info()).join(QLatin1Char('\n'));
        QVERIFY2(messages.contains(message), qPrintable(messages));
        // The row added late may or may not be caught, so only the 2000 rows there from the start
        // are required.
        if (status == StatusDone)
            QVERIFY(node->rowCount() >= 2000);
        else
            QCOMPARE(node->rowCount(), 0);
    }

    void whitespaceAndEmptyRows()
    {
        // Trimming, then simplifying: a tab becomes a space, CR LF becomes one space, two
        // spaces stay two; the all-empty row is dropped and counted.
        auto node = pasted(QStringLiteral(" a\tb ,\"c\r\nd\",e  f\n,,\n"));
        node->process(false, false);
        QCOMPARE(rowsText(*node), QStringLiteral("a b|c d|e  f"));
        QVERIFY(node->info().contains(QStringLiteral("1 empty row(s) ignored")));
    }

    void ignoredRowsAreNotCountedAsEmpty()
    {
        // Both leading empty rows are used up by the two ignored rows. They must not turn up in
        // the message about empty rows, although empty rows are being dropped as well.
        auto node = pasted(QStringLiteral("\n\nc\nd\ne\n"));
        node->setIgnoredRows(2);
        node->process(false, false);
        QCOMPARE(rowsText(*node), QStringLiteral("c/d/e"));
        QVERIFY(!node->info().join('\n').contains(QStringLiteral("empty row")));
    }

    // Rows of many widths over several batches of rows: narrower rows padded, a wider row
    // arriving late, all-empty rows wider than the rest dropped without adding columns, and
    // cells that are copied (a tab, a doubled quote, a long cell across block edges).
    void raggedRowsAcrossBatches()
    {
        QStringList lines;
        QVector<QStringList> kept;
        int widest = 0;
        for (int r = 0; r < 1200; ++r) {
            // Every fiftieth row, 24 in all, is 15 commas, thus 16 empty cells. That is wider than
            // the widest kept row of 12, so a reader that counted it would end with too many
            // columns.
            if (r % 50 == 49) {
                lines << QString(15, QLatin1Char(','));
                continue;
            }
            // Row 700 is the late wide one with 12 cells, and each row divisible by 97 has 9. The
            // others vary from 1 to 5: row 1 has 1 + 7 % 5 = 3 cells, row 2 has 1 + 14 % 5 = 5.
            const int width = r == 700 ? 12 : r % 97 == 0 ? 9 : 1 + (r * 7) % 5;
            QStringList line;
            QStringList cells;
            for (int c = 0; c < width; ++c) {
                QString cell = QStringLiteral("c%1_%2").arg(r).arg(c);
                QString written = cell;
                // The written text and the expected cell differ only here, where the quote is
                // doubled and the field quoted. The tab and the long cell are the same in both.
                if ((r + c) % 13 == 0) {
                    cell = QStringLiteral("q\"%1").arg(r);
                    written = QStringLiteral("\"q\"\"%1\"").arg(r);
                } else if ((r + c) % 17 == 0) {
                    cell = written = QStringLiteral("t\t%1").arg(r);
                } else if (r % 101 == 0 && c == 0) {
                    // The first long cell is in row 101, as row 0 already gets the quoted cell in
                    // this place. 101 % 26 is 23, so it is 3000 times the letter x.
                    cell = written = QString(3000, QLatin1Char('a' + r % 26));
                }
                line << written;
                cells << cell;
            }
            lines << line.join(QLatin1Char(','));
            kept << cells;
            widest = std::max(widest, width);
        }
        QStringList expected;
        for (QStringList cells : kept) {
            // Each expected row is filled up to the widest kept row, as the dataset has the same
            // number of columns in every row.
            while (cells.size() < widest)
                cells << QString();
            expected << cells.join(QLatin1Char('|'));
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ragged.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lines.join(QLatin1Char('\n')).toUtf8());
        file.close();
        for (const int size : {7, 64, 4096}) {
            TextBlocks::setDefaultBlockSize(size);
            auto node = fileInput(path);
            node->setHeader(false);
            node->setDelimiter(DelimiterComma);
            node->setTrimWhitespace(false);
            node->setSimplifyWhitespace(false);
            node->setIgnoreEmptyRows(true);
            node->process(false, false);
            QVERIFY(node->status() == StatusDone);
            QCOMPARE(node->columnCount(), widest);
            QCOMPARE(node->rowCount(), kept.size());
            // Splitting works because no cell written above contains a slash. The sizes are
            // compared before the loop, which would otherwise index past the shorter list.
            const QStringList rows = rowsText(*node).split(QLatin1Char('/'));
            QCOMPARE(rows.size(), expected.size());
            for (int r = 0; r < rows.size(); ++r)
                QCOMPARE(rows.at(r), expected.at(r));
        }
    }

    void widthsGrowGradually()
    {
        // Every row one wider than the last: all rows end up as wide as the widest.
        QStringList lines;
        for (int i = 1; i <= 50; ++i)
            lines << QString(i - 1, QLatin1Char(',')) + QString::number(i);
        auto node = pasted(lines.join('\n'));
        node->process(false, false);
        QCOMPARE(node->columnCount(), 50);
        QCOMPARE(node->rowCount(), 50);
        QCOMPARE(node->dataset()->cell(RowIndex(0), ColumnIndex(0)), QStringLiteral("1"));
        QCOMPARE(node->dataset()->cell(RowIndex(49), ColumnIndex(49)), QStringLiteral("50"));
        // The first row was read with a single cell and has to be widened to 50 afterwards.
        QCOMPARE(node->dataset()->row(RowIndex(0)).size(), 50);
    }

    void delimiterGuess_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("message");
        // Both candidates occur twice in the 11 characters, line break included. With equal counts
        // the comma is taken, and the message still lists every count.
        QTest::newRow("tie goes to comma")
            << "a,b;c\nd,e;f"
            << "a"
            << "Delimiter=Automatic guesses 'Comma (,)', set 'Delimiter' option to change. "
               "First 11 characters contain: 2 Comma (,), 2 Semi-colon (;), 0 Pipe (|), "
               "0 Caret (^), 0 Tab (\\t), 0 Unit separator (0x1F)";
        QTest::newRow("no candidate gives comma")
            << "abc"
            << "abc"
            << "Delimiter=Automatic guesses 'Comma (,)', set 'Delimiter' option to change. "
               "First 3 characters contain: 0 Comma (,), 0 Semi-colon (;), 0 Pipe (|), "
               "0 Caret (^), 0 Tab (\\t), 0 Unit separator (0x1F)";
        // Two pipes outnumber the single comma, so the choice follows the count and the comma is
        // no more than the fallback.
        QTest::newRow("pipe wins")
            << "a|b|c,d"
            << "a"
            << "Delimiter=Automatic guesses 'Pipe (|)', set 'Delimiter' option to change. "
               "First 7 characters contain: 1 Comma (,), 0 Semi-colon (;), 2 Pipe (|), "
               "0 Caret (^), 0 Tab (\\t), 0 Unit separator (0x1F)";
    }

    void delimiterGuess()
    {
        QFETCH(QString, text);
        QFETCH(QString, cell);
        QFETCH(QString, message);
        auto node = pasted(text, DelimiterAutomatic);
        node->process(false, false);
        QCOMPARE(node->dataset()->cell(RowIndex(0), ColumnIndex(0)), cell);
        // value() gives an empty string if the line is missing, so the test fails with a
        // comparison instead of an index out of range. The delimiter guess has to be reported
        // before the quoting guess.
        QCOMPARE(node->info().value(0), message);
        QCOMPARE(node->info().value(1),
                 QStringLiteral("Quoting=Automatic guesses 'Quoted', set 'Quoting' option to "
                                "change"));
    }

    void encodings_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("guessed");
        QTest::newRow("UTF-16 BE with BOM") << "utf16be_bom.csv"
                                            << "Automatic"
                                            << "UTF-16BE";
        // An empty guess means that the encoding was named, so that no guess may be reported.
        QTest::newRow("named Latin-1") << "latin1.csv"
                                       << "ISO-8859-1"
                                       << "";
    }

    void encodings()
    {
        QFETCH(QString, file);
        QFETCH(QString, encoding);
        QFETCH(QString, guessed);
        auto node = fileInput(fixture(file));
        node->setHeader(true);
        node->setEncoding(encoding);
        node->process(false, false);
        QCOMPARE(node->status(), int(StatusDone));
        QCOMPARE(node->dataset()->headerNames(), QStringList({"name", "city"}));
        QCOMPARE(rowsText(*node), QString::fromUtf8("Zoë|Köln"));
        const QString line = QStringLiteral("Encoding=Automatic guesses '%1', set 'Encoding' "
                                            "option to change")
                                 .arg(guessed);
        // Checks both directions: the automatic case must have the message, the named one must
        // not. Both files have to give the same names and cells.
        QCOMPARE(node->info().contains(line), !guessed.isEmpty());
    }

    void badFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("warning");
        QTest::newRow("missing") << fixture("nothing here.csv") << "Automatic"
                                 << "not found";
        QTest::newRow("empty") << fixture("empty.csv") << "Automatic"
                               << "is empty";
        QTest::newRow("binary") << fixture("binary.csv") << "Automatic"
                                << "is not a text file";
        // The same file reads well in encodings() above, so only the codec's name can be the
        // reason for the error here.
        QTest::newRow("unknown encoding") << fixture("latin1.csv") << "No-Such-Codec"
                                          << "Unknown encoding 'No-Such-Codec'";
        // The path exists, so this ends in a different message from the missing file.
        QTest::newRow("folder") << QStringLiteral(QUARROW_FIXTURES "/input") << "Automatic"
                                << "Unable to read";
    }

    void badFiles()
    {
        QFETCH(QString, path);
        QFETCH(QString, encoding);
        QFETCH(QString, warning);
        auto node = fileInput(path);
        node->setEncoding(encoding);
        node->process(false, false);
        QCOMPARE(node->status(), int(StatusError));
        // Whatever the reason, a failed read leaves neither columns nor rows, and all cases share
        // one status text.
        QCOMPARE(node->columnCount(), 0);
        QCOMPARE(node->rowCount(), 0);
        QVERIFY2(node->warnings().join('\n').contains(warning),
                 qPrintable(node->warnings().join('\n')));
        QCOMPARE(node->statusText(), QStringLiteral("Error reading"));
    }

    void headerGuess_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("header");
        QTest::newRow("names above values") << "Name,Age\nAnn,31" << true;
        QTest::newRow("numbers in first row") << "1,2\n3,4" << false;
        // An amount with a currency sign counts as a number, so the first row is taken for data
        // like the row of plain numbers above.
        QTest::newRow("currency number") << "$5,x\n1,2" << false;
        // A single row has nothing below it to be compared with, so it stays data even though it
        // looks like names.
        QTest::newRow("one row") << "Name,Age" << false;
    }

    void headerGuess()
    {
        QFETCH(QString, text);
        QFETCH(bool, header);
        InputNode node(FormatDelimited, text);
        QCOMPARE(node.header(), 1); // Auto run is off without a main window
        InputOptions options = node.options();
        // The value 2 leaves the choice open until the text is read. After process() it has become
        // 1 or 0, and the dataset must agree with it.
        options.header = 2;
        // The short constructor has settled the header already, so the long one is used to pass in
        // options with the open value. The others are copied from the first item and stay at their
        // defaults.
        InputNode pending(MediumClipboard, -1, FormatDelimited, QString(), QString(), QString(),
                          DelimiterComma, QLatin1Char('*'), QStringLiteral("Automatic"), options,
                          QString());
        pending.process(false, false);
        QCOMPARE(pending.hasHeader(), header);
        QCOMPARE(pending.header(), header ? 1 : 0);
        QCOMPARE(pending.dataset()->hasHeader(), header);
    }

    void pendingHeaderSurvivesFailedReadAndClone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("later.csv");
        InputOptions options;
        options.header = 2;
        InputNode node(MediumFile, -1, FormatDelimited, QString(), path, QString(),
                       DelimiterAutomatic, QLatin1Char('*'), QStringLiteral("Automatic"), options,
                       QString());
        node.process(false, false);
        // The file does not exist yet. With no text to judge by, the failed read must leave the
        // choice open, or a later read could no longer guess.
        QCOMPARE(node.status(), int(StatusError));
        QCOMPARE(node.header(), 2);

        // clone() returns a pointer to the base type, and the caller owns the result. The cast
        // holds because the item cloned is an InputNode.
        std::unique_ptr<InputNode> copy(static_cast<InputNode *>(node.clone()));
        QCOMPARE(copy->header(), 2);
        QCOMPARE(copy->id(), node.id());

        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Name,Age\nAnn,31\n");
        file.close();
        // The copy reads the file now that it exists and settles the choice it took over: names
        // above a number make a header, which leaves one row of data.
        copy->process(false, false);
        QCOMPARE(copy->status(), int(StatusDone));
        QCOMPARE(copy->header(), 1);
        QCOMPARE(copy->rowCount(), 1);
        QCOMPARE(copy->dataset()->headerNames(), QStringList({"Name", "Age"}));
    }

    void duplicateHeadersAndEmptyColumns()
    {
        // Eight columns are read. The last has a name but no value, so it counts as empty and is
        // dropped, which leaves seven. The names b and B are not reported, as upper and lower case
        // count as different.
        auto node = pasted(QStringLiteral("a,b,a,B,a,,,c\n1,2,3,4,5,6,7,\n"));
        node->setHeader(true);
        node->setIgnoreEmptyColumns(true);
        node->process(false, false);
        QCOMPARE(node->warnings(), QStringList({QStringLiteral("Duplicate column header names:"),
                                                QStringLiteral("'' occurs 2 times"),
                                                QStringLiteral("'a' occurs 3 times")}));
        QCOMPARE(node->columnCount(), 7);
        QVERIFY(node->info().contains(QStringLiteral("1 empty column(s) ignored")));
        // Columns are found empty from the read texts and removed one by one: the others stay
        // compact, their cells unmade.
        const CompactColumns columns = node->dataset()->compactColumns();
        QCOMPARE(columns.size(), 7);
        for (const auto &column : columns) {
            CompactColumn::Layout layout;
            QVERIFY(column->layout(&layout));
        }
        QCOMPARE(node->dataset()->row(RowIndex(0)),
                 QStringList({"1", "2", "3", "4", "5", "6", "7"}));
    }

    void fixedWidthHelpers()
    {
        // Characters 2 and 3 are blank in both lines, so a new column starts at 4.
        QCOMPARE(InputNode::columnBoundaries({"ab  cd", "ab  ce"}, 6), QList<int>({0, 4}));
        // Leading blanks do not form a column of their own: the first column starts at 0 and takes
        // them in. Lines with nothing but blanks, checked next, have no columns at all.
        QCOMPARE(InputNode::columnBoundaries({"  ab"}, 4), QList<int>({0}));
        QCOMPARE(InputNode::columnBoundaries({"   "}, 3), QList<int>());
        const QStringList seven = {"1", "2", "3", "4", "5", "6", "7"};
        // Seven lines in groups of three make two groups, so the one line left over does not start
        // a third. Fewer lines than a group needs, as in the next check, still give one group.
        QCOMPARE(InputNode::groupLines(seven, 3).size(), 2);
        QCOMPARE(InputNode::groupLines({"1", "2"}, 3), QList<QStringList>({{"1", "2"}}));
    }
};

// Runs without a graphical application, so the items are tested with no main window, which is also
// what headerGuess() relies on.
QTEST_GUILESS_MAIN(TstDelimitedReader)
#include "tst_delimitedreader.moc"
