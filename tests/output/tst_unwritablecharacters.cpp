// Characters a text format cannot hold, through every text writer: NUL, U+FFFE, U+FFFF, lone
// surrogates and control characters. The file written must be valid UTF-8 without NUL, read
// back by our own reader (and by Python's parsers where Python is there) to the cell the
// format's rule leaves, and the writer must warn with the count and the first cell whenever
// it changed something.

#include "app/settings.h"
#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "graph/runstate.h"
#include "input/inputnode.h"
#include "output/datatreewriters.h"
#include "output/outputoptions.h"
#include "output/outputwriter.h"
#include "support/scratchsettings.h"
#include "support/testfiles.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTextCodec>
#include <QTextStream>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace
{

// Reads the files named in argv[1:] as KIND:PATH with Python's own parser of each kind and
// prints, as a JSON array, the cell of each file's first row and column "v" (null where the
// kind's parser is not installed; an error message where the parser refuses the file).
const char *const ReadCellsWithPython = R"(
import csv, io, json, sys
import xml.etree.ElementTree as ET
try:
    import yaml
except ImportError:
    yaml = None
cells = []
for argument in sys.argv[1:]:
    kind, path = argument.split(':', 1)
    with open(path, encoding='utf-8', newline='') as f:
        text = f.read()
    try:
        if kind == 'csv':
            value = list(csv.reader(io.StringIO(text), strict=True))[1][1]
        elif kind == 'json':
            value = json.loads(text)[0]['v']
        elif kind == 'xml':
            value = ET.fromstring(text.encode('utf-8')).find('./*/v').text or ''
        elif yaml:
            value = yaml.safe_load(text)[0]['v']
        else:
            value = None
    except Exception as e:
        value = 'refused: %s' % e
    cells.append(value)
print(json.dumps(cells))
)";

// Reads the file (KIND ENCODING PATH) with Python's parser of its kind and prints the cell of
// the first row and column "v" as JSON: html (the second cell of the first row of cells),
// yaml, csv.
const char *const ReadOneCellWithPython = R"(
import csv, io, json, sys
from html.parser import HTMLParser
kind, encoding, path = sys.argv[1:4]
with open(path, encoding=encoding, newline='') as f:
    text = f.read()
if kind == 'html':
    class Cells(HTMLParser):
        def __init__(self):
            super().__init__(convert_charrefs=True)
            self.cells, self.inside = [], False
        def handle_starttag(self, tag, attrs):
            if tag == 'td':
                self.inside = True
                self.cells.append('')
        def handle_endtag(self, tag):
            self.inside = self.inside and tag != 'td'
        def handle_data(self, data):
            if self.inside:
                self.cells[-1] += data
    parser = Cells()
    parser.feed(text)
    value = parser.cells[1]
elif kind == 'yaml':
    import yaml
    value = yaml.safe_load(text)[0]['v']
else:
    value = list(csv.reader(io.StringIO(text), strict=True))[1][1]
print(json.dumps(value))
)";

// The cell Python's parser of the kind reads from the file; a null text when Python or the
// parser is not there.
QString readCellWithPython(const QString &kind, const QString &encoding, const QString &path)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return QString();
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromUtf8(ReadOneCellWithPython), kind,
                           encoding, path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        const QByteArray error = process.readAllStandardError();
        if (error.contains("ModuleNotFoundError"))
            return QString();
        return QStringLiteral("<python failed: %1>").arg(QString::fromUtf8(error));
    }
    const QJsonDocument document =
        QJsonDocument::fromJson("[" + process.readAllStandardOutput() + "]");
    return document.array().at(0).toString();
}

// Writes the dataset in the format and encoding to path; false when the writer failed.
bool writeWith(int format, const Dataset &data, const QString &encoding, int delimiter,
               const QString &path, QString *message)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream stream(&file);
    TextWriteOptions options;
    options.encoding = encoding;
    options.delimiter = delimiter;
    options.lineEnding = LineEndingUnix;
    const OutputOptions item;
    options.itemOptions = &item;
    return outputWriterFor(format)->write(stream, data, options, {}, message, nullptr);
}

// The one cell our reader of the format gives back from the file.
QString readCellBack(int format, const QString &path,
                     const QString &encoding = QStringLiteral("UTF-8"),
                     const QString &column = QStringLiteral("v"), int delimiter = DelimiterComma)
{
    InputNode node(format, path, QString(), QString());
    node.setHeader(true);
    node.setDelimiter(delimiter);
    node.setQuoting(InputQuotingQuoted);
    node.setEncoding(encoding);
    node.setTrimWhitespace(false);
    node.setSimplifyWhitespace(false);
    node.process(false, false);
    if (node.status() != StatusDone || !node.dataset() || node.dataset()->rowCount() < 1)
        return QStringLiteral("<read failed: %1>").arg(node.warnings().join(QLatin1Char(' ')));
    const Dataset &data = *node.dataset();
    const int index = format == FormatPlainText ? 0 : data.columnNames().indexOf(column);
    return index < 0 ? QStringLiteral("<no column %1>").arg(column)
                     : data.cell(RowIndex(0), ColumnIndex(index));
}

// The dataset (id, v) with the cell in the first and the last of three rows.
Dataset twoColumns(const QString &cell, const QString &name = QStringLiteral("v"))
{
    Dataset data;
    data.setColumnCount(2);
    data.setHeader({QStringLiteral("id"), name});
    data.appendRow({QStringLiteral("1"), cell});
    data.appendRow({QStringLiteral("2"), QStringLiteral("plain")});
    data.appendRow({QStringLiteral("3"), cell});
    return data;
}

} // namespace

class TstUnwritableCharacters : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScratchSettings> m_scratch;
    // A file written, to be read by Python's parser of its kind.
    struct WrittenFile {
        QString kind;
        QString path;
        QString expected;
    };
    // The files everyWriter left for pythonReadsEveryFile, read in one Python run.
    QList<WrittenFile> m_forPython;

private slots:
    void initTestCase() { m_scratch = std::make_unique<ScratchSettings>(); }

    void cleanupTestCase() { m_scratch.reset(); }

    void init() { resetGraphGlobals(); }

    void everyWriter_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("changed");

        const QChar nul(0);
        const QString fffd(QChar(0xFFFD));
        struct Case {
            const char *name;
            QString cell;
            // The cell read back under each rule, and the characters each rule changes.
            QString text;
            int textChanged;
            QString escaped;
            int escapedChanged;
            QString xml;
            int xmlChanged;
        };
        const QString controls = QStringLiteral("a\x01\x1B\x7F\u0085\tb");
        const QList<Case> cases = {
            {"NUL", QStringLiteral("a") + nul + "b", "ab", 1, QStringLiteral("a") + nul + "b", 0,
             "ab", 1},
            {"U+FFFE", QStringLiteral("a\uFFFEb"), QStringLiteral("a\uFFFEb"), 0,
             QStringLiteral("a\uFFFEb"), 0, "ab", 1},
            {"U+FFFF", QStringLiteral("a\uFFFFb"), QStringLiteral("a\uFFFFb"), 0,
             QStringLiteral("a\uFFFFb"), 0, "ab", 1},
            {"lone high surrogate", QStringLiteral("a") + QChar(0xD800) + "b", "a" + fffd + "b", 1,
             "a" + fffd + "b", 1, "a" + fffd + "b", 1},
            {"lone low surrogate, then a pair",
             QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("\U0001F600"),
             "a" + fffd + QStringLiteral("\U0001F600"), 1,
             "a" + fffd + QStringLiteral("\U0001F600"), 1,
             "a" + fffd + QStringLiteral("\U0001F600"), 1},
            {"control characters", controls, controls, 0, controls, 0,
             QStringLiteral("a\x7F\u0085\tb"), 2},
        };
        const QList<int> formats = {FormatDelimited, FormatHtml, FormatMarkdown, FormatPlainText,
                                    FormatVCard,     FormatJson, FormatXml,      FormatYaml};
        for (const int format : formats) {
            for (const Case &c : cases) {
                const bool escaped = format == FormatJson || format == FormatYaml;
                QTest::addRow("%s, %s", qPrintable(fileFormatName(format)), c.name)
                    << format << c.cell
                    << (format == FormatXml ? c.xml
                        : escaped           ? c.escaped
                                            : c.text)
                    << (format == FormatXml ? c.xmlChanged
                        : escaped           ? c.escapedChanged
                                            : c.textChanged);
            }
        }
    }

    void everyWriter()
    {
        QFETCH(int, format);
        QFETCH(QString, cell);
        QFETCH(QString, expected);
        QFETCH(int, changed);

        // The cell in the first row and again in the last, and in a column after another.
        Dataset data;
        data.setColumnCount(2);
        data.setHeader({QStringLiteral("id"), QStringLiteral("v")});
        data.appendRow({QStringLiteral("1"), cell});
        data.appendRow({QStringLiteral("2"), QStringLiteral("plain")});
        data.appendRow({QStringLiteral("3"), cell});

        const QString path = m_scratch->filePath(QStringLiteral("out%1.").arg(m_forPython.size()) +
                                                 fileFormatExtension(format));
        QString message;
        QString error;
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QTextStream stream(&file);
            TextWriteOptions options;
            options.lineEnding = LineEndingUnix;
            const OutputOptions item;
            options.itemOptions = &item;
            QVERIFY2(outputWriterFor(format)->write(stream, data, options, {}, &message, &error),
                     qPrintable(error));
        }
        const QByteArray bytes = fileBytes(path);
        QVERIFY(!bytes.contains('\0'));
        QTextCodec::ConverterState state;
        QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
        QCOMPARE(state.invalidChars, 0);

        if (changed == 0) {
            QCOMPARE(message, QString());
        } else {
            QCOMPARE(message, QStringLiteral("%1 character(s) not allowed in %2 were left out or "
                                             "replaced with U+FFFD (the first in row 1, column 2 "
                                             "'v')")
                                  .arg(2 * changed)
                                  .arg(fileFormatName(format)));
        }

        if (format == FormatDelimited || format == FormatJson || format == FormatXml ||
            format == FormatVCard || format == FormatPlainText) {
            // Plain text runs the cells of a row together: the id goes in front.
            QString ours = format == FormatPlainText ? QStringLiteral("1") + expected : expected;
            // Our JSON reader leaves NUL out of what it reads (with a warning of its own).
            if (format == FormatJson)
                ours.remove(QChar(0));
            QCOMPARE(readCellBack(format, path), ours);
        }

        const QMap<int, QString> pythonKinds = {{FormatDelimited, QStringLiteral("csv")},
                                                {FormatJson, QStringLiteral("json")},
                                                {FormatXml, QStringLiteral("xml")},
                                                {FormatYaml, QStringLiteral("yaml")}};
        if (pythonKinds.contains(format))
            m_forPython.append({pythonKinds.value(format), path, expected});
    }

    // A column name holding a lone surrogate, written in each row's keys (JSON, YAML, vCard)
    // or once in the header: counted where written, and the first place is the name. XML
    // makes every name a valid tag, which holds nothing to count.
    void columnNames_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("changed");
        QTest::newRow("delimited") << int(FormatDelimited) << 1;
        QTest::newRow("html") << int(FormatHtml) << 1;
        QTest::newRow("markdown") << int(FormatMarkdown) << 1;
        QTest::newRow("plain text") << int(FormatPlainText) << 1;
        QTest::newRow("vcard") << int(FormatVCard) << 2;
        QTest::newRow("json") << int(FormatJson) << 2;
        QTest::newRow("yaml") << int(FormatYaml) << 2;
        QTest::newRow("xml") << int(FormatXml) << 0;
    }

    void columnNames()
    {
        QFETCH(int, format);
        QFETCH(int, changed);
        const QString name = QStringLiteral("k") + QChar(0xDBFF);
        Dataset data;
        data.setColumnCount(1);
        data.setHeader({name});
        data.appendRow({QStringLiteral("1")});
        data.appendRow({QStringLiteral("2")});
        QByteArray bytes;
        QString message;
        {
            QBuffer buffer(&bytes);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QTextStream stream(&buffer);
            TextWriteOptions options;
            const OutputOptions item;
            options.itemOptions = &item;
            QVERIFY(outputWriterFor(format)->write(stream, data, options, {}, &message, nullptr));
        }
        QTextCodec::ConverterState state;
        QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
        QCOMPARE(state.invalidChars, 0);
        if (changed == 0) {
            // XML writes the name as a valid one ("k_"), which is read back as such.
            QCOMPARE(
                message,
                QStringLiteral("Column names read back as other names: '%1' as 'k_'").arg(name));
            return;
        }
        QVERIFY(bytes.contains("k\xEF\xBF\xBD"));
        QCOMPARE(message, QStringLiteral("%1 character(s) not allowed in %2 were left out or "
                                         "replaced with U+FFFD (the first in the name of column "
                                         "1 '%3')")
                              .arg(changed)
                              .arg(fileFormatName(format), name));
    }

    // Delimited text in another encoding goes through the stream's codec, with the same rule.
    void delimitedInOtherEncodings_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::newRow("UTF-16LE") << QStringLiteral("UTF-16LE");
        QTest::newRow("ISO-8859-1") << QStringLiteral("ISO-8859-1");
    }

    void delimitedInOtherEncodings()
    {
        QFETCH(QString, encoding);
        Dataset data;
        data.setColumnCount(1);
        data.setHeader({QStringLiteral("v") + QChar(0)});
        data.appendRow({QStringLiteral("a") + QChar(0) + QChar(0xD800) + QStringLiteral(",b")});
        QByteArray bytes;
        QString message;
        {
            QBuffer buffer(&bytes);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QTextStream stream(&buffer);
            TextWriteOptions options;
            options.encoding = encoding;
            options.lineEnding = LineEndingUnix;
            QVERIFY(outputWriterFor(FormatDelimited)
                        ->write(stream, data, options, {}, &message, nullptr));
        }
        QTextCodec *codec = QTextCodec::codecForName(encoding.toLatin1());
        const QString fffd =
            codec->canEncode(QChar(0xFFFD)) ? QStringLiteral("\uFFFD") : QStringLiteral("?");
        QCOMPARE(codec->toUnicode(bytes), QStringLiteral("v\n\"a") + fffd + ",b\"\n");
        // A U+FFFD that the encoding cannot hold is then written '?', and counted for that.
        const QString unheld = codec->canEncode(QChar(0xFFFD))
                                   ? QString()
                                   : QStringLiteral("\n1 character(s) that %1 cannot hold were "
                                                    "replaced with '?' (the first in row 1, "
                                                    "column 1 'v")
                                             .arg(encoding) +
                                         QChar(0) + "')";
        QCOMPARE(message, QStringLiteral("3 character(s) not allowed in Delimited text were left "
                                         "out or replaced with U+FFFD (the first in the name of "
                                         "column 1 'v") +
                              QChar(0) + "')" + unheld);
    }

    // Characters the output's encoding cannot hold: written as the format's escapes where it
    // has them (the cell reads back whole), else as '?' with a warning that counts them and
    // names the first cell.
    void encodings_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("delimiter");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("replaced");
        const QString cell = QStringLiteral("日本 é € ok \U0001F600");
        struct Encoding {
            const char *name;
            QString written; // the cell through a format without escapes
            int replaced;
        };
        const QList<Encoding> encodings = {
            {"ISO-8859-1", QStringLiteral("?? é ? ok ?"), 4},
            {"windows-1252", QStringLiteral("?? é € ok ?"), 3},
            {"Shift_JIS", QStringLiteral("日本 ? ? ok ?"), 3},
        };
        struct Format {
            const char *name;
            int format;
            int delimiter;
            bool escapes;
        };
        const QList<Format> formats = {
            {"csv", FormatDelimited, DelimiterComma, false},
            {"tsv", FormatDelimited, DelimiterTab, false},
            {"text", FormatPlainText, DelimiterComma, false},
            {"markdown", FormatMarkdown, DelimiterComma, false},
            {"vcard", FormatVCard, DelimiterComma, false},
            {"xml", FormatXml, DelimiterComma, true},
            {"json", FormatJson, DelimiterComma, true},
            {"html", FormatHtml, DelimiterComma, true},
            {"yaml", FormatYaml, DelimiterComma, true},
        };
        for (const Format &f : formats) {
            for (const Encoding &e : encodings) {
                QTest::addRow("%s, %s", f.name, e.name)
                    << f.format << f.delimiter << QString::fromLatin1(e.name)
                    << (f.escapes ? cell : e.written) << (f.escapes ? 0 : e.replaced);
            }
        }
    }

    void encodings()
    {
        QFETCH(int, format);
        QFETCH(int, delimiter);
        QFETCH(QString, encoding);
        QFETCH(QString, expected);
        QFETCH(int, replaced);
        const QString path =
            m_scratch->filePath(QStringLiteral("encoded.") + fileFormatExtension(format));
        QString message;
        QVERIFY(writeWith(format, twoColumns(QStringLiteral("日本 é € ok \U0001F600")), encoding,
                          delimiter, path, &message));
        if (replaced == 0) {
            QCOMPARE(message, QString());
        } else {
            QCOMPARE(message, QStringLiteral("%1 character(s) that %2 cannot hold were replaced "
                                             "with '?' (the first in row 1, column 2 'v')")
                                  .arg(2 * replaced)
                                  .arg(encoding));
        }
        const QString text =
            QTextCodec::codecForName(encoding.toLatin1())->toUnicode(fileBytes(path));
        switch (format) {
        case FormatHtml:
        case FormatYaml: {
            const QString kind = format == FormatHtml ? QStringLiteral("html") : "yaml";
            const QString read = readCellWithPython(kind, encoding, path);
            if (read.isNull())
                QFAIL("Python or its parser of the format is not installed (scripts/setup installs "
                      "them)");
            QCOMPARE(read, expected);
            break;
        }
        case FormatMarkdown:
            QVERIFY2(text.contains(QStringLiteral("| ") + expected + QLatin1Char(' ')),
                     qPrintable(text));
            break;
        case FormatPlainText:
            QCOMPARE(readCellBack(format, path, encoding), QStringLiteral("1") + expected);
            break;
        case FormatJson: {
            // Our reader takes JSON as UTF-8, as the format has it; the escapes are ASCII.
            QJsonParseError error;
            const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8(), &error);
            QCOMPARE(error.error, QJsonParseError::NoError);
            QCOMPARE(json.array().at(0).toObject().value("v").toString(), expected);
            break;
        }
        default:
            QCOMPARE(readCellBack(format, path, encoding, QStringLiteral("v"), delimiter),
                     expected);
        }
    }

    // Without rows the XML writer writes only the elements around them (the outer ones of a
    // root path of two parts): their names and the lines above the root follow the encoding's
    // rule as the rows' would, and the file parses.
    void xmlWithoutRowsInAnotherEncoding()
    {
        Dataset data;
        data.setColumnCount(1);
        data.setHeader({QStringLiteral("v")});
        const QString path = m_scratch->filePath(QStringLiteral("norows.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QTextStream stream(&file);
        QString message;
        OutputOptions item;
        item.xml.aboveRoot = QStringLiteral("<!-- price in \u20ac -->");
        item.xml.rootName = QStringLiteral("donn\u00e9es\u20ac.items");
        item.xml.rowName = QStringLiteral("record");
        item.removeEmpty = false;
        TextWriteOptions options;
        options.encoding = QStringLiteral("ISO-8859-1");
        options.lineEnding = LineEndingUnix;
        options.itemOptions = &item;
        QVERIFY(writeXml(stream, data, options, {}, &message));
        file.close();
        QXmlStreamReader xml(fileBytes(path));
        QString root;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && root.isEmpty())
                root = xml.name().toString();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(root, QStringLiteral("donn\u00e9es_"));
        QVERIFY2(message.contains(QStringLiteral("ISO-8859-1")), qPrintable(message));
    }

    // A cell's CR survives each format whose readers would turn it into LF: XML and HTML
    // write it as a reference, JSON and YAML escape it, delimited text quotes it. vCard has
    // no CR: its line breaks are all written "\n".
    void carriageReturn_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("delimiter");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        const QString cell = QStringLiteral("a\rb\r\nc\nd");
        QTest::newRow("csv") << int(FormatDelimited) << int(DelimiterComma) << QStringLiteral("v")
                             << cell;
        QTest::newRow("tsv") << int(FormatDelimited) << int(DelimiterTab) << QStringLiteral("v")
                             << cell;
        QTest::newRow("json") << int(FormatJson) << int(DelimiterComma) << QStringLiteral("v")
                              << cell;
        QTest::newRow("xml element")
            << int(FormatXml) << int(DelimiterComma) << QStringLiteral("v") << cell;
        QTest::newRow("xml attribute")
            << int(FormatXml) << int(DelimiterComma) << QStringLiteral("_v") << cell;
        QTest::newRow("yaml") << int(FormatYaml) << int(DelimiterComma) << QStringLiteral("v")
                              << cell;
        QTest::newRow("html") << int(FormatHtml) << int(DelimiterComma) << QStringLiteral("v")
                              << cell;
        QTest::newRow("vcard") << int(FormatVCard) << int(DelimiterComma) << QStringLiteral("v")
                               << QStringLiteral("a\nb\nc\nd");
    }

    void carriageReturn()
    {
        QFETCH(int, format);
        QFETCH(int, delimiter);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        const QString path =
            m_scratch->filePath(QStringLiteral("cr.") + fileFormatExtension(format));
        QString message;
        QVERIFY(writeWith(format, twoColumns(QStringLiteral("a\rb\r\nc\nd"), column),
                          QStringLiteral("UTF-8"), delimiter, path, &message));
        // An attribute comes before the elements when read back, which the write says.
        QCOMPARE(message, column.startsWith(QLatin1Char('_'))
                              ? QStringLiteral("Columns read back in this order: '_v', 'id'")
                              : QString());
        if (format == FormatXml) {
            // What any XML reader gives back.
            QXmlStreamReader xml(fileBytes(path));
            QString read;
            while (!xml.atEnd() && read.isNull()) {
                xml.readNext();
                if (!xml.isStartElement())
                    continue;
                if (column.startsWith(QLatin1Char('_')) && xml.attributes().hasAttribute("v"))
                    read = xml.attributes().value("v").toString();
                else if (xml.name() == column)
                    read = xml.readElementText();
            }
            QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
            QCOMPARE(read, expected);
        }
        if (format == FormatHtml || format == FormatYaml) {
            const QString kind = format == FormatHtml ? QStringLiteral("html") : "yaml";
            const QString read = readCellWithPython(kind, QStringLiteral("utf-8"), path);
            if (read.isNull())
                QFAIL("Python or its parser of the format is not installed (scripts/setup installs "
                      "them)");
            QCOMPARE(read, expected);
            return;
        }
        QCOMPARE(readCellBack(format, path, QStringLiteral("UTF-8"), column, delimiter), expected);
    }

    // After everyWriter: the files it wrote, read by Python's parsers (one run for all, as
    // starting Python takes long).
    void pythonReadsEveryFile()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QFAIL("python3 is not installed (scripts/setup installs it)");
        if (m_forPython.isEmpty())
            QSKIP("everyWriter wrote no file");
        QStringList arguments{QStringLiteral("-c"), QString::fromUtf8(ReadCellsWithPython)};
        for (const WrittenFile &file : qAsConst(m_forPython))
            arguments.append(file.kind + QLatin1Char(':') + file.path);
        QProcess process;
        process.start(python, arguments);
        QVERIFY(process.waitForFinished(60000));
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                 process.readAllStandardError().constData());
        const QJsonArray cells = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
        QCOMPARE(cells.size(), m_forPython.size());
        for (int i = 0; i < cells.size(); ++i) {
            const WrittenFile &file = m_forPython.at(i);
            // scripts/setup installs every parser: a missing one fails rather than skips.
            QVERIFY2(
                !cells.at(i).isNull(),
                qPrintable(QStringLiteral("no Python parser of %1 is installed").arg(file.kind)));
            QVERIFY2(cells.at(i).toString() == file.expected,
                     qPrintable(
                         QStringLiteral("%1 read as '%2'").arg(file.path, cells.at(i).toString())));
        }
    }
};

QTEST_GUILESS_MAIN(TstUnwritableCharacters)
#include "tst_unwritablecharacters.moc"
