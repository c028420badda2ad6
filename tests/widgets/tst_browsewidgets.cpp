// The file and folder choosers: typed paths and their checks (blocked extensions, the type
// question, the sheet chooser, the replace question), sheet parts and folder texts.

#include "app/optiondefaults.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "input/inputnode.h"
#include "input/xl/xlsheet.h"
#include "support/scratchsettings.h"
#include "support/targetquestions.h"
#include "widgets/browsefilewidget.h"
#include "widgets/browsefolderwidget.h"
#include "widgets/highlightemptylineedit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <QtTest>

namespace
{

// Answers the next modal message box with `button` (NoButton: Return pressed in the box),
// recording its text.
void answerNextMessageBox(QString *text, QMessageBox::StandardButton button)
{
    // The zero-delay timer fires once, on the next turn of an event loop. Call this before the
    // action that opens the box: the box's own loop then runs the timer while the action is still
    // blocked. When no box is open by then, nothing is answered and `text` stays as it was.
    QTimer::singleShot(0, [text, button] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // A null `text` means the caller only wants the box closed.
            if (text)
                *text = box->text();
            // Clicking the button makes the box report it as the answer.
            if (button == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Return);
            else if (QAbstractButton *answer = box->button(button))
                answer->click();
            else
                box->done(button);
        }
    });
}

// Writes a small comma-separated file, replacing one of that name. QVERIFY in a helper leaves only
// the helper: a file that can't be opened marks the test as failed, but the caller runs on.
void touch(const QString &path)
{
    // The destructor closes the file on return, so the content is written out before the caller
    // hands the path to a widget.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a,b\n1,2\n");
}

// Types `text` as the user would and ends the edit.
void typeInto(BrowseFileWidget &widget, const QString &text)
{
    // setText clears the modified flag, so the flag is set after it. Emitting the signal by hand
    // runs directly connected slots at once, which means a question they open is asked and
    // answered before this function returns.
    widget.lineEdit()->setText(text);
    widget.lineEdit()->setModified(true);
    emit widget.lineEdit()->editingFinished();
}

} // namespace

class TestBrowseWidgets : public QObject
{
    Q_OBJECT

private slots:
    // The file dialog keeps its state in the user's configuration: here in the test's own
    // temporary folder, which goes with the test.
    void initTestCase()
    {
        // This has to run before a test opens the first file dialog. Qt Test calls initTestCase
        // once, ahead of the test functions.
        qputenv("XDG_CONFIG_HOME", QDir(QDir::tempPath()).filePath("config").toLocal8Bit());
    }
    // Runs after each test and each data row. Putting back an empty question drops the lambda that
    // unknownExtensionAsksType installs, which refers to a local list that is gone once that test
    // ends.
    void cleanup() { setFileTypeQuestion(FileTypeQuestion()); }
    void pathParts_data();
    void pathParts();
    void readToolTip();
    void typedPath_data();
    void typedPath();
    void unmodifiedEditEmitsNothing();
    void replaceQuestion_data();
    void replaceQuestion();
    void blockedExtensionSetsBack();
    void unknownExtensionAsksType();
    void workbookWithoutSheetOpensChooser();
    void workbookTargetAsksForTheSheet_data();
    void workbookTargetAsksForTheSheet();
    void finishEditingRunsChecks();
    void folderText_data();
    void folderText();
};

void TestBrowseWidgets::pathParts_data()
{
    // An empty `sheets` means that the list is not compared for the row.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("withoutSheet");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("sheets");
    QTest::newRow("sheet") << "book.xlsx[Data]"
                           << "book.xlsx"
                           << "Data" << QStringList{"Data"};
    // sheetName trims only the ends of the bracket text, so " s1 , s2 " gives "s1 , s2" with the
    // inner spaces kept. sheetNames splits at the comma and trims each part, giving "s1" and "s2".
    QTest::newRow("list") << "b.xlsx[ s1 , s2 ]"
                          << "b.xlsx"
                          << "s1 , s2" << QStringList{"s1", "s2"};
    // Brackets that end no workbook name are part of the file name.
    QTest::newRow("closing bracket first") << "book]x[y"
                                           << "book]x[y"
                                           << "" << QStringList();
    QTest::newRow("no sheet") << "a b/{x}.csv"
                              << "a b/{x}.csv"
                              << "" << QStringList();
    QTest::newRow("open bracket only") << "data[1.csv"
                                       << "data[1.csv"
                                       << "" << QStringList();
}

void TestBrowseWidgets::pathParts()
{
    QFETCH(QString, text);
    QFETCH(QString, withoutSheet);
    QFETCH(QString, sheet);
    QFETCH(QStringList, sheets);
    BrowseFileWidget widget(nullptr, QString(), BrowseFileWidget::ReadMode, true);
    widget.setPath(text);
    // path(true) gives the text with its sheet part and path(false) the file alone:
    // "book.xlsx[Data]" against "book.xlsx". Without a sheet part both are the same.
    QCOMPARE(widget.path(true), text);
    QCOMPARE(widget.path(false), withoutSheet);
    QCOMPARE(widget.sheetName(), sheet);
    if (!sheets.isEmpty())
        QCOMPARE(widget.sheetNames(), sheets);
}

void TestBrowseWidgets::readToolTip()
{
    BrowseFileWidget multi(nullptr, QString(), BrowseFileWidget::ReadMode, true);
    // Only the end of the tip is compared, so its opening may change freely. The last constructor
    // argument decides the example: a list and "[*]" where several sheets are allowed, a single
    // sheet name otherwise.
    QVERIFY(multi.toolTip().endsWith(
        QStringLiteral("E.g. 'myfile.xlsx[sheet1,sheet2]' or 'myfile.xlsx[*]'.")));
    BrowseFileWidget single(nullptr, QString(), BrowseFileWidget::ReadMode, false);
    QVERIFY(single.toolTip().endsWith(QStringLiteral("E.g. 'myfile.xlsx[mysheet]'.")));
}

void TestBrowseWidgets::typedPath_data()
{
    // The mode goes to the constructor as a plain number, 0 for the read rows and 1 for the write
    // rows. `emitted` tells whether pathChanged is expected.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("emitted");
    // Names relative to the scratch folder; "exists.csv" exists there, and is the accepted
    // path at the start.
    QTest::newRow("read, missing file") << 0 << "missing.csv" << true;
    QTest::newRow("write, missing file") << 1 << "missing.csv" << true;
    // Clearing the field is a change like others: the accepted path becomes empty, it is reported,
    // and nothing is asked in either mode.
    QTest::newRow("read, empty text") << 0 << "" << true;
    QTest::newRow("write, empty text") << 1 << "" << true;
    // Ending an edit on the path already accepted reports nothing, even with the modified flag
    // set. In write mode it also must not ask to replace the file, though the file exists.
    QTest::newRow("read, same existing path") << 0 << "exists.csv" << false;
    QTest::newRow("write, same existing path") << 1 << "exists.csv" << false;
    QTest::newRow("write, variable") << 1 << "{datetime}.csv" << true;
    QTest::newRow("read, brackets and quotes") << 0 << "a [b] {c} 'd\".csv" << true;
}

void TestBrowseWidgets::typedPath()
{
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(bool, emitted);
    ScratchSettings scratch;
    touch(scratch.filePath("exists.csv"));
    // A file literally named like the variable must not bring the replace question.
    touch(scratch.filePath("{datetime}.csv"));
    const QString accepted = scratch.filePath("exists.csv");
    BrowseFileWidget widget(nullptr, accepted, mode, false);
    QSignalSpy spy(&widget, &BrowseFileWidget::pathChanged);
    QString question;
    // No box is expected in these rows. Cancel is prepared so that an unexpected one closes
    // instead of blocking the test, and its recorded text then fails the comparison below.
    answerNextMessageBox(&question, QMessageBox::Cancel);
    // The empty row must stay an empty string; joined to the scratch folder it would no longer be
    // one.
    const QString text = typed.isEmpty() ? QString() : scratch.filePath(typed);
    typeInto(widget, text);
    // With no box opened, the prepared timer is still pending. It has to run here, while
    // `question` exists: left over, it would write through a pointer to a dead local or answer a
    // box of a later row.
    QCoreApplication::processEvents();
    QCOMPARE(question, QString());
    QCOMPARE(spy.count(), emitted ? 1 : 0);
    QCOMPARE(widget.path(true), text);
}

void TestBrowseWidgets::unmodifiedEditEmitsNothing()
{
    BrowseFileWidget widget(nullptr, QStringLiteral("a.csv"), BrowseFileWidget::ReadMode, false);
    QSignalSpy spy(&widget, &BrowseFileWidget::pathChanged);
    widget.lineEdit()->setText(QStringLiteral("b.csv"));
    // The flag tells a real edit from a field that merely lost the focus. With it clear, the end
    // of editing is ignored although the text differs from "a.csv".
    widget.lineEdit()->setModified(false);
    emit widget.lineEdit()->editingFinished();
    QCOMPARE(spy.count(), 0);
}

void TestBrowseWidgets::replaceQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("ok") << int(QMessageBox::Ok) << true;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false;
    // NoButton makes answerNextMessageBox press Return, so this row checks the box's default
    // button: it must be the one that declines.
    QTest::newRow("Return keeps the file") << int(QMessageBox::NoButton) << false;
}

void TestBrowseWidgets::replaceQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, accepted);
    ScratchSettings scratch;
    touch(scratch.filePath("old.csv"));
    // This file is not created. It is only the accepted path that the widget has to return to when
    // the answer is no.
    const QString before = scratch.filePath("new.csv");
    BrowseFileWidget widget(nullptr, before, BrowseFileWidget::WriteMode, false);
    QSignalSpy spy(&widget, &BrowseFileWidget::pathChanged);
    QString question;
    answerNextMessageBox(&question, QMessageBox::StandardButton(answer));
    typeInto(widget, scratch.filePath("old.csv"));
    QCOMPARE(question, QStringLiteral("old.csv already exists.\nDo you want to replace it?"));
    // Accepting gives one signal and the new path. Declining gives no signal, and the field goes
    // back to the path held before the edit.
    QCOMPARE(spy.count(), accepted ? 1 : 0);
    QCOMPARE(widget.path(true), accepted ? scratch.filePath("old.csv") : before);
}

void TestBrowseWidgets::blockedExtensionSetsBack()
{
    ScratchSettings scratch;
    const QString program = scratch.filePath("tool.exe");
    touch(program);
    // The extension is listed without its dot, and has to be in the list before the path is typed,
    // as the check runs when the edit ends.
    optionDefaults().setBlockedInputExtensions(QStringLiteral("exe"));
    BrowseFileWidget widget(nullptr, QStringLiteral("a.csv"), BrowseFileWidget::ReadMode, false);
    QSignalSpy spy(&widget, &BrowseFileWidget::pathChanged);
    QString warning;
    answerNextMessageBox(&warning, QMessageBox::Ok);
    typeInto(widget, program);
    QVERIFY(warning.startsWith(QStringLiteral("The extension for this file is blocked")));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(widget.path(true), QStringLiteral("a.csv"));
}

void TestBrowseWidgets::unknownExtensionAsksType()
{
    ScratchSettings scratch;
    const QString file = scratch.filePath("data.qqz");
    touch(file);
    QStringList asked;
    // Stands in for the type dialog, so no modal opens. It records the extension it is asked
    // about, which comes without the dot, and NoFileFormat is the answer that declines.
    setFileTypeQuestion([&asked](QWidget *, const QString &extension, const QList<int> &) {
        asked << extension;
        return int(NoFileFormat);
    });
    BrowseFileWidget widget(nullptr, QString(), BrowseFileWidget::ReadMode, false);
    QSignalSpy spy(&widget, &BrowseFileWidget::pathChanged);
    typeInto(widget, file);
    // Declined: read as delimited text, accepted as typed, and nothing remembered.
    QCOMPARE(asked, QStringList{"qqz"});
    QCOMPARE(spy.count(), 1);
    QCOMPARE(widget.path(true), file);
    // Had the declined answer been stored, the extension would count as known and the user would
    // not be asked the next time.
    QVERIFY(!optionDefaults().inputFileExtensions().contains(QStringLiteral("qqz")));
}

void TestBrowseWidgets::workbookWithoutSheetOpensChooser()
{
    ScratchSettings scratch;
    const QString file = scratch.filePath("book.xlsx");
    QVERIFY(writeExistingWorkbook(file));
    BrowseFileWidget widget(nullptr, QString(), BrowseFileWidget::ReadMode, false);
    QSignalSpy spy(&widget, &BrowseFileWidget::pathChanged);
    // A workbook with one sheet of data takes that sheet without a dialog.
    typeInto(widget, file);
    // The same helper's workbook offers both "Quarrow" and "Data" as write targets in
    // workbookTargetAsksForTheSheet. Reading nevertheless settles on "Data" without asking.
    QCOMPARE(widget.path(true), file + QStringLiteral("[Data]"));
    QCOMPARE(spy.count(), 1);
    // A sheet that is given is kept as typed.
    typeInto(widget, file + QStringLiteral("[Other]"));
    QCOMPARE(widget.path(true), file + QStringLiteral("[Other]"));
    QCOMPARE(spy.count(), 2);
}

void TestBrowseWidgets::workbookTargetAsksForTheSheet_data()
{
    QTest::addColumn<QString>("road"); // typed, dropped on the line edit, or browsed
    QTest::addColumn<int>("writeMode");
    QTest::addColumn<int>("scope"); // 0 the whole file, 1 the sheet
    QTest::addColumn<QString>("typedSheet");
    QTest::addColumn<QString>("question"); // "sheet", "replace" or empty
    QTest::addColumn<QString>("answer");   // empty: the question is cancelled
    // Null and empty differ here. A null string means the target is refused and the old path
    // stays; an empty one, written QString(""), means the file is accepted without a sheet part.
    QTest::addColumn<QString>("accepted");
    for (const QString &road :
         {QStringLiteral("typed"), QStringLiteral("dropped"), QStringLiteral("browsed")}) {
        const QByteArray prefix = road.toLatin1() + ", ";
        // A sheet can be given in advance only by typing, since a dropped or browsed file arrives
        // as a bare path. This row therefore exists once, and the seven below once per road: 22
        // rows in all.
        if (road == QLatin1String("typed"))
            QTest::newRow(prefix + "sheet given: no question")
                << road << int(WriteOverwrite) << 1 << "[Sales]" << QString() << QString()
                << "[Sales]";
        QTest::newRow(prefix + "no sheet: a new one")
            << road << int(WriteOverwrite) << 1 << QString() << "sheet"
            << "Report"
            << "[Report]";
        QTest::newRow(prefix + "no sheet: an existing one")
            << road << int(WriteOverwrite) << 1 << QString() << "sheet"
            << "Data"
            << "[Data]";
        QTest::newRow(prefix + "no sheet: cancelled")
            << road << int(WriteOverwrite) << 1 << QString() << "sheet" << QString() << QString();
        // Appending asks for the sheet even with the scope set to the whole file: the scope
        // matters only when overwriting.
        QTest::newRow(prefix + "append: the sheet")
            << road << int(WriteAppend) << 0 << QString() << "sheet"
            << "Data"
            << "[Data]";
        QTest::newRow(prefix + "whole file replaced: asked")
            << road << int(WriteOverwrite) << 0 << QString() << "replace"
            << "ok" << QString("");
        QTest::newRow(prefix + "whole file replaced: declined")
            << road << int(WriteOverwrite) << 0 << QString() << "replace" << QString() << QString();
        // The counterpart to appending: a new file each time replaces the whole workbook, so the
        // question is "replace?" although the scope says sheet.
        QTest::newRow(prefix + "new file each time: asked")
            << road << int(WriteNew) << 1 << QString() << "replace"
            << "ok" << QString("");
    }
}

// The target question of an existing workbook follows how the output writes it, on each road:
// a sheet written into it asks for the sheet (no replace question); a write that replaces the
// whole file asks "replace?".
void TestBrowseWidgets::workbookTargetAsksForTheSheet()
{
    QFETCH(QString, road);
    QFETCH(int, writeMode);
    QFETCH(int, scope);
    QFETCH(QString, typedSheet);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(QString, accepted);
    ScratchSettings scratch;
    const QString file = scratch.filePath("report.xlsx");
    QVERIFY(writeExistingWorkbook(file));
    const QString before = scratch.filePath("new.xlsx");
    BrowseFileWidget widget(nullptr, before, BrowseFileWidget::WriteMode, false);
    // The widget gets the output's write settings through this callback. Both numbers are captured
    // by value.
    widget.setWriteTarget([writeMode, scope] {
        WriteTargetKind kind;
        kind.format = FormatExcelXlsx;
        kind.writeMode = writeMode;
        kind.overwriteScope = scope;
        return kind;
    });
    QSignalSpy spy(&widget, &BrowseFileWidget::pathChanged);
    // The file dialog is answered by typing the name into its name box and accepting it, as a
    // user does (the dialog's own accept reads the name box, whatever its list shows yet).
    TargetQuestionAnswers answers(!answer.isEmpty(), answer, [&file](QWidget *modal) {
        // Only the file dialog is handled here; for other modals the lambda returns false.
        // "fileNameEdit" is the name box of Qt's own dialog, which a native dialog does not have.
        auto *chooser = qobject_cast<QFileDialog *>(modal);
        if (!chooser)
            return false;
        if (auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
            name->setText(file);
            // QFileDialog declares accept protected, so it is called by name through the
            // meta-object system.
            QMetaObject::invokeMethod(chooser, "accept");
        }
        return true;
    });
    if (road == QLatin1String("browsed")) {
        widget.onBrowseClicked();
    } else if (road == QLatin1String("dropped")) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        const QPoint at = widget.lineEdit()->rect().center();
        // sendEvent bypasses the platform's drag handling, so the enter event that normally comes
        // before a drop is sent by hand. It must be accepted, as a refused enter would mean no
        // drop in real use.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget.lineEdit(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget.lineEdit(), &drop);
    } else {
        typeInto(widget, file + typedSheet);
    }
    // QCOMPARE treats null and empty strings as equal, so rows without a question pass whichever
    // of the two `asked` holds.
    QCOMPARE(answers.asked, question);
    if (answers.asked == QLatin1String("sheet"))
        QCOMPARE(answers.offered, (QStringList{"Quarrow", "Data"}));
    if (answers.asked == QLatin1String("replace"))
        QCOMPARE(answers.boxText,
                 QStringLiteral("report.xlsx already exists.\nDo you want to replace it?"));
    // isNull, not isEmpty, decides. For "whole file replaced: asked" the empty string gives
    // report.xlsx itself and one signal; for the declined row the null string gives new.xlsx and
    // none.
    QCOMPARE(widget.path(true), accepted.isNull() ? before : file + accepted);
    QCOMPARE(spy.count(), accepted.isNull() ? 0 : 1);
}

void TestBrowseWidgets::finishEditingRunsChecks()
{
    ScratchSettings scratch;
    const QString program = scratch.filePath("tool.exe");
    touch(program);
    optionDefaults().setBlockedInputExtensions(QStringLiteral("exe"));
    BrowseFileWidget widget(nullptr, QStringLiteral("a.csv"), BrowseFileWidget::ReadMode, false);
    QSignalSpy spy(&widget, &BrowseFileWidget::pathChanged);
    // editingFinished is not emitted here: the text is left as an edit still in progress, and
    // finishEditing has to run the checks itself.
    widget.lineEdit()->setText(program);
    widget.lineEdit()->setModified(true);
    answerNextMessageBox(nullptr, QMessageBox::Ok);
    // False tells the caller that the pending path was refused. The field is already back at
    // "a.csv" by then.
    QVERIFY(!widget.finishEditing());
    QCOMPARE(widget.path(true), QStringLiteral("a.csv"));
    QCOMPARE(spy.count(), 0);

    widget.lineEdit()->setText(scratch.filePath("new.csv"));
    widget.lineEdit()->setModified(true);
    QVERIFY(widget.finishEditing());
    QCOMPARE(spy.count(), 1);
    // With no new edit pending, a second call succeeds without reporting the same path again.
    QVERIFY(widget.finishEditing());
    QCOMPARE(spy.count(), 1);
}

void TestBrowseWidgets::folderText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("wildcard");
    QTest::addColumn<bool>("recurse");
    QTest::addColumn<bool>("emitted");
    QTest::newRow("recursive") << "/data/*.csv+"
                               << "/data"
                               << "*.csv" << true << true;
    // Equal to the folder and pattern the test starts from, so no change is reported.
    QTest::newRow("unchanged") << "/start/*.txt"
                               << "/start"
                               << "*.txt" << false << false;
    QTest::newRow("spaces and brackets") << "/my data [1]/*.csv"
                                         << "/my data [1]"
                                         << "*.csv" << false << true;
}

void TestBrowseWidgets::folderText()
{
    QFETCH(QString, typed);
    QFETCH(QString, folder);
    QFETCH(QString, wildcard);
    QFETCH(bool, recurse);
    QFETCH(bool, emitted);
    FolderSpec start;
    start.folder = QStringLiteral("/start");
    start.fileMatch = QStringLiteral("*.txt");
    // Declared before the widget that receives its address, so it is destroyed after the widget.
    InputNode node(FormatDelimited, start, QString());
    BrowseFolderWidget widget(nullptr, &node);
    QSignalSpy spy(&widget, &BrowseFolderWidget::folderPathChanged);
    // Unlike typeInto, this leaves the modified flag clear, and two rows still expect a signal:
    // the folder widget reports on a changed value, not on the flag.
    widget.lineEdit()->setText(typed);
    emit widget.lineEdit()->editingFinished();
    QCOMPARE(spy.count(), emitted ? 1 : 0);
    // cleanPath drops a trailing slash, so "/data/" and "/data" count as the same folder.
    QCOMPARE(QDir::cleanPath(widget.folderSpec().folder), folder);
    QCOMPARE(widget.folderSpec().fileMatch, wildcard);
    QCOMPARE(widget.folderSpec().recurse, recurse);
}

QTEST_MAIN(TestBrowseWidgets)
#include "tst_browsewidgets.moc"
