// Outputs set up through their panels, saved, run by the program on the command line and
// saved again: the options the panels set reach the written files and survive the document.

#include "panes/itempane.h"
#include "panes/outputitemwidget.h"

#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "document/batchsettings.h"
#include "document/documentfile.h"
#include "graph/graphscene.h"
#include "graph/runstate.h"
#include "input/inputnode.h"
#include "output/outputnode.h"
#include "widgets/columnchoiceswidgets.h"
#include "widgets/excelcolumnformatswidget.h"
#include "widgets/highlightemptylineedit.h"
#include "widgets/jsoncolumntypeswidget.h"
#include "widgets/writemodewidget.h"

#include "support/autorunhooks.h"
#include "support/quarrowprocess.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "support/testfiles.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace
{

// The document's bytes without its save stamp (program and time of the save).
QByteArray documentWithoutStamp(const QString &path)
{
    // The whole file is decoded as UTF-8, cut and encoded again, so two saves can be compared byte
    // for byte.
    QString text = QString::fromUtf8(fileBytes(path));
    // The pattern stops at the first closing quote, so one stamp element goes and nothing after it
    // is swallowed. Whatever else changes between two saves still shows up as a difference.
    text.remove(QRegularExpression(QStringLiteral("<last_saved_by value=\"[^\"]*\"/>")));
    return text.toUtf8();
}

// Answers the per-column dialog that opens next: row `row` gets `value`, then Ok.
void setInNextColumnDialog(int row, int value)
{
    // A zero timer fires as soon as an event loop runs, which here is the loop of the modal dialog
    // itself. The function must therefore be called before the action that opens the dialog, since
    // that action does not return until the dialog closes.
    QTimer::singleShot(0, [row, value] {
        auto *dialog = qobject_cast<ColumnChoicesDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Rows stand for the input's columns and count from 0, so row 1 is "code" and row 2 is
        // "value".
        dialog->findChild<ColumnChoicesTableWidget *>()->setRowValue(row, value);
        dialog->accept();
    });
}

} // namespace

// One test carries the whole chain, because each stage needs the files of the one before: panels
// change the options, the document is saved, a child process runs it, and the document is loaded
// and saved once more.
class TstOutputPanelRun : public QObject
{
    Q_OBJECT

private slots:
    void panelsSaveRunAndSaveAgain();
};

void TstOutputPanelRun::panelsSaveRunAndSaveAgain()
{
    ScratchSettings settings;
    settings.settings().setCachedValue(QStringLiteral("tip_auto_output"), true);
    AutoRunHooks hooks(false);
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("out.xlsx");
    const QString json = dir.filePath("out.json");
    const QString xml = dir.filePath("out.xml");
    const QString document = dir.filePath("outputs.transform");
    {
        // The inner scope ends the first scene before the document is run and loaded, so nothing
        // later can read options from the old nodes.
        SceneFixture scene;
        auto *input =
            scene.add(new InputNode(FormatDelimited, QStringLiteral("name,code,value\napple,007,1\n"
                                                                    "pear,010,2\n")),
                      0, 0);
        auto *excel = scene.add(
            new OutputNode(FormatExcelXlsx, xlsx, QStringLiteral("Data"), QStringLiteral("x")), 240,
            0);
        auto *jsonOut =
            scene.add(new OutputNode(FormatJson, json, QString(), QStringLiteral("j")), 240, 100);
        auto *xmlOut =
            scene.add(new OutputNode(FormatXml, xml, QString(), QStringLiteral("m")), 240, 200);
        // The option starts at 0 so that the 1 checked further down can only come from the panel's
        // scope combo.
        OutputOptions options = excel->options();
        options.excel.overwriteSheet = 0;
        excel->setOptions(options);
        for (OutputNode *output : {excel, jsonOut, xmlOut})
            scene.link(input, output);
        scene.runAll();
        // Declared after the scene, the pane is destroyed before it and so never outlives the
        // nodes it shows.
        ItemPane pane;
        pane.resize(800, 900);

        // Excel: "code" as Text through the manual formats dialog, overwriting only the sheet.
        pane.setSelectedItems({excel});
        auto *panel = qobject_cast<OutputItemWidget *>(pane.itemWidget());
        QVERIFY(panel);
        // This has to be queued first: choosing the manual entry on the next line opens the dialog
        // and blocks until it is accepted.
        setInNextColumnDialog(1, ExcelText);
        panel->excelFormatsEdit()->comboBox()->setCurrentIndex(ExcelFormatsManual);
        QVERIFY(!panel->writeModeEdit()->scopeCombo()->isHidden());
        panel->writeModeEdit()->scopeCombo()->setCurrentIndex(1);
        // Only row 1 was answered, so the middle one of the three columns is Text and its
        // neighbours stay automatic.
        QCOMPARE(excel->excelColumnFormats(),
                 (QList<ExcelFormat>{ExcelAutomatic, ExcelText, ExcelAutomatic}));
        QCOMPARE(excel->options().excel.overwriteSheet, 1);

        // JSON: "value" as a string.
        pane.setSelectedItems({jsonOut});
        // The panel is fetched again after every change of selection; the pointer from the
        // previous selection is not used any more.
        panel = qobject_cast<OutputItemWidget *>(pane.itemWidget());
        setInNextColumnDialog(2, JsonString);
        panel->jsonTypesEdit()->comboBox()->setCurrentIndex(JsonTypesManual);
        QCOMPARE(jsonOut->jsonColumnTypes(),
                 (QList<JsonType>{JsonAutomatic, JsonAutomatic, JsonString}));

        // XML: root and row names typed.
        pane.setSelectedItems({xmlOut});
        panel = qobject_cast<OutputItemWidget *>(pane.itemWidget());
        // Selecting the old name first makes the typed keys replace it instead of being added to
        // it.
        panel->rootNameEdit()->selectAll();
        QTest::keyClicks(panel->rootNameEdit(), QStringLiteral("fruits"));
        panel->rowNameEdit()->selectAll();
        QTest::keyClicks(panel->rowNameEdit(), QStringLiteral("fruit"));
        QCOMPARE(xmlOut->options().xml.rootName, QStringLiteral("fruits"));
        pane.setSelectedItems({});

        QString error;
        QVERIFY2(saveDocument(nullptr, scene.scene(), document, QString(), false, BatchSettings(),
                              error),
                 qPrintable(error));
    }
    // With the files gone, whatever is found at these paths below was written by the command-line
    // run.
    for (const QString &file : {xlsx, json, xml})
        QFile::remove(file);

    QuarrowRunOptions options;
    options.workingDirectory = dir.path();
    options.home = dir.path();
    options.configHome = dir.filePath("config");
    const QuarrowRunResult result = runQuarrow({QStringLiteral("-cli"), document}, options);
    QVERIFY2(result.exitCode == 0, qPrintable(result.lines().join('\n')));
    // An xlsx file is a ZIP archive, which begins with the letters PK.
    QVERIFY(fileBytes(xlsx).startsWith("PK"));
    const QByteArray jsonText = fileBytes(json);
    // The quotes around 1 are the evidence that the string type reached the run. Both spacings
    // after the colon are accepted, as the layout is not what is tested.
    QVERIFY2(jsonText.contains("\"value\": \"1\"") || jsonText.contains("\"value\":\"1\""),
             jsonText.constData());
    const QByteArray xmlText = fileBytes(xml);
    QVERIFY2(xmlText.contains("<fruits>") && xmlText.contains("<fruit>"), xmlText.constData());

    // Loaded and saved again without edits: the same bytes but for the save stamp.
    const QByteArray saved = documentWithoutStamp(document);
    resetGraphGlobals();
    GraphScene scene;
    QString notes, error, messages, locale;
    BatchSettings batch;
    bool autoRunOn = false, newer = false, moved = false;
    QVERIFY2(loadDocument(document, &scene, notes, batch, autoRunOn, error, messages, newer, locale,
                          moved),
             qPrintable(error));
    // Notes, batch settings and the auto-run flag go back exactly as the load returned them, so
    // the comparison covers them as well as the nodes.
    QVERIFY2(saveDocument(nullptr, &scene, document, notes, autoRunOn, batch, error),
             qPrintable(error));
    QCOMPARE(documentWithoutStamp(document), saved);
}

QTEST_MAIN(TstOutputPanelRun)
#include "tst_outputpanelrun.moc"
