/*
 * Checks the panel of an output item by working its editors as a user would and comparing three
 * things: what the panel shows, what the item stores and which undo steps were recorded.
 * OutputFixture builds a source and an output in a temporary folder, optionally runs them and
 * shows the panel; tests that change the item directly refresh the panel or show it again. Many
 * edits open modal questions that block the edit, so the helper that answers them has to exist
 * before the edit is made. init() puts scratch settings, an undo recorder and a silent file type
 * question in place before each run, and cleanup() takes them away.
 */
#include "panes/itempane.h"
#include "panes/outputitemwidget.h"

#include "app/optiondefaults.h"
#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "graph/graphscene.h"
#include "graph/undohooks.h"
#include "input/xl/xlsheet.h"
#include "output/outputnode.h"
#include "widgets/balloontip.h"
#include "widgets/browsefilewidget.h"
#include "widgets/delayededitlineedit.h"
#include "widgets/delimwidget.h"
#include "widgets/excelcolumnformatswidget.h"
#include "widgets/highlightemptylineedit.h"
#include "widgets/hlayoutwidget.h"
#include "widgets/jsoncolumntypeswidget.h"
#include "widgets/multiplecolumnswidget.h"
#include "widgets/writeheaderwidget.h"
#include "widgets/writemodewidget.h"

#include "support/autorunhooks.h"
#include "support/dialoganswer.h"
#include "support/recordingundohooks.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/targetquestions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace
{

// Answers the message boxes that open, in order, with the given buttons and records their
// texts. A box beyond the answers is closed (its escape button).
class MessageBoxAnswers : public QObject
{
public:
    // Polls every 5 ms, since a modal box blocks the code that opened it while its own event loop
    // still serves timers. Create it before the action that asks. Other dialogs, such as an input
    // dialog, are left alone, so a test can answer those with a timer of its own.
    explicit MessageBoxAnswers(QList<int> answers) : m_answers(std::move(answers))
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // A box can still be the active one at the next tick while it closes; without this
            // check it would use up the answer meant for the next box. The QPointer turns null
            // when the box is deleted, so a new box at the same address is not mistaken for the
            // old one.
            if (!box || box == m_last)
                return;
            m_last = box;
            texts.append(box->text());
            if (m_answers.isEmpty()) {
                box->close();
                return;
            }
            // The answer is used up even when the box lacks that button; the box is then closed,
            // so the test does not hang.
            const auto answer = QMessageBox::StandardButton(m_answers.takeFirst());
            if (QAbstractButton *button = box->button(answer))
                button->click();
            else
                box->close();
        });
        m_timer.start();
    }

    // Holds the text of each box that came, also of those beyond the answers. Comparing it with
    // the full expected list therefore catches a question too many as well as one missing.
    QStringList texts;

private:
    QList<int> m_answers;
    QPointer<QMessageBox> m_last;
    QTimer m_timer;
};

// The pane showing `item`'s panel, at the size the tests use; null when it shows none.
OutputItemWidget *showPanel(ItemPane &pane, Node *item)
{
    pane.resize(800, 900);
    pane.setSelectedItems({item});
    return qobject_cast<OutputItemWidget *>(pane.itemWidget());
}

// A source with three columns feeding one output item, and the pane showing its panel.
struct OutputFixture {
    // Without the run the source has not passed on its columns and no file is written, which suits
    // tests of the panel alone. An empty name gives an output without a path. The middle column
    // holds file names, for the tests that write several files.
    explicit OutputFixture(int fileType = FormatDelimited, const QString &name = "out.csv",
                           bool run = true)
    {
        source = scene.add(new StubItem(QStringLiteral("source"), true), 0, 0);
        source->setData({"name", "file", "value"},
                        {{"apple", "a.csv", "1"}, {"pear", "b.csv", "2"}});
        path = name.isEmpty() ? QString() : dir.filePath(name);
        item = scene.add(new OutputNode(fileType, path, QString(), QStringLiteral("out")), 240, 0);
        scene.link(source, item);
        if (run)
            scene.runAll();
        show();
    }

    // Called again by tests that changed the item behind the panel's back. The panel pointer is
    // taken anew each time, because the pane may have replaced the widget.
    void show()
    {
        // Selected on the canvas too, so that a run without Auto run runs it.
        item->setSelected(true);
        panel = showPanel(pane, item);
    }

    // Destroyed in reverse order: the pane first, then the scene with its nodes, and the folder
    // with the written files last.
    QTemporaryDir dir;
    SceneFixture scene;
    StubItem *source = nullptr;
    OutputNode *item = nullptr;
    QString path;
    ItemPane pane;
    OutputItemWidget *panel = nullptr;
};

// What a formats (types) dialog showed: its rows' names and values.
struct CodesDialogShown {
    QStringList rows;
    QList<int> values;
};

// Clicks `button`, notes what the dialog it opens shows, lets `edit` change its table and
// accepts it.
CodesDialogShown acceptCodesDialog(QAbstractButton *button,
                                   const std::function<void(ColumnChoicesTableWidget *)> &edit)
{
    CodesDialogShown shown;
    // Queued before the click, which blocks until the dialog is accepted. Capturing by reference
    // relies on that: the locals live as long as the dialog is open, so the button must open it
    // before its click returns. A failing QVERIFY here leaves the lambda, not the test.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<ColumnChoicesDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto *table = dialog->findChild<ColumnChoicesTableWidget *>();
        for (int r = 0; r < table->rowCount(); ++r)
            shown.rows << table->item(r, 0)->text();
        // Read before the edit runs, so the caller gets the codes the dialog opened with and not
        // the changed ones.
        shown.values = table->values();
        edit(table);
        dialog->accept();
    });
    button->click();
    return shown;
}

// The type-dependent editors by the names the tests use.
QMap<QString, QWidget *> typeEditors(OutputItemWidget *panel)
{
    // The keys are the names listed in rowsPerType_data(). A new type-dependent editor needs an
    // entry here, or the row checks will not notice it.
    return {{"delimiter", panel->delimiterEdit()},     {"quoting", panel->quotingBox()},
            {"line endings", panel->lineEndingsBox()}, {"encoding", panel->encodingRow()},
            {"formatting", panel->excelFormatsEdit()}, {"template", panel->templateRow()},
            {"value types", panel->jsonTypesEdit()},   {"above root", panel->aboveRootEdit()},
            {"root name", panel->rootNameEdit()},      {"below root", panel->belowRootEdit()},
            {"row name", panel->rowNameEdit()},        {"escape", panel->escapeHtmlBox()},
            {"remove empty", panel->removeEmptyBox()}, {"write header", panel->writeHeaderEdit()},
            {"file comment", panel->fileCommentEdit()}};
}

QStringList shownTypeEditors(OutputItemWidget *panel)
{
    QStringList shown;
    const auto editors = typeEditors(panel);
    // isHidden() reads the widget's own flag and so tells the rows apart while the pane is not on
    // screen; isVisible() would be false for them all.
    for (auto it = editors.constBegin(); it != editors.constEnd(); ++it)
        if (!it.value()->isHidden())
            shown << it.key();
    shown.sort();
    return shown;
}

} // namespace

// The settings and the undo recorder are members and not locals because they have to be there
// before a fixture builds its nodes and panel, and have to outlast it: cleanup() runs after the
// test's locals are gone.
class TstOutputItemWidget : public QObject
{
    Q_OBJECT

private slots:
    // The file dialog keeps its state in the user's configuration: here in the test's own
    // temporary folder, which goes with the test.
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", QDir(QDir::tempPath()).filePath("config").toLocal8Bit());
    }
    void init();
    void cleanup();
    void paneBuildsOutputPanel();
    void greyedOptionsSaySo();
    void rowsPerType_data();
    void rowsPerType();
    void byteOrderMarkFollowsEncoding_data();
    void byteOrderMarkFollowsEncoding();
    void storedValuesOutsideListsShowFallbacks();
    void optionChanges_data();
    void optionChanges();
    void fileTypeQuestion_data();
    void fileTypeQuestion();
    void extensionQuestion_data();
    void extensionQuestion();
    void emptyPathSkipsExtensionLookup();
    void runButtonFinishesTypedPath_data();
    void runButtonFinishesTypedPath();
    void singleAndMultipleFiles();
    void filesColumnBoxFollowsUpstream();
    void storedFilesColumnShownBeforeRun();
    void keptFilesColumnShown_data();
    void keptFilesColumnShown();
    void overwriteWarningAfterRun_data();
    void overwriteWarningAfterRun();
    void manualFormatsDialog_data();
    void manualFormatsDialog();
    void manualModeDialogAnswered_data();
    void manualModeDialogAnswered();
    void keptColumnCodesListed_data();
    void keptColumnCodesListed();
    void keptCodesTextListed();
    void unfinishedUpstreamChangesNothing();
    void templateBoxOpensChooser();
    void deletedDuringPulse_data();
    void deletedDuringPulse();
    void quickChangesRunOnce();
    void unusualPaths_data();
    void unusualPaths();
    void autoOutputTipShownOnce();
    void fileBoxTargetFollowsScope_data();
    void fileBoxTargetFollowsScope();
    void writeChangeAsksAboutTarget_data();
    void writeChangeAsksAboutTarget();
    void disabledOutputAsksWhenEnabled();

private:
    std::unique_ptr<ScratchSettings> m_settings;
    // Notes the steps that edits begin, how many were finished and, when it is given a scene,
    // which were kept. Tests read it to see that one edit made one step with the right name.
    std::unique_ptr<RecordingUndoHooks> m_undo;
};

void TstOutputItemWidget::init()
{
    m_settings = std::make_unique<ScratchSettings>();
    // The tip counts as shown, so no balloon opens over the panels; autoOutputTipShownOnce() sets
    // it back.
    m_settings->settings().setCachedValue(QStringLiteral("tip_auto_output"), true);
    m_undo = std::make_unique<RecordingUndoHooks>();
    // Stands in for the dialog that asks for the type of an unknown extension. It answers that no
    // type was chosen, so a path typed in a test cannot open a dialog that nobody closes.
    setFileTypeQuestion(
        [](QWidget *, const QString &, const QList<int> &) { return int(NoFileFormat); });
}

void TstOutputItemWidget::cleanup()
{
    // A test may have installed a question that refers to its own locals, so it is taken out
    // before another test can call it.
    setFileTypeQuestion({});
    m_undo.reset();
    m_settings.reset();
}

void TstOutputItemWidget::paneBuildsOutputPanel()
{
    AutoRunHooks hooks(false);
    OutputFixture f;
    QVERIFY(f.panel);
    QCOMPARE(f.panel->fileEdit()->path(true), f.path);
    QCOMPARE(f.panel->runButton()->toolTip(), QStringLiteral("Write to file."));
    // Construction changes nothing in the item.
    QVERIFY(m_undo->steps.isEmpty());
    // Status 2 is a finished run. It must still hold after the panel was built, since a panel that
    // wrote its values back would set the item to wait again.
    QCOMPARE(f.item->status(), 2);
    // A single file shows "File:" and hides the files column rows.
    QVERIFY(!f.panel->fileEdit()->isHidden());
    // isVisibleTo() also counts a hidden row around the box, which the box's own isHidden() would
    // not tell.
    QVERIFY(!f.panel->filesColumnBox()->isVisibleTo(f.panel));
    QVERIFY(f.panel->confirmFilesBox()->isHidden());
}

// Options greyed while the item waits for its upstream items say why, above them; the note
// goes once they can be changed again.
void TstOutputItemWidget::greyedOptionsSaySo()
{
    AutoRunHooks hooks(false);
    OutputFixture f;
    QVERIFY(f.panel->optionsArea()->isEnabled());
    QVERIFY(f.panel->notReadyLabel()->isHidden());
    // Only the source is set to wait. The output's columns are then not known for certain, so its
    // panel greys the options although the output itself was not touched.
    f.source->setStatus(0, true);
    f.panel->refresh();
    QVERIFY(!f.panel->optionsArea()->isEnabled());
    QVERIFY(!f.panel->notReadyLabel()->isHidden());
    // A child of a disabled widget is disabled too, so this also shows that the note stands
    // outside the greyed area and stays readable.
    QVERIFY(f.panel->notReadyLabel()->isEnabled());
    QVERIFY2(f.panel->notReadyLabel()->text().contains(QStringLiteral("run to update")),
             qPrintable(f.panel->notReadyLabel()->text()));
    f.scene.runAll();
    f.panel->refresh();
    QVERIFY(f.panel->optionsArea()->isEnabled());
    QVERIFY(f.panel->notReadyLabel()->isHidden());
}

void TstOutputItemWidget::rowsPerType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("shown");
    // The two rows shared by the text formats; some of the types below add their own to them.
    const QStringList text{"encoding", "line endings"};
    QTest::newRow("delimited") << int(FormatDelimited)
                               << QStringList{"delimiter", "encoding", "line endings", "quoting",
                                              "write header"};
    QTest::newRow("xlsx") << int(FormatExcelXlsx)
                          << QStringList{"formatting", "template", "write header"};
    QTest::newRow("xls") << int(FormatExcelXls)
                         << QStringList{"formatting", "template", "write header"};
    QTest::newRow("html") << int(FormatHtml)
                          << QStringList{"encoding", "escape", "file comment", "line endings",
                                         "write header"};
    QTest::newRow("json") << int(FormatJson)
                          << QStringList{"encoding", "line endings", "remove empty", "value types"};
    QTest::newRow("plain text") << int(FormatPlainText) << (text + QStringList{"write header"});
    QTest::newRow("markdown") << int(FormatMarkdown)
                              << QStringList{"encoding", "file comment", "line endings",
                                             "write header"};
    QTest::newRow("xml") << int(FormatXml)
                         << QStringList{"above root",   "below root",   "encoding",  "file comment",
                                        "line endings", "remove empty", "root name", "row name"};
    QTest::newRow("vcard") << int(FormatVCard) << text;
    QTest::newRow("yaml") << int(FormatYaml) << (text + QStringList{"file comment"});
}

void TstOutputItemWidget::rowsPerType()
{
    QFETCH(int, type);
    QFETCH(QStringList, shown);
    // shownTypeEditors() returns its names sorted, so the expected ones are sorted too and may be
    // listed in whatever order reads best.
    shown.sort();
    AutoRunHooks hooks(false);
    // Built for the type, and switched to it from another type.
    OutputFixture built(type, QString(), false);
    QCOMPARE(shownTypeEditors(built.panel), shown);
    // The start type has to differ from the wanted one, since choosing the current entry again
    // changes nothing: delimited is reached from XML, the others from delimited. The path is
    // empty, so the switch asks nothing about an extension.
    OutputFixture switched(type == FormatDelimited ? FormatXml : FormatDelimited, QString(), false);
    switched.panel->fileTypeBox()->setCurrentIndex(switched.panel->fileTypeBox()->findData(type));
    QCOMPARE(switched.item->fileType(), type);
    QCOMPARE(shownTypeEditors(switched.panel), shown);
    // The overwrite scope follows whether the type is a workbook.
    QCOMPARE(!switched.panel->writeModeEdit()->scopeCombo()->isHidden(), isExcelFormat(type));
}

void TstOutputItemWidget::byteOrderMarkFollowsEncoding_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<bool>("shown");
    // The box for the byte order mark goes with the Unicode encodings; ISO-8859-1 has no such mark
    // and hides it.
    QTest::newRow("plain text utf-8") << int(FormatPlainText) << "UTF-8" << true;
    QTest::newRow("plain text latin") << int(FormatPlainText) << "ISO-8859-1" << false;
    QTest::newRow("delimited utf-16") << int(FormatDelimited) << "UTF-16LE" << true;
}

void TstOutputItemWidget::byteOrderMarkFollowsEncoding()
{
    QFETCH(int, type);
    QFETCH(QString, encoding);
    QFETCH(bool, shown);
    AutoRunHooks hooks(false);
    OutputFixture f(type, QString(), false);
    // Start from another encoding, so that choosing this one is a change.
    f.item->setEncoding(encoding == "UTF-8" ? "UTF-16BE" : "UTF-8");
    // The encoding was set on the item directly, so the panel is shown again to start from it.
    f.show();
    const int index = f.panel->encodingBox()->findText(encoding);
    QVERIFY(index >= 0);
    f.panel->encodingBox()->setCurrentIndex(index);
    QCOMPARE(f.item->encoding(), encoding);
    QCOMPARE(!f.panel->bomBox()->isHidden(), shown);
    QVERIFY(!f.panel->encodingRow()->isHidden());
    // The encoding sits in a row container: its step has no name.
    QCOMPARE(m_undo->steps, QStringList{QString()});
}

void TstOutputItemWidget::storedValuesOutsideListsShowFallbacks()
{
    AutoRunHooks hooks(false);
    OutputFixture f(FormatExcelXlsx, QString(), false);
    // None of these values has an entry in its list: quote 7, write mode 9, scope 2 and an unknown
    // codec. The item has not been run, so nothing is written with them; the panel alone has to
    // cope, by showing the first entry or overwrite mode.
    OutputOptions options = f.item->options();
    options.delimited.quote = 7;
    options.writeMode = 9;
    options.excel.overwriteSheet = 2;
    f.item->setOptions(options);
    f.item->setEncoding(QStringLiteral("no such codec"));
    f.show();
    QCOMPARE(f.panel->quotingBox()->currentIndex(), 0);
    QCOMPARE(f.panel->writeModeEdit()->writeMode(), int(WriteOverwrite));
    QCOMPARE(f.panel->writeModeEdit()->overwriteScope(), 0);
    QCOMPARE(f.panel->encodingBox()->currentIndex(), 0);
    // Shown, not stored: the values stay until edited.
    QCOMPARE(f.item->options().delimited.quote, 7);
    QCOMPARE(f.item->writeMode(), 9);
    QCOMPARE(f.item->options().excel.overwriteSheet, 2);
    QCOMPARE(f.item->encoding(), QStringLiteral("no such codec"));
}

// Each case edits one editor of a panel of the given type.
void TstOutputItemWidget::optionChanges_data()
{
    // An empty step means that the undo step has no name. An empty key means that no default is
    // looked up for the change. An empty stored value is filled in from the editor after the edit,
    // or is not needed because there is no key.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("quoting") << int(FormatDelimited) << "quoting"
                             << "'Quoting' change"
                             << "quoting" << QVariant(int(OutputQuotingNever));
    // The stored delimiter is the code the editor reports (checked below).
    QTest::newRow("delimiter") << int(FormatDelimited) << "delimiter"
                               << "'Delimiter' change"
                               << "delimiter" << QVariant();
    QTest::newRow("line endings") << int(FormatJson) << "line endings"
                                  << "'Line endings' change"
                                  << "line_endings" << QVariant(int(LineEndingUnix));
    QTest::newRow("bom") << int(FormatDelimited) << "bom" << QString() << "bom" << QVariant(false);
    QTest::newRow("escape") << int(FormatHtml) << "escape"
                            << "'escape special characters' change"
                            << "escape_html" << QVariant(false);
    QTest::newRow("remove empty") << int(FormatXml) << "remove empty"
                                  << "'remove empty' change"
                                  << "remove_empty" << QVariant(false);
    QTest::newRow("write header") << int(FormatDelimited) << "write header"
                                  << "'write header' change"
                                  << "write_header" << QVariant(false);
    QTest::newRow("root name") << int(FormatXml) << "root name"
                               << "'Root name' change"
                               << "xml_root_name" << QVariant("rootx");
    QTest::newRow("row name") << int(FormatXml) << "row name"
                              << "'Row name' change"
                              << "xml_row_name" << QVariant("rowx");
    QTest::newRow("above root") << int(FormatXml) << "above root"
                                << "'Above root' change"
                                << "xml_above_root" << QVariant("<!-- a -->");
    QTest::newRow("file comment") << int(FormatYaml) << "file comment"
                                  << "'File comment' change"
                                  << "file_comment" << QVariant("made {date}");
    QTest::newRow("write mode") << int(FormatDelimited) << "write mode"
                                << "'Write mode' change" << QString() << QVariant();
    QTest::newRow("confirm files") << int(FormatDelimited) << "confirm"
                                   << "'confirm files' change" << QString() << QVariant();
    QTest::newRow("alias") << int(FormatDelimited) << "alias"
                           << "'Alias' change" << QString() << QVariant();
    QTest::newRow("encoding") << int(FormatDelimited) << "encoding" << QString() << "encoding"
                              << QVariant();
    QTest::newRow("output to") << int(FormatDelimited) << "output to"
                               << "'Output to' change" << QString() << QVariant();
    QTest::newRow("below root") << int(FormatXml) << "below root"
                                << "'Below root' change"
                                << "xml_below_root" << QVariant("<!-- b -->");
    QTest::newRow("formatting") << int(FormatExcelXlsx) << "formatting"
                                << "'Formatting' change" << QString() << QVariant();
    QTest::newRow("value types") << int(FormatJson) << "value types"
                                 << "'Value types' change" << QString() << QVariant();
}

void TstOutputItemWidget::optionChanges()
{
    QFETCH(int, type);
    QFETCH(QString, edit);
    QFETCH(QString, step);
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    AutoRunHooks hooks(true);
    // Defaults are remembered by type and file extension. Types other than delimited therefore
    // write to "out.x" here, and their defaults are looked up under that extension further down.
    OutputFixture f(type, type == FormatDelimited ? "out.csv" : "out.x");
    OutputItemWidget *p = f.panel;
    // Hooks that keep snapshots as the window does: every step must be one it keeps.
    m_undo.reset();
    // The old recorder is gone before this one is built; assigning over it directly would have
    // built the second while the first still existed.
    m_undo = std::make_unique<RecordingUndoHooks>(f.scene.scene());
    // Connected after the panel is built, so the counts hold what the edit caused and nothing from
    // the set-up.
    QSignalSpy restarts(p, &ItemWidget::restartTimer);
    QSignalSpy saves(p, &ItemWidget::changeNeedsSave);
    if (edit == "quoting")
        p->quotingBox()->setCurrentIndex(2);
    else if (edit == "delimiter")
        p->delimiterEdit()->comboBox()->setCurrentIndex(2);
    else if (edit == "line endings")
        p->lineEndingsBox()->setCurrentIndex(2);
    else if (edit == "bom")
        p->bomBox()->setChecked(false);
    else if (edit == "escape")
        p->escapeHtmlBox()->setChecked(false);
    else if (edit == "remove empty")
        p->removeEmptyBox()->setChecked(false);
    else if (edit == "write header")
        p->writeHeaderEdit()->writeHeaderBox()->setChecked(false);
    else if (edit == "root name") {
        // The selection makes the first key replace the old name, so the typed text is the whole
        // value in the end.
        p->rootNameEdit()->selectAll();
        QTest::keyClicks(p->rootNameEdit(), stored.toString());
    } else if (edit == "row name") {
        p->rowNameEdit()->selectAll();
        QTest::keyClicks(p->rowNameEdit(), stored.toString());
    } else if (edit == "above root")
        p->aboveRootEdit()->setPlainText(stored.toString());
    else if (edit == "file comment") {
        p->fileCommentEdit()->selectAll();
        QTest::keyClicks(p->fileCommentEdit(), stored.toString());
    } else if (edit == "write mode")
        p->writeModeEdit()->modeCombo()->setCurrentIndex(WriteAppend);
    else if (edit == "confirm")
        p->confirmFilesBox()->setChecked(false);
    else if (edit == "encoding")
        p->encodingBox()->setCurrentIndex(p->encodingBox()->currentIndex() == 0 ? 1 : 0);
    else if (edit == "output to")
        p->singleOrMultiBox()->setCurrentIndex(1);
    else if (edit == "below root")
        p->belowRootEdit()->setPlainText(stored.toString());
    else if (edit == "formatting")
        p->excelFormatsEdit()->comboBox()->setCurrentIndex(1);
    else if (edit == "value types")
        p->jsonTypesEdit()->comboBox()->setCurrentIndex(1);
    else if (edit == "alias") {
        // The key goes to the end of "out" and makes "out2". The edit delays its change, and
        // flush() hands it over before the item is read.
        QTest::keyClicks(p->aliasEdit(), QStringLiteral("2"));
        p->aliasEdit()->flush();
        QCOMPARE(f.item->alias(), QStringLiteral("out2"));
    }
    // Read back after the change, since the code belongs to the third entry of the editor's own
    // list.
    if (edit == "delimiter")
        stored = p->delimiterEdit()->delimiter();
    QVERIFY(!m_undo->steps.isEmpty());
    // One step per change, each with the row's name (typed text: one per key).
    for (const QString &name : qAsConst(m_undo->steps))
        QCOMPARE(name, step);
    // Each step begun was also finished, and none was dropped for leaving the scene as it was. An
    // edit that reported a change without making one would fail here.
    QCOMPARE(m_undo->finished, m_undo->steps.size());
    QCOMPARE(m_undo->kept, m_undo->steps);
    QVERIFY(saves.count() >= 1);
    if (edit == "encoding")
        stored = p->encodingBox()->currentText();
    // These rows have no default to look up and end here. Their edits are single changes, so one
    // that needs processing restarts the timer exactly once.
    if (key.isEmpty()) {
        // Changes without processing (confirm files, alias) restart no timer.
        QCOMPARE(restarts.count(), edit == "confirm" || edit == "alias" ? 0 : 1);
        return;
    }
    // Each step asks for its own restart: the five keys of "rootx" give five steps and five
    // restarts.
    QCOMPARE(restarts.count(), m_undo->steps.size());
    // Opened on the settings the panel wrote to, so this reads what was stored and not what the
    // editor holds.
    const OptionDefaults defaults(m_settings->settings());
    QVERIFY(defaults.hasOutputDefault(MediumFile, type, f.item->fileExtension(), key));
    // Compared as text, so that flags, codes and names can share one column: a false flag is
    // "false" on both sides.
    QCOMPARE(defaults.outputDefault(MediumFile, type, f.item->fileExtension(), key).toString(),
             stored.toString());
}

void TstOutputItemWidget::fileTypeQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("type");
    QTest::newRow("yes") << int(QMessageBox::Yes) << int(FormatExcelXls);
    QTest::newRow("no") << int(QMessageBox::No) << int(FormatDelimited);
}

void TstOutputItemWidget::fileTypeQuestion()
{
    QFETCH(int, answer);
    QFETCH(int, type);
    AutoRunHooks hooks(false);
    OutputFixture f;
    // The question opens inside onPathEdited() and blocks it, so the answer has to be ready before
    // that call.
    MessageBoxAnswers answers({answer});
    const QString path = f.dir.filePath("new.xls");
    f.panel->fileEdit()->lineEdit()->setFocus();
    f.panel->fileEdit()->lineEdit()->selectAll();
    QTest::keyClicks(f.panel->fileEdit()->lineEdit(), path);
    f.panel->fileEdit()->onPathEdited();
    QCOMPARE(answers.texts, QStringList{"Change file type to 'Excel XLS'?"});
    QCOMPARE(f.item->fileType(), type);
    QCOMPARE(f.panel->fileTypeBox()->currentData().toInt(), type);
    // The path is stored either way, in one step.
    QCOMPARE(f.item->path(), path);
    // Yes changes both path and type, yet undo must take them back together, so there is one step
    // and not two.
    QCOMPARE(m_undo->steps, QStringList{"'File' change"});
}

void TstOutputItemWidget::extensionQuestion_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<int>("scope");
    QTest::addColumn<bool>("rename");   // the answer to "Change file extension to 'xlsx'?"
    QTest::addColumn<bool>("replace");  // the answer to "replace?"
    QTest::addColumn<QString>("sheet"); // given to the sheet chooser, empty to cancel it
    QTest::addColumn<QString>("asked"); // the target question that came
    QTest::addColumn<QString>("shown"); // the File box afterwards, empty for the old path
    // Scope 0 replaces the whole file and scope 1 writes one sheet into it. Without an existing
    // target neither asks anything, so the first two rows expect no target question.
    QTest::newRow("yes") << false << 1 << true << true << ""
                         << ""
                         << "out.xlsx[Quarrow]";
    QTest::newRow("no") << false << 1 << false << true << ""
                        << ""
                        << "";
    QTest::newRow("exists, whole file, replaced") << true << 0 << true << true << ""
                                                  << "replace"
                                                  << "out.xlsx[Quarrow]";
    QTest::newRow("exists, whole file, kept") << true << 0 << true << false << ""
                                              << "replace"
                                              << "";
    QTest::newRow("exists, by sheet, sheet chosen") << true << 1 << true << true << "Report"
                                                    << "sheet"
                                                    << "out.xlsx[Report]";
    QTest::newRow("exists, by sheet, cancelled") << true << 1 << true << true << ""
                                                 << "sheet"
                                                 << "";
}

// A new type renames the file to the type's extension when the user agrees; the renamed file is
// a target like any other: an existing one is replaced only after "replace?", and a workbook
// written by sheet asks for the sheet. A declined target question leaves the type, the box,
// the path and the sheet as they were, with no undo step; otherwise the new type is kept, in
// one undo step.
void TstOutputItemWidget::extensionQuestion()
{
    QFETCH(bool, targetExists);
    QFETCH(int, scope);
    QFETCH(bool, rename);
    QFETCH(bool, replace);
    QFETCH(QString, sheet);
    QFETCH(QString, asked);
    QFETCH(QString, shown);
    AutoRunHooks hooks(false);
    OutputFixture f;
    const QString target = f.dir.filePath("out.xlsx");
    if (targetExists)
        QVERIFY(writeExistingWorkbook(target));
    OutputOptions options = f.item->options();
    options.excel.overwriteSheet = scope;
    f.item->setOptions(options);
    QStringList extensionQuestions;
    // The function gets to see a modal widget and returns true for one it has dealt with. It takes
    // the extension question itself and returns false for the rest, which leaves the replace and
    // sheet questions to the prepared answers.
    TargetQuestionAnswers answers(replace, sheet, [&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box || !box->text().startsWith(QStringLiteral("Change file extension")))
            return false;
        extensionQuestions << box->text();
        box->done(rename ? QMessageBox::Yes : QMessageBox::No);
        return true;
    });
    // Returns only after the questions have been answered, so the results can be compared straight
    // away.
    f.panel->fileTypeBox()->setCurrentIndex(f.panel->fileTypeBox()->findData(FormatExcelXlsx));
    QCOMPARE(extensionQuestions, QStringList{"Change file extension to 'xlsx'?"});
    QCOMPARE(answers.asked, asked);
    if (asked == QStringLiteral("replace"))
        QCOMPARE(answers.boxText,
                 QStringLiteral("out.xlsx already exists.\nDo you want to replace it?"));
    // An empty `shown` is not enough to tell: in the row "no" the rename was refused, no target
    // question came, and the new type stays with the old path. Declined means that a target
    // question was asked and the File box still went back.
    const bool declined = !asked.isEmpty() && shown.isEmpty();
    QCOMPARE(f.item->fileType(), declined ? int(FormatDelimited) : int(FormatExcelXlsx));
    QCOMPARE(f.panel->fileTypeBox()->currentData().toInt(), f.item->fileType());
    QCOMPARE(f.item->path(), shown.isEmpty() ? f.path : target);
    // The item stores a sheet only when the chooser gave one. In the other rows its sheet stays
    // empty, although the File box puts a name in brackets after the workbook.
    QCOMPARE(f.item->sheet(),
             asked == QStringLiteral("sheet") && !shown.isEmpty() ? sheet : QString());
    QCOMPARE(f.panel->fileEdit()->path(true), shown.isEmpty() ? f.path : f.dir.filePath(shown));
    QCOMPARE(m_undo->steps, declined ? QStringList() : QStringList{"'Type' change"});
}

void TstOutputItemWidget::emptyPathSkipsExtensionLookup()
{
    AutoRunHooks hooks(false);
    OutputFixture f(FormatDelimited, QString(), false);
    int asked = 0;
    // Counts the calls instead of asking. It refers to a local variable, which holds because
    // cleanup() takes the function out after the test.
    setFileTypeQuestion([&asked](QWidget *, const QString &, const QList<int> &) {
        ++asked;
        return int(FormatExcelXlsx);
    });
    MessageBoxAnswers answerer({QMessageBox::Yes});
    f.panel->fileTypeBox()->setCurrentIndex(f.panel->fileTypeBox()->findData(FormatExcelXlsx));
    QCOMPARE(asked, 0);
    QVERIFY(answerer.texts.isEmpty());
    QCOMPARE(f.item->path(), QString());
    QCOMPARE(f.panel->fileEdit()->path(true), QString());
    // Switching the type must not record an empty extension either, or later outputs without a
    // path would find a type under it.
    QVERIFY(!optionDefaults().outputFileExtensions().contains(QString()));
    QCOMPARE(f.item->fileType(), int(FormatExcelXlsx));
}

void TstOutputItemWidget::runButtonFinishesTypedPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::newRow("allowed") << "typed.csv" << false;
    QTest::newRow("blocked") << "typed.bad" << true;
}

void TstOutputItemWidget::runButtonFinishesTypedPath()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    AutoRunHooks hooks(false);
    // Both are set before the path is typed. The extension gets a known type as well as the block,
    // so the refusal comes from the block and not from an unknown extension.
    optionDefaults().setBlockedOutputExtensions(QStringLiteral("bad"));
    optionDefaults().setOutputExtensionFormat(QStringLiteral("bad"), FormatDelimited);
    OutputFixture f(FormatDelimited, "out.csv");
    const QString typed = f.dir.filePath(name);
    QLineEdit *edit = f.panel->fileEdit()->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    MessageBoxAnswers answerer({QMessageBox::Ok});
    // The run button takes no focus: the editor's edit is still open when it is clicked.
    f.panel->runButton()->click();
    // Allowed, the typed path is stored first and the same click writes the file there. Refused,
    // the item and the File box return to the old path, no file appears under the typed name and
    // no undo step is left.
    QCOMPARE(f.item->path(), refused ? f.path : typed);
    QCOMPARE(QFile::exists(typed), !refused);
    if (refused) {
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY(answerer.texts.first().startsWith(
            "The extension for this file is blocked in 'Preferences>Output Extensions':\n"));
        QCOMPARE(f.panel->fileEdit()->path(true), f.path);
        QVERIFY(m_undo->steps.isEmpty());
    } else {
        QVERIFY(answerer.texts.isEmpty());
        QCOMPARE(f.item->status(), 2);
    }
}

void TstOutputItemWidget::singleAndMultipleFiles()
{
    AutoRunHooks hooks(false);
    OutputFixture f;
    OutputItemWidget *p = f.panel;
    p->singleOrMultiBox()->setCurrentIndex(1);
    QCOMPARE(f.item->singleOrMulti(), int(MultipleFiles));
    QVERIFY(p->fileEdit()->isHidden());
    QVERIFY(!p->filesColumnBox()->isHidden());
    QVERIFY(!p->confirmFilesBox()->isHidden());
    // With one file for each value there is no single file to open, so the edit button goes grey.
    QVERIFY(!p->editFileButton()->isEnabled());
    // Entry 0 is "<None selected>", so the entries lie one above the column numbers: entry 2 is
    // column 1, "file".
    p->filesColumnBox()->setCurrentIndex(2);
    QCOMPARE(f.item->filesColumn(), f.source->ref(1));
    p->singleOrMultiBox()->setCurrentIndex(0);
    // Going back to a single file drops the column from the item as well as from the box. That is
    // part of the "Output to" step, so three edits give three steps.
    QVERIFY(f.item->filesColumn().isNull());
    QCOMPARE(p->filesColumnBox()->currentIndex(), 0);
    QVERIFY(!p->fileEdit()->isHidden());
    QCOMPARE(m_undo->steps,
             (QStringList{"'Output to' change", "'Files column' change", "'Output to' change"}));
}

void TstOutputItemWidget::filesColumnBoxFollowsUpstream()
{
    AutoRunHooks hooks(false);
    OutputFixture f(FormatDelimited, "out.csv", false);
    // Before the run there is just the "<None selected>" entry; after it there are four, that one
    // and the source's three columns.
    QCOMPARE(f.panel->filesColumnBox()->count(), 1);
    f.scene.runAll();
    f.panel->refresh();
    QCOMPARE(f.panel->filesColumnBox()->count(), 4);
    QCOMPARE(f.panel->filesColumnBox()->itemText(2), QStringLiteral("file"));
    // A files column that is no longer upstream shows "<None selected>", the item keeps it.
    const ColumnRef gone(9999, 1);
    // Set on the item and not through the box, so the panel needs a refresh to take notice. That
    // refresh must not write the fallback entry back into the item.
    f.item->setFilesColumn(gone);
    f.panel->refresh();
    QCOMPARE(f.panel->filesColumnBox()->currentIndex(), 0);
    QCOMPARE(f.item->filesColumn(), gone);
}

// A document's files column shows before the first run (a stand-in while the source has no
// columns), read-only until the run resolves it, and then by its name.
void TstOutputItemWidget::storedFilesColumnShownBeforeRun()
{
    AutoRunHooks hooks(false);
    SceneFixture scene;
    auto *source = scene.add(new StubItem(QStringLiteral("source"), true), 0, 0);
    source->setData({"name", "file", "value"}, {{"apple", "a.csv", "1"}});
    OutputOptions options;
    options.singleOrMulti = MultipleFiles;
    // The column texts come as a saved document has them. Columns are counted from 1 there, so "2"
    // is the second column, "file", once a run has made the upstream's columns known.
    auto *item = scene.add(new OutputNode(7, FormatDelimited, QString(), "out.csv", QString(),
                                          DelimiterComma, QLatin1Char('*'), "UTF-8", "out", options,
                                          OutputColumnTexts{"2", QString(), QString()}),
                           240, 0);
    scene.link(source, item);
    ItemPane pane;
    item->setSelected(true);
    auto *panel = showPanel(pane, item);
    QVERIFY(panel);
    QCOMPARE(panel->filesColumnBox()->currentText(), QStringLiteral("column 2 (unknown)"));
    QVERIFY(!panel->filesColumnBox()->isEnabled());
    // Its row is there, with the label, though the box takes no choice yet.
    QVERIFY(panel->filesColumnBox()->isVisibleTo(panel));
    scene.runAll();
    panel->refresh();
    // The run has matched number 2 with a real column, so the box can name it and takes choices
    // again.
    QCOMPARE(panel->filesColumnBox()->currentText(), QStringLiteral("file"));
    QVERIFY(panel->filesColumnBox()->isEnabled());

    // An undo state (a copy of the scene) shows the column by the name shown before, while
    // it waits for its run.
    std::unique_ptr<GraphScene> undoState(scene.scene()->clone());
    Node *copy = nullptr;
    for (Node *node : undoState->nodes(false)) {
        if (node->type() == OutputItemType)
            copy = node;
    }
    QVERIFY(copy);
    // Declared after the copied scene, so this pane is destroyed first and its panel does not
    // outlive the node it shows.
    ItemPane undonePane;
    auto *undonePanel = showPanel(undonePane, copy);
    QVERIFY(undonePanel);
    QCOMPARE(undonePanel->filesColumnBox()->currentText(), QStringLiteral("file"));
}

void TstOutputItemWidget::keptFilesColumnShown_data()
{
    QTest::addColumn<bool>("reopened");
    QTest::addColumn<bool>("takenOut");
    QTest::addColumn<QString>("kept");
    // Open, the column keeps the name it was chosen by; a document opened on the narrower
    // upstream knows only its number.
    QTest::newRow("after the narrowed run") << false << false << "file (missing)";
    QTest::newRow("after the narrowed run, taken out") << false << true << "file (missing)";
    QTest::newRow("opened again and run") << true << false << "column 2 (unknown)";
    QTest::newRow("opened again and run, taken out") << true << true << "column 2 (unknown)";
}

void TstOutputItemWidget::keptFilesColumnShown()
{
    // The upstream holds only its first column: the box shows the files column the output
    // keeps, the saved text names it until the user chooses another entry, and once the
    // upstream has the column again the box shows it (or none, when taken out).
    QFETCH(bool, reopened);
    QFETCH(bool, takenOut);
    QFETCH(QString, kept);
    AutoRunHooks hooks(false);
    SceneFixture scene;
    auto *source = scene.add(new StubItem(QStringLiteral("source"), true), 0, 0);
    const QStringList wide{"name", "file", "value"};
    const QList<QStringList> wideRows{{"apple", "a.csv", "1"}};
    source->setData(wide, wideRows);
    // Narrowed before the first run, so the output never sees a second column and knows it by
    // number alone.
    if (reopened)
        source->setData({"name"}, {{"apple"}});
    OutputOptions options;
    options.singleOrMulti = MultipleFiles;
    auto *item = scene.add(new OutputNode(7, FormatDelimited, QString(), "out.csv", QString(),
                                          DelimiterComma, QLatin1Char('*'), "UTF-8", "out", options,
                                          OutputColumnTexts{"2", QString(), QString()}),
                           240, 0);
    scene.link(source, item);
    scene.runAll();
    // Here the output has already run on all three columns and learned the name "file"; the second
    // run takes the column away from it.
    if (!reopened) {
        source->setData({"name"}, {{"apple"}});
        source->setStatus(StatusToDo, true);
        scene.runAll();
    }
    {
        // This pane ends with the block. The one further down then builds its panel from what the
        // item kept and not from what an older box still showed.
        ItemPane pane;
        auto *panel = showPanel(pane, item);
        QVERIFY(panel);
        QCOMPARE(panel->filesColumnBox()->currentText(), kept);
        QVERIFY(panel->filesColumnBox()->isEnabled());
        if (takenOut)
            panel->filesColumnBox()->setCurrentIndex(0);
    }
    // The saved text counts from 1, with "0" for no column. It must still be "2" while the column
    // is missing, or saving at that moment would lose the user's choice.
    QCOMPARE(item->columnOptionTexts().filesColumn,
             takenOut ? QStringLiteral("0") : QStringLiteral("2"));

    source->setData(wide, wideRows);
    source->setStatus(StatusToDo, true);
    scene.runAll();
    ItemPane pane;
    auto *panel = showPanel(pane, item);
    QVERIFY(panel);
    QCOMPARE(panel->filesColumnBox()->currentText(),
             takenOut ? QStringLiteral("<None selected>") : QStringLiteral("file"));
}

void TstOutputItemWidget::overwriteWarningAfterRun_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("warnings");
    QTest::newRow("to overwrite") << int(WriteDisabled) << int(WriteOverwrite) << 1;
    QTest::newRow("to disabled") << int(WriteOverwrite) << int(WriteDisabled) << 0;
}

void TstOutputItemWidget::overwriteWarningAfterRun()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, warnings);
    AutoRunHooks hooks(false);
    OutputFixture f(FormatDelimited, "out.csv");
    f.item->setWriteMode(from);
    // The start mode was set on the item, so the panel is shown again; otherwise choosing the new
    // mode might not count as a change.
    f.show();
    QSignalSpy spy(f.panel, &ItemWidget::warnOverwritingOutputMoreThanOnce);
    // Enabled again, the output asks before it replaces the file the run wrote.
    MessageBoxAnswers answers({QMessageBox::Ok});
    f.panel->writeModeEdit()->modeCombo()->setCurrentIndex(to);
    // The change only notes that a check is due. The signal comes with the run and clears the
    // note, so a mode changed to and fro without a run gives no warning.
    QCOMPARE(f.panel->isOverwriteCheckPending(), warnings > 0);
    QCOMPARE(spy.count(), 0);
    f.panel->runButton()->click();
    QCOMPARE(spy.count(), warnings);
    QVERIFY(!f.panel->isOverwriteCheckPending());
}

void TstOutputItemWidget::manualFormatsDialog_data()
{
    QTest::addColumn<bool>("json");
    QTest::addColumn<QString>("step");
    QTest::newRow("excel") << false << "'Formatting' change";
    QTest::newRow("json") << true << "'Value types' change";
}

void TstOutputItemWidget::manualFormatsDialog()
{
    QFETCH(bool, json);
    QFETCH(QString, step);
    AutoRunHooks hooks(false);
    OutputFixture f(json ? FormatJson : FormatExcelXlsx, json ? "o.json" : "o.xlsx");
    // The third column already has a value that the dialog's changes must keep.
    OutputOptions options = f.item->options();
    // Both modes are set whatever the type, and both code lists below; the type decides which of
    // them the panel shows and the test compares.
    options.excel.formatsMode = ExcelFormatsManual;
    options.json.typesMode = JsonTypesManual;
    f.item->setOptions(options);
    f.item->setExcelColumnFormats({ExcelAutomatic, ExcelAutomatic, ExcelNumber});
    f.item->setJsonColumnTypes({JsonAutomatic, JsonAutomatic, JsonNumber});
    f.show();
    // The cast gives both branches one pointer type. The two editors share the button and the
    // combo box through ColumnModeWidget, so one test serves both.
    ColumnModeWidget *editor = json ? static_cast<ColumnModeWidget *>(f.panel->jsonTypesEdit())
                                    : f.panel->excelFormatsEdit();
    // Row 1 ("file") becomes String / Text.
    const CodesDialogShown shown = acceptCodesDialog(
        editor->editButton(), [](ColumnChoicesTableWidget *table) { table->setRowValue(1, 3); });
    QCOMPARE(shown.rows, (QStringList{"name", "file", "value"}));
    // Code 3 is JsonString in one list and ExcelGeneral in the other. The first column stays
    // automatic and the third keeps its number code, since the dialog hands back all the rows and
    // not just the edited one.
    if (json)
        QCOMPARE(f.item->jsonColumnTypes(),
                 (QList<JsonType>{JsonAutomatic, JsonString, JsonNumber}));
    else
        QCOMPARE(f.item->excelColumnFormats(),
                 (QList<ExcelFormat>{ExcelAutomatic, ExcelGeneral, ExcelNumber}));
    // One step of its own, named by the row, so that undo takes back just this change.
    QCOMPARE(m_undo->steps, QStringList{step});
    QCOMPARE(m_undo->finished, 1);
}

void TstOutputItemWidget::manualModeDialogAnswered_data()
{
    QTest::addColumn<bool>("json");
    QTest::addColumn<QString>("answer");
    // Two editors with three answers each make six rows, named like "json, Cancel".
    for (const bool json : {false, true}) {
        for (const char *answer : {"Cancel", "Escape", "OK"})
            QTest::addRow("%s, %s", json ? "json" : "excel", answer) << json << answer;
    }
}

// Manual chosen in the combo opens the dialog at once: cancelled (by its button or Escape) the
// combo shows the mode before and nothing changed (no step kept, nothing to save); accepted, the
// mode is Manual in one step.
void TstOutputItemWidget::manualModeDialogAnswered()
{
    QFETCH(bool, json);
    QFETCH(QString, answer);
    AutoRunHooks hooks(false);
    OutputFixture f(json ? FormatJson : FormatExcelXlsx, json ? "o.json" : "o.xlsx");
    // The local recorder is given the scene and so can tell which steps are kept. It is declared
    // after the fixture and therefore goes before the scene does.
    m_undo.reset();
    RecordingUndoHooks undo(f.scene.scene());
    ColumnModeWidget *editor = json ? static_cast<ColumnModeWidget *>(f.panel->jsonTypesEdit())
                                    : f.panel->excelFormatsEdit();
    const auto mode = [&f, json] {
        return json ? f.item->options().json.typesMode : f.item->options().excel.formatsMode;
    };
    const int before = mode();
    // The combo's entries are in the order of the mode values, which is why an index can be
    // compared with a mode here and below.
    QCOMPARE(editor->currentIndex(), before);
    const int status = f.item->status();
    QSignalSpy saves(f.panel, &ItemWidget::changeNeedsSave);
    bool asked = false;
    // The flag shows that the dialog did open. Without it the cancelled rows would also pass if
    // the combo had simply ignored the choice.
    QTimer::singleShot(0, [&asked, answer] {
        auto *dialog = qobject_cast<ColumnChoicesDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        asked = true;
        answerDialog(dialog, answer);
    });
    // Entry 2 is Manual. The call returns after the dialog has been answered, so the results can
    // be read on the next line.
    editor->comboBox()->setCurrentIndex(2);
    QVERIFY(asked);
    if (answer == QLatin1String("OK")) {
        QCOMPARE(mode(), 2);
        QCOMPARE(editor->currentIndex(), 2);
        // The button that opens the dialog again belongs to Manual mode only; it shows here and
        // stays away in the cancelled rows.
        QVERIFY(editor->editButton()->isVisibleTo(f.panel));
        QCOMPARE(undo.kept.size(), 1);
        return;
    }
    QCOMPARE(mode(), before);
    QCOMPARE(editor->currentIndex(), before);
    QVERIFY(!editor->editButton()->isVisibleTo(f.panel));
    // A step may have been begun before the dialog opened; what counts is that none is kept, so
    // undo has no empty entry.
    QVERIFY(undo.kept.isEmpty());
    QCOMPARE(saves.count(), 0);
    // The status is compared too: a cancelled choice must not make a finished output wait for
    // another run.
    QCOMPARE(f.item->status(), status);
}

void TstOutputItemWidget::keptColumnCodesListed_data()
{
    QTest::addColumn<bool>("json");
    QTest::addColumn<bool>("takenOut");
    QTest::newRow("excel, kept") << false << false;
    QTest::newRow("excel, set to Automatic") << false << true;
    QTest::newRow("json, kept") << true << false;
    QTest::newRow("json, set to Automatic") << true << true;
}

void TstOutputItemWidget::keptColumnCodesListed()
{
    // The upstream loses its middle column, whose format (type) is set: the dialog lists it
    // after the upstream's columns as the column editors do, an edit of another row keeps it
    // (and the save still names it), Automatic takes it out; with the column back, it has its
    // code again unless taken out.
    QFETCH(bool, json);
    QFETCH(bool, takenOut);
    AutoRunHooks hooks(false);
    OutputFixture f(json ? FormatJson : FormatExcelXlsx, json ? "o.json" : "o.xlsx");
    OutputOptions options = f.item->options();
    if (json) {
        options.json.typesMode = JsonTypesManual;
        f.item->setOptions(options);
        f.item->setJsonColumnTypes({JsonAutomatic, JsonString, JsonAutomatic});
    } else {
        options.excel.formatsMode = ExcelFormatsManual;
        f.item->setOptions(options);
        f.item->setExcelColumnFormats({ExcelAutomatic, ExcelText, ExcelAutomatic});
    }
    // Built by hand so that its columns can carry the references of the source's first and third.
    // The output then sees "value" as the same column moved from place 2 to 1, and "file" as
    // missing.
    Dataset narrower;
    narrower.setColumnCount(2);
    narrower.appendRow({"apple", "1"}, true);
    narrower.setHeader({"name", "value"});
    narrower.setColumnRefs({f.source->ref(0), f.source->ref(2)});
    // A copy by value, taken before the next line replaces the source's data; it brings the column
    // back later on.
    const Dataset whole = *f.source->dataset();
    f.source->setData(narrower);
    f.source->setStatus(StatusToDo, true);
    f.scene.runAll();
    f.show();
    ColumnModeWidget *editor = json ? static_cast<ColumnModeWidget *>(f.panel->jsonTypesEdit())
                                    : f.panel->excelFormatsEdit();
    const CodesDialogShown shown =
        acceptCodesDialog(editor->editButton(), [takenOut](ColumnChoicesTableWidget *table) {
            // Row 0 is "name" and gets code 3. Row 2 is the missing "file", listed after the two
            // upstream columns; 0 sets it to Automatic.
            table->setRowValue(0, 3);
            if (takenOut)
                table->setRowValue(2, 0);
        });
    QCOMPARE(shown.rows, (QStringList{"name", "value", "file (missing)"}));
    // These are the codes from before the edits: the two present columns are automatic and the
    // missing one still has its own.
    QCOMPARE(shown.values, (QList<int>{0, 0, json ? int(JsonString) : int(ExcelText)}));
    // While "file" keeps a code, the item reports it as a column the upstream lacks. Once set to
    // Automatic there is nothing left to report.
    QCOMPARE(f.item->columnsASaveLeavesOut().isEmpty(), takenOut);

    f.source->setData(whole);
    f.source->setStatus(StatusToDo, true);
    f.scene.runAll();
    // The codes follow the columns and not the places: with "file" back in the middle, the list is
    // code 3 for "name", the kept code or 0 for "file", and 0 for "value".
    const int fileCode = takenOut ? 0 : json ? int(JsonString) : int(ExcelText);
    if (json)
        QCOMPARE(toIntList(f.item->jsonColumnTypes()), (QList<int>{int(JsonString), fileCode, 0}));
    else
        QCOMPARE(toIntList(f.item->excelColumnFormats()),
                 (QList<int>{int(ExcelGeneral), fileCode, 0}));
}

void TstOutputItemWidget::keptCodesTextListed()
{
    // A document opened on an upstream narrower than its formats' text: the dialog lists the
    // column beyond the upstream's by its number, and an edit of another row keeps its code in
    // the text, for the upstream that has the column again.
    AutoRunHooks hooks(false);
    SceneFixture scene;
    auto *source = scene.add(new StubItem(QStringLiteral("source"), true), 0, 0);
    source->setData({"name"}, {{"apple"}});
    OutputOptions options;
    options.excel.formatsMode = ExcelFormatsManual;
    // The run writes the workbook: into a folder of the test's own.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The formats' text has one code for each column with \x1f between them: 0 is automatic and 5
    // is ExcelText. The literal is split because "\x1f5" would be read as one hex escape.
    auto *item = scene.add(new OutputNode(7, FormatExcelXlsx, QString(),
                                          dir.filePath(QStringLiteral("o.xlsx")), QString(),
                                          DelimiterComma, QLatin1Char('*'), "UTF-8", "out", options,
                                          OutputColumnTexts{QString(),
                                                            "0\x1f"
                                                            "5",
                                                            QString()}),
                           240, 0);
    scene.link(source, item);
    scene.runAll();
    ItemPane pane;
    auto *panel = showPanel(pane, item);
    QVERIFY(panel);
    const CodesDialogShown shown = acceptCodesDialog(
        panel->excelFormatsEdit()->editButton(),
        [](ColumnChoicesTableWidget *table) { table->setRowValue(0, ExcelGeneral); });
    // The upstream never had a second column in this session, so the dialog has no name for it,
    // just its number counted from 1.
    QCOMPARE(shown.rows, (QStringList{"name", "column 2 (unknown)"}));
    QCOMPARE(shown.values, (QList<int>{ExcelAutomatic, ExcelText}));
    // The edited first code is now 3, and the 5 of the absent column is still there. A text
    // rebuilt from the upstream's single column would have lost it.
    QCOMPARE(item->columnOptionTexts().excelFormats, QStringLiteral("3\x1f"
                                                                    "5"));
    source->setData({"name", "file"}, {{"apple", "a.csv"}});
    source->setStatus(StatusToDo, true);
    scene.runAll();
    QCOMPARE(toIntList(item->excelColumnFormats()), (QList<int>{ExcelGeneral, ExcelText}));
}

void TstOutputItemWidget::unfinishedUpstreamChangesNothing()
{
    AutoRunHooks hooks(false);
    OutputFixture f(FormatExcelXlsx, "o.xlsx");
    OutputOptions options = f.item->options();
    options.excel.formatsMode = ExcelFormatsManual;
    f.item->setOptions(options);
    f.item->setExcelColumnFormats({ExcelText, ExcelDate, ExcelNumber});
    const auto before = f.item->options().excel.formatByColumn;
    f.source->setStatus(0, true);
    f.show();
    // Starts at -1, so a dialog that opened without rows (0) differs from one that never opened.
    int rows = -1;
    QTimer::singleShot(0, [&rows] {
        auto *dialog = qobject_cast<ColumnChoicesDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        rows = dialog->findChild<ColumnChoicesTableWidget *>()->rowCount();
        dialog->accept();
    });
    QSignalSpy saves(f.panel, &ItemWidget::changeNeedsSave);
    // The panel's options are disabled meanwhile; the slot is what the button would call.
    f.panel->onExcelOutputFormatSetManual();
    QCOMPARE(rows, 0);
    // An accepted table without rows must not be taken as "no formats": the three codes set above
    // have to outlast it, with nothing reported to save.
    QCOMPARE(f.item->options().excel.formatByColumn, before);
    QCOMPARE(saves.count(), 0);
}

void TstOutputItemWidget::templateBoxOpensChooser()
{
    AutoRunHooks hooks(false);
    OutputFixture f(FormatExcelXlsx, "o.xlsx");
    QVERIFY(!f.panel->templateEdit()->isEnabled());
    QVERIFY(!f.panel->templateRow()->isHidden());
    bool chooserOpened = false;
    // The chooser is modal and opens from within setChecked(), so its rejection has to be queued
    // first.
    QTimer::singleShot(50, [&chooserOpened] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            chooserOpened = true;
            dialog->reject();
        }
    });
    f.panel->useTemplateBox()->setChecked(true);
    QVERIFY(chooserOpened);
    // Rejecting the chooser leaves the box ticked: the template is in use with no file chosen yet,
    // and its edit is enabled so that a path can be typed.
    QVERIFY(f.item->options().excel.useStyleTemplate);
    QVERIFY(f.panel->templateEdit()->isEnabled());
}

void TstOutputItemWidget::deletedDuringPulse_data()
{
    QTest::addColumn<bool>("deletePanel");
    QTest::newRow("panel") << true;
    QTest::newRow("item") << false;
}

void TstOutputItemWidget::deletedDuringPulse()
{
    QFETCH(bool, deletePanel);
    AutoRunHooks hooks(true);
    OutputFixture f;
    // These pointers turn null when their objects are deleted; the fixture's raw ones would not
    // show it.
    QPointer<OutputItemWidget> panel = f.panel;
    QPointer<OutputNode> item = f.item;
    // A click waiting in the queue removes the panel or the item while the change pulses.
    QTimer::singleShot(0, [&] {
        if (deletePanel)
            f.pane.setSelectedItems({});
        else
            f.item->deleteWithConnections();
    });
    QSignalSpy saves(panel, &ItemWidget::changeNeedsSave);
    // The change handles waiting events before it is done, so the queued removal happens in the
    // middle of this call. The code that resumes after it must not touch a panel or an item that
    // is gone.
    panel->quotingBox()->setCurrentIndex(1);
    // An object given to deleteLater() is normally deleted once control is back in the event loop,
    // which does not happen inside a test. Sending these events now makes the pointers below tell
    // the final state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (deletePanel) {
        // Taking the panel away must not lose the edit: the item already holds the new quoting.
        QVERIFY(item);
        QCOMPARE(item->options().delimited.quote, int(OutputQuotingAlways));
    } else {
        QVERIFY(!item);
    }
    // Nothing reported after the pulse for a panel or item that went away.
    if (panel)
        QCOMPARE(saves.count(), 0);
}

void TstOutputItemWidget::quickChangesRunOnce()
{
    AutoRunHooks hooks(true);
    // The delay never runs out during the test: the timer is fired by hand after the three
    // changes, so a busy machine cannot run the item between them.
    m_settings->settings().setProcessingDelay(60);
    OutputFixture f;
    int runs = 0;
    // Connected after the fixture's own run, so that one is not counted.
    connect(f.item, &Node::processingStart, this, [&runs] { ++runs; });
    QTimer *timer = f.pane.processingTimer();
    // Each index differs from the one before it, so every pass is a real change that starts the
    // timer again.
    for (int quoting : {1, 2, 0}) {
        f.panel->quotingBox()->setCurrentIndex(quoting);
        QVERIFY(timer->isActive());
    }
    QCOMPARE(runs, 0);
    // A delay of 0 lets the timer fire as soon as events are handled, and the macro handles them
    // while it waits. Three changes then end in a single run.
    timer->start(0);
    QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive(), 20000);
    QCOMPARE(runs, 1);
    QCOMPARE(f.item->status(), 2);
}

void TstOutputItemWidget::unusualPaths_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("sheet");
    // In a text file's name the brackets are plain characters, so the whole text is the path and
    // the sheet stays empty.
    QTest::newRow("brackets in a text file name") << int(FormatDelimited) << "a [1].csv"
                                                  << "a [1].csv" << QString();
    QTest::newRow("brace and quotes") << int(FormatDelimited) << "it's {x} \"q\".csv"
                                      << "it's {x} \"q\".csv" << QString();
    QTest::newRow("workbook sheet with a space") << int(FormatExcelXlsx) << "book.xlsx[My Sheet]"
                                                 << "book.xlsx"
                                                 << "My Sheet";
    // For a workbook only the last pair of brackets names the sheet: "b[2].xlsx[S]" is the file
    // "b[2].xlsx" with the sheet "S".
    QTest::newRow("workbook name with brackets") << int(FormatExcelXlsx) << "b[2].xlsx[S]"
                                                 << "b[2].xlsx"
                                                 << "S";
}

void TstOutputItemWidget::unusualPaths()
{
    QFETCH(int, type);
    QFETCH(QString, typed);
    QFETCH(QString, path);
    QFETCH(QString, sheet);
    AutoRunHooks hooks(false);
    OutputFixture f(type, type == FormatDelimited ? "out.csv" : "out.xlsx");
    QLineEdit *edit = f.panel->fileEdit()->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, f.dir.filePath(typed));
    // The click both takes over the typed text and runs the item, so the checks below cover the
    // stored path as well as the file written to it.
    f.panel->runButton()->click();
    QCOMPARE(f.item->path(), f.dir.filePath(path));
    QCOMPARE(f.item->sheet(), sheet);
    QCOMPARE(f.item->fileType(), type);
    QCOMPARE(f.item->status(), 2);
    QVERIFY(QFile::exists(f.dir.filePath(path)));
}

void TstOutputItemWidget::autoOutputTipShownOnce()
{
    AutoRunHooks hooks(false);
    // Undoes what init() set, and does so before the fixture builds a panel, so that the tip is
    // still due.
    m_settings->settings().setCachedValue(QStringLiteral("tip_auto_output"), false);
    OutputFixture f;
    f.pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.pane));
    // The tip may come a little after the window does, so this waits for it instead of looking
    // once.
    QTRY_VERIFY(isBalloonTipShown());
    QVERIFY(optionDefaults().tipShown(QStringLiteral("tip_auto_output")));
    hideBalloonTip();
    // Another output panel shown later gives no second tip.
    f.pane.setSelectedItems({});
    // Clearing the selection removed the panel, so this shows the item's panel afresh. Events are
    // handled once more to give a second tip the chance to appear.
    f.pane.setSelectedItems({f.item});
    QCoreApplication::processEvents();
    QVERIFY(!isBalloonTipShown());
}

void TstOutputItemWidget::fileBoxTargetFollowsScope_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<QStringList>("replaceQuestions");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("sheet written into it") << 1 << QStringList() << "Report";
    QTest::newRow("whole file replaced")
        << 0 << QStringList{"report.xlsx already exists.\nDo you want to replace it?"} << "Quarrow";
}

// An existing workbook typed into the File box asks what the output's write does to it: the
// sheet when it writes one into the workbook, "replace?" when it replaces the file.
void TstOutputItemWidget::fileBoxTargetFollowsScope()
{
    QFETCH(int, scope);
    QFETCH(QStringList, replaceQuestions);
    QFETCH(QString, sheet);
    AutoRunHooks hooks(false);
    OutputFixture f(FormatExcelXlsx, "out.xlsx");
    QVERIFY(f.panel->fileEdit()->isEnabled());
    const QString workbook = f.dir.filePath("report.xlsx");
    QVERIFY(writeExistingWorkbook(workbook));
    OutputOptions options = f.item->options();
    options.excel.overwriteSheet = scope;
    f.item->setOptions(options);
    f.item->setPathAndSheet(f.item->path(), QStringLiteral("Quarrow"));
    MessageBoxAnswers answers({QMessageBox::Ok});
    bool sheetAsked = false;
    // The sheet question is a QInputDialog, which MessageBoxAnswers passes over, so it gets its
    // own timer. Both run together, and the test then sees which question came.
    QTimer sheetAnswer;
    sheetAnswer.setInterval(5);
    connect(&sheetAnswer, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
            sheetAsked = true;
            dialog->setTextValue(QStringLiteral("Report"));
            dialog->accept();
        }
    });
    sheetAnswer.start();
    // setText() clears the line edit's modified flag. It is set again so that the text counts as
    // typed by the user when onPathEdited() looks at it.
    f.panel->fileEdit()->lineEdit()->setText(workbook);
    f.panel->fileEdit()->lineEdit()->setModified(true);
    f.panel->fileEdit()->onPathEdited();
    QCOMPARE(answers.texts, replaceQuestions);
    // Exactly one of the two questions is expected: the sheet chooser when no replace question is
    // listed, and no chooser otherwise.
    QCOMPARE(sheetAsked, replaceQuestions.isEmpty());
    QCOMPARE(f.item->path(), workbook);
    // When the whole file is replaced, the sheet name given to the item above is dropped along
    // with the old target.
    QCOMPARE(f.item->sheet(), scope == 1 ? sheet : QString());
}

void TstOutputItemWidget::writeChangeAsksAboutTarget_data()
{
    QTest::addColumn<bool>("workbook");
    QTest::addColumn<int>("answer");
    QTest::newRow("enabled text file: replaced") << false << int(QMessageBox::Ok);
    QTest::newRow("enabled text file: declined") << false << int(QMessageBox::Cancel);
    QTest::newRow("workbook made whole-file: replaced") << true << int(QMessageBox::Ok);
    QTest::newRow("workbook made whole-file: declined") << true << int(QMessageBox::Cancel);
}

// A write mode or scope change that makes the output replace an existing file asks first, as
// choosing that file does: a disabled output (a pasted one) enabled, a workbook written by
// sheet switched to the whole file. Declined, the editor and the item keep what they had.
void TstOutputItemWidget::writeChangeAsksAboutTarget()
{
    QFETCH(bool, workbook);
    QFETCH(int, answer);
    AutoRunHooks hooks(false);
    OutputFixture f(workbook ? FormatExcelXlsx : FormatDelimited,
                    workbook ? "book.xlsx" : "taken.csv");
    // The workbook already exists and is written by sheet, so switching the scope to the whole
    // file is what puts its contents at risk.
    if (workbook) {
        QVERIFY(writeExistingWorkbook(f.path));
        f.item->setPathAndSheet(f.path, QStringLiteral("Quarrow"));
    } else {
        // The file is closed when this object leaves the block, before the mode changes. The
        // output is set to disabled, so that enabling it is the change which would replace the
        // file.
        QFile file(f.path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept\n");
        OutputOptions options = f.item->options();
        options.writeMode = WriteDisabled;
        f.item->setOptions(options);
    }
    f.show();
    // Kept for the declined rows, where the item and the editor must both return to these values.
    const int modeBefore = f.item->writeMode();
    const int scopeBefore = f.item->options().excel.overwriteSheet;
    MessageBoxAnswers answers({answer});
    WriteModeWidget *editor = f.panel->findChild<WriteModeWidget *>();
    QVERIFY(editor);
    if (workbook)
        editor->scopeCombo()->setCurrentIndex(0);
    else
        editor->modeCombo()->setCurrentIndex(WriteOverwrite);
    const QString name = workbook ? QStringLiteral("book.xlsx") : QStringLiteral("taken.csv");
    // The question comes once and names the file without its folder. A second one, for instance
    // from putting the editor back after Cancel, would make the list longer.
    QCOMPARE(
        answers.texts,
        QStringList{QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(name)});
    const bool accepted = answer == QMessageBox::Ok;
    if (workbook) {
        QCOMPARE(f.item->options().excel.overwriteSheet, accepted ? 0 : scopeBefore);
        QCOMPARE(editor->overwriteScope(), accepted ? 0 : scopeBefore);
    } else {
        QCOMPARE(f.item->writeMode(), accepted ? int(WriteOverwrite) : modeBefore);
        QCOMPARE(editor->writeMode(), accepted ? int(WriteOverwrite) : modeBefore);
    }
}

// A disabled output writes nothing: an existing workbook typed into its File box asks nothing.
// Enabling it asks for the sheet; cancelled, the write mode goes back to Disabled and the scope
// box hides with it.
void TstOutputItemWidget::disabledOutputAsksWhenEnabled()
{
    AutoRunHooks hooks(false);
    OutputFixture f(FormatExcelXlsx, "out.xlsx");
    const QString workbook = f.dir.filePath("report.xlsx");
    QVERIFY(writeExistingWorkbook(workbook));
    WriteModeWidget *editor = f.panel->findChild<WriteModeWidget *>();
    QVERIFY(editor);
    // The mode's value serves as the combo's index. A disabled output has no use for a scope, so
    // that box goes away with the mode.
    editor->modeCombo()->setCurrentIndex(WriteDisabled);
    QCOMPARE(f.item->writeMode(), int(WriteDisabled));
    QVERIFY(!editor->scopeCombo()->isVisibleTo(f.panel));
    {
        // The empty sheet name would cancel a sheet chooser if one came; none may. The block ends
        // this answerer before the next begins, so two never answer the same dialog.
        TargetQuestionAnswers answers(true, QString());
        f.panel->fileEdit()->lineEdit()->setText(workbook);
        f.panel->fileEdit()->lineEdit()->setModified(true);
        f.panel->fileEdit()->onPathEdited();
        QCOMPARE(answers.asked, QString());
        QCOMPARE(f.item->path(), workbook);
    }
    {
        TargetQuestionAnswers cancelled(true, QString());
        // The path taken over without a question above is asked about now, when the output would
        // first write to it.
        editor->modeCombo()->setCurrentIndex(WriteOverwrite);
        QCOMPARE(cancelled.asked, QStringLiteral("sheet"));
        QCOMPARE(f.item->writeMode(), int(WriteDisabled));
        QCOMPARE(editor->writeMode(), int(WriteDisabled));
        // Going back to Disabled must also undo the scope box that choosing Overwrite brings, or
        // the editor would show a mix of both modes.
        QVERIFY(!editor->scopeCombo()->isVisibleTo(f.panel));
    }
    TargetQuestionAnswers chosen(true, QStringLiteral("Report"));
    // The combo went back to Disabled after the cancelled try, so choosing Overwrite is a change
    // again and asks once more. With a sheet given, the mode, the sheet and the scope box all
    // stay.
    editor->modeCombo()->setCurrentIndex(WriteOverwrite);
    QCOMPARE(chosen.asked, QStringLiteral("sheet"));
    QCOMPARE(f.item->writeMode(), int(WriteOverwrite));
    QCOMPARE(f.item->sheet(), QStringLiteral("Report"));
    QVERIFY(editor->scopeCombo()->isVisibleTo(f.panel));
}

// QTEST_MAIN supplies a main() with a QApplication, which the widgets, modal dialogs and timers
// used above depend on.
QTEST_MAIN(TstOutputItemWidget)
#include "tst_outputitemwidget.moc"
