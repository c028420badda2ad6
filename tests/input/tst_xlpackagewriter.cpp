// The pieces a workbook save writes with: parts compressed block by block on worker threads
// (inflated back and checked against the input), the test of number texts that are written as
// they stand, and the atomic file a failed rename leaves with the system's reason.

#include "input/xl/xlbook_xlsx.h"
#include "input/xl/xldeflate.h"
#include "input/xl/xlpackage.h"
#include "support/filesizelimit.h"
#include "support/folderflags.h"
#include "support/testfiles.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <zlib.h>

namespace
{

// The blocks as one raw deflate stream, inflated; empty when the stream is damaged.
QByteArray inflated(const XlDeflateStream &stream, bool *complete)
{
    QByteArray packed;
    for (const QByteArray &block : stream.blocks())
        packed += block;
    z_stream z;
    std::memset(&z, 0, sizeof z);
    *complete = false;
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return {};
    QByteArray out(int(stream.size()) + 1, '\0');
    z.next_in = reinterpret_cast<Bytef *>(packed.data());
    z.avail_in = uInt(packed.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int result = inflate(&z, Z_FINISH);
    *complete = result == Z_STREAM_END && z.avail_in == 0;
    out.resize(int(z.total_out));
    inflateEnd(&z);
    return out;
}

} // namespace

class TstXlPackageWriter : public QObject
{
    Q_OBJECT

private slots:
    void partRewrittenAsItStands_data();
    void partRewrittenAsItStands();
    void relationshipsAndTypesEdited_data();
    void relationshipsAndTypesEdited();
    void rewriteAsksByBytes_data();
    void rewriteAsksByBytes();
    void deflateStream_data();
    void deflateStream();
    void replayedRecording_data();
    void replayedRecording();
    void shortestNumberText_data();
    void shortestNumberText();
    void shortestNumberTextAgreesWithWriter();
    void failedRenameGivesTheSystemsReason();
    void shortWriteGivesTheSystemsReason();
};

void TstXlPackageWriter::deflateStream_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("threads");
    QTest::newRow("empty") << 0 << 2;
    QTest::newRow("one block") << 1000 << 2;
    QTest::newRow("exactly one block") << (1 << 20) << 2;
    QTest::newRow("many blocks, one worker") << 5 * (1 << 20) + 17 << 1;
    QTest::newRow("many blocks, four workers") << 9 * (1 << 20) + 3 << 4;
}

// Written in pieces of every size through both ways in, the part inflates back to the bytes
// written, with their checksum and size; blocks that repeat what came before still pack.
void TstXlPackageWriter::deflateStream()
{
    QFETCH(int, size);
    QFETCH(int, threads);
    QByteArray input;
    input.reserve(size);
    QRandomGenerator random(7);
    while (input.size() < size) {
        input += "<row r=\"" + QByteArray::number(input.size()) + "\"><c t=\"s\"><v>" +
                 QByteArray::number(random.bounded(1000)) + "</v></c></row>";
    }
    input.truncate(size);
    XlDeflateStream stream(1, threads);
    int done = 0;
    bool direct = false;
    while (done < size) {
        const int n = qMin(size - done, int(random.bounded(1, 300000)));
        if (direct) {
            char *p = stream.reserve(n);
            std::memcpy(p, input.constData() + done, size_t(n));
            stream.commit(p + n);
        } else {
            stream.write(input.constData() + done, n);
        }
        direct = !direct;
        done += n;
    }
    QVERIFY2(stream.finish(), qPrintable(stream.errorString()));
    QCOMPARE(stream.size(), qint64(size));
    QCOMPARE(stream.crc(),
             quint32(crc32(0, reinterpret_cast<const Bytef *>(input.constData()), uInt(size))));
    qint64 packed = 0;
    for (const QByteArray &block : stream.blocks())
        packed += block.size();
    QCOMPARE(stream.compressedSize(), packed);
    if (size > (1 << 20))
        QVERIFY(packed * 4 < size);
    bool complete = false;
    QCOMPARE(inflated(stream, &complete), input);
    QVERIFY(complete);
}

void TstXlPackageWriter::replayedRecording_data()
{
    QTest::addColumn<int>("largest");
    QTest::addColumn<bool>("shortCommits");
    QTest::newRow("small pieces") << 300 << false;
    QTest::newRow("small reservations, written in part") << 60000 << true;
    QTest::newRow("pieces beside the slack") << 200000 << false;
    QTest::newRow("large reservations, written in part") << (3 << 20) << true;
    QTest::newRow("pieces of blocks") << (3 << 20) << false;
}

// Writes made into recordings and replayed give the stream the same blocks as the same
// reservations and commits made on the stream itself, with writes straight into the stream
// between the replays: a block is cut after the commit that fills it, or where a large
// reservation does not fit.
void TstXlPackageWriter::replayedRecording()
{
    QFETCH(int, largest);
    QFETCH(bool, shortCommits);
    QRandomGenerator random(11);
    QByteArray text;
    while (text.size() < (4 << 20))
        text += QByteArray::number(random.bounded(100000)).rightJustified(8, '.');
    XlDeflateStream plain(1, 3);
    XlDeflateStream replayed(1, 3);
    XlDeflateRecording recording;
    bool direct = false;
    auto put = [](auto &out, const char *data, int reserved, int length) {
        char *p = out.reserve(reserved);
        std::memcpy(p, data, size_t(length));
        out.commit(p + length);
    };
    for (qint64 written = 0; written < (7 << 20);) {
        if (random.bounded(8) == 0)
            direct = !direct;
        const int reserved = int(random.bounded(1, largest + 1));
        const int length = shortCommits ? int(random.bounded(reserved / 8 + 1))
                                        : int(random.bounded(reserved / 2, reserved + 1));
        const char *data = text.constData() + random.bounded(text.size() - length + 1);
        put(plain, data, reserved, length);
        if (direct) {
            replayed.replay(recording);
            recording.clear();
            put(replayed, data, reserved, length);
        } else {
            put(recording, data, reserved, length);
        }
        written += length;
    }
    replayed.replay(recording);
    QVERIFY2(plain.finish(), qPrintable(plain.errorString()));
    QVERIFY2(replayed.finish(), qPrintable(replayed.errorString()));
    QVERIFY(plain.blocks().size() > 4);
    QCOMPARE(replayed.size(), plain.size());
    QCOMPARE(replayed.crc(), plain.crc());
    QCOMPARE(int(replayed.blocks().size()), int(plain.blocks().size()));
    QVERIFY(replayed.blocks() == plain.blocks());
}

void TstXlPackageWriter::shortestNumberText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shortest");
    QTest::newRow("integer") << "1234" << true;
    QTest::newRow("negative decimal") << "-313.72" << true;
    QTest::newRow("zero") << "0" << true;
    QTest::newRow("negative zero") << "-0" << false;
    QTest::newRow("small fraction") << "0.001" << true;
    QTest::newRow("smaller fraction, exponent form shorter") << "0.0001" << false;
    QTest::newRow("tie goes to fixed") << "10000" << true;
    QTest::newRow("exponent form shorter") << "100000" << false;
    QTest::newRow("digits keep fixed shorter") << "120000" << true;
    QTest::newRow("trailing zero") << "12.50" << false;
    QTest::newRow("leading zero") << "012" << false;
    QTest::newRow("point without digits") << "12." << false;
    QTest::newRow("no integer part") << ".5" << false;
    QTest::newRow("plus sign") << "+1" << false;
    QTest::newRow("blank") << " 1" << false;
    QTest::newRow("exponent") << "1e5" << false;
    QTest::newRow("15 significant digits") << "123456789.012345" << true;
    QTest::newRow("16 significant digits") << "1234567890.123456" << false;
    QTest::newRow("empty") << "" << false;
}

void TstXlPackageWriter::shortestNumberText()
{
    QFETCH(QString, text);
    QFETCH(bool, shortest);
    QCOMPARE(xlIsShortestNumberText(text), shortest);
}

// Whatever the test accepts, the writer's own text of the number is that text; and plain
// shortest texts of random numbers are accepted.
void TstXlPackageWriter::shortestNumberTextAgreesWithWriter()
{
    QRandomGenerator random(11);
    for (int i = 0; i < 200000; ++i) {
        const int digits = int(random.bounded(1, 18));
        const int scale = int(random.bounded(-12, 20));
        QString text = QString::number(random.generateDouble() * std::pow(10.0, scale), 'f',
                                       qMax(0, digits - qMax(scale, 0)));
        if (random.bounded(2))
            text.prepend(QLatin1Char('-'));
        const QByteArray latin = text.toLatin1();
        double value = 0;
        std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
        const QString written = QString::fromLatin1(xlNumberText(value));
        if (xlIsShortestNumberText(text))
            QCOMPARE(written, text);
        int digitCount = 0;
        for (const QChar c : written)
            digitCount += c.isDigit() ? 1 : 0;
        if (!written.contains(QLatin1Char('e')) && written != QLatin1String("-0") &&
            digitCount <= 15)
            QVERIFY2(xlIsShortestNumberText(written), qPrintable(written));
    }
}

// The folder takes the temporary file but refuses to rename it: the save fails with the
// system's reason (not Qt's "Unknown error") and the old workbook stays.
void TstXlPackageWriter::failedRenameGivesTheSystemsReason()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("out/book.xlsx"));
    QVERIFY(writeFileBytes(target, "old"));
    QString error;
    bool saved = true;
    {
        const FolderFlagScope appendOnly(dir.filePath(QStringLiteral("out")),
                                         FolderFlag::AppendOnly);
        if (!appendOnly.isSet())
            QSKIP("the folder cannot be made append-only here");
        saved = xlSaveBytes(target, "new", &error);
    }
    QVERIFY(!saved);
    QCOMPARE(error, QString::fromLocal8Bit(std::strerror(EPERM)));
    QCOMPARE(fileBytes(target), QByteArray("old"));
}

// A write cut short by the file size limit fails with the system's reason and leaves the old
// workbook and no temporary file behind.
void TstXlPackageWriter::shortWriteGivesTheSystemsReason()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("book.xls"));
    QVERIFY(writeFileBytes(target, "old"));
    QString error;
    bool saved = true;
    {
        const FileSizeLimitScope limit(64 * 1024);
        QVERIFY(limit.isSet());
        saved = xlSaveBytes(target, QByteArray(256 * 1024, 'x'), &error);
    }
    QVERIFY(!saved);
    QCOMPARE(error, QString::fromLocal8Bit(std::strerror(EFBIG)));
    QCOMPARE(fileBytes(target), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"book.xls"});
}

void TstXlPackageWriter::partRewrittenAsItStands_data()
{
    QTest::addColumn<QByteArray>("part");
    QTest::newRow("declaration, comments, instructions, CDATA, references")
        << QByteArray("<?xml version='1.0' encoding=\"UTF-8\" standalone='yes'?>\r\n<!-- a -->"
                      "<x:root xmlns:x=\"urn:x\" a = 'v&amp;&#10;' >\r\n  <x:e/><?pi data?>"
                      "<![CDATA[<not a tag>]]>t&lt;&#x41;<x:f  b=\"1\" ></x:f ></x:root>\n"
                      "<!-- after -->\n");
    QTest::newRow("nested default namespaces")
        << QByteArray("<r xmlns=\"urn:a\"><s xmlns=\"urn:b\"><t/></s><u xmlns=\"\">text</u></r>");
}

// A part the editor leaves alone is written out byte for byte, whatever it holds.
void TstXlPackageWriter::partRewrittenAsItStands()
{
    QFETCH(QByteArray, part);
    xlsx::PartEditor editor;
    XlXmlScanner xml(std::string_view(part.constData(), size_t(part.size())));
    xlsx::BytesOut out;
    XlFailure failure;
    QVERIFY2(xlsx::rewritePart(xml, QStringLiteral("p.xml"), editor, out, &failure),
             qPrintable(failure.detail));
    QCOMPARE(out.bytes, part);

    // A declaration naming another encoding than the UTF-8 the part is written in says UTF-8.
    QByteArray declared = part;
    declared.replace("encoding=\"UTF-8\"", "encoding = 'UTF-16'");
    if (declared == part)
        return;
    XlXmlScanner again(std::string_view(declared.constData(), size_t(declared.size())));
    xlsx::BytesOut rewritten;
    QVERIFY2(xlsx::rewritePart(again, QStringLiteral("p.xml"), editor, rewritten, &failure),
             qPrintable(failure.detail));
    QCOMPARE(rewritten.bytes, QByteArray(part).replace("encoding=\"UTF-8\"", "encoding = 'UTF-8'"));
}

void TstXlPackageWriter::relationshipsAndTypesEdited_data()
{
    QTest::addColumn<QByteArray>("part");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray rels = "http://schemas.openxmlformats.org/package/2006/relationships";
    const QByteArray chain =
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain\"";
    const QByteArray added = "Id=\"rIdNew\" Type=\"t\" Target=\"worksheets/new.xml\"/>";
    QTest::newRow("self-closed root opened")
        << "<Relationships xmlns=\"" + rels + "\"/>"
        << "<Relationships xmlns=\"" + rels + "\"><Relationship " + added + "</Relationships>";
    QTest::newRow("prefixed root, chain not self-closed, lookalike kept")
        << "<p:Relationships xmlns:p=\"" + rels + "\"><p:Relationship Id=\"a\" " + chain +
               " Target=\"calcChain.xml\"><!--x--></p:Relationship><p:Relationship Id=\"b\" "
               "Type=\"w\" Target=\"worksheets/calcChainData.xml\"/></p:Relationships>"
        << "<p:Relationships xmlns:p=\"" + rels +
               "\"><p:Relationship Id=\"b\" Type=\"w\" Target=\"worksheets/calcChainData.xml\"/>"
               "<p:Relationship " +
               added + "</p:Relationships>";
    QTest::newRow("chain of another part kept")
        << "<Relationships xmlns=\"" + rels + "\"><Relationship Id=\"a\" " + chain +
               " Target=\"../calcChain.xml\"/></Relationships>"
        << "<Relationships xmlns=\"" + rels + "\"><Relationship Id=\"a\" " + chain +
               " Target=\"../calcChain.xml\"/><Relationship " + added + "</Relationships>";
}

// The workbook's relationships lose the calculation chain's entry (its type and exact target)
// and gain new ones at the end of the root, in its namespace with its prefix.
void TstXlPackageWriter::relationshipsAndTypesEdited()
{
    QFETCH(QByteArray, part);
    QFETCH(QByteArray, expected);
    QByteArray edited;
    XlFailure failure;
    QVERIFY2(xlsx::editRelationships(part, QStringLiteral("xl/_rels/workbook.xml.rels"),
                                     QStringLiteral("xl/workbook.xml"),
                                     QStringLiteral("xl/calcChain.xml"),
                                     {{QStringLiteral("rIdNew"), QStringLiteral("t"),
                                       QStringLiteral("worksheets/new.xml"), false}},
                                     &edited, &failure),
             qPrintable(failure.detail));
    QCOMPARE(edited, expected);
}

void TstXlPackageWriter::rewriteAsksByBytes_data()
{
    QTest::addColumn<QByteArray>("part");
    // A few elements of 3 MB each: an attribute, and a text.
    QByteArray attributes = "<r>";
    for (int i = 0; i < 4; ++i)
        attributes += "<e a=\"" + QByteArray(3 << 20, 'x') + "\"/>";
    QTest::newRow("large attributes") << attributes + "</r>";
    QByteArray texts = "<r>";
    for (int i = 0; i < 4; ++i)
        texts += "<e>" + QByteArray(3 << 20, 'y') + "</e>";
    QTest::newRow("large texts") << texts + "</r>";
}

// A rewrite asks whether to go on as its bytes pass, not only every few thousand elements, so a
// stop is heard among elements of any size; its no stops the rewrite.
void TstXlPackageWriter::rewriteAsksByBytes()
{
    QFETCH(QByteArray, part);
    struct Asking : xlsx::PartEditor {
        int asked = 0;
        int answerNoAt = -1;
        bool keepGoing() override { return ++asked != answerNoAt; }
    };
    for (const int stopAt : {-1, 2}) {
        Asking editor;
        editor.answerNoAt = stopAt;
        XlXmlScanner xml(std::string_view(part.constData(), size_t(part.size())));
        xlsx::BytesOut out;
        XlFailure failure;
        const bool done = xlsx::rewritePart(xml, QStringLiteral("p.xml"), editor, out, &failure);
        if (stopAt < 0) {
            QVERIFY2(done, qPrintable(failure.detail));
            QVERIFY2(editor.asked >= 3, qPrintable(QString::number(editor.asked)));
            QCOMPARE(out.bytes, part);
        } else {
            QVERIFY(!done);
            QCOMPARE(int(failure.kind), int(XlFailureKind::Stopped));
            QCOMPARE(editor.asked, stopAt);
        }
    }
}

QTEST_GUILESS_MAIN(TstXlPackageWriter)
#include "tst_xlpackagewriter.moc"
