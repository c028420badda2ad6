// Fixed-width guessing and cutting, and the JSON, XML, vCard and line readers as pasted text
// reaches them; the whole-file cases live in the golden folders of the formats.

#include "app/settings.h"
#include "graph/memorylimit.h"
#include "graph/runstate.h"
#include "input/fixedwidthreader.h"
#include "input/inputnode.h"
#include "input/inputoptions.h"
#include "input/textblocks.h"
#include "input/vcardreader.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

// The rows of the item's dataset, cells joined with "|", rows with "/".
QString cellRowsText(const Node &node)
{
    // Column names are left out, and callers that check them put them in front. No rows give an
    // empty string.
    QStringList rows;
    const Dataset *data = node.dataset();
    for (int r = 0; r < data->rowCount(); ++r)
        rows << data->row(RowIndex(r)).join(QLatin1Char('|'));
    return rows.join(QLatin1Char('/'));
}

// n lines "aN   bN" with the second column at position 5.
QStringList twoColumnLines(int n)
{
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines << QStringLiteral("a%1   b%1").arg(i % 10);
    return lines;
}

} // namespace

// Most tests paste their text; those that depend on exact bytes, an encoding or a pending header
// guess write a file into m_dir and read that. Block size and memory reader are global, so a test
// that changes them relies on cleanup() to set them back.
class TstStructuredInputs : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Settings> m_settings;

    // The header starts switched off, so the first line of a text format counts as data. Tests
    // that want names from the data switch it on before process().
    std::unique_ptr<InputNode> pasted(int format, const QString &text)
    {
        auto node = std::make_unique<InputNode>(format, text);
        node->setHeader(false);
        return node;
    }

private slots:
    // The settings file lies in the temporary directory, so that directory comes first. m_settings
    // keeps ownership of the object whose pointer is handed over.
    void initTestCase()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<Settings>(m_dir->filePath("quarrow.ini"));
        setStandaloneSettings(m_settings.get());
    }
    // Must come before the members are destroyed, or the global would keep a dangling pointer.
    void cleanupTestCase() { setStandaloneSettings(nullptr); }
    void init() { resetGraphGlobals(); }
    // Runs after each row even when a check has failed and left the test early, so a faked memory
    // reading or a tiny block size does not carry over. The value 0 brings back the default block
    // size.
    void cleanup()
    {
        setMemoryUsageReader({});
        TextBlocks::setDefaultBlockSize(0);
    }

    // CR LF split between two blocks ends one line, not two.
    void lineEndsAcrossBlocks_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("rows");
        QTest::newRow("fixed width") << int(FormatFixedWidth) << "ab|c/de|f/gh|i";
        QTest::newRow("plain text") << int(FormatPlainText) << "ab c/de f/gh i";
        QTest::newRow("xml, one record per line") << int(FormatXml) << "v/ab c/de f/gh i";
    }

    void lineEndsAcrossBlocks()
    {
        QFETCH(int, format);
        QFETCH(QString, rows);
        // At size 1 each CR is in another block than its LF; the other sizes put the cuts at other
        // places in the lines and tags.
        for (int size : {1, 2, 3, 5}) {
            TextBlocks::setDefaultBlockSize(size);
            const QString text = format == FormatXml
                                     ? QStringLiteral("<r>\r\n<x><v>ab c</v></x>\r\n"
                                                      "<x><v>de f</v></x>\r\n<x><v>gh i</v></x>"
                                                      "\r\n</r>\r\n")
                                     : QStringLiteral("ab c\r\nde f\r\ngh i\r\n");
            auto node = pasted(format, text);
            // Empty rows are kept so that a CR LF counted twice shows up as an extra empty row. If
            // they were ignored, the mistake would go unseen.
            node->setIgnoreEmptyRows(false);
            if (format == FormatXml)
                node->setHeader(true);
            node->process(false, false);
            QString all = cellRowsText(*node);
            // Only the XML case has a header here, which is why its expected text starts with the
            // column name v.
            if (node->dataset()->hasHeader())
                all.prepend(node->dataset()->columnNames().join('|') + '/');
            QVERIFY2(all == rows, qPrintable(QStringLiteral("block %1: %2").arg(size).arg(all)));
        }
    }

    // Repeated elements in the long layout multiply the rows (8^8 here from a text of a few
    // hundred characters): the memory check runs while they multiply and ends the read.
    void longXmlStopsAtMemoryLimit()
    {
        // Eight names, a to h, with eight elements each make 64 elements. One row for each
        // combination would be 8^8 = 16,777,216 rows.
        QString record = QStringLiteral("<x>");
        for (char group = 'a'; group <= 'h'; ++group) {
            for (int i = 0; i < 8; ++i)
                record += QStringLiteral("<%1>%2</%1>").arg(QChar(group)).arg(i);
        }
        record += QStringLiteral("</x>");
        int reads = 0;
        // The first three readings are 0 and those from the fourth on are 1000, so the limit is
        // met with the read under way and not at its start. The counter is captured by reference
        // and lives only in this function, so the reader must not be called after it returns.
        setMemoryUsageReader([&reads]() { return ++reads > 3 ? 1000.0 : 0.0; });
        auto node = pasted(FormatXml, QStringLiteral("<r>") + record + QStringLiteral("</r>"));
        node->setLongOrWide(LongMoreRows);
        node->process(false, false);
        QVERIFY(memoryLimitReached());
        QCOMPARE(node->status(), int(StatusError));
        // Rows multiplied before the stop are dropped as well; a partial result must not pass for
        // the whole.
        QVERIFY(node->dataset()->hasNoRows() && node->dataset()->hasNoColumns());
    }

    // A property repeated in a card takes the next numbered column free in that card: an
    // empty value leaves its column free, a property named like a numbered one fills it.
    void vCardRepeatedProperties()
    {
        auto node = std::make_unique<InputNode>(
            FormatVCard, QStringLiteral("BEGIN:VCARD\nTEL:1\nTEL:\nTEL:2\nTEL.2:x\n"
                                        "TEL:3\nEND:VCARD\nBEGIN:VCARD\nTEL:4\n"
                                        "TEL:5\nEND:VCARD\n"));
        node->process(false, false);
        QCOMPARE(node->dataset()->columnNames(), QStringList({"TEL", "TEL.1", "TEL.2", "TEL.3"}));
        // In the first card 1 goes to TEL, the empty value takes nothing, 2 goes to TEL.1 and x to
        // TEL.2 by its own name, so 3 moves on to TEL.3. The second card starts again at TEL: 4
        // and 5 fill TEL and TEL.1, and the last two cells stay empty.
        QCOMPARE(cellRowsText(*node), QStringLiteral("1|2|x|3/4|5||"));
    }

    // A record wider than a dataset's columns ends the read with a warning and no data.
    void tooManyColumns_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        // One more than the 100000 named in the warning, so this is the narrowest record that has
        // to be refused.
        const int columns = 100001;
        QString json = QStringLiteral("{");
        QString xml = QStringLiteral("<r><x>");
        for (int i = 0; i < columns; ++i) {
            // The number makes each name different, so the width comes from distinct columns and
            // not from the numbering of repeated ones.
            const QString name = QLatin1Char('k') + QString::number(i);
            if (i > 0)
                json += QLatin1Char(',');
            json += QLatin1Char('"') + name + QLatin1String("\": 1");
            xml += QLatin1Char('<') + name + QLatin1String(">1</") + name + QLatin1Char('>');
        }
        json += QStringLiteral("}");
        xml += QStringLiteral("</x></r>");
        QString vCard = QStringLiteral("BEGIN:VCARD\n");
        for (int i = 0; i < columns; ++i)
            vCard += QLatin1Char('P') + QString::number(i) + QLatin1String(":1\n");
        vCard += QStringLiteral("END:VCARD\n");
        QTest::newRow("json") << int(FormatJson) << json;
        QTest::newRow("xml") << int(FormatXml) << xml;
        QTest::newRow("vcard") << int(FormatVCard) << vCard;
    }
    void tooManyColumns()
    {
        QFETCH(int, format);
        QFETCH(QString, text);
        auto node = pasted(format, text);
        node->process(false, false);
        QCOMPARE(node->status(), int(StatusError));
        // Only the part of the message common to the three formats is looked for.
        QVERIFY2(node->warnings().join(" | ").contains("has more than 100000 columns: not read"),
                 qPrintable(node->warnings().join(" | ")));
        QVERIFY(node->dataset()->hasNoRows() && node->dataset()->hasNoColumns());
    }

    void guessWidths_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<int>>("widths");
        // The first width reaches up to the start of the next column, so it counts the three
        // blanks: 2 + 3 = 5. The last column is as wide as its text, 2.
        QTest::newRow("ten lines, groups of 2") << twoColumnLines(10) << QList<int>{5, 2};
        QStringList withBlanks = twoColumnLines(21);
        // The positions ascend, so a later insertion does not shift an earlier one and the blank
        // lines end up at 3, 8, 12 and 19 of 25. They must not pull the guess towards fewer
        // columns.
        for (int i : {3, 8, 12, 19})
            withBlanks.insert(i, QStringLiteral("   "));
        QTest::newRow("25 lines with 4 blank") << withBlanks << QList<int>{5, 2};
        QStringList uneven = twoColumnLines(4);
        // This line ends before position 5. Having nothing there, it must not count against a
        // column that the other lines show.
        uneven[1] = QStringLiteral("a1");
        QTest::newRow("column empty in one line of a group") << uneven << QList<int>{5, 2};
        // One group (of 2) disagrees with the four others: the majority layout wins.
        QStringList outvoted = twoColumnLines(10);
        // Read alone, these two lines have text starting at 0, 3 and 5, which would make three
        // columns.
        outvoted[0] = QStringLiteral("a0 x b0");
        outvoted[1] = QStringLiteral("a1 x b1");
        QTest::newRow("majority layout") << outvoted << QList<int>{5, 2};
        QTest::newRow("all blank: one column of width 0")
            << QStringList{QStringLiteral("  "), QString()} << QList<int>{0};
        // Differs from the row before: lines with only blanks give one width of 0, no lines give
        // an empty list.
        QTest::newRow("no lines") << QStringList() << QList<int>();
    }

    void guessWidths()
    {
        QFETCH(QStringList, lines);
        QFETCH(QList<int>, widths);
        QCOMPARE(FixedWidthReader::guessFixedWidths(lines), widths);
    }

    // Manual mode without widths guesses once and keeps the guess, without the information
    // line; the automatic mode names the guess.
    void manualWithoutWidthsKeepsGuess()
    {
        auto node = pasted(FormatFixedWidth, QStringLiteral("ab  cd\nef  gh\n"));
        node->setFixedWidthsMode(FixedWidthManual);
        node->process(false, false);
        QCOMPARE(node->status(), int(StatusDone));
        // The two blanks after "ab" belong to the first column, hence 4 and 2. They are not part
        // of the cell, which holds just "ab".
        QCOMPARE(node->fixedWidths(), (QList<int>{4, 2}));
        QCOMPARE(cellRowsText(*node), QStringLiteral("ab|cd/ef|gh"));
        QVERIFY(node->info().filter(QStringLiteral("Columns=Automatic")).isEmpty());

        // The new text has no blanks at which a guess could cut it. That it still falls into
        // "abcd" and "ef" shows that the widths of the first read were used.
        node->setClipboardText(QStringLiteral("abcdef\n"));
        node->process(false, false);
        QCOMPARE(node->fixedWidths(), (QList<int>{4, 2}));
        QCOMPARE(cellRowsText(*node), QStringLiteral("abcd|ef"));
    }

    // A header line taken by the ignored rows leaves manual widths with columns the header does
    // not name: they go by their numbers, read after read.
    void headerIgnoredAwayNamesColumnsByNumber()
    {
        auto node = pasted(FormatFixedWidth, QStringLiteral("Ann Lee \n"));
        node->setHeader(true);
        node->setFixedWidthsMode(FixedWidthManual);
        // The widths add up to 12 while the only line has 8 characters; the column count comes
        // from the widths, not from the text.
        node->setFixedWidths({2, 3, 7});
        node->setIgnoredRows(1);
        // The second pass makes sure that what the first read stored does not change the names or
        // the number of columns.
        for (int read = 0; read < 2; ++read) {
            node->process(false, false);
            // The one line there was is used up by the ignored rows, so neither a header nor data
            // is left.
            QCOMPARE(node->dataset()->rowCount(), 0);
            QCOMPARE(node->dataset()->columnCount(), 3);
            QCOMPARE(node->dataset()->columnName(ColumnIndex(2)), QStringLiteral("3"));
        }
    }

    // Empty lines go before ignored rows are counted; sample lines stop at 50 plus a count.
    void ignoredRowsAndSampleLines()
    {
        // With the empty lines gone, the three ignored rows are skip1, skip2 and skip3. Had the
        // empty lines been counted, skip2 and skip3 would remain as data and the checks for 60
        // rows and for the first row would fail.
        QStringList lines{QString(), QStringLiteral("skip1"), QString(), QStringLiteral("skip2"),
                          QStringLiteral("skip3")};
        lines << twoColumnLines(60);
        auto node = pasted(FormatFixedWidth, lines.join(QLatin1Char('\n')));
        node->setFixedWidthsMode(FixedWidthManual);
        node->setFixedWidths({5, 2});
        node->setIgnoredRows(3);
        node->process(false, false);
        QCOMPARE(node->dataset()->rowCount(), 60);
        QCOMPARE(node->dataset()->row(RowIndex(0)).join('|'), QStringLiteral("a0|b0"));
        const QStringList sample = node->fixedWidthLines();
        QCOMPARE(sample.size(), 51);
        // Sample lines are uncut text with their blanks, unlike the cells "a0" and "b0" above, and
        // they start after the ignored rows.
        QCOMPARE(sample.first(), QStringLiteral("a0   b0"));
        QCOMPARE(sample.last(), QStringLiteral("(+10 more rows)"));
    }

    // The rows string begins with the column names where the dataset has a header. For an expected
    // error it stays empty and is not compared.
    void pastedText_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("longOrWide");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("rows");
        // In the wide layout the items of an array become columns numbered from 0, so b gives b.0
        // and b.1 and the object stays one row.
        QTest::newRow("json object")
            << int(FormatJson) << "{\"a\": 1, \"b\": [2, 3]}" << int(WideMoreColumns)
            << int(StatusDone) << "a|b.0|b.1/1|2|3";
        // In the long layout each item of b gets a row of its own, and the single value of a is
        // repeated in both.
        QTest::newRow("json object, long") << int(FormatJson) << "{\"a\": 1, \"b\": [2, 3]}"
                                           << int(LongMoreRows) << int(StatusDone) << "a|b/1|2/1|3";
        QTest::newRow("json blank text")
            << int(FormatJson) << "  \n " << 0 << int(StatusError) << "";
        // The brackets are balanced, so it is the depth that has to end the read, not a syntax
        // error.
        QTest::newRow("json too deep")
            << int(FormatJson) << QString(5000, QLatin1Char('[')) + QString(5000, ']') << 0
            << int(StatusError) << "";
        QTest::newRow("xml") << int(FormatXml) << "<r><x><a>1</a><b>2</b></x><x><a>3</a></x></r>"
                             << 0 << int(StatusDone) << "a|b/1|2/3|";
        // The y elements are all closed properly, so again the depth alone is at fault.
        QTest::newRow("xml nested too deeply") << int(FormatXml)
                                               << "<r><x>" + QString("<y>").repeated(2000) +
                                                      QString("</y>").repeated(2000) + "</x></r>"
                                               << 0 << int(StatusError) << "";
        // Here the first occurrence keeps the plain name and numbering starts at 1 with the
        // second. Columns stand in order of first appearance: v, w, v.1, w.1, v.2. The second
        // record has only two v elements, so 6 goes to v, 7 to v.1 and the other cells stay empty.
        QTest::newRow("xml repeated children")
            << int(FormatXml)
            << "<r><x><v>1</v><w>2</w><v>3</v><w>4</w><v>5</v></x><x><v>6</v><v>7</v></x></r>" << 0
            << int(StatusDone) << "v|w|v.1|w.1|v.2/1|2|3|4|5/6||7||";
        // Comment and processing instruction are skipped without leaving a trace in the data,
        // while the "<" in the CDATA section is plain text of the cell.
        QTest::newRow("xml comment longer than a block")
            << int(FormatXml)
            << "<r><!--" + QString(200000, QLatin1Char('c')) +
                   "--><x><v><![CDATA[a<b]]></v></x><?pi " + QString(100000, QLatin1Char('p')) +
                   "?></r>"
            << 0 << int(StatusDone) << "v/a<b";
        // 2,000 uses of one 9,000-character entity: each within the limit per entity, far
        // beyond the limit in total.
        QTest::newRow("xml entities expanding too far in total")
            << int(FormatXml)
            << "<!DOCTYPE r [<!ENTITY e \"" + QString(9000, QLatin1Char('e')) + "\">]><r><x><v>" +
                   QString("&e;").repeated(2000) + "</v></x></r>"
            << 0 << int(StatusError) << "";
        // Three kinds of reference meet in one value: the declared e gives "ab", the predefined
        // amp gives "&", and character 65 gives "A". Together they make "ab&Aab".
        QTest::newRow("xml entities within the limits")
            << int(FormatXml)
            << "<!DOCTYPE r [<!ENTITY e \"ab\">]><r><x><v>&e;&amp;&#65;&e;</v></x></r>" << 0
            << int(StatusDone) << "v/ab&Aab";
        QString attributes;
        // Runs up to and including 10000, which makes 10001 attributes. Each value holds a ">"
        // inside its quotes, which must not be taken for the end of the tag.
        for (int i = 0; i <= 10000; ++i)
            attributes += QStringLiteral(" a%1=\"v>\"").arg(i);
        QTest::newRow("xml element with too many attributes")
            << int(FormatXml) << "<r><x" + attributes + "/></r>" << 0 << int(StatusError) << "";
        // Attributes become columns with an underscore before the name, placed ahead of the child
        // elements. The quotes in the comment open nothing, the ">" in b is part of the value, and
        // the apostrophe in c does not end a value opened with a double quote.
        QTest::newRow("xml attributes, quotes and markup")
            << int(FormatXml)
            << "<?xml version=\"1.0\"?><!-- a='b' --><r><x b='1>2' c=\"&amp;'\"><v>&lt;</v>"
               "</x></r>"
            << 0 << int(StatusDone) << "_b|_c|v/1>2|&'|<";
        QTest::newRow("vcard blank text") << int(FormatVCard) << " \n"
                                          << 0 << int(StatusError) << "";
        // The empty line between x and y makes no row, as empty rows are not switched on here the
        // way lineEndsAcrossBlocks does it.
        QTest::newRow("plain text")
            << int(FormatPlainText) << "x\n\ny" << 0 << int(StatusDone) << "x/y";
        QTest::newRow("fixed width") << int(FormatFixedWidth) << "ab cd\r\nef gh\r\n"
                                     << 0 << int(StatusDone) << "ab|cd/ef|gh";
    }

    void pastedText()
    {
        QFETCH(int, format);
        QFETCH(QString, text);
        QFETCH(int, longOrWide);
        QFETCH(int, status);
        QFETCH(QString, rows);
        auto node = pasted(format, text);
        node->setLongOrWide(longOrWide);
        // JSON, XML and vCard name their columns: the header is read with the data.
        if (format == FormatJson || format == FormatXml)
            node->setHeader(true);
        node->process(false, false);
        QVERIFY2(node->status() == status, qPrintable(node->warnings().join(" | ")));
        // A failed read has to give at least one warning and leave no columns. There are no rows
        // to compare, so the test ends here.
        if (status == StatusError) {
            QVERIFY(!node->warnings().isEmpty());
            QVERIFY(node->dataset()->hasNoColumns());
            return;
        }
        QString all = cellRowsText(*node);
        // The line formats run without a header and give the bare rows; the named formats get
        // their column names in front.
        if (node->dataset()->hasHeader())
            all.prepend(node->dataset()->columnNames().join('|') + '/');
        QCOMPARE(all, rows);
    }

    // A pending header guess does not turn the names of a JSON read into a data row, even
    // when the first record holds numbers only.
    void namedColumnsResolveTheHeaderGuess()
    {
        const QString path = m_dir->filePath(QStringLiteral("numbers.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[{\"a\": 1, \"b\": 2}, {\"a\": 3, \"b\": 4}]");
        // Closing writes out what is still buffered, so it has to come before the item reads the
        // file.
        file.close();
        InputOptions options;
        // The value 2 leaves the header open to a guess. The read has to settle it, which the
        // check for 1 below shows.
        options.header = 2;
        InputNode node(MediumFile, 1, FormatJson, QString(), path, QString(), DelimiterComma,
                       QLatin1Char('*'), QStringLiteral("Automatic"), options, QString());
        node.process(false, false);
        QCOMPARE(node.header(), 1);
        QCOMPARE(node.dataset()->columnNames(), (QStringList{"a", "b"}));
        // Both records are still data rows, and the names a and b appear in neither.
        QCOMPARE(cellRowsText(node), QStringLiteral("1|2/3|4"));
    }

    // The literals double each backslash for C++: "a\\;b\\\\c" is the text a\;b\\c, and decoding
    // it gives a;b\c.
    void vCardEscapes_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("comma") << "Main St\\, 5"
                               << "Main St, 5";
        QTest::newRow("semicolon and backslash") << "a\\;b\\\\c"
                                                 << "a;b\\c";
        QTest::newRow("line break") << "a\\nb\\Nc"
                                    << "a\nb\nc";
        QTest::newRow("colon") << "http\\://x.org/a 10\\:30"
                               << "http://x.org/a 10:30";
        // Only the known escapes lose their backslash. This value stays a backslash and a t, and
        // does not become a tab.
        QTest::newRow("other escape kept") << "a\\tb"
                                           << "a\\tb";
        // Nothing follows the last backslash, so it is kept as it is and the decoder must not look
        // beyond the end.
        QTest::newRow("trailing backslash") << "a\\"
                                            << "a\\";
    }

    void vCardEscapes()
    {
        QFETCH(QString, value);
        QFETCH(QString, decoded);
        QCOMPARE(VCardReader::decodeValue(value), decoded);
    }

    // A NUL escaped in JSON text is left out of the cell (no file written from it could be
    // read again), with a warning that names the cell.
    void jsonNulLeftOut()
    {
        // The doubled backslash puts the six characters of a JSON escape into the text, so the NUL
        // appears only when the JSON is decoded.
        auto node = pasted(FormatJson, QStringLiteral("[{\"a\": \"x\\u0000y\", \"b\": \"ok\"}]"));
        node->setHeader(true);
        node->process(false, false);
        QCOMPARE(node->status(), int(StatusDone));
        QCOMPARE(cellRowsText(*node), QStringLiteral("xy|ok"));
        QCOMPARE(node->warnings(), QStringList{QStringLiteral(
                                       "NUL characters (\\u0000) left out in row 1, column 'a'")});
    }

    // Writers fold at 75 bytes, inside a multi-byte character too: the line is joined before
    // its bytes are decoded, whichever block edge the fold falls on.
    void vCardFoldedInsideCharacter_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("blockSize");
        // The line break and the blank stand between C3 and A9, the two bytes of one character.
        // Decoding each line by itself would give two invalid halves.
        const QByteArray twoBytes(
            "BEGIN:VCARD\r\nFN:Ren\xc3\r\n \xa9 D\xc3\xa9j\xc3\xa0\r\nEND:VCARD\r\n");
        // The euro sign, E2 82 AC, is folded after its second byte, here with LF and a tab. The
        // name before it is the same as in the other rows, so one check serves them all.
        const QByteArray threeBytes(
            "BEGIN:VCARD\nFN:Ren\xc3\xa9 D\xc3\xa9j\xc3\xa0 \xe2\x82\n\t\xac\nEND:VCARD\n");
        // Size 0 stands for the default block size. The small sizes put block edges before, inside
        // and after the fold, and the size in the row name keeps the names distinct.
        for (const int size : {0, 1, 2, 3, 5, 7}) {
            const QByteArray name = QByteArray::number(size);
            QTest::newRow("CRLF and a space in a two-byte character, block " + name)
                << "UTF-8" << twoBytes << size;
            QTest::newRow("LF and a tab in a three-byte character, block " + name)
                << "UTF-8" << threeBytes << size;
        }
        // Each character is one byte in this encoding. Of the line break and blank nothing may
        // remain: "D" and the next letter have to meet directly.
        QTest::newRow("Latin-1, folded between two characters")
            << "ISO-8859-1"
            << QByteArray("BEGIN:VCARD\r\nFN:Ren\xe9 D\r\n \xe9j\xe0\r\nEND:VCARD\r\n") << 3;
        // The text has 41 UTF-16 units of two bytes, hence 2 * 41. The number must be adjusted
        // when the text changes, or the last bytes are cut off or memory behind them is read.
        QTest::newRow("UTF-16, folded as characters")
            << "UTF-16LE"
            << QByteArray(
                   reinterpret_cast<const char *>(
                       QStringLiteral(
                           "BEGIN:VCARD\r\nFN:Ren\r\n \u00e9 D\u00e9j\u00e0\r\nEND:VCARD\r\n")
                           .utf16()),
                   2 * 41)
            << 4;
    }

    void vCardFoldedInsideCharacter()
    {
        QFETCH(QString, encoding);
        QFETCH(QByteArray, bytes);
        QFETCH(int, blockSize);
        const QString file = m_dir->filePath(QStringLiteral("folded.vcf"));
        QFile out(file);
        // The rows share one file name, so the content of the row before has to be cut away.
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        TextBlocks::setDefaultBlockSize(blockSize);
        InputNode node(0, 1, FormatVCard, QString(), file, QString(), 0, QChar(), encoding,
                       InputOptions(), QString());
        node.setHeader(true);
        node.process(false, false);
        // Set back before the checks, since a failing check returns at once.
        TextBlocks::setDefaultBlockSize(0);
        QCOMPARE(node.status(), int(StatusDone));
        const QString name = node.dataset()->cell(RowIndex(0), ColumnIndex(0));
        // Only the beginning is compared, because one of the rows has a blank and a euro sign
        // after the name.
        QVERIFY2(name.startsWith(QStringLiteral("Ren\u00e9 D\u00e9j\u00e0")), qPrintable(name));
        // A character decoded in halves would be reported as invalid bytes, so the empty list also
        // covers the euro sign that the check above leaves out.
        QCOMPARE(node.warnings(), QStringList());
    }

    // Bytes that are not UTF-8 are kept as replacement characters, and the item says in
    // which row and column; a replacement character written out in the file is no fault.
    void invalidBytesAreNamed_data()
    {
        // Rows are counted from 1 without the header line, so the second line of the delimited
        // text is row 1. Columns without a name are given by number.
        QTest::addColumn<int>("format");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("place");
        QTest::newRow("delimited")
            << int(FormatDelimited) << QByteArray("a,b\n1,x\xFFy\n") << "row 1, column 'b'";
        // C3 needs a continuation byte, and "(" is not one.
        QTest::newRow("json") << int(FormatJson)
                              << QByteArray("[{\"a\": \"1\"}, {\"a\": \"x\xC3(\"}]")
                              << "row 2, column 'a'";
        // E2 82 opens a character of three bytes, but "y" follows where the third should be.
        QTest::newRow("xml") << int(FormatXml)
                             << QByteArray("<r><x><a>ok</a><b>x\xE2\x82y</b></x></r>")
                             << "row 1, column 'b'";
        QTest::newRow("vcard") << int(FormatVCard)
                               << QByteArray("BEGIN:VCARD\nFN:A\xFE\nEND:VCARD\n")
                               << "row 1, column 'FN'";
        // 80 can only continue a character, and here none has been started.
        QTest::newRow("text lines")
            << int(FormatPlainText) << QByteArray("ok\nbad\x80\n") << "row 2, column '1'";
        QTest::newRow("fixed width")
            << int(FormatFixedWidth) << QByteArray("ab   cd\nef   g\xFF\n") << "row 2, column '2'";
    }

    void invalidBytesAreNamed()
    {
        QFETCH(int, format);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, place);
        const QString file = m_dir->filePath(QStringLiteral("invalid.txt"));
        // The first pass reads the broken bytes, the second the same text with the replacement
        // character written out, and both overwrite the same file.
        for (const bool spelled : {false, true}) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The same text with U+FFFD spelled out in UTF-8 where the bad bytes were.
            QByteArray text = bytes;
            if (spelled) {
                // The bytes EF BF BD that go in contain none of the sequences in this list, so a
                // later round does not touch what an earlier one inserted.
                for (const QByteArray &bad :
                     {QByteArray("\xFF"), QByteArray("\xC3("), QByteArray("\xE2\x82"),
                      QByteArray("\xFE"), QByteArray("\x80")})
                    text.replace(bad, "\xEF\xBF\xBD");
            }
            out.write(text);
            out.close();
            InputNode node(format, file, QString(), QString());
            // Plain text and fixed width have no names in these samples; with a header their first
            // line would be taken out of the data and the row numbers would change.
            node.setHeader(format != FormatPlainText && format != FormatFixedWidth);
            node.process(false, false);
            QCOMPARE(node.status(), int(StatusDone));
            // Holds in both passes, so the cell alone does not show whether the file was faulty.
            // The warnings checked below do.
            QVERIFY(cellRowsText(node).contains(QChar(0xFFFD)));
            const QString warnings = node.warnings().join(QStringLiteral(" | "));
            if (spelled) {
                QVERIFY2(!warnings.contains(QStringLiteral("not valid")), qPrintable(warnings));
            } else {
                QVERIFY2(warnings.contains(QStringLiteral("not valid UTF-8")) &&
                             warnings.contains(place),
                         qPrintable(warnings));
            }
        }
    }
};

QTEST_MAIN(TstStructuredInputs)
#include "tst_structuredinputs.moc"
