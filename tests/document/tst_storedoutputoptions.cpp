// An output's options that name columns (the files column, the Excel formats and the JSON
// types) outlive a while without their columns: an edit upstream that takes them away, with
// or without a save and a new opening between, and a document opened on a narrower input
// and saved. Once the columns are back, the output saves the texts of its first run and
// writes the same files.

#include "support/documentfiles.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "support/storedoptionsdocument.h"
#include "support/testfiles.h"

#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "document/documentwriter.h"
#include "document/scenestaleness.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "output/outputnode.h"
#include "transform/parameter.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

enum class Road { NarrowedAndReopened, NarrowedKeptOpen, NarrowerInput };
// Where the output keeps the column: in the scene itself, or in a copy of the scene in the
// session taken while the column is away: an undo or redo state whose items run again, one
// whose items take over the outgoing scene's results (Auto run off), and a copy of a copy
// that never ran (a redo state taken of an undo state).
enum class OutputSessionCopy { None, RunAgain, ResultsTakenOver, CopyOfCopy };

// An option naming a column that the Remove Cols above the output takes away, and what a
// save then leaves out (empty: nothing).
struct OutputTakenColumnCase {
    QString name;
    int fileType;
    QString outputName;
    QString attributes;
    int taken;
    QString leftOut;
};

QList<OutputTakenColumnCase> outputTakenColumnCases()
{
    const QString files =
        QStringLiteral("single_or_multi=\"1\" multi_file_confirm=\"0\" multi_file_column=\"2\"");
    const QString formats =
        QStringLiteral("excel_output=\"2\" excel_manual_col_formats=\"5^0^2^0^5\"");
    const QString types = QStringLiteral("json_types=\"2\" json_manual_col_types=\"1^0^1^2^3\"");
    const QString csv = QStringLiteral("out.csv");
    const QString xlsx = QStringLiteral("out.xlsx");
    const QString json = QStringLiteral("out.json");
    return {
        // The files column keeps its number when a column before it goes: nothing is left out.
        {QStringLiteral("files column, left"), FormatDelimited, csv, files, 1, QString()},
        {QStringLiteral("files column, middle"), FormatDelimited, csv, files, 2,
         QStringLiteral("option 'Files column': 'file'")},
        {QStringLiteral("Excel formats, left"), FormatExcelXlsx, xlsx, formats, 1,
         QStringLiteral("option 'Excel column formats': 'k'")},
        {QStringLiteral("Excel formats, middle"), FormatExcelXlsx, xlsx, formats, 3,
         QStringLiteral("option 'Excel column formats': 'n'")},
        {QStringLiteral("JSON types, left"), FormatJson, json, types, 1,
         QStringLiteral("option 'Json column types': 'k'")},
        {QStringLiteral("JSON types, middle"), FormatJson, json, types, 3,
         QStringLiteral("option 'Json column types': 'n'")},
    };
}

const int InputColumns = 5;

// The input: a key, the file each row goes to, a number, a date and a text.
QByteArray inputBytes(const QDir &dir, bool narrow)
{
    const QStringList rows[] = {
        {"k", "file", "n", "d", "t"},
        {"a", dir.filePath("out-1.csv"), "12", "2024-01-02", "x"},
        {"b", dir.filePath("out-2.csv"), "7", "2024-03-04", "y"},
        {"c", dir.filePath("out-1.csv"), "9", "2024-05-06", "z"},
    };
    QByteArray bytes;
    for (const QStringList &row : rows)
        bytes += (narrow ? row.first() : row.join(QLatin1Char(','))).toUtf8() + '\n';
    return bytes;
}

// The document: input 1, a Remove Cols keeping every column, the output 30.
QByteArray documentBytes(const QDir &dir, int fileType, const QString &outputName,
                         const QString &columnAttributes)
{
    QStringList all;
    for (int column = 1; column <= InputColumns; ++column)
        all << QString::number(column);
    return QStringLiteral(
               "<!DOCTYPE Quarrow>\n<root>\n<meta><version value=\"86\"/></meta>\n<inputs>\n"
               "<input medium=\"0\" id=\"1\" header=\"1\" path=\"%1\" file_type=\"0\" "
               "alias=\"input1\" delimiter=\"1\" custom_delimiter=\"%2C\" encoding=\"UTF-8\" "
               "pos_v12=\"100&#31;100\"/>\n</inputs>\n<transforms>\n"
               "<transform id=\"%2\" name=\"Remove\" pos_v12=\"200&#31;100\">\n<parameters>\n"
               "<parameter name=\"Columns\" type=\"%3\" value=\"%4\"/>\n</parameters>\n"
               "</transform>\n</transforms>\n<outputs>\n"
               "<output id=\"%5\" path=\"%6\" file_type=\"%7\" alias=\"result\" "
               "enable_output=\"1\" delimiter=\"1\" custom_delimiter=\"%2C\" encoding=\"UTF-8\" "
               "file_comment=\"\" line_endings=\"2\" %8 pos_v12=\"400&#31;100\"/>\n</outputs>\n"
               "<charts/>\n<notes/>\n<connections>\n"
               "<connection start_id=\"1\" end_id=\"%2\"/>\n"
               "<connection start_id=\"%2\" end_id=\"%5\"/>\n</connections>\n</root>\n")
        .arg(dir.filePath(QStringLiteral("input1.csv")).toHtmlEscaped())
        .arg(StoredOptionsNarrowingId)
        .arg(int(ParameterType::OptionalColumns))
        .arg(all.join(QLatin1Char('^')))
        .arg(StoredOptionsOutputId)
        .arg(dir.filePath(outputName).toHtmlEscaped())
        .arg(fileType)
        .arg(columnAttributes)
        .toUtf8();
}

// The column options of the output as the document at `path` stores them, as decoded fields.
QList<QStringList> savedOutputTexts(const QString &path)
{
    QList<QStringList> texts;
    QDomDocument document;
    if (!document.setContent(fileBytes(path)))
        return texts;
    const QDomNodeList outputs = document.elementsByTagName(QStringLiteral("output"));
    for (int i = 0; i < outputs.size(); ++i) {
        const QDomElement e = outputs.at(i).toElement();
        if (e.attribute(QStringLiteral("id")).toInt() != StoredOptionsOutputId)
            continue;
        for (const char *key :
             {"multi_file_column", "excel_manual_col_formats", "json_manual_col_types"})
            texts << Parameter::documentTextFields(e.attribute(QLatin1String(key)));
    }
    return texts;
}

// The files the output wrote (out*), by name, with their bytes; removed once read.
QMap<QString, QByteArray> takeWrittenFiles(const QDir &dir)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : dir.entryList({QStringLiteral("out*")}, QDir::Files)) {
        files.insert(name, fileBytes(dir.filePath(name)));
        QFile::remove(dir.filePath(name));
    }
    return files;
}

} // namespace

Q_DECLARE_METATYPE(Road)
Q_DECLARE_METATYPE(OutputSessionCopy)

class TstStoredOutputOptions : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        OutputNode::setMultiFileConfirmHook([](const QString &) { return true; });
    }
    void cleanup() { OutputNode::setMultiFileConfirmHook({}); }
    void columnOptionsOutliveTheirColumns_data();
    void columnOptionsOutliveTheirColumns();
    void columnTakenFromTheLeftOrMiddle_data();
    void columnTakenFromTheLeftOrMiddle();

private:
    ScratchSettings m_settings;
};

void TstStoredOutputOptions::columnOptionsOutliveTheirColumns_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QString>("outputName");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<Road>("road");
    const struct {
        const char *option;
        int fileType;
        const char *outputName;
        const char *attributes;
    } options[] = {
        {"files column", FormatDelimited, "out.csv",
         "single_or_multi=\"1\" multi_file_confirm=\"0\" multi_file_column=\"2\""},
        {"Excel formats", FormatExcelXlsx, "out.xlsx",
         "excel_output=\"2\" excel_manual_col_formats=\"5^0^2^0^5\""},
        {"JSON types", FormatJson, "out.json",
         "json_types=\"2\" json_manual_col_types=\"0^0^1^2^3\""},
    };
    const struct {
        const char *name;
        Road road;
    } roads[] = {
        {"narrowed upstream, saved and opened again", Road::NarrowedAndReopened},
        {"narrowed upstream, kept open", Road::NarrowedKeptOpen},
        {"opened on a narrower input and saved", Road::NarrowerInput},
    };
    for (const auto &option : options) {
        for (const auto &road : roads) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(option.option, road.name)))
                << option.fileType << option.outputName << option.attributes << road.road;
        }
    }
}

void TstStoredOutputOptions::columnOptionsOutliveTheirColumns()
{
    QFETCH(int, fileType);
    QFETCH(QString, outputName);
    QFETCH(QString, attributes);
    QFETCH(Road, road);
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QDir dir(temporary.path());
    const QString input = dir.filePath(QStringLiteral("input1.csv"));
    const QString path = dir.filePath(QStringLiteral("doc.transform"));
    QVERIFY(writeFileBytes(input, inputBytes(dir, false)));
    QVERIFY(writeFileBytes(path, documentBytes(dir, fileType, outputName, attributes)));

    auto fixture = std::make_unique<SceneFixture>();
    QVERIFY(loadDocumentFile(path, fixture->scene()));
    fixture->runAll();
    const Node *output = storedOptionsItem(fixture->scene(), StoredOptionsOutputId);
    QCOMPARE(nodeStatusName(output->status()), nodeStatusName(StatusDone));
    const QMap<QString, QByteArray> firstFiles = takeWrittenFiles(dir);
    QVERIFY(!firstFiles.isEmpty());
    const QString firstPath = dir.filePath(QStringLiteral("first.transform"));
    QVERIFY(saveDocumentFile(firstPath, fixture->scene()));
    const QList<QStringList> firstTexts = savedOutputTexts(firstPath);
    QCOMPARE(firstTexts.size(), 3);

    // A while without the columns: the output's run says what it lacks, as it does today.
    const QString narrowed = dir.filePath(QStringLiteral("narrowed.transform"));
    if (road == Road::NarrowerInput) {
        QVERIFY(writeFileBytes(input, inputBytes(dir, true)));
        fixture = std::make_unique<SceneFixture>();
        QVERIFY(loadDocumentFile(path, fixture->scene()));
    } else {
        QVERIFY(keepStoredOptionsColumns(fixture->scene(), 1));
    }
    fixture->runAll();
    takeWrittenFiles(dir);
    if (road != Road::NarrowedKeptOpen) {
        QVERIFY(saveDocumentFile(narrowed, fixture->scene()));
        if (road == Road::NarrowerInput)
            QVERIFY(writeFileBytes(input, inputBytes(dir, false)));
        fixture = std::make_unique<SceneFixture>();
        QVERIFY(loadDocumentFile(narrowed, fixture->scene()));
        fixture->runAll();
    }
    if (road != Road::NarrowerInput) {
        QVERIFY(keepStoredOptionsColumns(fixture->scene(), InputColumns));
        fixture->runAll();
    }

    output = storedOptionsItem(fixture->scene(), StoredOptionsOutputId);
    QVERIFY2(output->status() == StatusDone, qPrintable(output->warnings().join('\n')));
    const QString againPath = dir.filePath(QStringLiteral("again.transform"));
    QVERIFY(saveDocumentFile(againPath, fixture->scene()));
    QCOMPARE(savedOutputTexts(againPath), firstTexts);
    const QMap<QString, QByteArray> files = takeWrittenFiles(dir);
    QCOMPARE(files.keys(), firstFiles.keys());
    // A workbook's package holds the time it was written; its sheets are compared by the
    // column options that made them.
    if (fileType != FormatExcelXlsx)
        QCOMPARE(files, firstFiles);
}

void TstStoredOutputOptions::columnTakenFromTheLeftOrMiddle_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QString>("outputName");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("taken");
    QTest::addColumn<QString>("leftOut");
    QTest::addColumn<OutputSessionCopy>("copy");
    const QList<QPair<OutputSessionCopy, QString>> copies{
        {OutputSessionCopy::None, QString()},
        {OutputSessionCopy::RunAgain, QStringLiteral(", copy run again")},
        {OutputSessionCopy::ResultsTakenOver, QStringLiteral(", copy taking over the results")},
        {OutputSessionCopy::CopyOfCopy, QStringLiteral(", copy of a copy")}};
    for (const OutputTakenColumnCase &c : outputTakenColumnCases()) {
        for (const auto &copy : copies) {
            QTest::newRow(qPrintable(c.name + copy.second))
                << c.fileType << c.outputName << c.attributes << c.taken << c.leftOut << copy.first;
        }
    }
}

void TstStoredOutputOptions::columnTakenFromTheLeftOrMiddle()
{
    // The Remove Cols above the output takes a column away from the left or the middle: the
    // place of a column the options name is another column's now, so a save leaves it out and
    // names it first; open, the output keeps it and, once it is back, writes what it wrote. A
    // copy of the scene in the session taken while the column is away holds the options as
    // the output does: its save names the same column, and once the column is back in the
    // copy it writes what the output wrote.
    QFETCH(int, fileType);
    QFETCH(QString, outputName);
    QFETCH(QString, attributes);
    QFETCH(int, taken);
    QFETCH(QString, leftOut);
    QFETCH(OutputSessionCopy, copy);
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QDir dir(temporary.path());
    const QString path = dir.filePath(QStringLiteral("doc.transform"));
    QVERIFY(writeFileBytes(dir.filePath(QStringLiteral("input1.csv")), inputBytes(dir, false)));
    QVERIFY(writeFileBytes(path, documentBytes(dir, fileType, outputName, attributes)));
    SceneFixture fixture;
    QVERIFY(loadDocumentFile(path, fixture.scene()));
    fixture.runAll();
    const QMap<QString, QByteArray> firstFiles = takeWrittenFiles(dir);
    QList<int> keep;
    for (int column = 1; column <= InputColumns; ++column) {
        if (column != taken)
            keep << column;
    }
    QVERIFY(keepStoredOptionsColumns(fixture.scene(), keep));
    fixture.runAll();
    takeWrittenFiles(dir);
    const QStringList lines = columnChoicesASaveLeavesOut(fixture.scene());
    if (leftOut.isEmpty()) {
        QCOMPARE(lines, QStringList());
    } else {
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().endsWith(leftOut), qPrintable(lines.first()));
    }
    GraphScene *scene = fixture.scene();
    std::unique_ptr<GraphScene> copied;
    if (copy != OutputSessionCopy::None) {
        copied.reset(scene->clone());
        if (copy == OutputSessionCopy::CopyOfCopy) {
            std::unique_ptr<GraphScene> again(copied->clone());
            copied = std::move(again);
        }
        if (copy == OutputSessionCopy::ResultsTakenOver)
            markItemsChangedSince(copied.get(), scene);
        else
            copied->run(RunEverything, true);
        takeWrittenFiles(dir);
        QCOMPARE(columnChoicesASaveLeavesOut(copied.get()), lines);
        scene = copied.get();
    }
    QVERIFY(keepStoredOptionsColumns(scene, InputColumns));
    if (copied)
        copied->run(RunEverything, true);
    else
        fixture.runAll();
    const Node *output = storedOptionsItem(scene, StoredOptionsOutputId);
    QVERIFY2(output->status() == StatusDone, qPrintable(output->warnings().join('\n')));
    QCOMPARE(columnChoicesASaveLeavesOut(scene), QStringList());
    const QMap<QString, QByteArray> files = takeWrittenFiles(dir);
    QCOMPARE(files.keys(), firstFiles.keys());
    if (fileType != FormatExcelXlsx)
        QCOMPARE(files, firstFiles);
}

QTEST_MAIN(TstStoredOutputOptions)
#include "tst_storedoutputoptions.moc"
