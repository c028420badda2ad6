// Chart files (PNG, JPEG, PDF; messages, path variables, failures), the path of batch rows,
// and chart records in documents: every key written and read back, out-of-range values
// repaired on reading.

#include "chartfixture.h"
#include "data/documentkeys.h"
#include "data/enumerationsui.h"
#include "data/environment.h"
#include "document/batchsettings.h"
#include "document/commandlinerun.h"
#include "document/documentfile.h"
#include "document/documentreader.h"
#include "document/documentwriter.h"
#include "graph/connection.h"
#include "mainwindow/documentcontroller.h"
#include "mainwindow/mainwindow.h"
#include "support/folderflags.h"
#include "support/testfiles.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QtTest>

#include <cerrno>
#include <cstring>

namespace
{

// A file that cannot be opened gives an empty array, the same as an empty file, so callers compare
// with known content or check a prefix instead of testing for an open error.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Messages name files by absolute path with the platform's separators, while the tests set paths
// with forward slashes. Expected messages go through this conversion, so on Windows a path such as
// C:/t/c.png is looked for as C:\t\c.png.
QString shown(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Column 0 is x and column 1 is y, which is why the tests below plot it with 0 for X and {1} for
// Y. The X values are distinct numbers, so the plain chart types draw it without warnings.
Dataset xy()
{
    return makeDataset({{"1", "2"}, {"2", "4"}, {"3", "3"}}, {"x", "y"});
}

} // namespace

// QtTest runs the private slots as separate tests, and a slot ending in _data supplies the rows
// for the slot of the same name without that ending. The tests build their own fixture or scene,
// so none relies on a chart left behind by another.
class TstChartFile : public QObject
{
    Q_OBJECT

private slots:
    void createdThenOverwrote();
    void imageTypes_data();
    void imageTypes();
    void pathVariablesAreExpanded();
    void unwritableFolderFails();
    void failedRenameGivesTheSystemsReason();
    void repeatedLinesAppearOnce();
    void pdfPage();
    void batchFilePath();
    void fileListIncludesCharts();
    void twoChartsWritingOneFileAreCounted();
    void documentKeepsEverySetting();
    void readerRepairsOutOfRangeValues();
    void documentTextUnchanged();
};

// Runs one chart twice with the same path: the first run finds no file and must report "Created",
// the second finds the first run's picture and must report "Overwrote".
void TstChartFile::createdThenOverwrote()
{
    ChartFixture f(xy());
    f.plot(ChartScatter, 0, {1});
    f.chart->setWriteToFile(true);
    const QString path = f.filePath("chart.png");
    f.chart->setPath(path);
    f.run();
    QCOMPARE(f.chart->status(), int(StatusDone));
    QCOMPARE(f.chart->statusText(), QStringLiteral("Written"));
    QVERIFY(f.chart->info().contains(QStringLiteral("Created file '%1'").arg(shown(path))));
    // The written path is compared in the form it was set, not in the native form that the message
    // uses.
    QCOMPARE(f.chart->writtenFilePath(), path);
    QCOMPARE(QImage(path).size(), QSize(1024, 1024));
    // Changing the width from 1024 to 768 makes the second picture differ from the first, so the
    // size check after the run shows that the file's content was replaced and not just the
    // message.
    f.edit([&](ChartSettings &s) { s.imageSize.setWidth(768); });
    f.run();
    QVERIFY(f.chart->info().contains(QStringLiteral("Overwrote file '%1'").arg(shown(path))));
    QCOMPARE(QImage(path).size(), QSize(768, 1024));
}

// The rows pair an image type with a file name whose extension may disagree with it. The warning
// keeps its '%1' because the fixture's folder is not known here; imageTypes fills it in. An empty
// warning means that none is expected.
void TstChartFile::imageTypes_data()
{
    QTest::addColumn<int>("imageType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("warning");
    // The image type setting decides the encoding and the name is left as given: c.jpg still
    // receives PNG data, and the disagreement costs a warning, not an error.
    QTest::newRow("png named jpg") << int(ChartImagePng) << "c.jpg" << QByteArray("png")
                                   << "'%1' extension is 'jpg' but image type is PNG";
    QTest::newRow("png named txt") << int(ChartImagePng) << "c.txt" << QByteArray("png")
                                   << "'%1' extension is 'txt' but image type is PNG";
    QTest::newRow("png named svg") << int(ChartImagePng) << "c.svg" << QByteArray("png")
                                   << "'%1' extension is 'svg' but image type is PNG";
    // A name without an extension contradicts nothing, so it draws no warning and no extension is
    // added to the path.
    QTest::newRow("png without extension") << int(ChartImagePng) << "c" << QByteArray("png") << "";
    QTest::newRow("jpeg") << int(ChartImageJpeg) << "c.jpeg" << QByteArray("jpeg") << "";
    // The extension is reported in lower case: c.PNG is named as 'png' in the message.
    QTest::newRow("jpeg named PNG") << int(ChartImageJpeg) << "c.PNG" << QByteArray("jpeg")
                                    << "'%1' extension is 'png' but image type is JPEG";
}

// A mismatch between name and type must leave the run Done, so the status is checked for the rows
// with a warning as well as for those without.
void TstChartFile::imageTypes()
{
    QFETCH(int, imageType);
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(QString, warning);
    ChartFixture f(xy());
    f.plot(ChartLine, 0, {1});
    f.chart->setWriteToFile(true);
    f.edit([&](ChartSettings &s) { s.imageType = imageType; });
    const QString path = f.filePath(name);
    f.chart->setPath(path);
    f.run();
    QCOMPARE(f.chart->status(), int(StatusDone));
    // The format is asked of the written file, so a PNG stored as c.jpg has to answer png in spite
    // of its name.
    QCOMPARE(QImageReader(path).format(), format);
    // The empty case is split off because a list holding one empty string is not equal to an empty
    // list, and because arg() on a text without '%1' makes Qt print a complaint.
    const QStringList expected =
        warning.isEmpty() ? QStringList() : QStringList{warning.arg(shown(path))};
    QCOMPARE(f.chart->warnings(), expected);
}

// Follows one path with variables through the run: the file written, the expanded path, the
// location text and the message must agree on the same expanded name.
void TstChartFile::pathVariablesAreExpanded()
{
    ChartFixture f(xy());
    f.plot(ChartScatter, 0, {1});
    f.chart->setWriteToFile(true);
    f.chart->setPath(f.filePath("{in}_{date}.png"));
    f.run();
    QCOMPARE(f.chart->status(), int(StatusDone));
    const QString written = f.chart->writtenFilePath();
    // A brace left in the name means that a variable was not replaced; the name is passed on so
    // that a failure shows it.
    QVERIFY2(!written.contains('{'), qPrintable(written));
    QVERIFY(QFileInfo(written).fileName().startsWith("in_"));
    // The test looks for the year alone, so it does not depend on how the rest of the date is laid
    // out.
    QVERIFY(written.contains(QString::number(QDate::currentDate().year())));
    QVERIFY(QFile::exists(written));
    // expandedPath is in native form, while writtenFilePath is converted here before the two are
    // compared.
    QCOMPARE(f.chart->expandedPath(), QDir::toNativeSeparators(written));
    QCOMPARE(f.chart->locationText(), f.chart->expandedPath());
    QVERIFY(f.chart->info().contains(QStringLiteral("Created file '%1'").arg(shown(written))));
}

// The path points into a folder that does not exist, so opening the file fails with ENOENT. The
// run must end in Error, report the system's text and leave no written path.
void TstChartFile::unwritableFolderFails()
{
    ChartFixture f(xy());
    f.plot(ChartScatter, 0, {1});
    f.chart->setWriteToFile(true);
    const QString path = f.filePath("missing/chart.pdf");
    f.chart->setPath(path);
    // Both a bitmap and a PDF are tried, so that the two kinds of output are held to the same
    // status, warning and paths after a failure.
    for (int type : {int(ChartImagePng), int(ChartImagePdf)}) {
        f.edit([&](ChartSettings &s) { s.imageType = type; });
        f.run();
        QCOMPARE(f.chart->status(), int(StatusError));
        QCOMPARE(f.chart->statusText(), QStringLiteral("Error writing"));
        // The expected reason comes from strerror for the same error number, so the comparison
        // holds whatever wording or language the C library uses. The text is in the local 8-bit
        // encoding and is converted from it.
        QCOMPARE(f.chart->warnings(),
                 QStringList{QStringLiteral("Unable to write to file '%1': %2")
                                 .arg(shown(path), QString::fromLocal8Bit(std::strerror(ENOENT)))});
        // After a failure the written path is empty, but the expanded path still tells where the
        // chart would have gone.
        QVERIFY(f.chart->writtenFilePath().isEmpty());
        QCOMPARE(f.chart->expandedPath(), QDir::toNativeSeparators(path));
    }
    // A failed write must not create the missing folder as a side effect.
    QVERIFY(!QFileInfo::exists(f.filePath("missing")));

    // Writing off with a path, or on without one: nothing is written and nothing fails.
    f.chart->setPath(QString());
    f.run();
    // Writing is still on from the steps above and just the path is empty. The run is then an
    // ordinary plot: Done with "Plotted", not "Written" and not an error.
    QCOMPARE(f.chart->status(), int(StatusDone));
    QCOMPARE(f.chart->statusText(), QStringLiteral("Plotted"));
}

// The folder takes the temporary file but refuses to rename it over the chart: the warning
// gives the system's reason and the old chart stays.
void TstChartFile::failedRenameGivesTheSystemsReason()
{
    ChartFixture f(xy());
    f.plot(ChartScatter, 0, {1});
    f.chart->setWriteToFile(true);
    const QString folder = f.filePath("out");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/chart.png");
    f.chart->setPath(path);
    // The round is done for a bitmap and for a PDF, and "old" is written again at its start so
    // that the second round does not depend on what the first one left.
    for (int type : {int(ChartImagePng), int(ChartImagePdf)}) {
        QVERIFY(writeFileBytes(path, "old"));
        f.edit([&](ChartSettings &s) { s.imageType = type; });
        {
            // The flag object lives in its own block, so it covers the run and nothing else. The
            // file has to be prepared before it, and the checks and the next round's write come
            // after it.
            const FolderFlagScope appendOnly(folder, FolderFlag::AppendOnly);
            // Where the flag cannot be set, the rename would succeed and the test would prove
            // nothing, so it is skipped. QSKIP returns from the whole test function, not just from
            // this round.
            if (!appendOnly.isSet())
                QSKIP("the folder cannot be made append-only here");
            f.run();
        }
        QCOMPARE(f.chart->status(), int(StatusError));
        // EPERM is the reason for the refused rename. A general text, or the ENOENT of the missing
        // folder test, would not match.
        QCOMPARE(f.chart->warnings(),
                 QStringList{QStringLiteral("Unable to write to file '%1': %2")
                                 .arg(shown(path), QString::fromLocal8Bit(std::strerror(EPERM)))});
        // The three old bytes are still there, so the new picture was not written straight into
        // the existing file.
        QCOMPARE(bytesOf(path), QByteArray("old"));
        QVERIFY(f.chart->writtenFilePath().isEmpty());
    }
}

void TstChartFile::repeatedLinesAppearOnce()
{
    // Two Y columns of the same name without numbers leave the same line twice.
    ChartFixture f(makeDataset({{"1", "a", "b", "3"}, {"2", "c", "d", "4"}}, {"x", "v", "v", "w"}));
    // Column 3 has numbers, so there is something to draw next to the two 'v' columns. Without it
    // the writing run below would not end in Done.
    f.plot(ChartScatter, 0, {1, 2, 3});
    f.run();
    // Without a file to write, the repeated line stays: one for each of the two 'v' columns.
    QCOMPARE(f.chart->warnings().count("No data points for column 'v'"), 2);
    f.chart->setWriteToFile(true);
    f.chart->setPath(f.filePath("c.png"));
    f.run();
    // The same data and settings, now with a file to write, leave the line once.
    QCOMPARE(f.chart->warnings().count("No data points for column 'v'"), 1);
    QCOMPARE(f.chart->status(), int(StatusDone));
}

// Reads the PDF's raw bytes to check the page size, its orientation and the creator text, without
// needing a PDF reader.
void TstChartFile::pdfPage()
{
    ChartFixture f(xy());
    f.plot(ChartVerticalBar, 0, {1});
    f.chart->setWriteToFile(true);
    f.edit([&](ChartSettings &s) {
        s.imageType = ChartImagePdf;
        s.pdfPageSize = PdfA4;
        s.pdfOrientation = PdfLandscape;
        // The resolution must not change the page: the page box checked below is measured in
        // points, whatever the dots per inch.
        s.pdfResolution = 150;
    });
    const QString path = f.filePath("chart.pdf");
    f.chart->setPath(path);
    f.run();
    QCOMPARE(f.chart->status(), int(StatusDone));
    const QByteArray pdf = bytesOf(path);
    QVERIFY(pdf.startsWith("%PDF"));
    // The pattern needs the page box to stand in the file as plain text, starting at 0 0, with
    // width and height as the two captured numbers.
    const QRegularExpression mediaBox(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    // Latin-1 turns each byte into one character, so the binary streams in the PDF cannot upset
    // the conversion. The size is passed because the data may contain zero bytes.
    const QRegularExpressionMatch box =
        mediaBox.match(QString::fromLatin1(pdf.constData(), pdf.size()));
    QVERIFY(box.hasMatch());
    // A4 is 210 x 297 mm and a point is 1/72 inch: 297 / 25.4 * 72 = 841.9, rounded to 842, and
    // 210 / 25.4 * 72 = 595.3, rounded to 595. Landscape puts the long side first.
    QCOMPARE(qRound(box.captured(1).toDouble()), 842);
    QCOMPARE(qRound(box.captured(2).toDouble()), 595);
    // The creator is written as UTF-16 text.
    const QString creator = QStringLiteral("Quarrow %1").arg(versionText());
    // Big-endian UTF-16: the byte order mark FE FF, then the high byte of each character before
    // the low one. 'Q' is U+0051 and becomes 00 51.
    QByteArray utf16("\xFE\xFF", 2);
    for (QChar c : creator)
        utf16 += char(c.unicode() >> 8) + QByteArray(1, char(c.unicode() & 0xFF));
    // The creator is accepted in three forms: plain Latin-1, the UTF-16 bytes as upper-case hex
    // digits (FEFF0051...), or those bytes themselves.
    QVERIFY(pdf.contains(creator.toLatin1()) || pdf.contains(utf16.toHex().toUpper()) ||
            pdf.contains(utf16));
}

// Both sources reach the chart through one shared step. The batch name is built from the aliases a
// and b found behind that step, and the step's own alias does not appear in it.
void TstChartFile::batchFilePath()
{
    SceneFixture fixture;
    auto *a = fixture.add(new StubItem("a", true));
    auto *b = fixture.add(new StubItem("b", true));
    auto *step = fixture.add(new StubItem("step", false));
    auto *chart = fixture.add(new ChartNode);
    fixture.link(a, step);
    fixture.link(b, step);
    fixture.link(step, chart);
    chart->setPath(QStringLiteral("/out/x.pdf"));
    // With true, a variable for each source goes in front of the extension, so rows with different
    // inputs get different files. With false the path comes back as it was set.
    QCOMPARE(chart->batchFilePath(true), QStringLiteral("/out/x_{a}_{b}.pdf"));
    QCOMPARE(chart->batchFilePath(false), QStringLiteral("/out/x.pdf"));
    chart->setPath(QStringLiteral("/out/{date}.pdf"));
    // A path that already holds a variable is left alone, even with true.
    QCOMPARE(chart->batchFilePath(true), QStringLiteral("/out/{date}.pdf"));
    chart->setPath(QStringLiteral("/out/x.pdf"));
    // Two more sources make four. With that many the path is not extended, although two sources
    // did extend it.
    for (const char *alias : {"c", "d"})
        fixture.link(fixture.add(new StubItem(alias, true)), step);
    QCOMPARE(chart->batchFilePath(true), QStringLiteral("/out/x.pdf"));
}

// Lists the output files of two charts, with the writing switch and the length limit changed
// between the calls.
void TstChartFile::fileListIncludesCharts()
{
    ChartFixture f(xy());
    auto *other = new ChartNode;
    f.scene()->addItem(other);
    other->setPath(QStringLiteral("/b/second.png"));
    f.chart->setPath(QStringLiteral("/a/first.pdf"));
    f.chart->setWriteToFile(true);
    // Only charts that write a file are listed.
    QCOMPARE(DocumentController::outputFilesList(f.scene(), 20),
             QStringList{"/a/first.pdf (Overwrite)"});
    // The second chart had its path from the start; switching writing on is what brings it into
    // the list.
    other->setWriteToFile(true);
    // The second argument limits the entries: with two files and a limit of 1, one is shown and
    // the remaining one is counted in a closing line.
    QCOMPARE(DocumentController::outputFilesList(f.scene(), 1),
             (QStringList{"/a/first.pdf (Overwrite)", "...+1 more"}));
}

// Two charts hang on the same input and write the same path. Both must succeed, and the collision
// must show in the counts.
void TstChartFile::twoChartsWritingOneFileAreCounted()
{
    ChartFixture f(xy());
    auto *second = new ChartNode;
    f.scene()->addItem(second);
    f.scene()->addItem(new Connection(f.input, second));
    const QString path = f.filePath("same.png");
    // Both charts get the same columns, switch and path, so each of them has something to plot and
    // a reason to write.
    for (ChartNode *chart : {f.chart, second}) {
        editSettings(chart, [&](ChartSettings &s) {
            s.chartType = ChartScatter;
            s.xColumn = f.ref(0);
            s.yColumns = f.refs({1});
        });
        chart->setWriteToFile(true);
        chart->setPath(path);
    }
    f.scene()->run(RunEverything, true);
    QCOMPARE(second->writtenFilePath(), path);
    // The map has one entry per path with its number of writes, so a value above 1 marks a file
    // that was written more than once in the run.
    QCOMPARE(CommandLineRun::outputPathWriteCounts(f.scene()), (QMap<QString, int>{{path, 2}}));
}

// Turns a chart into a document and reads it into a second scene. The attribute list checks what
// is written, and the comparison of state values checks what is read back.
void TstChartFile::documentKeepsEverySetting()
{
    resetGraphGlobals();
    GraphScene scene;
    auto *c = new ChartNode(QStringLiteral("sales"));
    scene.addItem(c);
    c->setPos(40, 80);
    c->setComment(QStringLiteral("Q3"));
    editSettings(c, [&](ChartSettings &s) {
        // Values away from the defaults, such as 3 facets across where the default is 2, make a
        // key that is lost on the way show up as a difference after reading.
        s.chartType = ChartSmoothLine;
        s.xColumn = ColumnRef(3, 1);
        s.yColumns = {ColumnRef(3, 2), ColumnRef(3, 5)};
        s.xAs = ChartXNumeric;
        s.facetsAcross = 3;
        s.chartLayout = ChartFaceted;
    });
    c->setWriteToFile(true);
    c->setPath(QStringLiteral("/tmp/out/{in}.jpg"));
    editSettings(c, [&](ChartSettings &s) {
        s.imageType = ChartImageJpeg;
        s.imageSize.setWidth(1280);
        // 4096 is the upper end of the height range, and the line thickness of 0.5 below is the
        // lower end of its own; both must pass through reading without being repaired.
        s.imageSize.setHeight(4096);
        s.pdfPageSize = PdfTabloid;
        s.pdfOrientation = PdfLandscape;
        s.yAxisSameRangeAllFacets = true;
        s.theme = ChartThemeBrown;
        s.titleOption = ChartTitleCustom;
        s.customTitle = QStringLiteral("$(Y) & $(X) <%>");
        s.legendPosition = LegendTop;
        s.lineThickness = 0.5;
        s.opacity = 30;
        s.showLineDataPoints = true;
        s.pointSizeOption = ChartPointSizeCustom;
        s.customPointSize = 7.5;
        s.pdfResolution = 600;
        s.xAxis.showAxis = false;
        s.xAxis.titleOption = ChartTitleCustom;
        s.xAxis.customTitle = QStringLiteral("X is $(X)");
        s.xAxis.scale = AxisLogE;
        s.xAxis.minRangeOption = ChartRangeCustom;
        s.xAxis.minRangeCustomValue = 0.1;
        // A tiny value tests how numbers are turned into text: with six fixed decimals -1e-7 would
        // come back as zero.
        s.xAxis.maxRangeCustomValue = -1e-7;
        s.xAxis.niceValues = false;
        s.xAxis.labelAngle = 315;
        s.xAxis.labelFormat = LabelUpperE;
        s.xAxis.labelPrecision = 10;
        s.xAxis.labelDateFormat = QStringLiteral("d MMM");
        s.yAxis.showGrid = false;
        s.yAxis.titleOption = ChartTitleAutomatic;
        s.yAxis.customTitle = QStringLiteral("Y: $(Y)");
        s.yAxis.scale = AxisLog2;
        s.yAxis.maxRangeOption = ChartRangeCustom;
        // Nine significant digits: written with six, this would come back as 123457.
        s.yAxis.maxRangeCustomValue = 123456.789;
        s.yAxis.showLabels = false;
        s.yAxis.labelAngle = 45;
        s.yAxis.labelFormat = LabelG;
        s.yAxis.labelPrecision = 1;
    });

    QDomDocument document;
    QDomElement root;
    sceneToDom(&scene, false, QString(), QString(), true, document, root);
    const QDomElement e = root.firstChildElement("charts").firstChildElement("chart");
    namespace K = DocumentKeys;
    // The names are listed because the comparison after reading cannot notice a missing key whose
    // setting is at its default. The X axis grid is such a case: it is not changed above, so it
    // would read back the same without its key. A new setting needs its key here.
    const QLatin1String keys[] = {K::ChartType,
                                  K::ChartXColumn,
                                  K::ChartXAs,
                                  K::ChartYColumns,
                                  K::ChartLayout,
                                  K::ChartFacetsAcross,
                                  K::WriteFile,
                                  K::Path,
                                  K::ChartImageType,
                                  K::ChartImageWidth,
                                  K::ChartImageHeight,
                                  K::ChartPdfSize,
                                  K::ChartPdfOrientation,
                                  K::ChartShowXAxis,
                                  K::ChartShowXAxisGrid,
                                  K::ChartXAxisTitleOption,
                                  K::ChartXAxisCustomTitle,
                                  K::ChartXAxisScale,
                                  K::ChartXAxisMinRangeOption,
                                  K::ChartXAxisMinRangeCustomValue,
                                  K::ChartXAxisNiceValues,
                                  K::ChartXAxisMaxRangeOption,
                                  K::ChartXAxisMaxRangeCustomValue,
                                  K::ChartXAxisShowLabels,
                                  K::ChartXAxisLabelAngle,
                                  K::ChartXAxisLabelFormat,
                                  K::ChartXAxisLabelPrecision,
                                  K::ChartXAxisLabelDateFormat,
                                  K::ChartShowYAxis,
                                  K::ChartShowYAxisGrid,
                                  K::ChartYAxisTitleOption,
                                  K::ChartYAxisCustomTitle,
                                  K::ChartYAxisScale,
                                  K::ChartYAxisMinRangeOption,
                                  K::ChartYAxisMinRangeCustomValue,
                                  K::ChartYAxisMaxRangeOption,
                                  K::ChartYAxisMaxRangeCustomValue,
                                  K::ChartYAxisSameRangeAllFacets,
                                  K::ChartYAxisNiceValues,
                                  K::ChartYAxisShowLabels,
                                  K::ChartYAxisLabelAngle,
                                  K::ChartYAxisLabelFormat,
                                  K::ChartYAxisLabelPrecision,
                                  K::ChartTheme,
                                  K::ChartTitleOption,
                                  K::ChartCustomTitle,
                                  K::ChartLegendPosition,
                                  K::ChartLineThickness,
                                  K::ChartOpacity,
                                  K::ChartShowLineDataPoints,
                                  K::ChartPointSizeOption,
                                  K::ChartCustomPointsSize,
                                  K::ChartPdfResolution,
                                  K::Id,
                                  K::Comment,
                                  K::Alias,
                                  K::PosV12};
    // The key is also the failure message, so a failing check names the missing attribute.
    for (QLatin1String key : keys)
        QVERIFY2(e.hasAttribute(QString(key)), key.data());
    // The capital L is part of the stored name. Spelling it in lower case would no longer match
    // documents that have it.
    QVERIFY(e.hasAttribute(QStringLiteral("chart_show_Line_data_points")));
    // The date format belongs to the X axis alone, so no such key is written for Y.
    QVERIFY(!e.hasAttribute(QStringLiteral("chart_y_axis_label_date_format")));
    // A column reference is stored as its source id and column number joined by an asterisk:
    // source 3, column 1 gives 3*1.
    QCOMPARE(e.attribute(QString(K::ChartXColumn)), QStringLiteral("3*1"));

    GraphScene copy;
    DocumentReadResult result;
    domToScene(document, QString(), &copy, result);
    // No messages means that the reader accepted the values without repairing any of them.
    QCOMPARE(result.messages, QString());
    const QList<Node *> charts = copy.nodesOfType(ChartItemType, false);
    QCOMPARE(charts.size(), 1);
    auto *read = qobject_cast<ChartNode *>(charts.first());
    // One comparison covers all the state values. Position is compared separately, and the custom
    // title must still hold its variables unexpanded.
    QCOMPARE(read->stateValues(), c->stateValues());
    QCOMPARE(read->pos(), QPointF(40, 80));
    QCOMPARE(read->customTitle(), QStringLiteral("$(Y) & $(X) <%>"));
}

// Chart 4 carries ten values outside their ranges and chart 5 carries nothing but its id, so
// repair and defaults are tested in the same document.
void TstChartFile::readerRepairsOutOfRangeValues()
{
    const QByteArray text =
        "<!DOCTYPE Quarrow><root><meta><version value=\"86\"/></meta><inputs/><transforms/>"
        "<outputs/><charts><chart id=\"4\" chart_type=\"42\" chart_facets_across=\"0\" "
        "chart_image_width=\"0\" chart_image_height=\"100000\" chart_pdf_resolution=\"0\" "
        "chart_opacity=\"0\" chart_line_thickness=\"0\" chart_x_axis_label_precision=\"-3\" "
        "chart_theme=\"99\" chart_layout=\"7\" pos_v12=\"5&#31;6\"/>"
        "<chart id=\"5\"/></charts><notes/><connections/></root>";
    QDomDocument document;
    QVERIFY(document.setContent(text));
    resetGraphGlobals();
    GraphScene scene;
    DocumentReadResult result;
    domToScene(document, QString(), &scene, result);
    QCOMPARE(scene.nodesOfType(ChartItemType, false).size(), 2);
    auto *c = qobject_cast<ChartNode *>(scene.nodeById(4));
    QVERIFY(c);
    // Choices without an entry for the number fall back to 0, as the type 42, the theme 99 and the
    // layout 7 do. Quantities move to the nearest end of their range: width 0 becomes 512 and
    // height 100000 becomes 4096.
    QCOMPARE(c->chartType(), 0);
    QCOMPARE(c->settings().facetsAcross, 1);
    QCOMPARE(c->settings().imageSize, QSize(512, 4096));
    QCOMPARE(c->settings().pdfResolution, 50);
    QCOMPARE(c->settings().opacity, 10);
    QCOMPARE(c->settings().lineThickness, 0.5);
    QCOMPARE(c->settings().xAxis.labelPrecision, 1);
    QCOMPARE(c->settings().theme, 0);
    QCOMPARE(c->settings().chartLayout, 0);
    // The position is two numbers with character 31 between them, here 5 and 6.
    QCOMPARE(c->pos(), QPointF(5, 6));
    const QStringList lines = result.messages.split('\n');
    // One line for each of chart 4's ten repaired values. The keys missing from chart 5 add none.
    QCOMPARE(lines.size(), 10);
    QVERIFY(lines.contains("Chart (Id=4): \"chart_facets_across\" value 0 is outside its range; "
                           "1 is used instead."));
    // Repairing a value is reported, but does not count as losing results.
    QVERIFY(!result.resultsLost);

    // A chart with every key missing takes the defaults.
    auto *bare = qobject_cast<ChartNode *>(scene.nodeById(5));
    QVERIFY(bare);
    // Comparing with a new item keeps this check right when a default changes.
    ChartNode fresh;
    QCOMPARE(bare->settings().xAxis, fresh.settings().xAxis);
    QCOMPARE(bare->settings().yAxis, fresh.settings().yAxis);
    QCOMPARE(bare->customTitle(), fresh.customTitle());
    QCOMPARE(bare->settings().imageSize, fresh.settings().imageSize);
    QCOMPARE(bare->settings().pdfPageSize, fresh.settings().pdfPageSize);
}

void TstChartFile::documentTextUnchanged()
{
    // Charts with every setting changed, with the defaults, and a PDF donut, as an earlier
    // release of the program saved them: read and written again, the records are the same
    // bytes.
    const QString path = QStringLiteral(QUARROW_FIXTURES "/document/charts.transform");
    // Cuts the text from the opening tag up to, but without, the closing one, so differences
    // elsewhere in the document do not matter. A missing tag gives an empty array.
    const auto chartsSection = [](const QByteArray &text) {
        const int from = text.indexOf("<charts>");
        const int to = text.indexOf("</charts>");
        return from >= 0 && to > from ? text.mid(from, to - from) : QByteArray();
    };
    const QByteArray stored = chartsSection(bytesOf(path));
    // Guards the final comparison: two empty sections would be equal too. The space after the name
    // keeps the enclosing charts tag out of the count.
    QVERIFY(stored.count("<chart ") == 3);

    resetGraphGlobals();
    // QDom keeps attributes in a hash, so their order in the text depends on the hash seed. A
    // fixed seed makes the order repeatable, which a comparison of bytes needs; it has to be set
    // before the document is loaded.
    qSetGlobalQHashSeed(0);
    GraphScene scene;
    BatchSettings batch;
    DocumentReadResult result;
    QString error;
    QVERIFY2(loadDocument(path, &scene, batch, result, error), qPrintable(error));
    // A message would mean that a value was repaired, and the text could then not be the same.
    QCOMPARE(result.messages, QString());
    const QString text = documentText(&scene, path, QString(), false, batch);
    QCOMPARE(chartsSection(text.toUtf8()), stored);
}

// Creates the application object that the charts' widgets need before the tests run. The include
// after it brings in the generated code for the class, which is declared in this source file and
// not in a header.
QTEST_MAIN(TstChartFile)
#include "tst_chartfile.moc"
