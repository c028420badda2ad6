// The cells of .xlsx sheets as the workbook layer reads them from the XML of a sheet part:
// references, attribute forms, prefixes, CDATA, line ends, numbers and malformed parts; and
// the XML scanner's tokens against Qt's XML reader, the bytes handed over in tiny blocks.

#include "xlsxfixture.h"

#include "data/dataset.h"
#include "data/fileformat.h"
#include "input/excelworkbook.h"
#include "input/xl/xlxmlscanner.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace
{

// What a read gave, in a form a test compares at once. Joining by "|" keeps empty cells visible: a
// row of an empty cell and 2 is "|2". A cell holding "|" itself would blur the columns, so the
// test data has none.
struct Read {
    bool ok = false;
    QString error;
    QStringList rows; // cells joined by "|"
};

// Reads the first sheet with neither trimming nor whitespace simplified.
Read readSheet(const QString &path)
{
    Read r;
    Dataset d;
    ExcelReadResult read;
    r.ok = readExcelSheet({FormatExcelXlsx, path}, d, &read);
    r.error = read.error;
    // The rows are copied even when the read failed, so that malformed() can check that a refused
    // sheet leaves none behind.
    for (int i = 0; i < d.rowCount(); ++i)
        r.rows << d.row(RowIndex(i)).join('|');
    return r;
}

// One line a token: "<name a=v ...", ">name", "text" (adjacent texts joined), "!" for an error.
QStringList qtTokens(const QByteArray &xml)
{
    // The reference side of tokensInBlocks(): Qt's reader gets the whole document at once, and its
    // tokens are put in the same notation that scannerTokens() uses.
    QStringList out;
    QXmlStreamReader reader(xml);
    QString text;
    // Text is held back until a tag or an error comes, because a reader may hand one text over in
    // several pieces. Where it is split is no part of the comparison.
    auto flush = [&] {
        if (!text.isEmpty())
            out << QLatin1Char('"') + text;
        text.clear();
    };
    while (!reader.atEnd()) {
        reader.readNext();
        // The text read so far goes out before the "!", and nothing is read after it.
        // "<root><a></b></root>" gives "<root ", "<a ", "!".
        if (reader.hasError()) {
            flush();
            out << QStringLiteral("!");
            break;
        }
        // True for CDATA and plain whitespace too. Comments and processing instructions match no
        // branch and do not flush, so the texts on both sides of one are joined.
        if (reader.isCharacters()) {
            text += reader.text();
            continue;
        }
        if (reader.isStartElement()) {
            flush();
            QStringList attrs;
            for (const QXmlStreamAttribute &a : reader.attributes())
                attrs << a.qualifiedName() + QLatin1Char('=') + a.value();
            // Sorted, as the order of attributes means nothing in XML and scannerTokens() asks for
            // them in an order of its own.
            attrs.sort();
            // The local name is used, so "x:c" gives "<c". The space after the name stays when
            // there are no attributes, here and in scannerTokens() alike.
            out << QLatin1Char('<') + reader.name() + QLatin1Char(' ') +
                       attrs.join(QLatin1Char(' '));
        } else if (reader.isEndElement()) {
            flush();
            out << QLatin1Char('>') + reader.name();
        }
    }
    return out;
}

// The scanner reads from a device, blockSize bytes at a time. Small sizes put block ends inside
// tags, references, CR LF pairs and multi-byte characters, and the tokens must come out the same.
QStringList scannerTokens(const QByteArray &xml, int blockSize)
{
    QBuffer device;
    device.setData(xml);
    device.open(QIODevice::ReadOnly);
    XlXmlScanner scanner(&device, blockSize);
    QStringList out;
    QString text;
    auto flush = [&] {
        if (!text.isEmpty())
            out << QLatin1Char('"') + text;
        text.clear();
    };
    while (!scanner.atEnd()) {
        scanner.readNext();
        if (scanner.hasError()) {
            flush();
            out << QStringLiteral("!");
            break;
        }
        // Decodes by length, as a view need not end in a zero byte. Each piece is decoded on its
        // own: a token ending inside a multi-byte character would give replacement characters and
        // fail the comparison.
        auto str = [](std::string_view v) { return QString::fromUtf8(v.data(), int(v.size())); };
        if (scanner.tokenType() == XlXmlScanner::Characters) {
            text += str(scanner.text());
        } else if (scanner.isStartElement()) {
            flush();
            // Namespace declarations are no attributes to Qt's reader.
            QStringList attrs;
            // Attributes are asked for by name, so this list must hold those that
            // tokensInBlocks_data() uses. A new name missing here would show up in Qt's tokens
            // only.
            for (const char *name : {"r", "t", "s", "hidden", "ht", "a", "b", "xml:space"}) {
                const std::string_view n(name);
                const bool prefixed = n.find(':') != std::string_view::npos;
                // For "xml:space" the lookup takes the part after the colon, "space", while the
                // token keeps the full name to match Qt's qualifiedName(). A null pointer means
                // the element lacks the attribute; an empty value is still listed, as "a=".
                const std::string *v = prefixed
                                           ? scanner.prefixedAttribute(n.substr(n.find(':') + 1))
                                           : scanner.attribute(n);
                if (v)
                    attrs << QString::fromLatin1(name) + QLatin1Char('=') + str(*v);
            }
            attrs.sort();
            out << QLatin1Char('<') + str(scanner.name()) + QLatin1Char(' ') +
                       attrs.join(QLatin1Char(' '));
        } else if (scanner.isEndElement()) {
            flush();
            out << QLatin1Char('>') + str(scanner.name());
        }
    }
    return out;
}

} // namespace

// Qt Test pairs a slot with the _data slot of its name and runs it once for each row added there;
// manyRows() has no data and runs once.
class TstXlSheetData : public QObject
{
    Q_OBJECT

private slots:
    void cells_data();
    void cells();
    void manyRows();
    void malformed_data();
    void malformed();
    void tokensInBlocks_data();
    void tokensInBlocks();

private:
    // Shared by the tests and removed with the object. The data rows of one test write the same
    // file name again, so a row must not count on a file an earlier one left.
    QTemporaryDir m_dir;
};

// "body" is the sheet's content without its root element, "expected" one string for each row. Rows
// are padded to the widest one, so short rows end in empty cells.
void TstXlSheetData::cells_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected");

    // For the rows that bind a prefix themselves: a prefixed element counts as a sheet element
    // through this namespace.
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    QTest::newRow("predefined entities")
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a &lt;b&gt; "
                      "&amp; &quot;c&quot; &apos;d&apos;</t></is></c></row></sheetData>")
        << QStringList{"a <b> & \"c\" 'd'"};
    // &#65; is A and &#x42; is B (0x42 = 66). U+1F600 lies beyond 16 bits: four bytes in UTF-8,
    // two code units in a QString.
    QTest::newRow("character references, decimal and hex")
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&#65;&#x42;"
                      "&#x1F600;&#233;</t></is></c></row></sheetData>")
        << QStringList{QString::fromUtf8("AB\xF0\x9F\x98\x80\xC3\xA9")};
    // B1 stands before A1 in the XML, yet its text comes second: the reference decides the column.
    // Its value 0 is an index into the shared strings, where cells() puts "first".
    QTest::newRow("attributes in any order and either quote")
        << QByteArray("<sheetData><row r='1'><c t='s' r='B1'><v>0</v></c><c s=\"0\" t='str' "
                      "r=\"A1\"><v>x</v></c></row></sheetData>")
        << QStringList{"x|first"};
    // The empty row 2 still counts as a row, two columns wide like the others, hence "|".
    QTest::newRow("self-closed cells and rows")
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\"/><c r=\"B1\"><v>2</v></c></row>"
                      "<row r=\"2\"/><row r=\"3\"><c r=\"A3\" s=\"0\"/><c r=\"B3\"><v>6</v></c>"
                      "</row></sheetData>")
        << QStringList{"|2", "|", "|6"};
    // Spaces around a number are dropped, those of a text kept: " 12 " reads 12, but "  x  " stays
    // as it is.
    QTest::newRow("whitespace inside tags and texts")
        << QByteArray("<sheetData>\n  <row  r = \"1\" >\n    <c r=\"A1\"   t=\"inlineStr\" >"
                      "<is><t xml:space=\"preserve\">  x  </t></is></c>\n    <c r=\"B1\">"
                      "<v> 12 </v></c>\n  </row >\n</sheetData>")
        << QStringList{"  x  |12"};
    QTest::newRow("prefixed elements")
        << QByteArray("<x:sheetData xmlns:x=\"" + main +
                      "\"><x:row r=\"1\"><x:c r=\"A1\"><x:v>5</x:v></x:c><x:c r=\"B1\" "
                      "t=\"inlineStr\"><x:is><x:t>p</x:t></x:is></x:c></x:row></x:sheetData>")
        << QStringList{"5|p"};
    // The "<note>" inside the comment must not open an element, and the "&" inside CDATA starts no
    // reference; the "&amp;" after it does.
    QTest::newRow("CDATA, comments and processing instructions")
        << QByteArray("<sheetData><!-- a <note> --><row r=\"1\"><?pi x?><c r=\"A1\" "
                      "t=\"inlineStr\"><is><t><![CDATA[a<b&c]]>d&amp;</t></is></c></row>"
                      "</sheetData>")
        << QStringList{"a<b&cd&"};
    // XML turns line ends into LF before references are resolved, so only the literal CR and CR LF
    // change and the CR from &#13; survives.
    QTest::newRow("line ends: CR LF and CR read as LF, a referenced CR kept")
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a\r\nb\rc"
                      "&#13;d</t></is></c></row></sheetData>")
        << QStringList{"a\nb\nc\rd"};
    // Values that are no numbers keep their text; a number past the largest double is no
    // finite number and reads empty.
    QTest::newRow("numbers in every form the cell may hold")
        << QByteArray("<sheetData><row r=\"1\"><c><v>+5</v></c><c><v>.5</v></c><c><v>-0.25</v>"
                      "</c><c><v>1.5E3</v></c><c><v>1e400</v></c><c><v>0x10</v></c><c><v>"
                      "12abc</v></c><c><v></v></c><c><v>007</v></c></row></sheetData>")
        << QStringList{"5|0.5|-0.25|1500||0x10|12abc||7"};
    // The phonetic run's "zz" lies in a t element like the real runs, so it has to be told by its
    // parent.
    QTest::newRow("rich text runs; phonetic runs and formulas passed over")
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><t>a</t></r>"
                      "<r><rPr><b/></rPr><t>b</t></r><rPh sb=\"0\" eb=\"1\"><t>zz</t></rPh></is>"
                      "</c><c r=\"B1\"><f t=\"shared\" ref=\"B1:B2\" si=\"0\">A1&amp;\"x\"</f>"
                      "<v>3</v></c></row></sheetData>")
        << QStringList{"ab|3"};
    // A cell without a reference takes the column after the cell before it: 1 goes to A, C1 leaves
    // B empty, and the next text lands in D. The second row, without a number, follows the first.
    QTest::newRow("cells without a reference, gaps, repeated texts")
        << QByteArray("<sheetData><row><c><v>1</v></c><c r=\"C1\" t=\"inlineStr\"><is><t>t</t>"
                      "</is></c><c t=\"inlineStr\"><is><t>t</t></is></c></row><row><c "
                      "t=\"inlineStr\"><is><t>t</t></is></c></row></sheetData>")
        << QStringList{"1||t|t", "t|||"};
    // The literals are split before the "e" because a hex escape takes in any hex digit after it:
    // "\x9Fe" would be one escape. In the last cell _x000D_ stands for the character 0x0D, a CR.
    QTest::newRow("multi-byte text, booleans, errors, escaped characters")
        << QByteArray("<sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>Gr\xC3\xBC\xC3\x9F"
                      "e \xE2\x82\xAC</t></is></c><c t=\"b\"><v> 1 </v></c><c t=\"b\"><v>0</v>"
                      "</c><c t=\"e\"><v>#N/A</v></c><c t=\"str\"><v>a_x000D_b</v></c></row>"
                      "</sheetData>")
        << QStringList{QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                                         "e \xE2\x82\xAC|true|false||a\rb")};
    // Cells of the common shapes are read straight from the bytes; the others around them
    // the general way.
    QTest::newRow("common cell shapes beside other forms")
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\" s=\"0\" t=\"inlineStr\"><is><t "
                      "xml:space=\"preserve\">a</t></is></c><c r='B1' t='inlineStr'><is><t>b</t>"
                      "</is></c><c r=\"C1\" t=\"inlineStr\"><is><t>c&amp;d</t></is></c><c "
                      "r=\"D1\" cm=\"1\"><v>4</v></c><c t=\"s\" r=\"E1\"><v>0</v></c><c "
                      "r=\"F1\"><v>6</v></c><c r=\"G1\"/><c r=\"H1\" t=\"inlineStr\"><is><t "
                      "xml:lang=\"x\">h</t></is></c><c r=\"I1\"><v>9</v><f>1</f></c></row>"
                      "</sheetData>")
        << QStringList{"a|b|c&d|4|first|6||h|9"};
    // A tab and an LF inside a text stay, and CR LF becomes LF in these shapes too. Empty v and t
    // elements give empty cells.
    QTest::newRow("common shapes: empty texts, spaces, line ends, tabs")
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\"><v></v></c><c r=\"B1\" "
                      "t=\"inlineStr\"><is><t></t></is></c><c  r=\"C1\"  ><v>3</v></c><c "
                      "r=\"D1\" t=\"str\"><v>x y</v></c><c r=\"E1\" t=\"inlineStr\"><is><t>a\r\n"
                      "b</t></is></c><c r=\"F1\" t=\"inlineStr\"><is><t>a\tb\nc</t></is></c>"
                      "</row></sheetData>")
        << QStringList{"||3|x y|a\nb|a\tb\nc"};
    // B1 comes twice and the later value wins, so row 1 starts "1|3". In row 2 the empty c still
    // takes up column C, which puts the boolean in D.
    QTest::newRow("common shapes out of order and repeated")
        << QByteArray("<sheetData><row r=\"1\"><c r=\"B1\"><v>2</v></c><c r=\"A1\"><v>1</v></c>"
                      "<c r=\"B1\" t=\"inlineStr\"><is><t>3</t></is></c></row><row><c><v>4</v>"
                      "</c><x:c xmlns:x=\"" +
                      main + "\"><x:v>5</x:v></x:c><c/><c t=\"b\"><v>1</v></c></row></sheetData>")
        << QStringList{"1|3||", "4|5||true"};
}

void TstXlSheetData::cells()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    const QString file = m_dir.filePath(QStringLiteral("cells.xlsx"));
    // The third argument fills the shared string table: index 0 is "first", which the cells with
    // t="s" and the value 0 name.
    QVERIFY(xlsxfixture::writeZip(file, xlsxfixture::workbookParts({"S"}, {body}, {"first"})));
    const Read r = readSheet(file);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rows, expected);
}

// A sheet of many blocks: cells of the common shapes and others mixed, a column of distinct
// texts, one of few texts repeated, and a row given out of order.
void TstXlSheetData::manyRows()
{
    // More than 65,536 rows, so a row number kept in 16 bits would wrap.
    const int rows = 70000;
    QByteArray body = "<sheetData>";
    QStringList expected;
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        // Seven different texts, r0 to r6: row 8 gets "r1".
        const QByteArray few = "r" + QByteArray::number(r % 7);
        body += "<row r=\"" + n + "\">";
        if (r % 1000 == 0) {
            // The general way: single quotes, an entity, a formula.
            body += "<c r='A" + n + "' t='inlineStr'><is><t>id" + n + "</t></is></c><c r=\"B" + n +
                    "\" t=\"inlineStr\"><is><t>" + few + "&amp;</t></is></c><c r=\"C" + n +
                    "\"><f>1+1</f><v>" + n + "</v></c>";
            // The first arg() fills both places of %1, the second %2: row 1000 gives
            // "id1000|r6&|1000", as 1000 % 7 is 6.
            expected << QStringLiteral("id%1|%2&|%1").arg(r).arg(QString::fromLatin1(few));
        } else {
            body += "<c r=\"A" + n + "\" s=\"0\" t=\"inlineStr\"><is><t xml:space=\"preserve\">id" +
                    n + "</t></is></c><c r=\"B" + n + "\" t=\"inlineStr\"><is><t>" + few +
                    "</t></is></c><c r=\"C" + n + "\"><v>" + n + ".5</v></c>";
            expected << QStringLiteral("id%1|%2|%1.5").arg(r).arg(QString::fromLatin1(few));
        }
        body += "</row>";
        // Row 70001 stands between rows 5 and 6 in the XML, but is expected last: rows are placed
        // by number, and the numbering must go back to 6 after it.
        if (r == 5)
            body += "<row r=\"70001\"><c r=\"A70001\" t=\"inlineStr\"><is><t>last</t></is></c>"
                    "</row>";
    }
    body += "</sheetData>";
    expected << QStringLiteral("last||");
    const QString file = m_dir.filePath(QStringLiteral("many.xlsx"));
    QVERIFY(xlsxfixture::writeZip(file, xlsxfixture::workbookParts({"S"}, {body})));
    const Read r = readSheet(file);
    QVERIFY2(r.ok, qPrintable(r.error));
    // Checked first, as at() below must not go past the end of the rows read.
    QCOMPARE(r.rows.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(r.rows.at(i), expected.at(i));
}

// "part" is the whole sheet part, root element included, unlike the bodies of cells_data().
// "reason" is a piece of the message expected.
void TstXlSheetData::malformed_data()
{
    QTest::addColumn<QByteArray>("part");
    QTest::addColumn<QString>("reason");

    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\""
                            "http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // A sound sheet, from which the rows below cut or extend, so that the change made is its only
    // fault.
    const QByteArray good = head + "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>"
                                   "some text</t></is></c></row></sheetData></worksheet>";
    const QString notWellFormed = QStringLiteral("is not well-formed XML");
    QTest::newRow("ending tag mismatch")
        << QByteArray(head + "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></row></sheetData>"
                             "</worksheet>")
        << notWellFormed;
    QTest::newRow("undeclared entity")
        << QByteArray(head + "<sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>a&nbsp;b</t>"
                             "</is></c></row></sheetData></worksheet>")
        << notWellFormed;
    // XML allows no character 0, not even as a reference.
    QTest::newRow("reference to character 0")
        << QByteArray(head + "<sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>&#0;</t></is>"
                             "</c></row></sheetData></worksheet>")
        << notWellFormed;
    QTest::newRow("unquoted attribute")
        << QByteArray(head + "<sheetData><row r=1><c><v>1</v></c></row></sheetData>"
                             "</worksheet>")
        << notWellFormed;
    QTest::newRow("attribute given twice")
        << QByteArray(head + "<sheetData><row r=\"1\" r=\"2\"><c><v>1</v></c></row></sheetData>"
                             "</worksheet>")
        << notWellFormed;
    QTest::newRow("bytes that are no UTF-8")
        << QByteArray(head + "<sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>a\xFF\xFE</t>"
                             "</is></c></row></sheetData></worksheet>")
        << notWellFormed;
    QTest::newRow("cell attribute given twice")
        << QByteArray(head + "<sheetData><row r=\"1\"><c r=\"A1\" r=\"B1\"><v>1</v></c></row>"
                             "</sheetData></worksheet>")
        << notWellFormed;
    // The wrong tag is as long as the right one, so a reader that only skipped its length would
    // miss the fault.
    QTest::newRow("cell closed by another tag")
        << QByteArray(head + "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></d></row>"
                             "</sheetData></worksheet>")
        << notWellFormed;
    // The tags balance here. What is refused is an element where only text may stand, and the
    // message words it the same way.
    QTest::newRow("element inside a value")
        << QByteArray(head + "<sheetData><row r=\"1\"><c><v>1<b/></v></c></row></sheetData>"
                             "</worksheet>")
        << notWellFormed;
    // Leaves the part ending in t="i, inside an attribute value; the next row leaves it ending in
    // "some".
    QTest::newRow("cut inside a tag") << good.left(good.indexOf("t=\"inline") + 4) << notWellFormed;
    QTest::newRow("cut inside a text") << good.left(good.indexOf("some text") + 4) << notWellFormed;
    // Leaves "</workshe" at the end: the cell is read whole by then, but the sheet must still be
    // refused.
    QTest::newRow("cut before the root closes") << good.left(good.size() - 3) << notWellFormed;
    QTest::newRow("second root element") << QByteArray(good + "<worksheet/>") << notWellFormed;
    QTest::newRow("empty part") << QByteArray() << notWellFormed;
    // Taking the sound part from "<worksheet" on drops its XML declaration, which may stand only
    // at the start of a document. This refusal has a message of its own.
    QTest::newRow("document type declaration")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"a\">]>" +
                      good.mid(good.indexOf("<worksheet")))
        << QStringLiteral("document type declaration");
}

void TstXlSheetData::malformed()
{
    QFETCH(QByteArray, part);
    QFETCH(QString, reason);
    const QString file = m_dir.filePath(QStringLiteral("bad.xlsx"));
    // The workbook is made with an empty sheet, whose part is then replaced whole, so the rest of
    // the package stays sound.
    xlsxfixture::Parts parts = xlsxfixture::workbookParts({"S"}, {QByteArray()});
    for (auto &p : parts) {
        if (p.first == QLatin1String("xl/worksheets/sheet1.xml"))
            p.second = part;
    }
    QVERIFY(xlsxfixture::writeZip(file, parts));
    const Read r = readSheet(file);
    QVERIFY(!r.ok);
    // Some parts break only after complete cells, so what was read before the fault has to be
    // thrown away.
    QVERIFY(r.rows.isEmpty());
    QVERIFY2(r.error.contains(reason), qPrintable(r.error));
    QVERIFY2(r.error.contains(QLatin1String("xl/worksheets/sheet1.xml")), qPrintable(r.error));
}

// No expected column: the tokens of Qt's reader are the measure, errors included.
void TstXlSheetData::tokensInBlocks_data()
{
    QTest::addColumn<QByteArray>("xml");
    // Both references name the euro sign (0x20AC = 8364), so the text reads " a &€€", a line end
    // and "z".
    QTest::newRow("cells with references, CDATA and comments")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<root><!-- c --><row r=\"1\" "
                      "hidden='1'><c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> a "
                      "&amp;&#x20AC;&#8364;\r\nz</t></is></c><c r=\"B1\"/><?p q?><c "
                      "r=\"C1\"><v><![CDATA[<x>]]>7</v></c></row><row/></root>\n");
    // A literal tab or line end in an attribute value becomes a space: a reads "1 b c".
    QTest::newRow("prefixes and attribute value normalisation")
        << QByteArray("<x:root xmlns:x=\"urn:a\"><x:c a=\"1\tb\nc\" b='&quot;&apos;'>\xC3\xA9"
                      "</x:c></x:root>");
    QTest::newRow("mismatch") << QByteArray("<root><a></b></root>");
    QTest::newRow("cut") << QByteArray("<root><a r=\"1\"><b>text");
    QTest::newRow("content after the root") << QByteArray("<root/><a/>");
}

void TstXlSheetData::tokensInBlocks()
{
    QFETCH(QByteArray, xml);
    const QStringList expected = qtTokens(xml);
    // Size 1 puts a block end after every byte, and 1 << 20 takes the whole document in one block.
    for (const int block : {1, 3, 7, 64, 1 << 20})
        QCOMPARE(scannerTokens(xml, block), expected);
}

// Runs without a GUI application. The .moc file is included below because the Q_OBJECT class is
// declared in this source file, not in a header.
QTEST_GUILESS_MAIN(TstXlSheetData)
#include "tst_xlsheetdata.moc"
