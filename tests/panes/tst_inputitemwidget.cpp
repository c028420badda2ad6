// The input panel: rows per file type and medium, option changes with their undo steps and
// remembered defaults, new paths and their questions, the clipboard import, the run button
// and the manual widths step.

#include "panes/inputitemwidget.h"
#include "panes/itempane.h"

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "graph/graphscene.h"
#include "input/inputnode.h"
#include "widgets/browsefilewidget.h"
#include "widgets/browsefolderwidget.h"
#include "widgets/delayededitlineedit.h"
#include "widgets/delimwidget.h"
#include "widgets/fixedwidthautomanualwidget.h"
#include "widgets/fixedwidthmanualdialog.h"
#include "widgets/highlightemptylineedit.h"
#include "widgets/metainfowidget.h"
#include "widgets/schemadialog.h"
#include "widgets/schemawidget.h"
#include "widgets/tablewidget.h"

#include "support/autorunhooks.h"
#include "support/dialoganswer.h"
#include "support/recordingundohooks.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testfiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace
{

// Answers the next modal message box with `button`, recording its text.
void answerNextMessageBox(QString *text, QMessageBox::StandardButton button)
{
    // The zero timer fires only when an event loop runs, so this must be armed before the call
    // that opens the box: a modal box blocks its caller, and its own loop then delivers the shot.
    // If no message box is active when the shot fires, nothing is written and the caller's string
    // stays as it was.
    QTimer::singleShot(0, [text, button] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // The text is optional; pass null when only the answer matters. A string passed here
            // must outlive the shot, since the lambda keeps just the pointer.
            if (text)
                *text = box->text();
            // Clicking the button makes the box report it as the answer.
            if (QAbstractButton *answer = box->button(button))
                answer->click();
            else
                box->done(button);
        }
    });
}

// Runs `act` on the next modal dialog of class T once it is shown.
template <class T> void actOnNextDialog(const std::function<void(T *)> &act)
{
    // `act` is captured by value because the caller's function object is usually a temporary that
    // is gone before the timer fires. One shot serves one dialog: a modal widget of another class
    // uses it up without being touched.
    QTimer::singleShot(0, [act] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget()))
            act(dialog);
    });
}

} // namespace

// An input item (a CSV file in a scratch folder, or pasted text, or a folder) feeding a stub
// step, shown in a pane.
struct InputFixture {
    // QVERIFY returns from the function it stands in, so a failed write ends only this
    // constructor. `input`, `step` and `panel` then stay null and the test body still goes on.
    explicit InputFixture(ScratchSettings &scratch, int medium = MediumFile,
                          int type = FormatDelimited)
    {
        // The file is written for every medium. A file input reads it by path, a folder input
        // finds it through the "*.csv" pattern in the scratch folder, and a clipboard input
        // ignores it in favour of its own shorter text.
        csvPath = scratch.filePath(QStringLiteral("data.csv"));
        QVERIFY(writeFileBytes(csvPath, "a,b\n1,2\n3,4\n"));
        if (medium == MediumFile) {
            input = new InputNode(type, csvPath, QString(), QString());
        } else if (medium == MediumClipboard) {
            input = new InputNode(type, QStringLiteral("a,b\n1,2\n"));
        } else {
            input = new InputNode(
                type, FolderSpec(scratch.path(), QStringLiteral("*.csv"), QString(), false),
                QString());
        }
        scene.add(input, 0, 0);
        step = scene.add(new StubItem(QStringLiteral("step"), false), 240, 0);
        scene.link(input, step);
        pane.resize(700, 900);
        // The panel is whatever widget the pane builds for the selected item, so the item has to
        // be in the scene and linked before this. The cast gives null if the pane shows another
        // kind of widget.
        pane.setSelectedItems({input});
        panel = qobject_cast<InputItemWidget *>(pane.itemWidget());
    }

    // Members are destroyed in reverse order, so the pane and its panel go before the scene whose
    // item they show. Keep `scene` declared above `pane`.
    SceneFixture scene;
    QString csvPath;
    InputNode *input = nullptr;
    StubItem *step = nullptr;
    ItemPane pane;
    InputItemWidget *panel = nullptr;
};

// Qt Test calls the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. init() and cleanup() run around each row, not
// just around each function, so a row never sees the settings of the row before it. Most tests
// make the auto-run hooks first and the fixture second, change one editor, then compare the node,
// the undo record and the step's status or work count.
class TstInputItemWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowsPerTypeAndMedium_data();
    void rowsPerTypeAndMedium();
    void typeSwitchKeepsFormOrder();
    void buttonsPerMedium_data();
    void buttonsPerMedium();
    void storedValuesOutsideLists();
    void undoStepNames_data();
    void undoStepNames();
    void rememberedDefaults_data();
    void rememberedDefaults();
    void nextInputStartsWithRememberedDelimiter();
    void quickChangesGiveOneRun();
    void autoRunOffOnlyMarks();
    void newPathAsksFileType_data();
    void newPathAsksFileType();
    void missingPathStoredWithoutQuestion();
    void runButtonChecksTypedPath();
    void runButtonTakesTypedPath();
    void clipboardImport();
    void emptyClipboardChangesNothing();
    void manualWidthsStep_data();
    void manualWidthsStep();
    void manualModeDialogAnswered_data();
    void manualModeDialogAnswered();
    void itemDeletedDuringPulse();
    void longOrWideChangeEndsTip();
    void autoRunTips();
    void sameFolderChangesNothing();

private:
    // Lives from init() to cleanup(). Fixtures are locals of the test functions and so are gone
    // before it is reset.
    std::unique_ptr<ScratchSettings> m_settings;
};

void TstInputItemWidget::init()
{
    // Assigning would build the new settings before deleting old ones, but cleanup() has already
    // emptied the pointer, so two scratch settings never exist side by side.
    m_settings = std::make_unique<ScratchSettings>();
    // No balloon tips in the way of the tests.
    m_settings->settings().setCachedValue(QStringLiteral("tip_long_or_wide"), true);
    // Kept small so that a run started by a change comes soon. quickChangesGiveOneRun() raises it
    // for a moment and then returns to this same value.
    m_settings->settings().setProcessingDelay(0.05);
}

// Runs after a failed test too. The clipboard belongs to the whole application and not to the
// scratch settings, so it needs clearing by hand or the text of clipboardImport() would reach
// later tests.
void TstInputItemWidget::cleanup()
{
    QApplication::clipboard()->clear();
    m_settings.reset();
}

void TstInputItemWidget::rowsPerTypeAndMedium_data()
{
    // The values are cast to int in each row because Qt Test checks that the type streamed in is
    // exactly the column's type; a bare enumerator would not match.
    QTest::addColumn<int>("medium");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("rows");
    // The tail shared by the file rows that need nothing in between. The xlsx, json and xml rows
    // spell their lists out, since "Ignore hidden:" or "Format:" falls inside this run of labels.
    const QStringList fileEnd{
        "Use schema:", "Whitespace:", "Ignore empty:", "watch file", "Meta info:", "Alias:"};
    const QString header = QStringLiteral("has header");
    QTest::newRow("file, delimited")
        << int(MediumFile) << int(FormatDelimited)
        << QStringList{"File:", "Type:", "Delimiter:", "Quoting:", "Encoding:", "Ignore:", header} +
               fileEnd;
    // A workbook has no delimiter, quoting or encoding rows, and it is the one type here that
    // shows "Ignore hidden:".
    QTest::newRow("file, xlsx") << int(MediumFile) << int(FormatExcelXlsx)
                                << QStringList{"File:",         "Type:",          "Ignore:",
                                               header,          "Use schema:",    "Whitespace:",
                                               "Ignore empty:", "Ignore hidden:", "watch file",
                                               "Meta info:",    "Alias:"};
    QTest::newRow("file, fixed width")
        << int(MediumFile) << int(FormatFixedWidth)
        << QStringList{"File:", "Type:", "Columns:", "Encoding:", "Ignore:", header} + fileEnd;
    // JSON drops "Encoding:", "Ignore:" and the header box; XML below differs from it only by
    // keeping "Encoding:".
    QTest::newRow("file, json") << int(MediumFile) << int(FormatJson)
                                << QStringList{"File:",      "Type:",       "Use schema:",
                                               "Format:",    "Whitespace:", "Ignore empty:",
                                               "watch file", "Meta info:",  "Alias:"};
    QTest::newRow("file, xml") << int(MediumFile) << int(FormatXml)
                               << QStringList{
                                      "File:",      "Type:",       "Encoding:",     "Use schema:",
                                      "Format:",    "Whitespace:", "Ignore empty:", "watch file",
                                      "Meta info:", "Alias:"};
    QTest::newRow("file, vcard") << int(MediumFile) << int(FormatVCard)
                                 << QStringList{"File:", "Type:", "Encoding:", "Ignore:"} + fileEnd;
    QTest::newRow("file, plain text")
        << int(MediumFile) << int(FormatPlainText)
        << QStringList{"File:", "Type:", "Encoding:", "Ignore:", header} + fileEnd;
    // Pasted text has no path, encoding, watch or alias row, so the list starts with "Type:" and
    // ends with "Meta info:".
    QTest::newRow("clipboard, delimited")
        << int(MediumClipboard) << int(FormatDelimited)
        << QStringList{"Type:",       "Delimiter:",  "Quoting:",      "Ignore:",   header,
                       "Use schema:", "Whitespace:", "Ignore empty:", "Meta info:"};
    // The same as the delimited file except that "Folder:" replaces "File:" and there is no "watch
    // file" row.
    QTest::newRow("folder, delimited")
        << int(MediumFolder) << int(FormatDelimited)
        << QStringList{
               "Folder:", "Type:",       "Delimiter:",  "Quoting:",      "Encoding:",  "Ignore:",
               header,    "Use schema:", "Whitespace:", "Ignore empty:", "Meta info:", "Alias:"};
}

void TstInputItemWidget::rowsPerTypeAndMedium()
{
    QFETCH(int, medium);
    QFETCH(int, type);
    QFETCH(QStringList, rows);
    AutoRunHooks hooks(false);
    InputFixture f(*m_settings, medium, type);
    QVERIFY(f.panel);
    // Compares whole lists, so a row in the wrong place fails just as a missing or extra one does.
    QCOMPARE(f.panel->shownRowLabels(), rows);
    QCOMPARE(f.panel->fileTypeBox()->currentData().toInt(), type);
}

// Goes from delimited to JSON and back. Rows hidden by the first switch have to return to their
// old places, which a form that appended them at the end would not manage.
void TstInputItemWidget::typeSwitchKeepsFormOrder()
{
    AutoRunHooks hooks(false);
    InputFixture f(*m_settings);
    const QStringList before = f.panel->shownRowLabels();
    // The entry is looked up by its stored type and not by position, so the test does not depend
    // on the order of the list.
    f.panel->fileTypeBox()->setCurrentIndex(f.panel->fileTypeBox()->findData(int(FormatJson)));
    QCOMPARE(f.input->fileType(), int(FormatJson));
    const QStringList json = f.panel->shownRowLabels();
    // The label is passed as the failure message, because the bare condition would not say which
    // row was still there.
    for (const char *gone : {"Delimiter:", "Quoting:", "Encoding:", "Ignore:", "has header"})
        QVERIFY2(!json.contains(QLatin1String(gone)), gone);
    QVERIFY(json.contains(QStringLiteral("Format:")));
    f.panel->fileTypeBox()->setCurrentIndex(f.panel->fileTypeBox()->findData(int(FormatDelimited)));
    QCOMPARE(f.panel->shownRowLabels(), before);
}

void TstInputItemWidget::buttonsPerMedium_data()
{
    QTest::addColumn<int>("medium");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("import");
    // The number of entries in the type box: the clipboard offers two fewer than a file or a
    // folder.
    QTest::addColumn<int>("typeCount");
    QTest::newRow("file") << int(MediumFile) << true << true << false << 8;
    QTest::newRow("folder") << int(MediumFolder) << false << true << false << 8;
    QTest::newRow("clipboard") << int(MediumClipboard) << false << false << true << 6;
}

void TstInputItemWidget::buttonsPerMedium()
{
    QFETCH(int, medium);
    QFETCH(bool, edit);
    QFETCH(bool, folder);
    QFETCH(bool, import);
    QFETCH(int, typeCount);
    AutoRunHooks hooks(false);
    InputFixture f(*m_settings, medium);
    // A control that does not belong to the medium is not created at all, so its accessor returns
    // null. This is about existence; autoRunTips() covers a button that exists but is hidden.
    QCOMPARE(f.panel->editInputButton() != nullptr, edit);
    QCOMPARE(f.panel->folderButton() != nullptr, folder);
    QCOMPARE(f.panel->importButton() != nullptr, import);
    QCOMPARE(f.panel->watchBox() != nullptr, medium == MediumFile);
    QCOMPARE(f.panel->aliasEditor() != nullptr, medium != MediumClipboard);
    QCOMPARE(f.panel->fileTypeBox()->count(), typeCount);
}

// Merely showing an item must not rewrite its options. The node is built with a quoting number and
// an encoding name that the boxes do not list; both boxes fall back to their first entry while the
// node keeps what it was given.
void TstInputItemWidget::storedValuesOutsideLists()
{
    AutoRunHooks hooks(false);
    ScratchSettings &scratch = *m_settings;
    SceneFixture scene;
    InputOptions options;
    options.quoting = 7;
    // Uses the long constructor because the fixture cannot set these options. x.csv is never
    // written, as the panel is only shown and nothing is run.
    InputNode *input = scene.add(new InputNode(
        MediumFile, -1, FormatDelimited, QString(), scratch.filePath("x.csv"), QString(), 0,
        QChar(), QStringLiteral("utf-8 (odd case)"), options, QString()));
    ItemPane pane;
    pane.setSelectedItems({input});
    auto *panel = qobject_cast<InputItemWidget *>(pane.itemWidget());
    QVERIFY(panel);
    QCOMPARE(panel->quotingBox()->currentIndex(), 0);
    QCOMPARE(panel->encodingBox()->currentIndex(), 0);
    // Shown as the fallbacks, stored unchanged until edited.
    QCOMPARE(input->quoting(), 7);
    QCOMPARE(input->encoding(), QStringLiteral("utf-8 (odd case)"));
}

// Every option change is one step of the history, named as the window's Undo action shows
// it; a step that the window would drop (nothing changed) fails the row.
void TstInputItemWidget::undoStepNames_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("steps");
    // One step with an empty name, which is not the same as no step: an empty list would mean that
    // nothing was kept in the history.
    const QStringList none{QString()};
    QTest::newRow("type") << "type" << QStringList{"'Type' change"};
    QTest::newRow("delimiter") << "delimiter" << none;
    QTest::newRow("ignore repeated") << "ignoreRepeated" << none;
    QTest::newRow("quoting") << "quoting" << QStringList{"'Quoting' change"};
    QTest::newRow("encoding") << "encoding" << QStringList{"'Encoding' change"};
    QTest::newRow("start rows") << "startRows" << QStringList{"'Ignore' change"};
    QTest::newRow("header") << "header" << QStringList{"'has header' change"};
    QTest::newRow("use schema") << "schema" << QStringList{"'Use schema' change"};
    // Two steps, since the action first turns the schema on and then edits it in a second dialog.
    QTest::newRow("schema dialog OK")
        << "schemaDialog" << QStringList{"'Use schema' change", "'Use schema' change"};
    QTest::newRow("long or wide") << "longOrWide" << QStringList{"'Format' change"};
    QTest::newRow("trim") << "trim" << none;
    QTest::newRow("simplify") << "simplify" << none;
    QTest::newRow("empty rows") << "emptyRows" << none;
    QTest::newRow("empty columns") << "emptyColumns" << none;
    QTest::newRow("hidden rows") << "hiddenRows" << none;
    QTest::newRow("hidden columns") << "hiddenColumns" << none;
    QTest::newRow("meta info") << "metaInfo" << QStringList{"'Meta info' change"};
    QTest::newRow("fixed widths") << "fixedWidths" << QStringList{"fixed widths"};
    QTest::newRow("watch") << "watch" << QStringList{"'watch file' change"};
    QTest::newRow("alias") << "alias" << QStringList{"'Alias' change"};
}

// Closes the next modal dialog: accepted when `accept`, else rejected.
static void closeNextDialog(bool accept)
{
    // Matches any QDialog, message boxes included. Arm it once per expected dialog and only after
    // the previous one has closed, otherwise both shots can be spent on the first dialog.
    QTimer::singleShot(0, [accept] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            accept ? dialog->accept() : dialog->reject();
    });
}

// Changes one editor of the panel as a user would.
static void act(InputItemWidget *panel, const QString &action)
{
    // setChecked() works on a disabled box, where click() would do nothing, and it emits toggled()
    // but not clicked().
    auto toggle = [](QCheckBox *box) { box->setChecked(!box->isChecked()); };
    if (action == QLatin1String("quoting")) {
        // setCurrentIndex() signals only when the index really changes, so each index chosen in
        // this function has to differ from the one the fixture starts with.
        panel->quotingBox()->setCurrentIndex(2);
    } else if (action == QLatin1String("type")) {
        panel->fileTypeBox()->setCurrentIndex(panel->fileTypeBox()->findData(int(FormatPlainText)));
    } else if (action == QLatin1String("trim")) {
        panel->trimBox()->click();
    } else if (action == QLatin1String("simplify")) {
        toggle(panel->simplifyBox());
    } else if (action == QLatin1String("emptyColumns")) {
        panel->emptyColumnsBox()->click();
    } else if (action == QLatin1String("emptyRows")) {
        panel->emptyRowsBox()->click();
    } else if (action == QLatin1String("hiddenRows")) {
        toggle(panel->hiddenRowsBox());
    } else if (action == QLatin1String("hiddenColumns")) {
        toggle(panel->hiddenColumnsBox());
    } else if (action == QLatin1String("ignoreRepeated")) {
        panel->ignoreRepeatedBox()->click();
    } else if (action == QLatin1String("header")) {
        panel->hasHeaderBox()->click();
    } else if (action == QLatin1String("startRows")) {
        panel->startRowsBox()->setValue(2);
    } else if (action == QLatin1String("delimiter")) {
        panel->delimiterEditor()->comboBox()->setCurrentIndex(
            panel->delimiterEditor()->comboBox()->findData(int(DelimiterSemicolon)));
    } else if (action == QLatin1String("watch")) {
        panel->watchBox()->click();
    } else if (action == QLatin1String("encoding")) {
        panel->encodingBox()->setCurrentIndex(1);
    } else if (action == QLatin1String("longOrWide")) {
        QComboBox *box = panel->longOrWideBox();
        // Picks whichever of the first two entries is not current, so the call is a change
        // whatever the default for the file type is.
        box->setCurrentIndex(box->currentIndex() == 0 ? 1 : 0);
    } else if (action == QLatin1String("metaInfo")) {
        // Armed before the index is set, because the dialog would open inside that call. It is
        // rejected, yet undoStepNames() still expects the 'Meta info' step: here the choice in the
        // combo counts by itself.
        closeNextDialog(false);
        panel->metaInfoEditor()->comboBox()->setCurrentIndex(1);
    } else if (action == QLatin1String("fixedWidths")) {
        closeNextDialog(true);
        panel->fixedWidthEditor()->comboBox()->setCurrentIndex(1);
    } else if (action == QLatin1String("alias")) {
        // The typed text is flushed at once because the callers check the result as soon as act()
        // returns and do not wait for the editor's delay.
        QTest::keyClicks(panel->aliasEditor(), QStringLiteral("in"));
        panel->aliasEditor()->flush();
    } else if (action == QLatin1String("schema") || action == QLatin1String("schemaDialog")) {
        // "Yes" opens the dialog at once; its OK takes the input's columns as the schema.
        closeNextDialog(true);
        panel->schemaEditor()->comboBox()->setCurrentIndex(1);
        if (action == QLatin1String("schemaDialog")) {
            // Armed only now that the first schema dialog has closed. The cell text is altered
            // because accepting an untouched schema would be a step without a change, and such
            // steps are dropped.
            actOnNextDialog<SchemaDialog>([](SchemaDialog *dialog) {
                dialog->tableWidget()->item(0, 0)->setText(QStringLiteral("renamed"));
                dialog->accept();
            });
            panel->schemaEditor()->editButton()->click();
        }
    }
}

void TstInputItemWidget::undoStepNames()
{
    QFETCH(QString, action);
    QFETCH(QStringList, steps);
    AutoRunHooks hooks(false);
    InputFixture f(*m_settings);
    // The input needs its data before the action, as the schema dialog fills itself from the
    // input's columns and cell (0, 0) must exist for the rename.
    f.scene.runAll();
    // Made after the run, so only steps caused by the action are recorded. Given the scene, it
    // lets the test look at `kept`, the steps that survive once those without a change are
    // dropped.
    RecordingUndoHooks undo(f.scene.scene());
    act(f.panel, action);
    QCOMPARE(undo.kept, steps);
}

void TstInputItemWidget::rememberedDefaults_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("keys");
    // The keys are listed in the order in which rememberedDefaults() asks for them, hence
    // "custom_delimiter" before "delimiter". One change of the delimiter editor stores both.
    QTest::newRow("delimiter") << "delimiter" << QStringList{"custom_delimiter", "delimiter"};
    QTest::newRow("quoting") << "quoting" << QStringList{"quoting"};
    QTest::newRow("encoding") << "encoding" << QStringList{"encoding"};
    QTest::newRow("trim") << "trim" << QStringList{"trim_whitespace"};
    QTest::newRow("empty rows") << "emptyRows" << QStringList{"ignore_empty_rows"};
    // An empty list means the change applies to this input alone. Ignoring empty rows is
    // remembered for later inputs, ignoring empty columns is not.
    QTest::newRow("empty columns") << "emptyColumns" << QStringList();
    QTest::newRow("header") << "header" << QStringList();
    QTest::newRow("start rows") << "startRows" << QStringList();
    QTest::newRow("type") << "type" << QStringList();
}

void TstInputItemWidget::rememberedDefaults()
{
    QFETCH(QString, action);
    QFETCH(QStringList, keys);
    AutoRunHooks hooks(false);
    InputFixture f(*m_settings);
    act(f.panel, action);
    QStringList stored;
    // Asks for every option and not just the expected ones, so a change that also stored some
    // other default would show up as an extra key.
    for (const char *option :
         {"custom_delimiter", "delimiter", "encoding", "ignore_empty_cols", "ignore_empty_rows",
          "ignore_hidden_excel_rows", "ignore_repeated_delim", "ignored_rows", "has_header",
          "long_or_wide", "meta_info_col_name", "meta_info_text", "quoting", "show_meta_info",
          "simplify_whitespace", "trim_whitespace", "file_type"}) {
        // Defaults are kept per medium, file type and extension; "csv" comes from the fixture's
        // data.csv.
        if (optionDefaults().hasInputDefault(MediumFile, FormatDelimited, QStringLiteral("csv"),
                                             QLatin1String(option)))
            stored << QLatin1String(option);
    }
    QCOMPARE(stored, keys);
}

// The inner block destroys the first input with its scene and panel, so the semicolon can reach
// the second node only through the stored defaults.
void TstInputItemWidget::nextInputStartsWithRememberedDelimiter()
{
    AutoRunHooks hooks(false);
    {
        InputFixture f(*m_settings);
        act(f.panel, QStringLiteral("delimiter"));
        QCOMPARE(f.input->delimiter(), int(DelimiterSemicolon));
    }
    // Another file name with the same extension, since defaults go by extension and not by path.
    // The node takes them only when applyDefaultOptions() is called.
    InputNode next(FormatDelimited, m_settings->filePath("other.csv"), QString(), QString());
    next.applyDefaultOptions();
    QCOMPARE(next.delimiter(), int(DelimiterSemicolon));
}

void TstInputItemWidget::quickChangesGiveOneRun()
{
    AutoRunHooks hooks(true);
    InputFixture f(*m_settings);
    f.scene.runAll();
    // The first run has already raised the step's count, so the later check is made against this
    // number and not against zero.
    const int before = f.step->workCount;
    QSignalSpy restarts(f.panel, &ItemWidget::restartTimer);
    // The changes come well within the delay however slowly the machine runs them; the last
    // restart then brings the run close.
    m_settings->settings().setProcessingDelay(60);
    act(f.panel, QStringLiteral("trim"));
    act(f.panel, QStringLiteral("emptyRows"));
    m_settings->settings().setProcessingDelay(0.05);
    act(f.panel, QStringLiteral("quoting"));
    // Each of the three changes restarts the timer; a restart replaces the pending run instead of
    // adding another.
    QCOMPARE(restarts.count(), 3);
    // Polls until the automatic run has finished. The 200 ms after it leave time for a second,
    // unwanted run to appear before the count is compared.
    QTRY_COMPARE_WITH_TIMEOUT(f.input->status(), int(StatusDone), 10000);
    QTest::qWait(200);
    QCOMPARE(f.step->workCount, before + 1);
}

// The counterpart of quickChangesGiveOneRun() with auto-run off: the input and the step after it
// are both marked to do, and the wait shows that no run follows.
void TstInputItemWidget::autoRunOffOnlyMarks()
{
    AutoRunHooks hooks(false);
    InputFixture f(*m_settings);
    f.scene.runAll();
    const int before = f.step->workCount;
    act(f.panel, QStringLiteral("trim"));
    act(f.panel, QStringLiteral("quoting"));
    QTest::qWait(200);
    QCOMPARE(f.input->status(), int(StatusToDo));
    QCOMPARE(f.step->status(), int(StatusToDo));
    QCOMPARE(f.step->workCount, before);
}

void TstInputItemWidget::newPathAsksFileType_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("type");
    // "Yes" takes the type that fits the new extension, "No" keeps the old type; the path is taken
    // in both cases.
    QTest::newRow("yes") << int(QMessageBox::Yes) << int(FormatJson);
    QTest::newRow("no") << int(QMessageBox::No) << int(FormatDelimited);
}

void TstInputItemWidget::newPathAsksFileType()
{
    QFETCH(int, answer);
    QFETCH(int, type);
    AutoRunHooks hooks(false);
    RecordingUndoHooks undo;
    InputFixture f(*m_settings);
    // The space and the brackets in the name have to come through to the stored path unchanged.
    const QString json = m_settings->filePath("rows [1].json");
    QVERIFY(writeFileBytes(json, "[{\"a\": 1}]"));
    QString question;
    // Armed before the signal below, because the question is asked inside that emit and the call
    // returns only after it has been answered.
    answerNextMessageBox(&question, QMessageBox::StandardButton(answer));
    BrowseFileWidget *editor = f.panel->fileEditor();
    editor->lineEdit()->setText(json);
    // setText() clears the line edit's modified flag, so it is set again to make the text look
    // typed by the user.
    editor->lineEdit()->setModified(true);
    emit editor->lineEdit()->editingFinished();
    QCOMPARE(question, QStringLiteral("Change file type to 'JSON'?"));
    QCOMPARE(f.input->fileType(), type);
    QCOMPARE(f.panel->fileTypeBox()->currentData().toInt(), type);
    // The path is stored either way, in one step.
    QCOMPARE(f.input->path(), json);
    // There is no separate 'Type' step even after "Yes", so a single undo covers the path and the
    // type together.
    QCOMPARE(undo.steps, QStringList{"'File' change"});
    QCOMPARE(f.panel->shownRowLabels().contains(QStringLiteral("Format:")), type == FormatJson);
}

void TstInputItemWidget::missingPathStoredWithoutQuestion()
{
    AutoRunHooks hooks(false);
    InputFixture f(*m_settings);
    QString question;
    // The answer is armed as a trap: were a question asked, its text would land in `question` and
    // the comparison below would fail.
    answerNextMessageBox(&question, QMessageBox::Yes);
    const QString missing = m_settings->filePath("missing.json");
    BrowseFileWidget *editor = f.panel->fileEditor();
    editor->lineEdit()->setText(missing);
    editor->lineEdit()->setModified(true);
    emit editor->lineEdit()->editingFinished();
    // With no box to run a loop, the armed shot is still pending. It has to fire here, while
    // `question` exists, because it holds a pointer to that local.
    QCoreApplication::processEvents();
    QCOMPARE(question, QString());
    QCOMPARE(f.input->path(), missing);
    QCOMPARE(f.input->fileType(), int(FormatDelimited));
}

// A path that was typed but not confirmed still goes through the extension check when the run
// button is used. A refusal leaves the old path and the finished status in place and also cancels
// the run.
void TstInputItemWidget::runButtonChecksTypedPath()
{
    AutoRunHooks hooks(false);
    InputFixture f(*m_settings);
    const QString program = m_settings->filePath("tool.exe");
    QVERIFY(writeFileBytes(program, "x"));
    optionDefaults().setBlockedInputExtensions(QStringLiteral("exe"));
    f.scene.runAll();
    // The fixture tells only the pane about its selection; this selects the item in the scene as
    // well.
    f.input->setSelected(true);
    const int before = f.step->workCount;
    // Typed, never confirmed, then the run button.
    f.panel->fileEditor()->lineEdit()->setText(program);
    f.panel->fileEditor()->lineEdit()->setModified(true);
    QString warning;
    answerNextMessageBox(&warning, QMessageBox::Ok);
    f.panel->onClickedRunButton();
    // Only the start of the text is compared, so the rest of the message may change freely.
    QVERIFY(warning.startsWith(QStringLiteral("The extension for this file is blocked")));
    QCOMPARE(f.input->path(), f.csvPath);
    QCOMPARE(f.input->status(), int(StatusDone));
    QCOMPARE(f.step->workCount, before);
}

void TstInputItemWidget::runButtonTakesTypedPath()
{
    AutoRunHooks hooks(false);
    InputFixture f(*m_settings);
    const QString other = m_settings->filePath("other.csv");
    // Three columns against the two of data.csv, so the column count at the end shows which file
    // was read.
    QVERIFY(writeFileBytes(other, "x,y,z\n5,6,7\n"));
    f.input->setSelected(true);
    f.panel->fileEditor()->lineEdit()->setText(other);
    f.panel->fileEditor()->lineEdit()->setModified(true);
    // The run is complete when this returns, so path, status and data can be checked without
    // waiting.
    f.panel->onClickedRunButton();
    QCOMPARE(f.input->path(), other);
    QCOMPARE(f.input->status(), int(StatusDone));
    QCOMPARE(f.input->dataset()->columnCount(), 3);
}

void TstInputItemWidget::clipboardImport()
{
    AutoRunHooks hooks(false);
    RecordingUndoHooks undo;
    InputFixture f(*m_settings, MediumClipboard);
    QApplication::clipboard()->setText(QStringLiteral("x\ty\n1\t2\n"));
    // The import replaces the text, marks the item as to do and asks once for the timer to be
    // flushed. With auto-run off that request starts nothing, which is why the status stays at to
    // do.
    QSignalSpy flushes(f.panel, &ItemWidget::flushTimer);
    f.panel->importButton()->click();
    QCOMPARE(undo.steps, QStringList{"import from clipboard"});
    QCOMPARE(f.input->clipboardText(), QStringLiteral("x\ty\n1\t2\n"));
    QCOMPARE(f.input->status(), int(StatusToDo));
    QCOMPARE(flushes.count(), 1);
}

void TstInputItemWidget::emptyClipboardChangesNothing()
{
    AutoRunHooks hooks(false);
    RecordingUndoHooks undo;
    InputFixture f(*m_settings, MediumClipboard);
    // Cleared after the fixture is built, so the node still holds its first text. The import must
    // then leave that text alone and not even begin an undo step.
    QApplication::clipboard()->clear();
    const QString before = f.input->clipboardText();
    f.panel->importButton()->click();
    QCOMPARE(undo.steps, QStringList());
    QCOMPARE(f.input->clipboardText(), before);
}

void TstInputItemWidget::manualWidthsStep_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("split");
    QTest::addColumn<QList<int>>("widths");
    // The split is made in the dialog and then thrown away with it, so the widths stay 3 and 5.
    QTest::newRow("cancel") << false << true << QList<int>{3, 5};
    QTest::newRow("accept unchanged") << true << false << QList<int>{3, 5};
    // The width 5 is split into 3 and 2, so the total stays at 8.
    QTest::newRow("accept split") << true << true << QList<int>{3, 3, 2};
}

void TstInputItemWidget::manualWidthsStep()
{
    QFETCH(bool, accept);
    QFETCH(bool, split);
    QFETCH(QList<int>, widths);
    AutoRunHooks hooks(false);
    RecordingUndoHooks undo;
    InputFixture f(*m_settings, MediumFile, FormatFixedWidth);
    // Mode and widths are set straight on the node, not through the panel, so they add no step to
    // the record that is already running.
    f.input->setFixedWidthsMode(FixedWidthManual);
    f.input->setFixedWidths({3, 5});
    f.scene.runAll();
    // Taken as it stands after the run; the unchanged cases only ask that it is the same
    // afterwards.
    const int status = f.input->status();
    actOnNextDialog<FixedWidthManualDialog>([accept, split](FixedWidthManualDialog *dialog) {
        if (split) {
            // Rows count from zero, so this selects the second width, the 5.
            dialog->selectRows(1, 1);
            dialog->splitButton()->click();
        }
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    // Blocks until the dialog closes, so the shot above has to be armed first.
    f.panel->onFixedWidthSetManualCols();
    QCOMPARE(f.input->fixedWidths(), widths);
    // The step is begun before the dialog opens, so `steps` lists it even after a cancel. Tests
    // that care whether a step survives look at `kept` instead.
    QCOMPARE(undo.steps, QStringList{"manual fixed widths"});
    // Only a change marks the item.
    const bool changed = widths != QList<int>{3, 5};
    QCOMPARE(f.input->status(), changed ? int(StatusToDo) : status);
}

void TstInputItemWidget::manualModeDialogAnswered_data()
{
    QTest::addColumn<QString>("answer");
    for (const char *answer : {"Cancel", "Escape", "OK"})
        QTest::newRow(answer) << answer;
}

// "Manual" chosen in the Columns combo opens the widths dialog at once: cancelled (by its
// button or Escape) the combo shows Automatic again and nothing changed (no step kept, nothing
// to run); accepted, the mode is Manual in one step.
void TstInputItemWidget::manualModeDialogAnswered()
{
    QFETCH(QString, answer);
    AutoRunHooks hooks(false);
    InputFixture f(*m_settings, MediumFile, FormatFixedWidth);
    f.scene.runAll();
    RecordingUndoHooks undo(f.scene.scene());
    FixedWidthAutoManualWidget *editor = f.panel->fixedWidthEditor();
    QVERIFY(editor->isAutomatic());
    const int status = f.input->status();
    // Without this flag the cancelled rows would pass even if no dialog had opened, since they
    // expect nothing to change.
    bool asked = false;
    actOnNextDialog<FixedWidthManualDialog>([&asked, answer](FixedWidthManualDialog *dialog) {
        asked = true;
        answerDialog(dialog, answer);
    });
    editor->comboBox()->setCurrentIndex(1);
    QVERIFY(asked);
    const bool accepted = answer == QLatin1String("OK");
    QCOMPARE(f.input->fixedWidthsMode(), int(accepted ? FixedWidthManual : FixedWidthAutomatic));
    QCOMPARE(editor->isAutomatic(), !accepted);
    // The pane is never shown in this test, so isVisible() would be false either way;
    // isVisibleTo() tells whether the button would appear along with the panel.
    QCOMPARE(editor->editButton()->isVisibleTo(f.panel), accepted);
    QCOMPARE(undo.kept.size(), accepted ? 1 : 0);
    if (!accepted)
        QCOMPARE(f.input->status(), status);
}

void TstInputItemWidget::itemDeletedDuringPulse()
{
    AutoRunHooks hooks(false);
    InputFixture f(*m_settings);
    // Becomes null if the panel itself is destroyed. The panel has to outlive its item and report
    // that it has none.
    QPointer<InputItemWidget> panel(f.panel);
    // Copied so that the lambda does not depend on the fixture. Once the item is deleted, both
    // this pointer and f.input dangle, and the checks below go through the panel alone.
    InputNode *input = f.input;
    // A click waiting in the queue deletes the item while the change lets events through.
    QTimer::singleShot(0, [input] { delete input; });
    act(f.panel, QStringLiteral("trim"));
    QVERIFY(panel);
    QVERIFY(!panel->item());
    // Later changes do nothing.
    act(f.panel, QStringLiteral("quoting"));
}

void TstInputItemWidget::longOrWideChangeEndsTip()
{
    AutoRunHooks hooks(false);
    // init() marks the tip as already shown, so this takes the mark back, and does so before the
    // panel is built.
    m_settings->settings().setCachedValue(QStringLiteral("tip_long_or_wide"), false);
    InputFixture f(*m_settings, MediumFile, FormatJson);
    QVERIFY(!optionDefaults().tipShown(QStringLiteral("tip_long_or_wide")));
    // Choosing a format by hand counts as having seen the tip, so the change alone has to set the
    // mark.
    f.panel->longOrWideBox()->setCurrentIndex(0);
    QCOMPARE(f.input->longOrWide(), int(LongMoreRows));
    QVERIFY(optionDefaults().tipShown(QStringLiteral("tip_long_or_wide")));
}

void TstInputItemWidget::autoRunTips()
{
    AutoRunHooks hooks(false);
    InputFixture f(*m_settings, MediumClipboard);
    f.pane.show();
    QVERIFY(f.panel->importButton()->isVisibleTo(f.panel));
    QVERIFY(f.panel->runButton()->toolTip().startsWith(
        QStringLiteral("Process data previously imported")));
    // The flag is flipped behind the panel's back, so the panel has to be told through
    // updateRunButtonTips(). With auto-run on, the separate import button disappears and the run
    // button takes over the import, as its new tip says.
    hooks.autoRun = true;
    f.panel->updateRunButtonTips();
    QVERIFY(!f.panel->importButton()->isVisibleTo(f.panel));
    QCOMPARE(f.panel->runButton()->toolTip(), QStringLiteral("Import from clipboard."));
}

void TstInputItemWidget::sameFolderChangesNothing()
{
    AutoRunHooks hooks(true);
    RecordingUndoHooks undo;
    InputFixture f(*m_settings, MediumFolder);
    f.scene.runAll();
    const int status = f.input->status();
    QSignalSpy stops(f.panel, &ItemWidget::stopTimer);
    // Emitted by hand with the folder left as it was. The pending timer is stopped once, but no
    // undo step is made and the status stays, even though auto-run is on.
    emit f.panel->folderEditor()->folderPathChanged();
    QCOMPARE(stops.count(), 1);
    QCOMPARE(undo.steps, QStringList());
    QCOMPARE(f.input->status(), status);
}

// Builds the application object and runs the tests. The moc file is included after it because the
// Q_OBJECT class is defined in a .cpp file and not in a header.
QTEST_MAIN(TstInputItemWidget)
#include "tst_inputitemwidget.moc"
