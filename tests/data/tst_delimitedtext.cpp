/*
 * Checks how a Dataset is built from delimited text: record and field splitting, quoting, padding,
 * the cleaning flags and the stream's position. Most cases go through a helper that wraps a string
 * in a stream, and the resulting cells are read back and compared as a whole. Special cases cover
 * state that must survive from one chunk of input to the next.
 */
#include "data/dataset.h"
#include "data/delimitedtext.h"

#include <QTextStream>
#include <QtTest>

using Rows = QList<QStringList>;

namespace
{

// Copies the cells out row by row, so that one comparison covers the number of rows, their widths
// and their texts.
Rows parsedRows(const Dataset &dataset)
{
    Rows rows;
    for (int r = 0; r < dataset.rowCount(); ++r)
        rows << dataset.row(RowIndex(r));
    return rows;
}

// The text is taken by value because QTextStream needs a string it can point to. Text and stream
// both end with this call, so the Dataset must have read everything by then.
Dataset parse(QString text, QChar delimiter = QLatin1Char(','), int skipRows = 0, bool trim = false,
              bool flatten = false, bool ignoreEmpty = false)
{
    QTextStream stream(&text, QIODevice::ReadOnly);
    return Dataset(stream, delimiter, skipRows, trim, flatten, ignoreEmpty);
}

} // namespace

class TestDelimitedText : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void flags_data();
    void flags();
    void chunkBoundary();
    void resultShape();
    void streamIsRewound();
};

void TestDelimitedText::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<Rows>("rows");
    const Rows abcd{{"a", "b"}, {"c", "d"}};
    QTest::newRow("CR LF") << "a,b\r\nc,d"
                           << "," << abcd;
    QTest::newRow("LF") << "a,b\nc,d\n"
                        << "," << abcd;
    // A carriage return alone ends a record, and the one at the end of the text doesn't open
    // another.
    QTest::newRow("lone CR") << "a,b\rc,d\r"
                             << "," << abcd;
    // The blank line is a record with one empty field, which is padded to the common width of two.
    QTest::newRow("empty record kept") << "a,b\n\nc,d"
                                       << "," << Rows{{"a", "b"}, {"", ""}, {"c", "d"}};
    // Inside quotes a CR LF comes out as a single line feed, and a doubled quote as one quote
    // character.
    QTest::newRow("quoted delimiter, line break, doubled quote")
        << "\"x,y\r\nz \"\"q\"\"\",2"
        << "," << Rows{{"x,y\nz \"q\"", "2"}};
    // A quote opens a quoted field only at the field's start. Later in the field it is an ordinary
    // character.
    QTest::newRow("quote inside unquoted field") << "ab\"c,d"
                                                 << "," << Rows{{"ab\"c", "d"}};
    // After the closing quote and the b, the comma and line break still belong to the field. The
    // next quote is dropped, and the comma after it separates.
    QTest::newRow("text after closing quote stays quoted") << "\"a\"b,c\nd\",e"
                                                           << "," << Rows{{"ab,c\nd", "e"}};
    // The widest record sets the width, so even records read before it are padded to four cells.
    QTest::newRow("ragged records padded")
        << "a,b\n1,2,3,4\nx,y,z"
        << "," << Rows{{"a", "b", "", ""}, {"1", "2", "3", "4"}, {"x", "y", "z", ""}};
    // A trailing delimiter at the end of input still ends a (last, empty) field.
    QTest::newRow("trailing delimiter at end") << "a,b,"
                                               << "," << Rows{{"a", "b", ""}};
    QTest::newRow("trailing delimiter then line end") << "a,b,\n"
                                                      << "," << Rows{{"a", "b", ""}};
    QTest::newRow("empty quoted field at end") << "a,\"\""
                                               << "," << Rows{{"a", ""}};
    // The end of the input closes an open quote, and the text collected so far is kept.
    QTest::newRow("unterminated quote") << "a,\"b\nc"
                                        << "," << Rows{{"a", "b\nc"}};
    QTest::newRow("lone quote at end") << "a,\""
                                       << "," << Rows{{"a", ""}};
    QTest::newRow("empty input") << ""
                                 << "," << Rows{};
    // Unlike empty input, a lone line break ends one record with one empty field.
    QTest::newRow("single line break") << "\n"
                                       << "," << Rows{{""}};
    QTest::newRow("tab delimiter") << "a\tb,c"
                                   << "\t" << Rows{{"a", "b,c"}};
    // The delimiter takes precedence when both roles fall on the same character.
    QTest::newRow("delimiter equal to quote") << "a\"b"
                                              << "\"" << Rows{{"a", "b"}};
}

void TestDelimitedText::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(Rows, rows);
    // The leading colons reach the helper above, which the member function of the same name would
    // otherwise hide.
    const Dataset dataset = ::parse(text, delimiter.at(0));
    QCOMPARE(parsedRows(dataset), rows);
    QCOMPARE(dataset.columnCount(), rows.isEmpty() ? 0 : rows.first().size());
}

void TestDelimitedText::flags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("skipRows");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<bool>("flatten");
    QTest::addColumn<bool>("ignoreEmpty");
    QTest::addColumn<Rows>("rows");
    // Without trimming, a record of spaces isn't empty and stays. Only the blank line is dropped.
    QTest::newRow("ignore empty records") << "a,b\n\n , \nc,d" << 0 << false << false << true
                                          << Rows{{"a", "b"}, {" ", " "}, {"c", "d"}};
    // Trimming comes before the check for empty records, so " , " counts as empty here.
    QTest::newRow("trim makes a record empty")
        << "a,b\n , \nc,d" << 0 << true << false << true << Rows{{"a", "b"}, {"c", "d"}};
    QTest::newRow("trim") << " a ,\tb\n" << 0 << true << false << false << Rows{{"a", "b"}};
    // The tab and the CR LF pair become one space each.
    QTest::newRow("flatten") << "\"a\tb\r\nc\"" << 0 << false << true << false << Rows{{"a b c"}};
    // Blank records use up the skip count even though they hold no text.
    QTest::newRow("skip empty records too")
        << "\n\nc,d\ne,f" << 2 << false << false << false << Rows{{"c", "d"}, {"e", "f"}};
    // Records are counted by line ends outside quotes, not by lines of text.
    QTest::newRow("skip counts records")
        << "\"a\nb\",1\nc,2\nd,3" << 1 << false << false << false << Rows{{"c", "2"}, {"d", "3"}};
    // Skipping more records than there are gives an empty result.
    QTest::newRow("skip everything") << "a\nb" << 5 << false << false << false << Rows{};
}

void TestDelimitedText::flags()
{
    QFETCH(QString, text);
    QFETCH(int, skipRows);
    QFETCH(bool, trim);
    QFETCH(bool, flatten);
    QFETCH(bool, ignoreEmpty);
    QFETCH(Rows, rows);
    QCOMPARE(parsedRows(::parse(text, QLatin1Char(','), skipRows, trim, flatten, ignoreEmpty)),
             rows);
}

void TestDelimitedText::chunkBoundary()
{
    // The reader takes 2048 characters at a time: put the CR of a CR LF pair last in the
    // first chunk.
    const QString first = QString(2047, QLatin1Char('x'));
    // The LF opens the second chunk. If the reader forgot the CR before it, an empty record would
    // appear between the two rows.
    const Dataset dataset = ::parse(first + QStringLiteral("\r\ny"));
    QCOMPARE(parsedRows(dataset), (Rows{{first}, {"y"}}));

    // A quoted field spanning chunks keeps its state.
    const QString longText = QString(5000, QLatin1Char('q'));
    // The comma and line break lie in the third chunk, after 5001 characters. They stay in the
    // field only if the open quote is remembered across both boundaries.
    const Dataset quoted = ::parse(QStringLiteral("\"%1,\n\",z").arg(longText));
    QCOMPARE(parsedRows(quoted), (Rows{{longText + QStringLiteral(",\n"), "z"}}));
}

void TestDelimitedText::resultShape()
{
    // The first record stays data even when it looks like a header, and each column gets a null
    // reference.
    const Dataset dataset = ::parse(QStringLiteral("h1,h2\n1,2"));
    QVERIFY(!dataset.hasHeader());
    QCOMPARE(dataset.columnRefs().size(), 2);
    for (const ColumnRef &ref : dataset.columnRefs())
        QVERIFY(ref.isNull());
}

void TestDelimitedText::streamIsRewound()
{
    QString text = QStringLiteral("a,b\nc,d");
    QTextStream stream(&text, QIODevice::ReadOnly);
    // Reading a line first moves the stream past "a,b". The constructor has to go back to the
    // start, or only one row would be found.
    stream.readLine();
    const Dataset dataset(stream, QLatin1Char(','));
    QCOMPARE(dataset.rowCount(), 2);
}

QTEST_GUILESS_MAIN(TestDelimitedText)
#include "tst_delimitedtext.moc"
