// The Excel output item and workbooks from the command line: write modes and their
// messages, data beyond the format's size, the automatic formats, and end-to-end runs of an
// .xlsx input into CSV and of CSV into one sheet of a workbook with other sheets.

#include "../input/xlsxfixture.h"

#include "support/quarrowprocess.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testfiles.h"

#include "data/dataset.h"
#include "data/fileformat.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/runstate.h"
#include "input/excelworkbook.h"
#include "output/outputnode.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

QStringList sheetRows(const QString &path, const QString &sheet)
{
    Dataset d;
    int a = 0, b = 0, c = 0;
    QString error;
    if (!readExcelSheet(FormatExcelXlsx, path, sheet, false, false, false, 0, false, false, d, &a,
                        &b, &c, &error))
        return {error};
    QStringList rows;
    for (int i = 0; i < d.rowCount(); ++i)
        rows << d.row(RowIndex(i)).join(',');
    return rows;
}

Dataset peopleData(int rows = 2)
{
    Dataset d;
    d.setColumnCount(3);
    d.setHeader({"id", "flag", "name"});
    for (int i = 0; i < rows; ++i)
        d.appendRow({QString::number(i + 1), i % 2 ? "false" : "true", "n" + QString::number(i)});
    return d;
}

} // namespace

class TstExcelOutput : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScratchSettings> m_scratch;
    std::unique_ptr<SceneFixture> m_fixture;
    GraphScene *m_scene = nullptr;

    QString path(const QString &name) const { return m_scratch->filePath(name); }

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
    void run() { m_scene->run(RunEverything, true); }

    QuarrowRunResult runCli(const QString &document)
    {
        QuarrowRunOptions options;
        options.workingDirectory = m_scratch->filePath(QString());
        options.home = options.workingDirectory;
        options.configHome = path("config");
        return runQuarrow({"-cli", path(document), "-verbosity", "3"}, options);
    }
    bool copyFixture(const QString &name)
    {
        return QFile::copy(QStringLiteral(QUARROW_FIXTURES "/excel/") + name, path(name));
    }

private slots:
    void init()
    {
        m_scratch = std::make_unique<ScratchSettings>();
        QVERIFY(m_scratch->isValid());
        m_fixture = std::make_unique<SceneFixture>();
        m_scene = m_fixture->scene();
    }
    void cleanup()
    {
        m_scene = nullptr;
        m_fixture.reset();
        m_scratch.reset();
    }

    void sheetScopeKeepsOtherSheets()
    {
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
        QCOMPARE(sheetRows(file, "Keep"), QStringList{"Sheet 'Keep' not found."});
        QCOMPARE(sheetRows(file, "1"), (QStringList{"id,flag,name", "1,true,n0", "2,false,n1"}));
    }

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
    }

    void unloadableWorkbookFailsTheItem()
    {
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
        QVERIFY(out->warnings().value(0).startsWith("Unable to load Excel workbook '" + file +
                                                    "' information."));
        QCOMPARE(fileBytes(file), QByteArray("junk"));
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
        OutputNode *out = addOutput(peopleData(3000), file, FormatExcelXlsx);
        OutputOptions options = out->options();
        options.excel.useStyleTemplate = true;
        options.excel.styleTemplatePath = templ + QStringLiteral("[Look]");
        out->setOptions(options);
        connect(out, &Node::processed, this, [](Node *, double fraction) {
            if (fraction < 1.0)
                stopRequested = true;
        });
        run();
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
        const QMap<QString, xlsxfixture::Entry> before = xlsxfixture::readZip(file);
        const QuarrowRunResult result = runCli("csv-to-xlsx.transform");
        QVERIFY2(result.exitCode == 0, qPrintable(result.lines().join('\n')));
        const QMap<QString, xlsxfixture::Entry> after = xlsxfixture::readZip(file);
        QCOMPARE(xlsxfixture::unparsedPart(after), QString());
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
        const QuarrowRunResult failed = runCli("csv-to-xlsx.transform");
        QCOMPARE(failed.exitCode, 1);
        QCOMPARE(fileBytes(file), QByteArray("not a workbook"));
    }
};

QTEST_MAIN(TstExcelOutput)
#include "tst_exceloutput.moc"
