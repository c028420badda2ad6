// The Excel output item and workbooks from the command line: write modes and their
// messages, data beyond the format's size, the automatic formats, and end-to-end runs of an
// .xlsx input into CSV and of CSV into one sheet of a workbook with other sheets.

#include "../input/xlsxfixture.h"

#include "support/folderflags.h"
#include "support/quarrowprocess.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "support/sheetwrite.h"
#include "support/stubitem.h"
#include "support/testdatasets.h"
#include "support/testfiles.h"

#include "data/dataset.h"
#include "data/fileformat.h"
#include "data/numbertext.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/runstate.h"
#include "input/excelworkbook.h"
#include "input/xl/xlbook.h"
#include "input/xl/xlsheet.h"
#include "output/outputnode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace
{

// A sheet that cannot be read comes back as one row holding the reader's error, so a test can
// compare a failure as it does content: a sheet that is gone gives "Sheet 'Keep' not found.". The
// sheet's first row is row 0 here, header or not. Cells are joined with bare commas and no
// quoting, so the texts compared should hold no commas of their own.
QStringList sheetRows(const QString &path, const QString &sheet)
{
    Dataset d;
    ExcelReadResult read;
    if (!readExcelSheet({FormatExcelXlsx, path, sheet}, d, &read))
        return {read.error};
    QStringList rows;
    for (int i = 0; i < d.rowCount(); ++i)
        rows << d.row(RowIndex(i)).join(',');
    return rows;
}

// Row i holds the id i + 1, a flag that is true for even i, and the name "n" with i after it, so
// two rows read "1,true,n0" and "2,false,n1". The three columns are what the automatic formats
// take for Number, Boolean and Text, and tests that expect those rows rely on exactly these
// values.
Dataset peopleData(int rows = 2)
{
    Dataset d;
    d.setColumnCount(3);
    d.setHeader({"id", "flag", "name"});
    for (int i = 0; i < rows; ++i)
        d.appendRow({QString::number(i + 1), i % 2 ? "false" : "true", "n" + QString::number(i)});
    return d;
}

// The parts of a workbook as other writers lay them out: a line break before the root's end
// tag (as one spreadsheet program saves), every element on a line of its own, indented, with
// LF or CR LF, and an empty styles part.
enum PartLayoutStyle { RootEndOnNewLine, Indented, IndentedCrLf, EmptyStyles };

// Works on its own copy of the parts and rewrites their bytes as text, without parsing them. The
// workbook stays the same to an XML reader, while code that looks for tags by their neighbouring
// bytes sees another layout.
xlsxfixture::Parts laidOut(xlsxfixture::Parts parts, PartLayoutStyle style)
{
    for (auto &part : parts) {
        QByteArray &xml = part.second;
        switch (style) {
        case RootEndOnNewLine: {
            // The root is closed after everything inside it, so the last end tag in the part is
            // the root's and the line break lands right before it.
            const int end = xml.lastIndexOf("</");
            xml.insert(end, "\n");
            break;
        }
        case Indented:
            // Matches just where one tag follows another directly. A value between its tags, such
            // as the 9 of a cell, has no such pair around it and keeps its text.
            xml.replace("><", ">\n    <");
            break;
        case IndentedCrLf:
            xml.replace("><", ">\r\n\t<");
            break;
        case EmptyStyles:
            // The sheet stylesheet is left with no fonts, fills, borders or cell formats at all. A
            // cell with a style index would point at nothing in it, so the test that uses this
            // style leaves the index out of its cells, and an edit has to bring in the sections
            // that styleIndexProblems asks for.
            if (part.first == QLatin1String("xl/styles.xml"))
                xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<styleSheet "
                      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>";
            break;
        }
    }
    return parts;
}

// Where the styles part's counts or the cells' style indexes point past what the part holds,
// what is wrong; empty when they agree.
QString styleIndexProblems(const QMap<QString, xlsxfixture::Entry> &entries)
{
    // Both are keyed by the section's name: declared takes the section's count attribute, held the
    // number of its direct children found while reading. They are filled in one pass over the
    // styles part and compared afterwards, and held also gives the limit for the cells' indexes.
    QMap<QString, int> declared, held;
    // The order the elements of a styles part must come in.
    const QStringList order = {"numFmts", "fonts",      "fills", "borders",     "cellStyleXfs",
                               "cellXfs", "cellStyles", "dxfs",  "tableStyles", "colors"};
    // Position in the list above of the section read last. A section may not come before it, so
    // cellXfs (5) followed by fonts (1) is reported as fonts being out of order.
    int last = -1;
    QXmlStreamReader styles(entries.value("xl/styles.xml").data);
    QString section;
    // The root is at depth 1, its sections at 2 and their entries at 3. What lies deeper, such as
    // the size and name inside a font, is at 4 and must not be counted as an entry.
    int depth = 0;
    while (!styles.atEnd()) {
        styles.readNext();
        if (styles.isStartElement()) {
            ++depth;
            if (depth == 2) {
                section = styles.name().toString();
                if (order.indexOf(section) < last)
                    return section + QStringLiteral(" is out of order");
                last = order.indexOf(section);
                // The count is optional: a section without it is left out of declared, so its
                // number of entries is not held against anything.
                const QStringRef count = styles.attributes().value("count");
                if (!count.isEmpty())
                    declared[section] = count.toInt();
                held[section] += 0;
            } else if (depth == 3) {
                ++held[section];
            }
        } else if (styles.isEndElement()) {
            --depth;
        }
    }
    // A section that declares 4 and holds 3 gives "cellXfs declares 4, holds 3". The first
    // disagreement ends the check, in the order of the section names, since a QMap is walked by
    // key.
    for (auto it = declared.cbegin(); it != declared.cend(); ++it) {
        if (held.value(it.key()) != it.value())
            return QStringLiteral("%1 declares %2, holds %3")
                .arg(it.key())
                .arg(it.value())
                .arg(held.value(it.key()));
    }
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (!it.key().startsWith("xl/worksheets/sheet"))
            continue;
        // The sheet's elements are matched by local name, so cells written with a namespace prefix
        // are checked as well.
        QXmlStreamReader sheet(it.value().data);
        while (!sheet.atEnd()) {
            sheet.readNext();
            if (!sheet.isStartElement() || sheet.name() != QLatin1String("c"))
                continue;
            // Indexes count from zero, so with three entries in cellXfs a cell may use 0 to 2, and
            // a 3 is reported as "style 3 of 3". A cell without the attribute uses the first
            // entry, which the check after this loop requires to exist.
            const QStringRef s = sheet.attributes().value("s");
            if (!s.isEmpty() && s.toInt() >= held.value("cellXfs"))
                return QStringLiteral("%1: a cell has style %2 of %3")
                    .arg(it.key())
                    .arg(s.toString())
                    .arg(held.value("cellXfs"));
        }
    }
    // A section that is absent and one that is there without entries both give 0 here. This comes
    // last, so a count or an index that disagrees is reported first.
    for (const QString &needed : {"fonts", "fills", "borders", "cellStyleXfs", "cellXfs"}) {
        if (held.value(needed) == 0)
            return needed + QStringLiteral(" is missing or empty");
    }
    return QString();
}

// The namespaces as the fixture's parts declare them. They are searched for as exact text when a
// part is given a prefix or another flavour, so they must match the fixture letter for letter;
// otherwise the replacement finds nothing and the test runs on an unchanged workbook.
const QByteArray relsUri = "http://schemas.openxmlformats.org/package/2006/relationships";
const QByteArray typesUri = "http://schemas.openxmlformats.org/package/2006/content-types";
const QByteArray sheetMlUri = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// The part with its default namespace given the prefix and every element written with it.
QByteArray prefixedPart(QByteArray xml, const QByteArray &uri, const QByteArray &prefix)
{
    // The declaration has to change together with the tags: with the default namespace gone, an
    // element left without the prefix would be in no namespace.
    xml.replace("xmlns=\"" + uri + "\"", "xmlns:" + prefix + "=\"" + uri + "\"");
    QByteArray out;
    // Copies byte by byte and adds the prefix after an opening bracket that a letter or a slash
    // follows. With the prefix x, the tag row becomes x:row. The XML declaration, comments and
    // CDATA sections begin with a question or exclamation mark and stay as they are, and so does
    // the text k<&> inside the CDATA of "Keep", where an ampersand follows the bracket.
    for (int i = 0; i < xml.size(); ++i) {
        out += xml.at(i);
        if (xml.at(i) != '<' || i + 1 >= xml.size() ||
            !(QChar::isLetter(xml.at(i + 1)) || xml.at(i + 1) == '/'))
            continue;
        // In an end tag the prefix goes after the slash. The slash is written here and stepped
        // over, or the next round would copy it a second time.
        if (xml.at(i + 1) == '/') {
            out += '/';
            ++i;
        }
        out += prefix + ':';
    }
    return out;
}

// A workbook of two sheets, "S" (a formula the calculation chain lists, and a text) and
// "Keep", in the hostile shape named.
xlsxfixture::Parts hostileWorkbook(const QByteArray &shape)
{
    // "S" reads as "1,a" and "Keep" as "7,k<&>", which the tests expect back. The 1 is the stored
    // result of the formula 1+0, there for readers that take stored values, and the CDATA text
    // holds characters that would need escaping elsewhere.
    xlsxfixture::Parts parts = xlsxfixture::workbookParts(
        {"S", "Keep"},
        {"<sheetData><row r=\"1\"><c r=\"A1\"><f>1+0</f><v>1</v></c><c r=\"B1\" t=\"inlineStr\">"
         "<is><t>a</t></is></c></row></sheetData>",
         "<sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>"
         "<![CDATA[k<&>]]></t></is></c></row></sheetData>"});
    // The calculation chain, and the other sheet under a name that holds "calcChain".
    const QByteArray chainRel =
        shape == "chain relationship prefixed and not self-closed"
            ? QByteArray("<r2:Relationship xmlns:r2=\"" + relsUri +
                         "\" Id=\"rIdCalc\" Type=\"http://schemas.openxmlformats.org/"
                         "officeDocument/2006/relationships/calcChain\" Target=\"calcChain.xml\">"
                         "</r2:Relationship>")
            : QByteArray("<Relationship Id=\"rIdCalc\" Type=\"http://schemas.openxmlformats.org/"
                         "officeDocument/2006/relationships/calcChain\" "
                         "Target=\"calcChain.xml\"/>");
    // The chain names A1 of the sheet with id 1, the cell of "S" that holds the formula. The part
    // alone is not enough: the loop below adds its relationship and its content type.
    xlsxfixture::addPart(parts, "xl/calcChain.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<calcChain xmlns=\"" +
                             sheetMlUri + "\"><c r=\"A1\" i=\"1\"/></calcChain>");
    // First every part is put into the common form that the shapes start from: the second sheet
    // renamed, the chain announced in the workbook's relationships and in the content types.
    for (auto &part : parts) {
        QByteArray &xml = part.second;
        if (part.first == "xl/worksheets/sheet2.xml")
            part.first = "xl/worksheets/calcChainData.xml";
        // Done in all parts, because both the relationships and the content types name the sheet's
        // part. One left with the old name would point at a part the package does not have.
        xml.replace("worksheets/sheet2.xml", "worksheets/calcChainData.xml");
        if (part.first == "xl/_rels/workbook.xml.rels")
            xml.replace("</Relationships>", chainRel + "</Relationships>");
        if (part.first == "[Content_Types].xml")
            xml.replace("</Types>", "<Override PartName=\"/xl/calcChain.xml\" ContentType=\""
                                    "application/vnd.openxmlformats-officedocument.spreadsheetml."
                                    "calcChain+xml\"/></Types>");
    }
    // Walked from the end, so that removing an entry moves just the ones already handled and the
    // index stays right for the rest.
    for (int i = parts.size() - 1; i >= 0; --i) {
        auto &part = parts[i];
        // Two of the shapes match none of the branches below: the plain calcChainData one is
        // complete after the loop above, and the prefixed chain relationship was settled when
        // chainRel was chosen. A misspelt shape would also fall through here and give the plain
        // workbook.
        QByteArray &xml = part.second;
        if (shape == "no styles part") {
            // The reference to the entry is dead after the removal, so the loop goes on at once
            // and does not touch the part again.
            if (part.first == "xl/styles.xml") {
                parts.removeAt(i);
                continue;
            }
            // Without these two removals the package would still name a styles part that is not
            // there, which is another shape than a workbook without styles. Both texts must match
            // the fixture's wording exactly to be found.
            xml.replace("<Relationship Id=\"rIdStyles\" Type=\"http://schemas.openxmlformats.org/"
                        "officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>",
                        "");
            xml.replace("<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
                        "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>",
                        "");
        } else if (shape == "prefixed roots") {
            // Relationship parts, the content types and the spreadsheet parts each have a
            // namespace of their own, so the part's name decides which one gets which prefix. The
            // package's own _rels/.rels falls under the first branch too.
            if (part.first.endsWith(".rels"))
                xml = prefixedPart(xml, relsUri, "r2");
            else if (part.first == "[Content_Types].xml")
                xml = prefixedPart(xml, typesUri, "ct");
            else
                xml = prefixedPart(xml, sheetMlUri, "x");
        } else if (shape == "comments, instructions and CDATA") {
            // Before every end tag, where additions go, and after the root.
            xml.replace("</", "<!-- </note> --><?keep a?><![CDATA[]]></");
            // An empty CDATA section counts as character data, so it is taken out again in front
            // of these three end tags, whose elements hold child elements and no text. The comment
            // and the instruction stay, and the comment's own "/note" end tag is there to mislead
            // a search for the next end tag.
            xml.replace("<![CDATA[]]></Relationships>", "</Relationships>");
            xml.replace("<![CDATA[]]></Types>", "</Types>");
            xml.replace("<![CDATA[]]></sheets>", "</sheets>");
            // With this the root's end tag is no longer the last thing in the part, so an edit
            // that measures from the end of the bytes would land in the wrong place.
            xml += "\n<!-- after the root -->";
        }
    }
    return parts;
}

} // namespace

// Named, not anonymous: the test class holds one.
namespace exceloutputtest
{

// Reads workbooks with openpyxl through one python process per test function, so that the
// rows of a data-driven test share one start of python and one import of openpyxl (which take
// long on a loaded machine): the process reads a file path a line and answers with every sheet,
// "#name" and then a line per row, closed by a line holding the record separator.
class OpenpyxlReader
{
public:
    // Ends python when the reader goes away with a process still running. After an earlier stop()
    // there is nothing left to do, and the call returns at once.
    ~OpenpyxlReader() { stop(); }

    // Every sheet of the workbook as openpyxl reads it; empty with *error set when python or
    // openpyxl failed.
    QStringList sheets(const QString &file, QString *error)
    {
        // A new process is started for the first question, when another test function asks, and
        // when the earlier process has ended. Within one function the rows of a data-driven test
        // go to the same process.
        if (!m_process || m_function != QTest::currentTestFunction() ||
            m_process->state() != QProcess::Running) {
            stop();
            if (!start(error))
                return {};
        }
        // One path to a line, in the encoding the file system uses. The script strips the line end
        // before it opens the file.
        m_process->write(QFile::encodeName(file) + '\n');
        QByteArray answer;
        // The answer may arrive in pieces, so it is gathered until the closing record separator
        // stands on a line of its own. The second comparison is for an answer with no lines before
        // it, where no line break precedes the separator.
        while (!answer.endsWith("\n\x1e\n") && answer != "\x1e\n") {
            // The two minutes apply to each wait, not to the whole answer. A process that ended,
            // as it does when openpyxl cannot be imported, fails the wait too, and what python
            // wrote to its error channel becomes the message.
            if (!m_process->waitForReadyRead(120000)) {
                *error = QStringLiteral("python3 with openpyxl gave no answer: ") +
                         QString::fromUtf8(m_process->readAllStandardError());
                stop();
                return {};
            }
            answer += m_process->readAllStandardOutput();
        }
        // Cuts the closing mark: three bytes with the line break before it, two when the mark is
        // the whole answer.
        answer.chop(answer == "\x1e\n" ? 2 : 3);
        // Empty lines are dropped, so a row of one empty cell is missing from the result, while a
        // row of two empty cells still shows as a single comma.
        QStringList lines = QString::fromUtf8(answer).split('\n', Qt::SkipEmptyParts);
        // The unit separator at the start marks a failure the script caught, with the exception's
        // text after it. The process lives on and can take the next file; *error is set just on
        // failure, so callers should pass an empty string if they test it afterwards.
        if (!lines.isEmpty() && lines.first().startsWith(QChar(0x1f))) {
            *error = lines.first().mid(1);
            return {};
        }
        return lines;
    }

    // Closing the write channel ends the script's input, so its loop finishes and python exits by
    // itself. It is killed if that takes more than half a minute. Dropping the process also makes
    // the next sheets() start a new one.
    void stop()
    {
        if (!m_process)
            return;
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(30000))
            m_process->kill();
        m_process.reset();
    }

private:
    // On failure m_process is empty again, so the next call tries anew instead of writing to a
    // process that never ran.
    bool start(QString *error)
    {
        QString python = QStringLiteral("/usr/bin/python3");
        // The system's python comes first and the search path second. With neither, the name is
        // empty, and the check after the start reports it together with a failed start.
        if (!QFileInfo::exists(python))
            python = QStandardPaths::findExecutable("python3");
        m_process = std::make_unique<QProcess>();
        // Through the standard library's parser, which passes over comments and processing
        // instructions as XML readers do (its lxml path takes them for elements).
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("OPENPYXL_LXML", "False");
        m_process->setProcessEnvironment(env);
        // The script loops over its input so that openpyxl is imported once. It takes the stored
        // results of formulas (data_only), writes an empty cell as an empty text and a whole float
        // without its fraction, so 7.0 reads "7" as sheetRows gives it. Line breaks in an
        // exception's text become spaces, since the answer is read line by line. The flush is
        // needed because output to a pipe is buffered and the test would wait for an answer that
        // python still holds.
        m_process->start(python,
                         {"-c", "import sys, openpyxl\n"
                                "def text(v):\n"
                                "    if v is None: return ''\n"
                                "    if isinstance(v, float) and v.is_integer():\n"
                                "        return str(int(v))\n"
                                "    return str(v)\n"
                                "for line in sys.stdin:\n"
                                "    try:\n"
                                "        wb = openpyxl.load_workbook(line.rstrip('\\n'),\n"
                                "                                    data_only=True)\n"
                                "        out = []\n"
                                "        for ws in wb.worksheets:\n"
                                "            out.append('#' + ws.title)\n"
                                "            for row in ws.iter_rows(values_only=True):\n"
                                "                out.append(','.join(text(v) for v in row))\n"
                                "    except Exception as e:\n"
                                "        out = ['\\x1f' + str(e).replace('\\n', ' ')]\n"
                                "    print('\\n'.join(out + ['\\x1e']), flush=True)\n"});
        // Kept as a copy of the name; sheets() compares it with the running function to see when a
        // fresh process is due.
        m_function = QTest::currentTestFunction();
        if (python.isEmpty() || !m_process->waitForStarted(60000)) {
            *error = QStringLiteral("python3 with openpyxl is needed (scripts/setup installs it)");
            m_process.reset();
            return false;
        }
        return true;
    }

    std::unique_ptr<QProcess> m_process;
    QByteArray m_function; // the test function the process was started for
};

} // namespace exceloutputtest

// Most tests follow one path: a workbook is prepared in the scratch folder, addOutput() joins a
// stub input to the output item, run() runs the scene, and the item's status, messages and file
// are checked. Others call writeExcelSheet() directly or start the command line through runCli().
// The scratch folder and the scene are new for each test and each data row; the openpyxl process
// is shared between them.
class TstExcelOutput : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScratchSettings> m_scratch;
    std::unique_ptr<SceneFixture> m_fixture;
    // Points at the scene of m_fixture and is valid just between init() and cleanup(), which
    // clears it before the fixture goes.
    GraphScene *m_scene = nullptr;
    exceloutputtest::OpenpyxlReader m_openpyxl;

    QString path(const QString &name) const { return m_scratch->filePath(name); }

    // Builds the smallest graph that writes: a stub item that hands out the data, the output item,
    // and a connection between them. The connection is made last, when both ends are in the scene.
    // The item comes back with default options and an empty sheet name, so a test sets its mode,
    // options or sheet before run().
    OutputNode *addOutput(const Dataset &data, const QString &outputPath, int fileType)
    {
        auto *input = new StubItem("in.csv", "in", data);
        m_scene->addItem(input);
        input->connectToScene(m_scene);
        auto *out = new OutputNode(fileType, outputPath, QString(), QString());
        out->setPos(300, 0);
        m_scene->addItem(out);
        out->connectToScene(m_scene);
        m_scene->addItem(new Connection(input, out));
        return out;
    }
    // Tests read the item's status and the written file on the next line, with no wait between, so
    // they count on the run being over when this returns.
    void run() { m_scene->run(RunEverything, true); }

    // The working directory, the home and the configuration are all inside the scratch folder, so
    // a run does not pick up or change the settings of the user who runs the tests, and the files
    // a document names end up where path() finds them.
    QuarrowRunResult runCli(const QString &document)
    {
        QuarrowRunOptions options;
        options.workingDirectory = m_scratch->filePath(QString());
        options.home = options.workingDirectory;
        options.configHome = path("config");
        return runQuarrow({"-cli", path(document), "-verbosity", "3"}, options);
    }
    // QFile::copy does not replace a file that exists, so a test can copy a fixture once and gets
    // false the second time. The copy lets a run work beside the document without touching the
    // fixtures folder.
    bool copyFixture(const QString &name)
    {
        return QFile::copy(QStringLiteral(QUARROW_FIXTURES "/excel/") + name, path(name));
    }

private slots:
    // The python process outlives the single tests, so it is ended here, once the last of them is
    // done.
    void cleanupTestCase() { m_openpyxl.stop(); }
    void init()
    {
        m_scratch = std::make_unique<ScratchSettings>();
        QVERIFY(m_scratch->isValid());
        m_fixture = std::make_unique<SceneFixture>();
        m_scene = m_fixture->scene();
    }
    // Runs in the reverse order of init(): the scene is dropped while the scratch settings still
    // stand, and the folder with the test's files goes last.
    void cleanup()
    {
        m_scene = nullptr;
        m_fixture.reset();
        m_scratch.reset();
    }
    // These slots are declared here and defined below the class, after the tests that are written
    // in place.
    void editsOfHostileShapes_data();
    void editsOfHostileShapes();
    void strictWorkbookKeepsItsFlavour();
    void builtInFormatsTheWorkbookRedefines_data();
    void builtInFormatsTheWorkbookRedefines();

    void sheetScopeKeepsOtherSheets()
    {
        // No sheet is named at first, so the data goes to a sheet called "Quarrow". With
        // overwriteSheet at 1 the write replaces that one sheet and "Keep" still holds its 7; with
        // 0 the whole file is replaced.
        const QString file = path("book.xlsx");
        QVERIFY(xlsxfixture::writeZip(
            file,
            xlsxfixture::workbookParts(
                {"Keep"}, {"<sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row></sheetData>"})));
        OutputNode *out = addOutput(peopleData(), file, FormatExcelXlsx);
        OutputOptions options = out->options();
        options.excel.overwriteSheet = 1;
        out->setOptions(options);
        run();
        QCOMPARE(out->status(), int(StatusDone));
        QCOMPARE(out->info(),
                 (QStringList{"Overwrote sheet '" + file + "[Quarrow]'",
                              "Formatting=Automatic sets Excel column formats as:", "id: Number",
                              "flag: Boolean", "name: Text", "Set 'Formatting' option to change"}));
        QCOMPARE(sheetRows(file, "Quarrow"),
                 (QStringList{"id,flag,name", "1,true,n0", "2,false,n1"}));
        QCOMPARE(sheetRows(file, "Keep"), QStringList{"7"});

        // Scope File: only the written sheet is left.
        options = out->options();
        options.excel.overwriteSheet = 0;
        out->setOptions(options);
        out->setPathAndSheet(file, QStringLiteral("Only"));
        run();
        QCOMPARE(out->status(), int(StatusDone));
        // The error text as a single row is how sheetRows tells that the sheet is gone.
        QCOMPARE(sheetRows(file, "Keep"), QStringList{"Sheet 'Keep' not found."});
        // A number picks a sheet by its place, counted from 1. Reading the first sheet as the new
        // data shows that "Only" now stands where "Keep" stood.
        QCOMPARE(sheetRows(file, "1"), (QStringList{"id,flag,name", "1,true,n0", "2,false,n1"}));
    }

    // An overwritten sheet loses its merged ranges, which would hide the written cells under
    // them but the first; appending keeps them.
    void overwriteDropsMerges_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<int>("mode");
        // The number of merged ranges expected after the run: the fixture makes one, which an
        // overwrite removes and an append leaves.
        QTest::addColumn<int>("merges");
        QTest::newRow("xlsx, overwrite") << int(FormatExcelXlsx) << int(WriteOverwrite) << 0;
        QTest::newRow("xlsx, append") << int(FormatExcelXlsx) << int(WriteAppend) << 1;
        QTest::newRow("xls, overwrite") << int(FormatExcelXls) << int(WriteOverwrite) << 0;
        QTest::newRow("xls, append") << int(FormatExcelXls) << int(WriteAppend) << 1;
    }
    void overwriteDropsMerges()
    {
        QFETCH(int, fileType);
        QFETCH(int, mode);
        QFETCH(int, merges);
        const bool xls = fileType == FormatExcelXls;
        const QString file = path(xls ? "merged.xls" : "merged.xlsx");
        {
            // The book has a block of its own, so it is saved and closed before the output item
            // opens the same file.
            XlBook book(xls ? XlBook::Xls : XlBook::Xlsx);
            XlSheet *sheet = book.addSheet(QStringLiteral("S"));
            sheet->writeStr(0, 0, QStringLiteral("title"));
            sheet->setMerge(0, 1, 0, 2);
            QVERIFY(book.save(file));
        }
        OutputNode *out = addOutput(peopleData(), file, fileType);
        out->setWriteMode(mode);
        out->setPathAndSheet(file, QStringLiteral("S"));
        run();
        QCOMPARE(out->status(), int(StatusDone));
        XlBook book(xls ? XlBook::Xls : XlBook::Xlsx);
        QVERIFY(book.load(file));
        QCOMPARE(book.getSheet(0)->mergeSize(), merges);
        // The row is looked for anywhere in the sheet, because its place differs by mode: right
        // under the header after an overwrite, further down after an append. The .xls result is
        // judged by its merged ranges alone.
        if (!xls)
            QVERIFY(sheetRows(file, "S").contains(QStringLiteral("1,true,n0")));
    }

    // The same item runs twice with nothing changed in between. The first run finds no file, makes
    // the sheet and writes the header with it; the second finds the sheet and adds its one data
    // row below, so the header stands once and the row twice.
    void appendWritesHeaderOnlyToNewSheet()
    {
        const QString file = path("append.xlsx");
        OutputNode *out = addOutput(peopleData(1), file, FormatExcelXlsx);
        out->setWriteMode(WriteAppend);
        out->setPathAndSheet(file, QStringLiteral("S"));
        run();
        run();
        QCOMPARE(out->status(), int(StatusDone));
        QVERIFY(out->info().contains("Appended sheet '" + file + "[S]'"));
        QCOMPARE(sheetRows(file, "S"), (QStringList{"id,flag,name", "1,true,n0", "1,true,n0"}));
    }

    // The formats are set to General because the automatic ones add lines to the item's
    // information, as sheetScopeKeepsOtherSheets shows; without them the list can be compared
    // whole. The comparison of bytes proves that the refusal comes before anything touches the
    // file.
    void newModeOntoExistingWorkbook()
    {
        const QString file = path("exists.xlsx");
        QVERIFY(xlsxfixture::writeZip(file, xlsxfixture::workbookParts({"S"}, {"<sheetData/>"})));
        const QByteArray before = fileBytes(file);
        OutputNode *out = addOutput(peopleData(), file, FormatExcelXlsx);
        out->setWriteMode(WriteNew);
        OutputOptions options = out->options();
        options.excel.formatsMode = ExcelFormatsGeneral;
        out->setOptions(options);
        run();
        QCOMPARE(out->status(), int(StatusError));
        QCOMPARE(out->info(), QStringList{"Write mode='New' and '" + file + "' already exists"});
        QCOMPARE(fileBytes(file), before);
    }

    // An .xls sheet ends at 65536 rows, so 65537 data rows do not fit even before the header is
    // counted. The first warning tells of the format's limit and the second that nothing was
    // written, and no file may be left behind. The count in the message is the dataset's, without
    // the header.
    void dataBeyondTheFormatIsNotWritten()
    {
        const QString file = path("big.xls");
        OutputNode *out = addOutput(peopleData(65537), file, FormatExcelXls);
        OutputOptions options = out->options();
        options.excel.formatsMode = ExcelFormatsGeneral;
        out->setOptions(options);
        run();
        QCOMPARE(out->status(), int(StatusError));
        QVERIFY(!QFile::exists(file));
        QCOMPARE(out->warnings().value(0),
                 QString("The output dataset exceeds the maximum size for an Excel .xls file of "
                         "65536 rows x 256 columns, it may be truncated by Excel (the Excel .xlsx "
                         "format supports larger files)"));
        QCOMPARE(out->warnings().value(1),
                 "Nothing was written to '" + file +
                     "': the dataset of 65537 rows x 3 columns does not fit in a sheet");
    }

    // Characters a workbook cannot hold as they are: .xlsx writes them as _xHHHH_ escapes
    // (its part stays well-formed XML, and they read back as themselves), .xls replaces a
    // lone surrogate with U+FFFD; the item warns with the count and the first cell.
    void charactersTheFormatCannotHold_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("readBack");
        QTest::addColumn<QString>("warning");
        // Worded for a single cell at row 2. The test puts the text into two rows and changes the
        // count to match, while the first place stays the same.
        const QString escaped = "1 cell(s) hold characters an .xlsx file cannot hold as they "
                                "are (control characters, U+FFFE, U+FFFF, lone surrogates): "
                                "they were written as _xHHHH_ escapes, first at row 2, column "
                                "'name'";
        // The NUL is added as a character of its own, since one inside the literal would end the
        // string there.
        const QString nul = QString("a") + QChar(0) + "b";
        const QString nonChars = QString("x") + QChar(0xFFFE) + QChar(0xFFFF);
        const QString lone = QString("y") + QChar(0xD800) + "z";
        // The tab is a character XML allows; the two control characters before it are what calls
        // for the warning.
        const QString controls = QString("\x01\x1F\tz");
        const QString pair = QString("ok ") + QChar(0xD83D) + QChar(0xDE00);
        QTest::newRow("xlsx NUL") << int(FormatExcelXlsx) << nul << nul << escaped;
        QTest::newRow("xlsx U+FFFE U+FFFF")
            << int(FormatExcelXlsx) << nonChars << nonChars << escaped;
        QTest::newRow("xlsx lone surrogate") << int(FormatExcelXlsx) << lone << lone << escaped;
        QTest::newRow("xlsx control characters")
            << int(FormatExcelXlsx) << controls << controls << escaped;
        // Text that already looks like an escape has to come back letter for letter: if it were
        // stored unprotected, a reader would turn _x0041_ into "A". Nothing is lost this way, so
        // no warning is expected.
        QTest::newRow("xlsx text that reads as an escape")
            << int(FormatExcelXlsx) << "_x0041_ and _xD800_"
            << "_x0041_ and _xD800_"
            << "";
        // Two surrogates that belong together are one ordinary character, so this passes without a
        // warning, unlike the lone one above.
        QTest::newRow("xlsx surrogate pair") << int(FormatExcelXlsx) << pair << pair << "";
        QTest::newRow("xls lone surrogate")
            << int(FormatExcelXls) << lone << QString("y") + QChar(0xFFFD) + "z"
            << "1 cell(s) hold lone surrogates, which an .xls file cannot hold: they were "
               "written as U+FFFD, first at row 2, column 'name'";
        QTest::newRow("xls NUL and U+FFFE")
            << int(FormatExcelXls) << nul + nonChars << nul + nonChars << "";
    }
    void charactersTheFormatCannotHold()
    {
        QFETCH(int, fileType);
        QFETCH(QString, text);
        QFETCH(QString, readBack);
        QFETCH(QString, warning);
        const bool xls = fileType == FormatExcelXls;
        const QString file = path(xls ? "chars.xls" : "chars.xlsx");
        // A column name of a lone surrogate (a JSON key "\udc00"): the header too.
        const QString loneName = QString("h") + QChar(0xDC00);
        // The special text is in rows 2 and 3 with a plain row before them, so the expected
        // warning has a count of 2 and still names row 2 as the first. The lone surrogate in the
        // third column's name gives a warning of its own, which comes before the one on cells.
        Dataset data;
        data.setColumnCount(3);
        data.setHeader({"id", "name", loneName});
        data.appendRow({"1", "plain", "x"});
        data.appendRow({"2", text, ""});
        data.appendRow({"3", text, ""});
        OutputNode *out = addOutput(data, file, fileType);
        OutputOptions options = out->options();
        options.excel.formatsMode = ExcelFormatsGeneral;
        out->setOptions(options);
        run();
        QCOMPARE(out->status(), int(StatusDone));
        // Each format says of the name what it says of the cells.
        QStringList expected;
        if (xls) {
            expected << QStringLiteral("1 column name(s) hold lone surrogates, which an .xls file "
                                       "cannot hold: they were written as U+FFFD, first the name "
                                       "of column 3 '%1'")
                            .arg(loneName);
        } else {
            expected << QStringLiteral("1 column name(s) hold characters an .xlsx file cannot "
                                       "hold as they are (control characters, U+FFFE, U+FFFF, "
                                       "lone surrogates): they were written as _xHHHH_ escapes, "
                                       "first the name of column 3 '%1'")
                            .arg(loneName);
        }
        if (!warning.isEmpty())
            expected << warning.replace("1 cell(s)", "2 cell(s)");
        QCOMPARE(out->warnings(), expected);
        Dataset d;
        ExcelReadResult read;
        QVERIFY2(readExcelSheet({fileType, file, "Quarrow"}, d, &read), qPrintable(read.error));
        // Three data rows and the header, which is row 0 of what is read. Data row 2 is therefore
        // at index 2.
        QCOMPARE(d.rowCount(), 4);
        QCOMPARE(d.cell(RowIndex(0), ColumnIndex(2)),
                 xls ? QString("h") + QChar(0xFFFD) : loneName);
        QCOMPARE(d.cell(RowIndex(2), ColumnIndex(1)), readBack);
        QCOMPARE(d.cell(RowIndex(3), ColumnIndex(1)), readBack);
        if (xls)
            return;
        // Every part of the package is well-formed XML of characters XML allows.
        const auto entries = xlsxfixture::readZip(file);
        QVERIFY(!entries.isEmpty());
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (!it.key().endsWith(".xml"))
                continue;
            const QString xml = QString::fromUtf8(it.value().data);
            // Bytes that are not valid UTF-8 turn into replacement characters when decoded, so
            // encoding the text again gives the same bytes just when the part was valid.
            QCOMPARE(xml.toUtf8(), it.value().data);
            // XML 1.0 allows the tab, the line feed and the carriage return below U+0020, and
            // neither U+FFFE nor U+FFFF. A parser may be lenient here, so the code points are
            // checked one by one before the part is parsed.
            for (const uint u : xml.toUcs4()) {
                QVERIFY2((u >= 0x20 || u == 9 || u == 10 || u == 13) && u != 0xFFFE && u != 0xFFFF,
                         qPrintable(it.key()));
            }
            QXmlStreamReader reader(it.value().data);
            while (!reader.atEnd())
                reader.readNext();
            QVERIFY2(!reader.hasError(), qPrintable(it.key() + ": " + reader.errorString()));
        }
    }

    // Dates before a workbook's first day keep their text, with a warning; cells and column
    // names longer than a spreadsheet cell shows are warned about (.xls cuts them to that
    // length, never past what the format's length counts), and what follows them is kept.
    void datesBefore1900AndLongCells_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::newRow("xlsx") << int(FormatExcelXlsx);
        QTest::newRow("xls") << int(FormatExcelXls);
    }
    void datesBefore1900AndLongCells()
    {
        QFETCH(int, fileType);
        const bool xls = fileType == FormatExcelXls;
        const QString file = path(xls ? "old.xls" : "old.xlsx");
        // Both lengths are over the 32767 characters of a cell. The name's 70000 is also over
        // 65535, the largest number 16 bits hold, so a length stored in 16 bits without a cut
        // would wrap to 4464.
        const QString longText = QString(40000, QLatin1Char('w'));
        const QString longName = QString(70000, QLatin1Char('n'));
        Dataset data;
        data.setColumnCount(4);
        data.setHeader({"when", "note", longName, "after"});
        // Two of the four dates lie before 1900-01-01, the first of them in row 2, and the last
        // row holds that first day itself, which still counts as a date. The long note is in rows
        // 3 and 4. The expected warnings take their counts and first places from this layout.
        data.appendRow({"2000-01-01", "a", "x", "y"});
        data.appendRow({"1899-12-31", "b", "x", "y"});
        data.appendRow({"1850-06-01", longText, "x", "y"});
        data.appendRow({"1900-01-01", longText, "x", "y"});
        // The automatic formats take the first column for dates.
        OutputNode *out = addOutput(data, file, fileType);
        run();
        QCOMPARE(out->status(), int(StatusDone));
        // The order is part of what is checked: column names first, then dates, then long cells.
        // The message shows the first 60 characters of the long name with dots after them, so it
        // stays readable.
        QCOMPARE(out->warnings(),
                 (QStringList{QStringLiteral("1 column name(s) hold more than 32767 characters, "
                                             "the most an Excel cell holds: %1, first the name "
                                             "of column 3 '%2...'")
                                  .arg(xls ? "they were cut to 32767 characters"
                                           : "Excel will not show them whole")
                                  .arg(QString(60, QLatin1Char('n'))),
                              "2 date(s) before 1900-01-01 were written as text (the workbook's "
                              "dates start on 1900-01-01), first at row 2, column 'when'",
                              xls ? "2 cell(s) hold more than 32767 characters, the most an "
                                    "Excel cell holds: they were cut to 32767 characters, "
                                    "first at row 3, column 'note'"
                                  : "2 cell(s) hold more than 32767 characters, the most an "
                                    "Excel cell holds: Excel will not show them whole, first "
                                    "at row 3, column 'note'"}));
        Dataset d;
        ExcelReadResult read;
        QVERIFY2(readExcelSheet({fileType, file, "Quarrow"}, d, &read), qPrintable(read.error));
        // The header and four data rows. The dates read back the same whether they were stored as
        // dates or as text; which of them were text shows in the warning above.
        QCOMPARE(d.rowCount(), 5);
        QCOMPARE(d.cell(RowIndex(1), ColumnIndex(0)), QString("2000-01-01"));
        QCOMPARE(d.cell(RowIndex(2), ColumnIndex(0)), QString("1899-12-31"));
        QCOMPARE(d.cell(RowIndex(3), ColumnIndex(0)), QString("1850-06-01"));
        QCOMPARE(d.cell(RowIndex(4), ColumnIndex(0)), QString("1900-01-01"));
        QCOMPARE(d.cell(RowIndex(3), ColumnIndex(1)), xls ? longText.left(32767) : longText);
        QCOMPARE(d.cell(RowIndex(0), ColumnIndex(2)), xls ? longName.left(32767) : longName);
        // The cells after the long ones are compared as well, because a wrong length in the file
        // would shift or lose what follows it.
        QCOMPARE(d.row(RowIndex(0)).constLast(), QStringLiteral("after"));
        QCOMPARE(d.row(RowIndex(4)).mid(2), (QStringList{"x", "y"}));
    }

    // Codes and ids written in digits keep their texts under Formatting Automatic: a column
    // that holds one in any row (a zero before another digit at the start of the integer part,
    // an integer of more than the 15 significant digits a spreadsheet keeps) is written as Text
    // and the information line says so, while numbers stay number cells: plain ones, and those
    // with a point or an exponent whatever their digits, whose cells give the same double back.
    // A format chosen by hand is written as chosen.
    void numberCodesKeepTheirTexts_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<int>("formatsMode");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("numbers"); // number cells of the texts' values, else the texts
        QStringList farDown; // numbers in the rows the type guess looks at, a code below them
        // The 120 plain numbers come first and the one code is the last row, so a decision made
        // from the leading rows alone would take the column for numbers and lose the zeros of
        // "0012".
        for (int i = 1; i <= 120; ++i)
            farDown << QString::number(i);
        farDown << "0012";
        // One code turns the whole column into text, so the 12 beside "007" is expected as a
        // string too. Significant digits are what counts, not length: 1200000000000000000 has 19
        // digits but two significant ones and stays a number, while 1234567890123456 has 16 and
        // does not. A sign is passed over, so "-007" is a code, and "0" alone is a plain number
        // while "00" is not.
        const struct {
            const char *name;
            int mode;
            QStringList texts;
            bool numbers;
        } cases[] = {
            {"postcodes", ExcelFormatsAutomatic, {"0012", "00501", "02134"}, false},
            {"account among plain numbers", ExcelFormatsAutomatic, {"007", "0", "12"}, false},
            {"negative code and zeros", ExcelFormatsAutomatic, {"5", "-007", "00"}, false},
            {"20-digit ids",
             ExcelFormatsAutomatic,
             {"12345678901234567890", "98765432109876543210", "1"},
             false},
            {"16 significant digits", ExcelFormatsAutomatic, {"1234567890123456", "7"}, false},
            {"16 significant digits in a fraction",
             ExcelFormatsAutomatic,
             {"0.5", "0.1234567890123456"},
             true},
            {"fractions at a double's full precision",
             ExcelFormatsAutomatic,
             {"0.3333333333333333", "0.30000000000000004", "2.5", "83.33333333333334"},
             true},
            {"decimals without a leading zero",
             ExcelFormatsAutomatic,
             {".05", "-.5", "1.25"},
             true},
            {"exponents", ExcelFormatsAutomatic, {"1.2345678901234567e5", "1e-7", "3E20"}, true},
            {"leading zeros before a point", ExcelFormatsAutomatic, {"00.5", "1.5"}, false},
            {"signed code beside decimals", ExcelFormatsAutomatic, {".5", "-0012"}, false},
            {"20-digit integer beside decimals",
             ExcelFormatsAutomatic,
             {"0.25", "12345678901234567890"},
             false},
            {"code below the rows the guess reads", ExcelFormatsAutomatic, farDown, false},
            {"plain numbers", ExcelFormatsAutomatic, {"12", "0.5", "1000"}, true},
            {"zero and negatives", ExcelFormatsAutomatic, {"0", "7", "-3", "-0.25"}, true},
            {"15 significant digits",
             ExcelFormatsAutomatic,
             {"123456789012345", "0.000123456789012345", "1200000000000000000"},
             true},
            {"Number chosen by hand", ExcelFormatsManual, {"0012", "12345678901234567890"}, true},
        };
        // The rule does not depend on the file format, so each case runs for both, told apart by
        // the start of the row's name.
        for (const auto &c : cases) {
            QTest::addRow("xlsx, %s", c.name)
                << int(FormatExcelXlsx) << c.mode << c.texts << c.numbers;
            QTest::addRow("xls, %s", c.name)
                << int(FormatExcelXls) << c.mode << c.texts << c.numbers;
        }
    }
    void numberCodesKeepTheirTexts()
    {
        QFETCH(int, fileType);
        QFETCH(int, formatsMode);
        QFETCH(QStringList, texts);
        QFETCH(bool, numbers);
        const bool xls = fileType == FormatExcelXls;
        const QString file = path(xls ? "codes.xls" : "codes.xlsx");
        QList<QStringList> rows;
        for (const QString &text : texts)
            rows << QStringList{text};
        // Held as a reader leaves its columns.
        OutputNode *out = addOutput(compactDataset(makeDataset(rows, {"v"})), file, fileType);
        OutputOptions options = out->options();
        options.excel.formatsMode = formatsMode;
        out->setOptions(options);
        // The first run gives the item its columns; a format can be set for a column that is
        // known. The comparison after it makes sure the choice was taken, and the run below writes
        // the file again with it.
        if (formatsMode == ExcelFormatsManual) {
            // Formats are chosen for the columns the upstream item has made.
            run();
            out->setExcelColumnFormats({ExcelNumber});
            QCOMPARE(out->excelColumnFormats(), QList<ExcelFormat>{ExcelNumber});
        }
        run();
        QCOMPARE(out->status(), int(StatusDone));
        // The line on the chosen type is compared for the automatic mode; with formats set by hand
        // the cells below are the proof.
        if (formatsMode == ExcelFormatsAutomatic) {
            const QStringList info = out->info();
            QVERIFY2(info.contains(numbers ? "v: Number" : "v: Text"), qPrintable(info.join('|')));
        }
        // Read through the workbook layer and not with sheetRows, which joins texts: a number cell
        // of 12 and a string "12" would look alike there, and the cell's type is what this test is
        // about.
        XlBook book(xls ? XlBook::Xls : XlBook::Xlsx);
        QVERIFY2(book.load(file), qPrintable(book.errorMessage()));
        const XlSheet *sheet = book.getSheet(0);
        QVERIFY(sheet);
        QCOMPARE(sheet->readStr(0, 0), QStringLiteral("v"));
        for (int r = 0; r < texts.size(); ++r) {
            const QString &text = texts.at(r);
            if (numbers) {
                QCOMPARE(sheet->cellType(r + 1, 0), XlCellNumber);
                // The value is compared, not the text. With Number chosen by hand "0012" is stored
                // as 12, and its zeros are gone as chosen.
                QCOMPARE(sheet->readNum(r + 1, 0), textToDouble(text));
            } else {
                QCOMPARE(sheet->cellType(r + 1, 0), XlCellString);
                QCOMPARE(sheet->readStr(r + 1, 0), text);
            }
        }
    }

    // Adding, appending to and overwriting a sheet of a workbook that another writer laid out
    // leaves every part readable and every style index in range, and the other sheet as it was.
    void editsWorkbooksOfOtherWriters_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("mode");
        const QList<QPair<const char *, PartLayoutStyle>> styles = {
            {"root end on a new line", RootEndOnNewLine},
            {"indented", Indented},
            {"indented CR LF", IndentedCrLf},
            {"empty styles", EmptyStyles}};
        // Four layouts with three ways to write each, twelve rows. "add" names a sheet the
        // workbook does not have; the other two write to "First".
        for (const auto &style : styles) {
            for (const char *mode : {"add", "append", "overwrite"})
                QTest::addRow("%s, %s", style.first, mode) << int(style.second) << mode;
        }
    }
    void editsWorkbooksOfOtherWriters()
    {
        QFETCH(int, style);
        QFETCH(QString, mode);
        const QString file = path("other.xlsx");
        // A style index is put on the first cell to check that it still points at a cell format
        // after the edit. The empty styles part holds no cell formats, so there the index is left
        // out.
        const QByteArray styled = style == EmptyStyles ? "" : " s=\"3\"";
        QVERIFY(xlsxfixture::writeZip(
            file, laidOut(xlsxfixture::workbookParts(
                              {"First", "Other"},
                              {"<dimension ref=\"A1:C2\"/><sheetData><row r=\"1\"><c r=\"A1\" "
                               "t=\"s\"" +
                                   styled +
                                   "><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" "
                                   "t=\"s\"><v>2</v></c></row><row r=\"2\"><c r=\"A2\"><v>9</v>"
                                   "</c></row></sheetData>",
                               "<dimension ref=\"A1\"/><sheetData><row r=\"1\"><c r=\"A1\" "
                               "t=\"s\"><v>3</v></c></row></sheetData>"},
                              {"id", "flag", "name", "kept"}),
                          PartLayoutStyle(style))));
        OutputNode *out = addOutput(peopleData(), file, FormatExcelXlsx);
        OutputOptions options = out->options();
        options.excel.overwriteSheet = 1;
        out->setOptions(options);
        QString sheet = QStringLiteral("First");
        // These rows hold for an added sheet and for an overwritten one. Appending writes no
        // second header and keeps the old row, whose single cell 9 reads as "9,," because rows are
        // as wide as the sheet's three columns.
        QStringList expected = {"id,flag,name", "1,true,n0", "2,false,n1"};
        if (mode == QLatin1String("add")) {
            sheet = QStringLiteral("Added");
        } else if (mode == QLatin1String("append")) {
            out->setWriteMode(WriteAppend);
            expected = QStringList{"id,flag,name", "9,,", "1,true,n0", "2,false,n1"};
        }
        out->setPathAndSheet(file, sheet);
        run();
        QVERIFY2(out->status() == StatusDone, qPrintable(out->warningsText(true, "|")));
        const QMap<QString, xlsxfixture::Entry> after = xlsxfixture::readZip(file);
        QVERIFY(!after.isEmpty());
        // Both checks return an empty text when they find nothing wrong, so comparing with an
        // empty string prints the problem itself when the test fails.
        QCOMPARE(xlsxfixture::unparsedPart(after), QString());
        QCOMPARE(styleIndexProblems(after), QString());
        QCOMPARE(sheetRows(file, sheet), expected);
        QCOMPARE(sheetRows(file, "Other"), QStringList{"kept"});
    }

    void unloadableWorkbookFailsTheItem()
    {
        // The file exists and its name is right, but its four bytes are no zip archive. The item
        // has to fail at loading and leave those bytes alone instead of starting a new workbook
        // over them.
        const QString file = path("junk.xlsx");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("junk");
        f.close();
        OutputNode *out = addOutput(peopleData(), file, FormatExcelXlsx);
        OutputOptions options = out->options();
        options.excel.formatsMode = ExcelFormatsGeneral;
        out->setOptions(options);
        run();
        QCOMPARE(out->status(), int(StatusError));
        // The reason is a warning of its own, shown as the warnings around it are.
        QCOMPARE(
            out->warnings().mid(0, 2),
            (QStringList{"Unable to load Excel workbook '" + file + "' information.",
                         "'" + file +
                             "' is not a readable .xlsx package (Not a zip archive). Opening it "
                             "in a spreadsheet program and saving it again may repair it"}));
        QCOMPARE(fileBytes(file), QByteArray("junk"));
    }

    // A save the folder refuses (an append-only folder, as a file open in another program may
    // make a save fail) gives the hint the window words; the command line words it its own way.
    void refusedSaveGivesTheWindowHint()
    {
        const QString folder = path("ao");
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + "/book.xlsx";
        QString error;
        // The workbook is written by the layer beneath the item, before the folder is locked, so
        // there is an old file whose bytes can be compared.
        QVERIFY2(writeExcelSheet(sheetWrite(FormatExcelXlsx, file, "Old"), peopleData(), &error),
                 qPrintable(error));
        const QByteArray before = fileBytes(file);
        OutputNode *out = addOutput(peopleData(), file, FormatExcelXlsx);
        OutputOptions options = out->options();
        options.excel.overwriteSheet = 1;
        out->setOptions(options);
        {
            // The flag holds for this block alone: it is off again before the checks, and the
            // scratch folder can be deleted at the end. In an append-only folder files may be
            // added but not removed or renamed, which refuses the replacement of the old workbook.
            // Setting the flag needs rights a user may lack, so the test is skipped there.
            const FolderFlagScope appendOnly(folder, FolderFlag::AppendOnly);
            if (!appendOnly.isSet())
                QSKIP("folder flags cannot be set here");
            run();
        }
        QCOMPARE(out->status(), int(StatusError));
        QCOMPARE(out->warnings().mid(0, 2),
                 (QStringList{"Unable to save to '" + file +
                                  "'. If this file is already open, close it and click the write "
                                  "to file button in the 'Data' tab.",
                              "Unable to write '" + file + "': Operation not permitted"}));
        QCOMPARE(fileBytes(file), before);
    }

    // A write stopped before its save leaves the workbook as it was: the style template is
    // not copied onto the old file either.
    void stoppedWriteLeavesWorkbookUnstyled()
    {
        const QString templ = path("template.xlsx");
        QVERIFY(xlsxfixture::writeZip(
            templ, xlsxfixture::workbookParts({"Look"}, {"<cols><col min=\"1\" max=\"1\" "
                                                         "width=\"30\" customWidth=\"1\"/></cols>"
                                                         "<sheetData/>"})));
        const QString file = path("book.xlsx");
        QVERIFY(xlsxfixture::writeZip(
            file, xlsxfixture::workbookParts(
                      {"Quarrow"},
                      {"<sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row></sheetData>"})));
        const QByteArray before = fileBytes(file);
        // The dataset is large enough for the item to report progress before it is done; a write
        // that reported just its end would not be stopped.
        OutputNode *out = addOutput(peopleData(3000), file, FormatExcelXlsx);
        OutputOptions options = out->options();
        options.excel.useStyleTemplate = true;
        // The template is named as a path with the sheet in square brackets, the form the item's
        // messages use for a sheet as well.
        options.excel.styleTemplatePath = templ + QStringLiteral("[Look]");
        out->setOptions(options);
        // The stop is asked for from inside the run, at the first report of less than the whole,
        // so it comes after the write has begun and before the save.
        connect(out, &Node::processed, this, [](Node *, double fraction) {
            if (fraction < 1.0)
                stopRequested = true;
        });
        run();
        // The flag is not a member of this test and outlives it, so it is cleared at once; left
        // on, it would still be set when the next test runs.
        stopRequested = false;
        QCOMPARE(out->status(), int(StatusError));
        QVERIFY2(out->warnings().contains("Stopped: '" + file + "' left as it was"),
                 qPrintable(out->warningsText(true, "|")));
        QVERIFY(out->info().filter("Copied styling").isEmpty());
        QCOMPARE(fileBytes(file), before);
    }

    void commandLineXlsxToCsv()
    {
        QVERIFY(copyFixture("xlsx-to-csv.transform"));
        // The wanted sheet is the second one and the first holds a 0, so reading the wrong sheet
        // shows in the result. The 45000 has a date style, and day 45000 of the workbook's
        // calendar is 2023-03-15, the text expected in the CSV.
        QVERIFY(xlsxfixture::writeZip(
            path("in.xlsx"),
            xlsxfixture::workbookParts(
                {"Other", "Data"},
                {"<sheetData><row r=\"1\"><c r=\"A1\"><v>0</v></c></row></sheetData>",
                 "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" "
                 "t=\"s\"><v>1</v></c></row>"
                 "<row r=\"2\"><c r=\"A2\"><v>1.5</v></c><c r=\"B2\" "
                 "s=\"1\"><v>45000</v></c></row></sheetData>"},
                {"id", "when"})));
        const QuarrowRunResult result = runCli("xlsx-to-csv.transform");
        QVERIFY2(result.exitCode == 0, qPrintable(result.lines().join('\n')));
        QCOMPARE(fileBytes(path("result.csv")), QByteArray("id,when\n1.5,2023-03-15\n"));
    }

    void commandLineCsvIntoWorkbookSheet()
    {
        QVERIFY(copyFixture("csv-to-xlsx.transform"));
        QVERIFY(copyFixture("people.csv"));
        const QString file = path("book.xlsx");
        QVERIFY(xlsxfixture::writeZip(
            file, xlsxfixture::workbookParts(
                      {"First", "Middle", "Last"},
                      {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>",
                       "<sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c></row></sheetData>",
                       "<sheetData><row r=\"1\"><c r=\"A1\"><v>3</v></c></row></sheetData>"})));
        // Taken before the run, to compare the untouched parts byte for byte afterwards.
        const QMap<QString, xlsxfixture::Entry> before = xlsxfixture::readZip(file);
        const QuarrowRunResult result = runCli("csv-to-xlsx.transform");
        QVERIFY2(result.exitCode == 0, qPrintable(result.lines().join('\n')));
        const QMap<QString, xlsxfixture::Entry> after = xlsxfixture::readZip(file);
        QCOMPARE(xlsxfixture::unparsedPart(after), QString());
        // The run writes into "Middle", the second sheet, so the parts of the other two, the
        // workbook part and the package's relationships must come through without a changed byte.
        // Equal values would not be enough, as a rewritten part could have lost things these tests
        // do not read.
        for (const QString &part : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet3.xml",
                                    "xl/workbook.xml", "_rels/.rels"})
            QVERIFY2(after.value(part).data == before.value(part).data, qPrintable(part));
        QCOMPARE(sheetRows(file, "Middle"), (QStringList{"id,name", "2,Bob", "10,Cy", "1,Ann"}));
        QCOMPARE(sheetRows(file, "First"), QStringList{"1"});
        QCOMPARE(sheetRows(file, "Last"), QStringList{"3"});

        // A workbook that does not load fails the run and stays as it was.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a workbook");
        f.close();
        // The same document as before, now over a file that is no workbook: the exit code tells a
        // script of the failure, and the file's bytes show that nothing was written over it.
        const QuarrowRunResult failed = runCli("csv-to-xlsx.transform");
        QCOMPARE(failed.exitCode, 1);
        QCOMPARE(fileBytes(file), QByteArray("not a workbook"));
    }
};

QTEST_MAIN(TstExcelOutput)
void TstExcelOutput::builtInFormatsTheWorkbookRedefines_data()
{
    QTest::addColumn<int>("mode"); // 0 adds a sheet, 1 appends to "S", 2 overwrites "S"
    QTest::newRow("add") << 0;
    QTest::newRow("append") << 1;
    QTest::newRow("overwrite") << 2;
}

// A workbook whose styles part gives built-in ids codes of their own (General's a date, the
// short date's and text's a number) is read as it shows, and numbers, texts, dates, times and
// booleans written into it in each mode read back as written, by the workbook layer and by
// openpyxl.
void TstExcelOutput::builtInFormatsTheWorkbookRedefines()
{
    QFETCH(int, mode);
    xlsxfixture::Parts parts = xlsxfixture::workbookParts(
        {"S"}, {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"0\"><v>45000</v></c>"
                "<c r=\"B1\" s=\"1\"><v>45000</v></c><c r=\"C1\" s=\"2\"><v>7</v></c>"
                "<c r=\"D1\" s=\"3\"><v>8</v></c><c r=\"E1\" t=\"inlineStr\"><is><t>o</t></is>"
                "</c></row></sheetData>"});
    for (auto &part : parts) {
        // The four cell formats use the ids 0, 14, 49 and 164, so A1 to D1 with the styles 0 to 3
        // show each of them. Read by these codes, 45000 in A1 is the date 2023-03-15, the same
        // 45000 in B1 a plain number, the 7 in C1 the date 1900-01-07 and the 8 in D1 a number. A
        // reader that went by the ids' usual meaning would swap dates and numbers.
        if (part.first == QLatin1String("xl/styles.xml"))
            part.second =
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<styleSheet "
                "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                "<numFmts count=\"4\"><numFmt numFmtId=\"0\" formatCode=\"yyyy-mm-dd\"/>"
                "<numFmt numFmtId=\"14\" formatCode=\"0.00\"/>"
                "<numFmt numFmtId=\"49\" formatCode=\"d/m/yyyy\"/>"
                "<numFmt numFmtId=\"164\" formatCode=\"General\"/></numFmts>"
                "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Arial\"/></font></fonts>"
                "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
                "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
                "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/>"
                "</border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" "
                "fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
                "<cellXfs count=\"4\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                "borderId=\"0\" xfId=\"0\"/><xf numFmtId=\"14\" fontId=\"0\" fillId=\"0\" "
                "borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/><xf numFmtId=\"49\" "
                "fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
                "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                "applyNumberFormat=\"1\"/></cellXfs></styleSheet>";
    }
    const QString file = path("redefined.xlsx");
    QVERIFY(xlsxfixture::writeZip(file, parts));
    // openpyxl writes a date cell as a date and time, a time as the time alone and booleans
    // capitalised; here as the layer reads them.
    const auto days = [](QStringList rows) {
        // Brings openpyxl's rows into the form sheetRows gives, so one expected list serves both
        // readers: "2024-03-05 00:00:00" becomes "2024-03-05", "13:45:00" becomes
        // "1899-12-31T13:45" and "True" becomes "true". Just the two times in this test's data are
        // rewritten; another time added to the data needs an entry here.
        for (QString &row : rows) {
            row.replace(QLatin1String(" 00:00:00"), QString());
            for (const char *time : {"13:45", "06:00"})
                row.replace(QLatin1String(time) + QLatin1String(":00"),
                            QLatin1String("1899-12-31T") + QLatin1String(time));
            row.replace(QLatin1String("True"), QLatin1String("true"));
            row.replace(QLatin1String("False"), QLatin1String("false"));
        }
        return rows;
    };
    // The cells read in the formats the workbook gives the ids: General's shows a date, the
    // short date's a number, the text's a date.
    const QStringList old = {"2023-03-15,45000,1900-01-07,8,o"};
    QCOMPARE(sheetRows(file, "S"), old);
    QString error;
    // The workbook is read by openpyxl before the edit too, so a difference found later comes from
    // the edit and not from the two readers disagreeing on the fixture.
    QCOMPARE(days(m_openpyxl.sheets(file, &error)), QStringList{"#S"} + old);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    Dataset d;
    d.setColumnCount(5);
    // One column for each kind of value. "007" is in the text column, where its zeros must survive
    // although the workbook gives the text format's id a date code.
    d.setHeader({"n", "t", "d", "h", "b"});
    d.appendRow({"10.5", "007", "2024-03-05", "13:45:00", "true"});
    d.appendRow({"45000", "x", "1999-12-31", "06:00:00", "false"});
    const QMap<int, ExcelFormat> formats = {
        {0, ExcelNumber}, {1, ExcelText}, {2, ExcelDate}, {3, ExcelTime}, {4, ExcelBoolean}};
    const QString sheet = mode == 0 ? QStringLiteral("New") : QStringLiteral("S");
    // The header is written except when appending, where the rows go straight below the old one.
    QVERIFY2(writeExcelSheet(sheetWrite(FormatExcelXlsx, file, sheet)
                                 .existing()
                                 .appending(mode == 1)
                                 .withFormats(formats)
                                 .header(mode != 1),
                             d, &error),
             qPrintable(error));

    const QStringList written = {"10.5,007,2024-03-05,1899-12-31T13:45,true",
                                 "45000,x,1999-12-31,1899-12-31T06:00,false"};
    const QStringList header = {"n,t,d,h,b"};
    QStringList expected = {"#S"};
    // An added sheet leaves "S" as it was and comes after it; appending puts the rows below the
    // old one; overwriting leaves nothing of the old row.
    expected += mode == 0 ? old : mode == 1 ? old + written : header + written;
    if (mode == 0)
        expected += QStringList{"#New"} + header + written;
    // Put together in the shape the python script answers in, a line with the sheet's name and
    // then its rows, so both readers are held to the same list.
    QStringList layer;
    for (const QString &name : mode == 0 ? QStringList{"S", "New"} : QStringList{"S"})
        layer << '#' + name << sheetRows(file, name);
    QCOMPARE(layer, expected);
    const QStringList other = m_openpyxl.sheets(file, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(days(other), expected);

    // Writing the sheet over again finds the formats the first write added.
    const auto styleCounts = [&file] {
        // The space after the tag's name keeps the enclosing numFmts element out of the count. The
        // second number takes in the entries of both cellStyleXfs and cellXfs.
        const QByteArray styles = xlsxfixture::readZip(file).value("xl/styles.xml").data;
        return QPair<int, int>(styles.count("<numFmt "), styles.count("<xf "));
    };
    const QPair<int, int> counts = styleCounts();
    // Not appending this time, whatever the mode, so the sheet is replaced. A writer that added
    // its formats anew on each save would let the styles part grow with every run, and the counts
    // would differ.
    QVERIFY2(writeExcelSheet(sheetWrite(FormatExcelXlsx, file, sheet)
                                 .existing()
                                 .withFormats(formats)
                                 .header(mode != 1),
                             d, &error),
             qPrintable(error));
    QCOMPARE(styleCounts(), counts);
    // After the append mode this second write leaves the two data rows alone: no old row, and no
    // header, since the header follows the mode here too.
    QCOMPARE(sheetRows(file, sheet), mode != 1 ? header + written : written);
}

void TstExcelOutput::editsOfHostileShapes_data()
{
    QTest::addColumn<QByteArray>("shape");
    QTest::addColumn<int>("mode"); // 0 adds a sheet, 1 appends to "S", 2 overwrites "S"
    // The names are compared as text in hostileWorkbook(), so a change here has to be made there
    // as well, or the shape silently becomes the plain one.
    for (const char *shape : {"prefixed roots", "calcChain beside a sheet part named calcChainData",
                              "chain relationship prefixed and not self-closed",
                              "comments, instructions and CDATA", "no styles part"}) {
        for (int mode = 0; mode < 3; ++mode)
            QTest::newRow(
                qPrintable(QStringLiteral("%1, %2").arg(shape).arg(mode == 0   ? "add"
                                                                   : mode == 1 ? "append"
                                                                               : "overwrite")))
                << QByteArray(shape) << mode;
    }
}

// Workbooks of the shapes that broke edits (prefixed roots in every edited part, a calculation
// chain beside a part whose name holds "calcChain", comments, processing instructions and CDATA
// where additions go, no styles part), in each write mode: read back by the workbook layer and
// by openpyxl, every old value where it was.
void TstExcelOutput::editsOfHostileShapes()
{
    QFETCH(QByteArray, shape);
    QFETCH(int, mode);
    const QString file = path("hostile.xlsx");
    QVERIFY(xlsxfixture::writeZip(file, hostileWorkbook(shape)));
    // The shape is one the other reader reads.
    QString error;
    // Checked before the edit, so that a failure afterwards is the edit's doing. The first cell of
    // "S" is a formula, read here by its stored result.
    QCOMPARE(m_openpyxl.sheets(file, &error), (QStringList{"#S", "1,a", "#Keep", "7,k<&>"}));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The dataset has no header, so the writes below switch the header off and the sheet holds
    // just these two rows.
    Dataset d;
    d.setColumnCount(2);
    d.appendRow({"10", "x"});
    d.appendRow({"11", "y"});
    const QString sheet = mode == 0 ? QStringLiteral("New") : QStringLiteral("S");
    QVERIFY2(
        writeExcelSheet(
            sheetWrite(FormatExcelXlsx, file, sheet).existing().appending(mode == 1).header(false),
            d, &error),
        qPrintable(error));

    const QStringList written = {"10,x", "11,y"};
    const QStringList s = mode == 0   ? QStringList{"1,a"}
                          : mode == 1 ? QStringList{"1,a"} + written
                                      : written;
    // Sheets are listed in the workbook's order, and an added one comes after those already there.
    QStringList expected = QStringList{"#S"} + s + QStringList{"#Keep", "7,k<&>"};
    if (mode == 0)
        expected += QStringList{"#New"} + written;
    QStringList layer;
    for (const QString &name :
         mode == 0 ? QStringList{"S", "Keep", "New"} : QStringList{"S", "Keep"})
        layer << '#' + name << sheetRows(file, name);
    QCOMPARE(layer, expected);
    const QStringList other = m_openpyxl.sheets(file, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(other, expected);

    // The package: the other sheet keeps its part, relationship and content type; the chain
    // goes with the cells it listed, and nothing points at a part that is not there.
    const QMap<QString, xlsxfixture::Entry> entries = xlsxfixture::readZip(file);
    QVERIFY(entries.contains("xl/worksheets/calcChainData.xml"));
    const QByteArray rels = entries.value("xl/_rels/workbook.xml.rels").data;
    const QByteArray types = entries.value("[Content_Types].xml").data;
    QVERIFY(rels.contains("worksheets/calcChainData.xml"));
    QVERIFY(types.contains("/xl/worksheets/calcChainData.xml"));
    // The chain lists one cell, A1 of "S". Adding a sheet and appending rows leave that formula in
    // place, so the chain stays; overwriting "S" removes the formula, and then the part, its
    // relationship and its content type must go together.
    const bool chainKept = mode != 2;
    QCOMPARE(entries.contains("xl/calcChain.xml"), chainKept);
    // The quotes and the full file name matter here and in the next check: a search for
    // "calcChain" alone would also find calcChainData.xml, which has to stay.
    QCOMPARE(rels.contains("Target=\"calcChain.xml\""), chainKept);
    QCOMPARE(types.contains("\"/xl/calcChain.xml\""), chainKept);
    QVERIFY2(xlsxfixture::unparsedPart(entries).isEmpty(),
             qPrintable(xlsxfixture::unparsedPart(entries)));
    if (shape == "comments, instructions and CDATA") {
        // Kept where they were in the parts that were edited.
        QVERIFY(types.contains("<!-- </note> --><?keep a?>"));
        QVERIFY(rels.contains("<!-- </note> --><?keep a?>"));
        QVERIFY(entries.value("xl/workbook.xml").data.contains("<!-- after the root -->"));
    }
    if (shape == "prefixed roots") {
        // What was added is in the root's namespace, with its prefix.
        QVERIFY(!rels.contains("<Relationship "));
        QVERIFY(!types.contains("<Override "));
    }
}

// A sheet added to a workbook of the strict flavour is written in that flavour's namespaces and
// named by its relationship types.
void TstExcelOutput::strictWorkbookKeepsItsFlavour()
{
    const QString file = path("strict.xlsx");
    xlsxfixture::Parts parts = xlsxfixture::workbookParts(
        {"S"}, {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"});
    // The replacement runs over the bytes of every part, so the sheets, the styles and the
    // workbook change flavour together. The namespace of the package's own relationship parts is
    // another address and stays as it is.
    for (auto &part : parts) {
        part.second.replace(sheetMlUri, "http://purl.oclc.org/ooxml/spreadsheetml/main");
        part.second.replace("http://schemas.openxmlformats.org/officeDocument/2006/relationships",
                            "http://purl.oclc.org/ooxml/officeDocument/relationships");
    }
    QVERIFY(xlsxfixture::writeZip(file, parts));
    Dataset d;
    d.setColumnCount(1);
    d.appendRow({"x"});
    QString error;
    QVERIFY2(writeExcelSheet(sheetWrite(FormatExcelXlsx, file, "New").existing().header(false), d,
                             &error),
             qPrintable(error));
    QCOMPARE(sheetRows(file, "S"), QStringList{"1"});
    QCOMPARE(sheetRows(file, "New"), QStringList{"x"});
    const QMap<QString, xlsxfixture::Entry> entries = xlsxfixture::readZip(file);
    // The workbook had one sheet, so the added one is in sheet2.xml. Its namespace and the type of
    // its relationship are looked at in the raw bytes, since sheetRows alone would not tell which
    // flavour they were written in.
    QVERIFY(entries.value("xl/worksheets/sheet2.xml")
                .data.contains("xmlns=\"http://purl.oclc.org/ooxml/spreadsheetml/main\""));
    QVERIFY(entries.value("xl/_rels/workbook.xml.rels")
                .data.contains("Type=\"http://purl.oclc.org/ooxml/officeDocument/relationships/"
                               "worksheet\" Target=\"worksheets/sheet2.xml\""));
    // An entry added to the workbook part with a namespace of the other flavour would leave the
    // two mixed in one part, so no address of that flavour may turn up in it.
    QVERIFY(!entries.value("xl/workbook.xml").data.contains("schemas.openxmlformats.org"));
}

#include "tst_exceloutput.moc"
