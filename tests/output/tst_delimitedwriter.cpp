// The delimited text writer: bytes written for delimiters, quoting, line endings, byte order
// marks and encodings, and the replacement warning.

#include "data/columncells.h"
#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "output/delimitedwriter.h"
#include "support/testdatasets.h"

#include <QBuffer>
#include <QTextStream>
#include <QtTest>

namespace
{

// Header a,b; rows given as lists.
Dataset makeWriterDataset(const QStringList &header, const QList<QStringList> &rows)
{
    // The column count comes from the header or, without one, from the first row; value(0) gives
    // an empty list when there are no rows either, so the dataset then has no columns.
    Dataset d;
    d.setColumnCount(header.isEmpty() ? rows.value(0).size() : header.size());
    // Without names no header is set at all, which is what the cases with numbered or absent
    // header lines depend on.
    if (!header.isEmpty())
        d.setHeader(header);
    for (const QStringList &r : rows)
        d.appendRow(r);
    return d;
}

// What one write left behind: the bytes, the replacement warning (empty when there was none), and
// the result with its error text.
struct WriteResult {
    QByteArray bytes;
    QString message;
    bool ok = false;
    QString error;
};

// Shares its name with the writer's own functions; the first argument, a dataset here and a stream
// there, picks the overload, so the call inside does not recurse. With withMessage false the
// writer gets a null pointer and the message stays empty.
WriteResult writeDelimited(const Dataset &d, int delimiter, QChar custom, int quoting,
                           int lineEnding, bool header, bool bom = false,
                           const QString &encoding = "UTF-8", bool withMessage = true)
{
    WriteResult result;
    QBuffer buffer(&result.bytes);
    buffer.open(QIODevice::WriteOnly);
    QTextStream stream(&buffer);
    result.ok =
        writeDelimited(stream, d, bom, encoding, delimiter, custom, quoting, lineEnding, header,
                       withMessage ? &result.message : nullptr, nullptr, &result.error);
    return result;
}

// The dataset written with Unix line ends in `encoding`, the writer's other options left as
// they are by default.
WriteResult writeInEncoding(const Dataset &d, const QString &encoding)
{
    // The tests using this expect a header line and quotes only where needed, so they depend on
    // those defaults of TextWriteOptions.
    WriteResult result;
    QBuffer buffer(&result.bytes);
    buffer.open(QIODevice::WriteOnly);
    QTextStream stream(&buffer);
    TextWriteOptions options;
    options.encoding = encoding;
    options.lineEnding = LineEndingUnix;
    result.ok = writeDelimited(stream, d, options, &result.message, {}, &result.error);
    return result;
}

// The dataset's cells as a reader holds texts without a character above U+00FF: Latin-1
// bytes in one segment per column. False when a cell has such a character.
bool latin1Dataset(const Dataset &data, Dataset *out)
{
    CompactColumns latin1;
    for (int col = 0; col < data.columnCount(); ++col) {
        auto segment = std::make_shared<CompactSegment>();
        for (int row = 0; row < data.rowCount(); ++row) {
            const QString &text = data.cell(RowIndex(row), ColumnIndex(col));
            // toLatin1 puts a substitute for a character it cannot hold, so the way back differs
            // from the source: "€" fails here, while a real "?" passes.
            const QByteArray bytes = text.toLatin1();
            if (QString::fromLatin1(bytes) != text)
                return false;
            const auto *units = reinterpret_cast<const uchar *>(bytes.constData());
            // The segment takes the hash along with the bytes, and it is computed over the Latin-1
            // bytes, not over the UTF-16 text.
            segment->appendLatin1(units, bytes.size(), TextTableBase::hashOf(units, bytes.size()));
        }
        segment->seal();
        // One piece covers the whole column: its segment, the first row taken from it (0) and the
        // number of rows.
        latin1.append(std::make_shared<CompactColumn>(
            std::vector<CompactColumn::Piece>{{std::move(segment), 0, data.rowCount()}}));
    }
    // No columns means nothing to test on this path. As with a cell that does not fit, out has not
    // been touched yet.
    if (data.columnCount() == 0)
        return false;
    out->setCompactColumns(latin1, data.rowCount());
    if (data.hasHeader())
        out->setHeader(data.headerNames());
    return true;
}

} // namespace

// Most checks write the same cells from different storage (strings, compact columns, Latin-1
// bytes) or in different ways (one pass, batches on threads, small limits) and expect equal bytes.
// The batch and limit settings are global to the writer, so the tests put them back to 0 after a
// write; a value left behind would change the path that later tests take.
class TstDelimitedWriter : public QObject
{
    Q_OBJECT

private slots:
    void bytes_data();
    void bytes();
    void replacementWarning_data();
    void replacementWarning();
    void encodings_data();
    void encodings();
    void unknownEncodingWritesNothing();
    void manyRowsAcrossBlocks();
    void latin1CellsStopAtEveryPosition_data();
    void latin1CellsStopAtEveryPosition();
    void batchesOnThreadsWriteTheSameBytes_data();
    void batchesOnThreadsWriteTheSameBytes();
    void selectedRowsWriteTheSameBytes_data();
    void selectedRowsWriteTheSameBytes();
    void selectionWithGapsWritesEmptyCells();
    void fullDiskFails();
    void largeRowsAreWrittenWhole_data();
    void largeRowsAreWrittenWhole();
    void cellLimitByItsBytes_data();
    void cellLimitByItsBytes();
};

// Each row names the dataset, the options and the exact bytes. An empty custom string means no
// custom delimiter.
void TstDelimitedWriter::bytes_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<int>("delimiter");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<int>("quoting");
    QTest::addColumn<int>("lineEnding");
    QTest::addColumn<bool>("header");
    QTest::addColumn<QByteArray>("expected");

    const QStringList ab{"a", "b"};
    const QList<QStringList> tricky{{"x,y", "say \"hi\""}, {" p ", ""}};
    // Only the comma and the quotes cause quoting: the blanks around p are written as they are,
    // without quotes. The empty last cell still leaves its comma before the CR LF.
    QTest::newRow("as needed: delimiter and quote cells quoted, empty last cell")
        << ab << tricky << int(DelimiterComma) << QString() << int(OutputQuotingAsNeeded)
        << int(LineEndingWindows) << true
        << QByteArray("a,b\r\n\"x,y\",\"say \"\"hi\"\"\"\r\n p ,\r\n");
    QTest::newRow("always: every cell, empty ones too")
        << ab << tricky << int(DelimiterComma) << QString() << int(OutputQuotingAlways)
        << int(LineEndingUnix) << true
        << QByteArray("\"a\",\"b\"\n\"x,y\",\"say \"\"hi\"\"\"\n\" p \",\"\"\n");
    // "x,y" becomes "x y", since an unquoted comma would split the cell. The quotes in the next
    // cell are neither doubled nor replaced.
    QTest::newRow("never: delimiter replaced, quotes untouched")
        << ab << tricky << int(DelimiterComma) << QString() << int(OutputQuotingNever)
        << int(LineEndingUnix) << false << QByteArray("x y,say \"hi\"\n p ,\n");
    // The cell keeps its own CR LF although lines end in LF: the line ending option applies
    // between rows, not inside cells.
    QTest::newRow("as needed: embedded line breaks quoted")
        << QStringList() << QList<QStringList>{{"l1\r\nl2", "z"}} << int(DelimiterSemicolon)
        << QString() << int(OutputQuotingAsNeeded) << int(LineEndingUnix) << false
        << QByteArray("\"l1\r\nl2\";z\n");
    // CR and LF are replaced one by one, hence two spaces between l1 and l2; the tab inside the
    // second cell becomes one space, while the tab between the cells stays.
    QTest::newRow("never with tab: CR LF become two spaces")
        << QStringList() << QList<QStringList>{{"l1\r\nl2", "t\tu"}} << int(DelimiterTab)
        << QString() << int(OutputQuotingNever) << int(LineEndingWindows) << false
        << QByteArray("l1  l2\tt u\r\n");
    // A space cannot stand in for characters here, as it is the delimiter itself. Both the space
    // and the LF of "a b\nc" turn into underscores, giving a_b_c.
    QTest::newRow("never with space: replacement is underscore")
        << QStringList() << QList<QStringList>{{"a b\nc", "d"}} << int(DelimiterSpace) << QString()
        << int(OutputQuotingNever) << int(LineEndingUnix) << false << QByteArray("a_b_c d\n");
    QTest::newRow("custom # joins and is quoted when inside a cell")
        << QStringList() << QList<QStringList>{{"1#2", "3"}} << int(DelimiterCustom) << QString("#")
        << int(OutputQuotingAsNeeded) << int(LineEndingUnix) << false << QByteArray("\"1#2\"#3\n");
    // The literals are split after \x1F because a hex escape takes as many hex digits as follow:
    // joined to the next literal, it would swallow the "b". The \x1E cases below are split for the
    // same reason.
    QTest::newRow("unit separator and old Mac line ending")
        << QStringList() << QList<QStringList>{{"a", "b"}} << int(DelimiterUnitSeparator)
        << QString() << int(OutputQuotingAsNeeded) << int(LineEndingOldMac) << false
        << QByteArray("a\x1F"
                      "b\r");
    QTest::newRow("automatic delimiter and line ending: comma and CR LF")
        << QStringList() << QList<QStringList>{{"a", "b"}} << int(DelimiterAutomatic) << QString()
        << int(OutputQuotingAsNeeded) << int(LineEndingAutomatic) << false << QByteArray("a,b\r\n");
    // U+001E ends the lines here, so inside a cell it needs quotes just as a line break does; "c"
    // and the second row need none.
    QTest::newRow("record separator ends lines, cells holding it are quoted")
        << QStringList()
        << QList<QStringList>{{"a\x1E"
                               "b",
                               "c"},
                              {"d", "e"}}
        << int(DelimiterComma) << QString() << int(OutputQuotingAsNeeded)
        << int(LineEndingRecordSeparator) << false
        << QByteArray("\"a\x1E"
                      "b\",c\x1E"
                      "d,e\x1E");
    // The counterpart without quotes: the cell's U+001E becomes a space, so the only one left is
    // the one that ends the line.
    QTest::newRow("record separator with quoting never: replaced in cells")
        << QStringList()
        << QList<QStringList>{{"a\x1E"
                               "b",
                               "c"}}
        << int(DelimiterComma) << QString() << int(OutputQuotingNever)
        << int(LineEndingRecordSeparator) << false << QByteArray("a b,c\x1E");
    // The cell that holds the separator has two reasons to be quoted and must still get one pair
    // of quotes.
    QTest::newRow("record separator with quoting always: every cell quoted once")
        << QStringList()
        << QList<QStringList>{{"a\x1E"
                               "b",
                               "c"}}
        << int(DelimiterComma) << QString() << int(OutputQuotingAlways)
        << int(LineEndingRecordSeparator) << false
        << QByteArray("\"a\x1E"
                      "b\",\"c\"\x1E");
    // The delimiter U+00A7 is two bytes in UTF-8, C2 A7, both between the cells and inside the
    // quoted first cell. The second cell is quoted for its own quote, which is doubled.
    QTest::newRow("non-ASCII custom delimiter, as needed")
        << QStringList() << QList<QStringList>{{QStringLiteral("a\u00A7b"), "c\"d"}}
        << int(DelimiterCustom) << QStringLiteral("\u00A7") << int(OutputQuotingAsNeeded)
        << int(LineEndingUnix) << false
        << QByteArray("\"a\xC2\xA7"
                      "b\"\xC2\xA7\"c\"\"d\"\n");
    // Both bytes of the delimiter in the cell give way to a single space, while the one between
    // the cells stays.
    QTest::newRow("non-ASCII custom delimiter, never: replaced, quote kept")
        << QStringList() << QList<QStringList>{{QStringLiteral("a\u00A7b"), "c\"d"}}
        << int(DelimiterCustom) << QStringLiteral("\u00A7") << int(OutputQuotingNever)
        << int(LineEndingUnix) << false
        << QByteArray("a b\xC2\xA7"
                      "c\"d\n");
    // A header line is asked for but the dataset has no names, so the columns are numbered from 1.
    QTest::newRow("no header: column numbers in the header line")
        << QStringList() << QList<QStringList>{{"x", "y", "z"}} << int(DelimiterComma) << QString()
        << int(OutputQuotingAsNeeded) << int(LineEndingUnix) << true
        << QByteArray("1,2,3\nx,y,z\n");
    // Also shows that the header line is written when there are no rows.
    QTest::newRow("empty header name replaced by its number")
        << QStringList{"a", "", "c"} << QList<QStringList>() << int(DelimiterComma) << QString()
        << int(OutputQuotingAsNeeded) << int(LineEndingUnix) << true << QByteArray("a,2,c\n");
    const QList<QStringList> loneEmpty{{""}, {"a"}, {""}};
    // A bare line end would look like an empty row, which a reader may skip; the two quotes keep
    // the row count at three.
    QTest::newRow("one column: an empty cell is written as two quotes, not an empty line")
        << QStringList() << loneEmpty << int(DelimiterComma) << QString()
        << int(OutputQuotingAsNeeded) << int(LineEndingWindows) << false
        << QByteArray("\"\"\r\na\r\n\"\"\r\n");
    // Without quotes nothing can mark the empty cell, so the three rows are an empty line, "a" and
    // another empty line.
    QTest::newRow("one column, never: an empty cell stays an empty line")
        << QStringList() << loneEmpty << int(DelimiterComma) << QString() << int(OutputQuotingNever)
        << int(LineEndingUnix) << false << QByteArray("\na\n\n");
    // The comma already shows that there is a row with two cells, so the rule for a lone empty
    // cell does not apply.
    QTest::newRow("two empty cells need no quotes")
        << QStringList() << QList<QStringList>{{"", ""}} << int(DelimiterComma) << QString()
        << int(OutputQuotingAsNeeded) << int(LineEndingUnix) << false << QByteArray(",\n");
    // The high and the low surrogate have "a" between them, so they form no pair and each becomes
    // EF BF BD. In the second cell U+1F600 takes F0 9F 98 80 and the euro sign E2 82 AC; only its
    // trailing comma brings the quotes.
    QTest::newRow("lone surrogates become U+FFFD, pairs four bytes")
        << QStringList()
        << QList<QStringList>{{QString(QChar(0xD800)) + "a" + QChar(0xDC00),
                               QStringLiteral("\U0001F600\u20AC,")}}
        << int(DelimiterComma) << QString() << int(OutputQuotingAsNeeded) << int(LineEndingUnix)
        << false
        << QByteArray("\xEF\xBF\xBD"
                      "a\xEF\xBF\xBD,\"\xF0\x9F\x98\x80\xE2\x82\xAC,\"\n");
    // Long cells with the byte that makes them quoted, or one above ASCII, well inside.
    const QList<QStringList> longCells{
        {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnop,qrstuvwxyz",
         "abcdefghijklmnopqrstuvwxyz\"0123",
         QStringLiteral("abcdefghijklmnopqrs\u00E9tuvwxyz0123456789"),
         "abcdefghijklmno\nabcdefghijklmnop"}};
    // Of the five cells the second, third and fifth are quoted, for a comma, a quote and a line
    // feed. The é in the fourth becomes C3 A9 and calls for no quotes.
    QTest::newRow("long cells, as needed")
        << QStringList() << longCells << int(DelimiterComma) << QString()
        << int(OutputQuotingAsNeeded) << int(LineEndingUnix) << false
        << QByteArray("abcdefghijklmnopqrstuvwxyz0123456789,\"abcdefghijklmnop,qrstuvwxyz\","
                      "\"abcdefghijklmnopqrstuvwxyz\"\"0123\",abcdefghijklmnopqrs\xC3\xA9"
                      "tuvwxyz0123456789,\"abcdefghijklmno\nabcdefghijklmnop\"\n");
    QTest::newRow("long cells, always")
        << QStringList() << QList<QStringList>{{"abcdefghijklmnopqrstuvwxyz0123456789"}}
        << int(DelimiterComma) << QString() << int(OutputQuotingAlways) << int(LineEndingUnix)
        << false << QByteArray("\"abcdefghijklmnopqrstuvwxyz0123456789\"\n");
    // The dataset does have a header name, but with no header line requested the output must be
    // zero bytes, without even a line end.
    QTest::newRow("no rows, no header: nothing")
        << QStringList{"a"} << QList<QStringList>() << int(DelimiterComma) << QString()
        << int(OutputQuotingAsNeeded) << int(LineEndingUnix) << false << QByteArray();
}

// Runs each case up to three times, from strings, from compact columns and from Latin-1 bytes,
// against one expected result, so the encoding paths cannot drift apart.
void TstDelimitedWriter::bytes()
{
    QFETCH(QStringList, names);
    QFETCH(QList<QStringList>, rows);
    const Dataset data = makeWriterDataset(names, rows);
    QFETCH(int, delimiter);
    QFETCH(QString, custom);
    QFETCH(int, quoting);
    QFETCH(int, lineEnding);
    QFETCH(bool, header);
    QFETCH(QByteArray, expected);
    const QChar customChar = custom.isEmpty() ? QChar() : custom.at(0);
    const WriteResult r = writeDelimited(data, delimiter, customChar, quoting, lineEnding, header);
    QVERIFY(r.ok);
    QCOMPARE(r.bytes, expected);
    // Cells held compactly (as a reader leaves them) are encoded from their arenas, and give
    // the same bytes and warning.
    const Dataset compact = compactDataset(data);
    const WriteResult c =
        writeDelimited(compact, delimiter, customChar, quoting, lineEnding, header);
    QVERIFY(c.ok);
    QCOMPARE(c.bytes, expected);
    QCOMPARE(c.message, r.message);
    // The columns must still be compact after the write, which shows that the cells were encoded
    // in place rather than turned into strings first.
    QCOMPARE(compact.compactColumns().size(), data.columnCount());
    // Texts read from a file without a character above U+00FF are held as Latin-1 bytes,
    // which are encoded on their own path.
    Dataset bytes;
    // Cases with a character such as the euro sign or a surrogate have no Latin-1 form; they end
    // here, with the first two checks passed.
    if (!latin1Dataset(data, &bytes))
        return;
    const WriteResult l = writeDelimited(bytes, delimiter, customChar, quoting, lineEnding, header);
    QVERIFY(l.ok);
    QCOMPARE(l.bytes, expected);
}

// The three delimiters are all among the stopper characters of the test, so each quoting mode also
// meets its own delimiter inside cells. Under "never" it is replaced, under "as needed" it brings
// quotes.
void TstDelimitedWriter::latin1CellsStopAtEveryPosition_data()
{
    QTest::addColumn<int>("quoting");
    QTest::addColumn<int>("delimiter");
    QTest::newRow("as needed, comma") << int(OutputQuotingAsNeeded) << int(DelimiterComma);
    QTest::newRow("always, tab") << int(OutputQuotingAlways) << int(DelimiterTab);
    QTest::newRow("never, semicolon") << int(OutputQuotingNever) << int(DelimiterSemicolon);
}

void TstDelimitedWriter::latin1CellsStopAtEveryPosition()
{
    // Plain bytes of Latin-1 cells are copied in blocks: whatever the length of a cell and
    // wherever the first byte that is not plain (one that quotes, or one above ASCII) lies,
    // within or past a block, the bytes are those of cells held as UTF-16. Many cells of
    // each shape, so that some end near a page's end in their arena.
    QFETCH(int, quoting);
    QFETCH(int, delimiter);
    const QString stoppers = QStringLiteral(",;\t\"\n\r\u00e9\u00ff");
    QList<QStringList> rows;
    // Each length gives one plain row and, for each of the eight stoppers, one row per position: 1
    // + 8 * length rows, which adds up to 6600 for lengths 1 to 40.
    for (int length = 1; length <= 40; ++length) {
        const QString plain = QString(length, QLatin1Char('a'));
        rows.append({plain, QString::number(length)});
        for (const QChar stopper : stoppers) {
            for (int at = 0; at < length; ++at) {
                // The second cell is the plain text before the stopper: for length 5 and position
                // 2 the row is "aa,aa" and "aa". At position 0 it is empty.
                QString cell = plain;
                cell[at] = stopper;
                rows.append({cell, cell.left(at)});
            }
        }
    }
    const Dataset objects = makeWriterDataset({"text", "start"}, rows);
    Dataset bytes;
    // The stoppers go no higher than U+00FF, so the conversion has to succeed; a false here would
    // mean the byte path was not tested.
    QVERIFY(latin1Dataset(objects, &bytes));
    const WriteResult expected =
        writeDelimited(objects, delimiter, QChar(), quoting, LineEndingUnix, true);
    QVERIFY(expected.ok);
    const WriteResult fromBytes =
        writeDelimited(bytes, delimiter, QChar(), quoting, LineEndingUnix, true);
    QVERIFY(fromBytes.ok);
    QVERIFY(fromBytes.bytes == expected.bytes);
    // With quoting "never" this also compares the number of replaced cells that the two paths
    // counted.
    QCOMPARE(fromBytes.message, expected.message);
}

void TstDelimitedWriter::replacementWarning_data()
{
    QTest::addColumn<int>("quoting");
    QTest::addColumn<bool>("withMessage");
    QTest::addColumn<QString>("expected");
    // The three values are the header "h,1" and the cells "a\r\nb,c" and "x\ny"; "ok", "fine" and
    // "z" are not counted.
    QTest::newRow("never counts changed cells, header included")
        << int(OutputQuotingNever) << true
        << QString(
               "Delimiter, Line Feed or Carriage Return characters were found within 3 unquoted "
               "data value(s). These have been replaced with ' '. You may want to use a 'Replace' "
               "transform to replace these characters or output the file with 'Quoting' set to "
               "'As needed'.");
    QTest::newRow("as needed never warns") << int(OutputQuotingAsNeeded) << true << QString();
    // A null message pointer must only suppress the warning; the replacements are still made.
    QTest::newRow("no message pointer") << int(OutputQuotingNever) << false << QString();
}

void TstDelimitedWriter::replacementWarning()
{
    QFETCH(int, quoting);
    QFETCH(bool, withMessage);
    QFETCH(QString, expected);
    // Header "h,1" and a cell with CR, LF and a comma (one cell, however many characters).
    const Dataset d = makeWriterDataset({"h,1", "ok"}, {{"a\r\nb,c", "fine"}, {"x\ny", "z"}});
    const WriteResult r = writeDelimited(d, DelimiterComma, QChar(), quoting, LineEndingUnix, true,
                                         false, "UTF-8", withMessage);
    QVERIFY(r.ok);
    QCOMPARE(r.message, expected);
    // Each character is replaced on its own, so CR and LF in "a\r\nb,c" give two spaces and the
    // comma one: "a  b c". The header "h,1" is treated the same way.
    if (!withMessage)
        QCOMPARE(r.bytes, QByteArray("h 1,ok\na  b c,fine\nx y,z\n"));
}

// The one cell is é, whose bytes show which encoding was used: C3 A9 in UTF-8, E9 00 in UTF-16LE
// and E9 in the two single-byte encodings.
void TstDelimitedWriter::encodings_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("UTF-8 with mark")
        << QString("UTF-8") << true << false << QByteArray("\xEF\xBB\xBF\xC3\xA9\n");
    QTest::newRow("UTF-8 without mark")
        << QString("UTF-8") << false << false << QByteArray("\xC3\xA9\n");
    // No rows and no header line, so the mark has nothing to precede and the output stays empty.
    QTest::newRow("UTF-8 with mark, nothing to write: no mark either")
        << QString("UTF-8") << true << true << QByteArray();
    // The length is given because the data holds zero bytes: without it QByteArray would stop at
    // the first one, after E9.
    QTest::newRow("UTF-16LE with mark")
        << QString("UTF-16LE") << true << false << QByteArray("\xFF\xFE\xE9\x00\x0A\x00", 6);
    // The mark is asked for here too, but it is a Unicode signature with no form in Latin-1, so
    // the option has no effect.
    QTest::newRow("Latin-1 never gets a mark")
        << QString("ISO-8859-1") << true << false << QByteArray("\xE9\n");
    QTest::newRow("lower-case name")
        << QString("windows-1252") << false << false << QByteArray("\xE9\n");
}

void TstDelimitedWriter::encodings()
{
    QFETCH(QString, encoding);
    QFETCH(bool, bom);
    QFETCH(bool, empty);
    QFETCH(QByteArray, expected);
    const QList<QStringList> rows{{QStringLiteral("\u00E9")}};
    // The header name keeps the dataset at one column even without rows; the header line itself is
    // turned off.
    const WriteResult r = writeDelimited(
        makeWriterDataset({"a"}, empty ? QList<QStringList>() : rows), DelimiterComma, QChar(),
        OutputQuotingAsNeeded, LineEndingUnix, false, bom, encoding);
    QVERIFY(r.ok);
    QCOMPARE(r.bytes, expected);
}

// A header line and a byte order mark are both asked for, so empty output shows that the encoding
// is checked before anything is written. The error quotes the name as it was given.
void TstDelimitedWriter::unknownEncodingWritesNothing()
{
    for (const QString &name : {QStringLiteral("no-such-codec"), QString()}) {
        const WriteResult r =
            writeDelimited(makeWriterDataset({"a"}, {{"1"}}), DelimiterComma, QChar(),
                           OutputQuotingAsNeeded, LineEndingUnix, true, true, name);
        QVERIFY(!r.ok);
        QVERIFY(r.bytes.isEmpty());
        QCOMPARE(r.error, QStringLiteral("Unknown encoding '%1'").arg(name));
    }
}

void TstDelimitedWriter::manyRowsAcrossBlocks()
{
    // Far more text than one block of the writer, with surrogate pairs and quoted cells, so
    // that lines and characters meet block ends at every offset.
    const QString smile = QStringLiteral("\U0001F600");
    Dataset d;
    d.setColumnCount(2);
    QByteArray expected;
    for (int r = 0; r < 30000; ++r) {
        // The 0 to 6 leading x's shift the position of the four-byte character from row to row,
        // and the ",q" at the end makes each first cell quoted. Row 0 takes 12 bytes: two quotes,
        // 4 + 2 bytes of text, the comma, one digit and CR LF.
        const QString first = QString(r % 7, QLatin1Char('x')) + smile + QStringLiteral(",q");
        d.appendRow({first, QString::number(r)});
        expected += "\"" + first.toUtf8() + "\"," + QByteArray::number(r) + "\r\n";
    }
    const WriteResult r = writeDelimited(d, DelimiterComma, QChar(), OutputQuotingAsNeeded,
                                         LineEndingWindows, false, true);
    QVERIFY(r.ok);
    // The three extra bytes are the byte order mark. It must appear once, at the very start, and
    // not again with each block.
    QCOMPARE(r.bytes.size(), expected.size() + 3);
    QVERIFY(r.bytes == "\xEF\xBB\xBF" + expected);
}

void TstDelimitedWriter::batchesOnThreadsWriteTheSameBytes_data()
{
    QTest::addColumn<int>("quoting");
    QTest::newRow("as needed") << int(OutputQuotingAsNeeded);
    QTest::newRow("always") << int(OutputQuotingAlways);
    QTest::newRow("never, cells replaced") << int(OutputQuotingNever);
}

void TstDelimitedWriter::batchesOnThreadsWriteTheSameBytes()
{
    // Rows encoded in small batches on several threads give the bytes, the replacement count
    // and the progress calls of one pass.
    QFETCH(int, quoting);
    const QStringList kinds{QStringLiteral("a,b"),
                            QStringLiteral("say \"hi\""),
                            QStringLiteral("line\r\nbreak"),
                            QString(),
                            QStringLiteral("\u00e9t\u00e9 \U0001F600"),
                            QStringLiteral("plain")};
    // Characters up to U+00FF only: held as Latin-1 when compact.
    const QStringList latin1{QStringLiteral("caf\u00e9"), QStringLiteral("na\u00efve, \"yes\""),
                             QString(), QStringLiteral("\u00ff\r\n")};
    QList<QStringList> rows;
    // The two kinds columns and the Latin-1 column repeat after 6, 5 and 4 rows, so their
    // combinations come round only every 60 rows. 2003 is no multiple of 1000, which leaves a
    // short last step for the progress calls.
    for (int r = 0; r < 2003; ++r) {
        rows.append({QString::number(r), kinds.at(r % kinds.size()), kinds.at(r % 5),
                     latin1.at(r % latin1.size())});
    }
    const Dataset objects = makeWriterDataset({"id", "text", "more", "latin"}, rows);
    // The same cells held compactly, in segments of 100 rows as a file read in parts.
    const Dataset compact = compactDataset(objects, 100);
    TextWriteOptions options;
    options.byteOrderMark = true;
    options.quoting = quoting;
    options.lineEnding = LineEndingUnix;

    // Gives empty bytes when the write fails, so a failure shows up in the comparison with the
    // single pass, which is checked to be non-empty. Only the number of rows done is recorded from
    // each progress call.
    const auto writeAll = [&](QList<qint64> &calls, QString &message, const Dataset &d) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QTextStream stream(&buffer);
        const bool ok = writeDelimited(stream, d, options, &message,
                                       [&calls](qint64 done, qint64) { calls.append(done); });
        return ok ? bytes : QByteArray();
    };
    QList<qint64> singleCalls;
    QString singleMessage;
    const QByteArray single = writeAll(singleCalls, singleMessage, objects);
    QVERIFY(!single.isEmpty());
    // Progress is reported at the start, after each 1000 rows and at the end. Batches finished on
    // other threads must not add, drop or reorder calls.
    QCOMPARE(singleCalls, (QList<qint64>{0, 1000, 2000, objects.rowCount()}));
    for (const bool batches : {false, true}) {
        for (const Dataset *d : {&objects, &compact}) {
            // Batches of 7 rows fit neither the 100-row segments nor the 1000-row progress steps,
            // so batch edges fall inside both. 2003 rows make 286 full batches and one with a
            // single row.
            if (batches)
                setDelimitedWriterBatches(10, 7);
            QList<qint64> calls;
            QString message;
            const QByteArray bytes = writeAll(calls, message, *d);
            // Reset before the checks, because a failing QVERIFY or QCOMPARE returns from the
            // function at once and would leave the setting to the next test.
            setDelimitedWriterBatches(0, 0);
            QVERIFY(bytes == single);
            QCOMPARE(message, singleMessage);
            QCOMPARE(calls, singleCalls);
        }
    }
    // The compact cells were never made into objects for it.
    QCOMPARE(compact.compactColumns().size(), 4);
}

void TstDelimitedWriter::selectedRowsWriteTheSameBytes_data()
{
    QTest::addColumn<QString>("work");       // filter, sort, sort+header
    QTest::addColumn<bool>("oneColumnMade"); // a column's cells made before the write
    QTest::newRow("filtered") << "filter" << false;
    QTest::newRow("filtered, one column made") << "filter" << true;
    QTest::newRow("sorted") << "sort" << false;
    QTest::newRow("sorted, first row made the header") << "sort+header" << true;
}

// Rows filtered or sorted from compact columns are encoded from the arenas through their row
// map, in one pass or in batches, as the same rows held as objects.
void TstDelimitedWriter::selectedRowsWriteTheSameBytes()
{
    // The strings and the compact columns go through the same filter or sort calls, so a
    // difference in the bytes can only come from how the cells are held and encoded.
    QFETCH(QString, work);
    QFETCH(bool, oneColumnMade);
    const QStringList kinds{QStringLiteral("a,b"), QStringLiteral("say \"hi\""), QString(),
                            QStringLiteral("\u00e9t\u00e9 \U0001F600"), QStringLiteral("plain")};
    QList<QStringList> rows;
    for (int r = 0; r < 1500; ++r) {
        // The key runs through all of 0 to 100 in each 101 rows, as 37 and 101 share no factor, so
        // it repeats many times over 1500 rows. The note is different in each row.
        rows.append({QString::number((r * 37) % 101), kinds.at(r % kinds.size()),
                     QStringLiteral("n%1").arg(r), r % 4 == 0 ? QString() : kinds.at(r % 3)});
    }
    Dataset objects = makeWriterDataset({"key", "text", "note", "more"}, rows);
    Dataset compact = compactDataset(objects, 100);
    for (Dataset *d : {&objects, &compact}) {
        if (work == QLatin1String("filter")) {
            std::vector<int> kept;
            // Keeps 500 rows, 1499, 1496 and so on down to 2. Going backwards means the row map
            // does not simply ascend through the segments.
            for (int r = 1499; r >= 0; r -= 3)
                kept.push_back(r);
            Dataset result;
            result.setColumnCount(d->columnCount());
            appendRowsOf(result, *d, kept);
            *d = result;
        } else {
            QVERIFY(d->sort({1, -3}, {}));
            if (work == QLatin1String("sort+header"))
                d->setHasHeader(true);
        }
    }
    // The filter or sort must have left the four columns compact; otherwise the writes below would
    // not read the arenas at all.
    QCOMPARE(compact.compactColumns().size(), 4);
    // Asking for the cells of the "text" column has them made, so the write meets one such column
    // among three that are still read through their row maps.
    if (oneColumnMade)
        compact.columnCells(ColumnIndex(1));
    TextWriteOptions options;
    options.lineEnding = LineEndingUnix;
    const auto writeAll = [&](const Dataset &d) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QTextStream stream(&buffer);
        QString message;
        return writeDelimited(stream, d, options, &message, {}) ? bytes : QByteArray();
    };
    // The rows held as strings, written in one pass, are the reference for both compact writes.
    const QByteArray expected = writeAll(objects);
    QVERIFY(!expected.isEmpty());
    for (const bool batches : {false, true}) {
        if (batches)
            setDelimitedWriterBatches(10, 7);
        const QByteArray bytes = writeAll(compact);
        setDelimitedWriterBatches(0, 0);
        QVERIFY(bytes == expected);
    }
    // The selections were read from the arenas, not made into objects.
    CompactColumn::Layout layout;
    // Looks at the "note" column, which is not the one whose cells were made above. A row map in
    // its layout shows that it is still a selection over the source arenas.
    QVERIFY(compact.compactColumns().at(2)->layout(&layout));
    QVERIFY(layout.map);
}

// A selection over pieces with a run of empty cells, with rows of no source row (-1), writes
// empty cells there, and the texts of the rows it selects elsewhere.
void TstDelimitedWriter::selectionWithGapsWritesEmptyCells()
{
    // Each text goes in with its hash, and the segment is sealed before a column refers to it.
    const auto segmentOf = [](const QStringList &texts) {
        auto segment = std::make_shared<CompactSegment>();
        for (const QString &text : texts)
            segment->append(text, TextTableBase::hashOf(text));
        segment->seal();
        return segment;
    };
    const auto a = segmentOf({"a0", "a,1", "a0", "a3"});
    const auto b = segmentOf({"b\u20ac0", "b1"});
    // A piece is a segment, its first row and a row count: {a, 1, 3} leaves out the first "a0",
    // and a null segment stands for a run of empty cells, two here.
    const CompactColumn source(
        std::vector<CompactColumn::Piece>{{a, 1, 3}, {nullptr, 0, 2}, {b, 0, 2}});
    // Rows of the source: a,1 a0 a3 - - b€0 b1
    CompactColumn::Selector selector({6, -1, 3, 0, 5, 2, -1, 1});
    Dataset compact;
    // One selector serves both columns, so each line holds its text twice. With two columns an
    // empty row is written as a lone comma, not as the quoted empty cell of a one-column row.
    compact.setCompactColumns({selector.select(source), selector.select(source)}, 8);
    const QByteArray expected =
        "b1,b1\n,\n,\n\"a,1\",\"a,1\"\nb\u20ac0,b\u20ac0\na3,a3\n,\na0,a0\n";
    TextWriteOptions options;
    options.lineEnding = LineEndingUnix;
    options.writeHeader = false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QTextStream stream(&buffer);
    QString message;
    QVERIFY(writeDelimited(stream, compact, options, &message, {}));
    QCOMPARE(QString::fromUtf8(bytes), QString::fromUtf8(expected));
}

void TstDelimitedWriter::fullDiskFails()
{
    // Blocks go to the device as they fill: a device that takes nothing fails the write.
    QFile full(QStringLiteral("/dev/full"));
    // Unbuffered, so that QFile passes writes to the device at once instead of accepting them into
    // its own buffer, where the failure would not show yet.
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        QSKIP("/dev/full is not available");
    Dataset d;
    d.setColumnCount(1);
    for (int r = 0; r < 20000; ++r)
        d.appendRow({QStringLiteral("row %1").arg(r)});
    // The error has to come back both from a single pass and from batches, here 200 of 100 rows.
    for (const bool batched : {false, true}) {
        if (batched)
            setDelimitedWriterBatches(10, 100);
        // A new stream for each round, so the error state of the first write does not carry over
        // into the second.
        QTextStream stream(&full);
        QString error;
        QVERIFY(!writeDelimited(stream, d, false, QStringLiteral("UTF-8"), DelimiterComma, QChar(),
                                OutputQuotingAsNeeded, LineEndingUnix, true, nullptr, nullptr,
                                &error));
        setDelimitedWriterBatches(0, 0);
        QCOMPARE(error, QStringLiteral("Write error"));
    }
}

// In batchRows 0 means that no batches are set up; in the three limits it leaves the writer's own
// value in force.
void TstDelimitedWriter::largeRowsAreWrittenWhole_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("batchRows");
    QTest::addColumn<qint64>("lineBytes");
    QTest::addColumn<qint64>("cellBytes");
    QTest::addColumn<qint64>("batchBytes");
    QTest::addColumn<QString>("error");
    // The limits are made small, so that lines of 300-character cells take the paths of
    // lines too large for one buffer (cell by cell), of batches on threads that pass their
    // budget (the rest of the batch on the writing thread) and of cells too large to hold.
    const QString tooLarge =
        QStringLiteral("The value in row 1, column 2 'big' (300 characters) is too large to write");
    QTest::newRow("lines over the line limit") << "UTF-8" << 5 << 0 << 1000LL << 0LL << 0LL << "";
    QTest::newRow("lines over the line limit, on threads")
        << "UTF-8" << 9 << 2 << 1000LL << 0LL << 0LL << "";
    // Five batches of 8 rows. A line with two of the 300-character cells takes 720 bytes in UTF-8,
    // so the first batch needs 5760, well past its budget of 2000.
    QTest::newRow("batches over their budget") << "UTF-8" << 40 << 8 << 0LL << 0LL << 2000LL << "";
    QTest::newRow("lines over the line limit, through a codec")
        << "windows-1252" << 3 << 0 << 500LL << 0LL << 0LL << "";
    // The cell takes 356 bytes in UTF-8 (its quotes doubled, its "é" two bytes).
    QTest::newRow("a cell too large") << "UTF-8" << 3 << 0 << 1000LL << 300LL << 0LL << tooLarge;
    // Each row holds two such cells, so several of the five batches can run into one. The error
    // must still name the first in row order, not the first that a thread happens to find.
    QTest::newRow("a cell too large, on threads")
        << "UTF-8" << 9 << 2 << 1000LL << 300LL << 0LL << tooLarge;
    // Same cell as above with the limit raised from 300 to 400 bytes: its 356 bytes and the two
    // enclosing quotes make 358, which fits.
    QTest::newRow("a cell within the limit by its bytes")
        << "UTF-8" << 3 << 0 << 1000LL << 400LL << 0LL << "";
    // Through a codec the cell is held as UTF-16 units of two bytes, so its 300 characters alone
    // take 600 bytes, over the limit of 500, although windows-1252 needs one byte for each.
    QTest::newRow("a cell too large, through a codec")
        << "windows-1252" << 3 << 0 << 500LL << 500LL << 0LL << tooLarge;
}

void TstDelimitedWriter::largeRowsAreWrittenWhole()
{
    // Rows of large texts (a shared string repeated in every row, as a workbook holds it) are
    // written whole and in order, however many bytes a line or a batch of lines takes; a
    // value that no buffer can hold fails the write naming its cell.
    QFETCH(QString, encoding);
    QFETCH(int, rows);
    QFETCH(int, batchRows);
    QFETCH(qint64, lineBytes);
    QFETCH(qint64, cellBytes);
    QFETCH(qint64, batchBytes);
    QFETCH(QString, error);
    QString text;
    // The phrase has 16 characters, so 19 copies give 304 and truncate cuts them to exactly 300,
    // the number named in the error. That leaves 38 quotes and 18 é: 300 + 38 + 18 = 356 bytes in
    // UTF-8.
    while (text.size() < 300)
        text += QStringLiteral("say \"hi\", caf\u00e9;\n");
    text.truncate(300);
    Dataset objects;
    objects.setColumnCount(3);
    for (int r = 0; r < rows; ++r)
        objects.appendRow({QString::number(r), text, text});
    objects.setHeader({"id", "big", "again"});
    // Built by hand rather than by the writer: inner quotes doubled, then one pair around the
    // cell, which needs it for its commas, quotes and line feeds.
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    QString expected = QStringLiteral("id,big,again\n");
    for (int r = 0; r < rows; ++r)
        expected += QString::number(r) + QLatin1Char(',') + quoted + QLatin1Char(',') + quoted +
                    QLatin1Char('\n');
    // The output is decoded before it is compared, so one expected text serves both UTF-8 and
    // windows-1252.
    QTextCodec *codec = QTextCodec::codecForName(encoding.toLatin1());
    QVERIFY(codec);
    const Dataset compact = compactDataset(objects);
    for (const Dataset *d : {static_cast<const Dataset *>(&objects), &compact}) {
        if (batchRows > 0)
            setDelimitedWriterBatches(1, batchRows);
        setDelimitedWriterLimits(lineBytes, cellBytes, batchBytes);
        const WriteResult written = writeInEncoding(*d, encoding);
        // Both settings go back before the checks, which return from the function when they fail.
        setDelimitedWriterBatches(0, 0);
        setDelimitedWriterLimits(0, 0, 0);
        QCOMPARE(written.error, error);
        // A write may fail only in the cases that name an error, and in those it has to.
        QCOMPARE(written.ok, error.isEmpty());
        if (written.ok)
            QCOMPARE(codec->toUnicode(written.bytes), expected);
    }
}

void TstDelimitedWriter::cellLimitByItsBytes_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("written");
    // With a limit of 1000 bytes a cell: UTF-8 counts each character's own bytes (and the two
    // quotes, a quote inside twice), the other encodings the cell's UTF-16 units (2 bytes each).
    const auto repeated = [](const QString &text, int times) { return text.repeated(times); };
    const QString smile = QStringLiteral("\U0001F600");
    // With the two quotes counted, 990 letters take 992 bytes and 1000 take 1002, on either side
    // of the limit.
    QTest::newRow("ASCII within, UTF-8") << "UTF-8" << repeated("a", 990) << true;
    QTest::newRow("ASCII over, UTF-8") << "UTF-8" << repeated("a", 1000) << false;
    // Two bytes each: 495 letters make 990 + 2 = 992 bytes, and 500 make 1002. A count of
    // characters alone would let both through.
    QTest::newRow("two-byte letters within, UTF-8")
        << "UTF-8" << repeated(QStringLiteral("\u00e9"), 495) << true;
    QTest::newRow("two-byte letters over, UTF-8")
        << "UTF-8" << repeated(QStringLiteral("\u00e9"), 500) << false;
    // A quote is written twice, so 495 of them also come to 992 bytes and 500 to 1002.
    QTest::newRow("quotes within, UTF-8") << "UTF-8" << repeated("\"", 495) << true;
    QTest::newRow("quotes over, UTF-8") << "UTF-8" << repeated("\"", 500) << false;
    // A pair takes four bytes in UTF-8: 245 * 4 + 2 = 982, and 250 * 4 + 2 = 1002. Counting three
    // bytes for each of its two units would wrongly refuse the first.
    QTest::newRow("pairs within, UTF-8") << "UTF-8" << repeated(smile, 245) << true;
    QTest::newRow("pairs over, UTF-8") << "UTF-8" << repeated(smile, 250) << false;
    // 495 letters and two quotes are 497 units or 994 bytes; 500 letters give 502 units or 1004
    // bytes, though the file itself would need only one byte for each letter.
    QTest::newRow("ASCII within, Windows-1252") << "windows-1252" << repeated("a", 495) << true;
    QTest::newRow("ASCII over, Windows-1252") << "windows-1252" << repeated("a", 500) << false;
    QTest::newRow("letters within, UTF-16LE")
        << "UTF-16LE" << repeated(QStringLiteral("\u00e9"), 495) << true;
    // Doubling turns 250 quotes into 500 units; with the enclosing pair that is 502 units, or 1004
    // bytes.
    QTest::newRow("quotes over, UTF-16LE") << "UTF-16LE" << repeated("\"", 250) << false;
}

// A cell is refused as too large by what it takes in the buffer that holds it, not by the
// most a character might take: a line over the line limit goes out cell by cell, each cell
// judged by the bytes it needs.
void TstDelimitedWriter::cellLimitByItsBytes()
{
    QFETCH(QString, encoding);
    QFETCH(QString, cell);
    QFETCH(bool, written);
    Dataset objects;
    objects.setColumnCount(2);
    objects.appendRow({QStringLiteral("1"), cell});
    objects.setHeader({"id", "big"});
    const Dataset compact = compactDataset(objects);
    QTextCodec *codec = QTextCodec::codecForName(encoding.toLatin1());
    QVERIFY(codec);
    for (const Dataset *d : {static_cast<const Dataset *>(&objects), &compact}) {
        // The line limit of 100 bytes sends the long row out cell by cell, which is where the cell
        // limit of 1000 is applied. The last 0 leaves the batch budget alone.
        setDelimitedWriterLimits(100, 1000, 0);
        const WriteResult result = writeInEncoding(*d, encoding);
        // Put back before the checks, so that a failing case does not leave its small limits to
        // the next one.
        setDelimitedWriterLimits(0, 0, 0);
        QVERIFY2(result.ok == written, qPrintable(result.error));
        if (result.ok) {
            QString quoted = cell;
            // Only the cells made of quotes come out quoted. The others are written bare, even
            // though the limit counts two quotes for them as well.
            if (cell.contains(QLatin1Char('"')))
                quoted = QLatin1Char('"') + quoted.replace("\"", "\"\"") + QLatin1Char('"');
            QCOMPARE(codec->toUnicode(result.bytes), QStringLiteral("id,big\n1,") + quoted + "\n");
        } else {
            // Rows and columns are counted from 1 and the header line is not a row. The size is in
            // UTF-16 units, so 250 pairs are reported as 500 characters.
            QCOMPARE(result.error,
                     QStringLiteral("The value in row 1, column 2 'big' (%1 characters) is too "
                                    "large to write")
                         .arg(cell.size()));
        }
    }
}

QTEST_GUILESS_MAIN(TstDelimitedWriter)
#include "tst_delimitedwriter.moc"
