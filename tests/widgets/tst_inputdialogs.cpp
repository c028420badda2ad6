// The sheet choice of workbooks and the folder input dialog, on the offscreen platform.

#include "input/xlsxfixture.h"

#include "support/scratchsettings.h"
#include "support/testfiles.h"

#include "app/optiondefaults.h"
#include "data/fileformat.h"
#include "widgets/chooseexcelsheets.h"
#include "widgets/excelworksheetdialog.h"
#include "widgets/excelworksheetsdialog.h"
#include "widgets/inputfromfolderdialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace
{

// Waits for the next modal window and hands it to `act`, which must close it. Polls from
// the event loop, so it does not depend on how long the window takes to appear.
void onNextModal(const std::function<void(QWidget *)> &act)
{
    // The timer has no parent because it must outlive this function, which returns before any
    // window exists. The callback owns its release. It holds `act` by value for the same reason.
    auto *timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // Stopping before `act` runs ties one call of onNextModal to one window, even if `act`
            // lets events run. The timer is the sender of the signal being handled, so it goes
            // through deleteLater() and not a direct delete.
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    // Nothing has fired when this returns. The caller must go on to the call that opens the
    // window, whose own event loop then drives the timer. That is why onNextModal comes before
    // chooseExcelSheets in the tests below.
    timer->start();
}

// Reads one column from top to bottom. item() gives null for a cell that was never set and is
// dereferenced here, so the column must have an item in every row.
QStringList column(const QTableWidget *table, int c)
{
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r)
        texts << table->item(r, c)->text();
    return texts;
}

} // namespace

// The tests share one settings object and one temporary folder for the whole run, so they keep
// apart by using their own file and folder names, such as "listing", "books" and "many". A slot
// ending in _data supplies the rows for the slot of the same name without that ending.
class TstInputDialogs : public QObject
{
    Q_OBJECT

private:
    // Set up once in initTestCase and not renewed between tests, so a test that changes a shared
    // option has to put it back, as folderDialogListing does.
    std::unique_ptr<ScratchSettings> m_settings;
    std::unique_ptr<QTemporaryDir> m_dir;

    // Puts a workbook into the shared temporary folder and returns its full path, ready for
    // chooseExcelSheets. Two tests that use the same name would address the same file.
    QString book(const QString &name, const QList<xlsxfixture::Sheet> &sheets)
    {
        const QString path = m_dir->filePath(name);
        xlsxfixture::write(path, sheets);
        return path;
    }

private slots:
    // Qt Test runs this once before the first test, so the tests may use both pointers without a
    // null check.
    void initTestCase()
    {
        m_settings = std::make_unique<ScratchSettings>();
        m_dir = std::make_unique<QTemporaryDir>();
    }

    // --- sheet choice ---------------------------------------------------------------------

    void worksheetDialog()
    {
        // The last argument is a zero-based index: 1 preselects the "B" entry. The text before it
        // is added to the prompt as it stands, which is why it brings its own leading space.
        ExcelWorksheetDialog dialog(nullptr, {"A (1 cols x 1 rows)", "B (2 cols x 2 rows)"},
                                    " (previously 'B')", 1);
        QCOMPARE(dialog.windowTitle(), QString("Choose Excel sheets"));
        QCOMPARE(dialog.findChild<QLabel *>("m_label")->text(),
                 QString("Select Excel sheet to input (previously 'B')"));
        // The dialog answers with the whole entry, size included. Cutting it down to the bare
        // sheet name happens in chooseExcelSheets, whose results below are plain names such as
        // "Data".
        QCOMPARE(dialog.selectedSheet(), QString("B (2 cols x 2 rows)"));
        QCOMPARE(dialog.findChild<QComboBox *>("m_comboBox")->focusPolicy(), Qt::StrongFocus);
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));

        // Index 5 does not exist in a list of two, and the dialog falls back to the first sheet.
        // The empty suffix must leave the prompt without a trailing space.
        ExcelWorksheetDialog outOfRange(nullptr, {"A", "B"}, QString(), 5);
        QCOMPARE(outOfRange.selectedSheet(), QString("A"));
        QCOMPARE(outOfRange.findChild<QLabel *>("m_label")->text(),
                 QString("Select Excel sheet to input"));
    }

    void worksheetsDialog()
    {
        ExcelWorksheetsDialog dialog(nullptr, {"A (1 cols x 1 rows)", "B (1 cols x 1 rows)"},
                                     " more");
        QCOMPARE(dialog.findChild<QLabel *>("m_label")->text(),
                 QString("Check Excel sheets to input more"));
        QVERIFY(dialog.minimumWidth() >= 400 && dialog.minimumHeight() >= 400);
        // The child widgets are looked up by object name. Renaming one in the dialog still
        // compiles, but findChild then gives null and the test crashes on the next use.
        auto *list = dialog.findChild<QListWidget *>("m_listWidget");
        auto *ok =
            dialog.findChild<QDialogButtonBox *>("m_buttonBox")->button(QDialogButtonBox::Ok);
        auto *selectAll = dialog.findChild<QToolButton *>("m_selectAllButton");
        auto *unselectAll = dialog.findChild<QToolButton *>("m_unselectAllButton");
        // Both sheets start out checked. So OK is usable, "select all" has nothing left to do and
        // is off, and "unselect all" is on.
        QCOMPARE(dialog.checkedSheets(),
                 (QStringList{"A (1 cols x 1 rows)", "B (1 cols x 1 rows)"}));
        QVERIFY(ok->isEnabled() && !selectAll->isEnabled() && unselectAll->isEnabled());

        unselectAll->click();
        QVERIFY(dialog.selectedSheets().isEmpty());
        QVERIFY(!ok->isEnabled() && selectAll->isEnabled() && !unselectAll->isEnabled());

        // Changes the item directly, as a click on its check box would, so the buttons have to
        // follow the items and not just the two tool buttons. With one of two sheets checked, all
        // three buttons are enabled.
        list->item(1)->setCheckState(Qt::Checked);
        QCOMPARE(dialog.selectedSheets(), QStringList{"B (1 cols x 1 rows)"});
        QVERIFY(ok->isEnabled() && selectAll->isEnabled() && unselectAll->isEnabled());

        // Hidden items are left as they are by select all.
        list->item(0)->setHidden(true);
        // Item 0 is unchecked and hidden, item 1 is already checked. The result therefore stays at
        // "B" alone; if hidden items were included, "A" would come back as well.
        selectAll->click();
        QCOMPARE(dialog.selectedSheets(), QStringList{"B (1 cols x 1 rows)"});
        QCOMPARE(list->item(1)->data(Qt::UserRole).toString(), QString("B (1 cols x 1 rows)"));
    }

    // Goes through the four outcomes: one usable sheet and no question, a choice of one, a choice
    // of several, and a cancelled dialog.
    void chooseSheets()
    {
        // "Empty" spans just A1 and "Chart" has no worksheet content, so neither counts as a sheet
        // to input. That leaves "Data", which is returned without asking. No handler is set up for
        // this call, so a dialog opening here would wait with nobody to close it.
        const QString one = book("one.xlsx", {{"Empty", xlsxfixture::worksheet("A1", "")},
                                              {"Data", xlsxfixture::worksheet("B2:D11", "")},
                                              {"Chart", ""}});
        QCOMPARE(chooseExcelSheets(nullptr, FormatExcelXlsx, one, true, QString(), QString()),
                 QStringList{"Data"});

        // The ranges start at A1, so their last cell gives the size shown in the dialog: A1:C3
        // makes "Feb (3 cols x 3 rows)", the text compared further down.
        const QString three = book("three.xlsx", {{"Jan", xlsxfixture::worksheet("A1:B2", "")},
                                                  {"Feb", xlsxfixture::worksheet("A1:C3", "")},
                                                  {"Mar", xlsxfixture::worksheet("A1:D4", "")}});
        QString label;
        QString preselected;
        // The handler stores what it saw and the checks come after the call, because the dialog is
        // gone by then and a failing QCOMPARE inside the lambda would leave the lambda but not the
        // test. Capturing by reference works since chooseExcelSheets returns while these locals
        // still exist.
        onNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<QDialog *>(modal);
            label = modal->findChild<QLabel *>("m_label")->text();
            auto *combo = modal->findChild<QComboBox *>("m_comboBox");
            preselected = combo->currentText();
            // Moves away from the preselected "Feb" to "Mar", so the result proves that the user's
            // choice counts and not the preselection.
            combo->setCurrentIndex(2);
            dialog->accept();
        });
        QCOMPARE(
            chooseExcelSheets(nullptr, FormatExcelXlsx, three, true, " (previously 'Feb')", "Feb"),
            QStringList{"Mar"});
        QCOMPARE(label, QString("Select Excel sheet to input (previously 'Feb')"));
        QCOMPARE(preselected, QString("Feb (3 cols x 3 rows)"));

        // With false as fourth argument the user gets the check list in place of the combo box.
        // The sheets start checked, so unchecking item 1, "Feb", leaves "Jan" and "Mar" in
        // workbook order.
        onNextModal([](QWidget *modal) {
            modal->findChild<QListWidget *>("m_listWidget")->item(1)->setCheckState(Qt::Unchecked);
            qobject_cast<QDialog *>(modal)->accept();
        });
        QCOMPARE(chooseExcelSheets(nullptr, FormatExcelXlsx, three, false, QString(), QString()),
                 (QStringList{"Jan", "Mar"}));

        // Cancelling gives an empty list, the same answer as a workbook that cannot be used. A
        // caller cannot tell the two apart by the result.
        onNextModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
        QVERIFY(chooseExcelSheets(nullptr, FormatExcelXlsx, three, false, QString(), QString())
                    .isEmpty());
    }

    // "%1" stands for the path, which is known only at run time and is filled in by the test. A
    // message here is the expected start of the text, not necessarily the whole of it.
    void chooseSheetsFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("zero bytes") << "zero.xlsx"
                                    << "Unable to open Excel document '%1' as size is 0.";
        QTest::newRow("not a workbook") << "text.xlsx"
                                        << "Unable to get sheets from '%1'.\nError:";
        QTest::newRow("only charts and empty sheets")
            << "charts.xlsx"
            << "Can't import any sheets. The spreadsheet may be empty or the sheets might be "
               "too large to import - check you don't have thousands of empty rows or columns.";
        QTest::newRow("missing") << "none.xlsx"
                                 << "File '%1' not found.";
    }

    void chooseSheetsFailures()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        const QString path = m_dir->filePath(name);
        // Prepares the file that the row needs. "none.xlsx" matches no branch on purpose: it must
        // not exist, to get the "not found" message.
        if (name == "zero.xlsx")
            QVERIFY(writeFileBytes(path, ""));
        else if (name == "text.xlsx")
            QVERIFY(writeFileBytes(path, "just text"));
        else if (name == "charts.xlsx")
            book(name, {{"Chart", ""}, {"Empty", xlsxfixture::worksheet("", "")}});
        QString shown;
        // A modal window that is no message box leaves `shown` empty, which fails the comparison
        // below. It is still closed, so a wrong kind of window shows up as a failure and does not
        // hang the run.
        onNextModal([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            shown = box ? box->text() : QString();
            qobject_cast<QDialog *>(modal)->accept();
        });
        QVERIFY(chooseExcelSheets(nullptr, FormatExcelXlsx, path, true, QString(), QString())
                    .isEmpty());
        // The message about charts and empty sheets has no "%1", and QString::arg prints a warning
        // when there is no place marker to replace.
        if (message.contains("%1"))
            message = message.arg(QDir::toNativeSeparators(path));
        // Comparing the start alone leaves open what follows "Error:" for the file that is not a
        // workbook.
        QVERIFY2(shown.startsWith(message), qPrintable(shown));
    }

    // --- folder dialog --------------------------------------------------------------------

    void folderDialogConstruction()
    {
        // The folder "x/y" does not exist, yet it is taken over as given, because existence is
        // checked on listing. The two empty patterns are replaced by defaults: "*.csv" for
        // delimited text and "*" for sheets.
        InputFromFolderDialog dialog(nullptr, FormatDelimited,
                                     FolderSpec(m_dir->path() + "/x/y", "", "", true), true);
        QCOMPARE(dialog.windowTitle(), QString("Folder To Input"));
        QCOMPARE(dialog.m_folderLineEdit->text(), QDir::toNativeSeparators(m_dir->path() + "/x/y"));
        QCOMPARE(dialog.m_filesMatchingLineEdit->text(), QString("*.csv"));
        QCOMPARE(dialog.m_sheetsMatchingLineEdit->text(), QString("*"));
        // The dialog is never shown here, so isVisible() would be false for all of its widgets.
        // isHidden() tells whether a widget was hidden explicitly.
        QVERIFY(dialog.m_messageLabel->isHidden() && dialog.m_warningsTextEdit->isHidden());
        QVERIFY(dialog.m_sheetsMatchingLineEdit->isHidden());
        QVERIFY(dialog.m_matchesTableWidget->isColumnHidden(2));
        QCOMPARE(dialog.m_matchesTableWidget->horizontalHeaderItem(3)->text(),
                 QString("Size (KB)"));

        // Excel and back: the sheet row and column follow, the table stays.
        dialog.m_matchesTableWidget->setRowCount(1);
        // The type is found through the format stored in the entry, so the test does not depend on
        // the order of the entries. The single table row added just before is there to show that a
        // change of type does not clear the table.
        dialog.m_fileTypeCombo->setCurrentIndex(dialog.m_fileTypeCombo->findData(FormatExcelXlsx));
        QVERIFY(!dialog.m_sheetsMatchingLineEdit->isHidden());
        QVERIFY(!dialog.m_matchesTableWidget->isColumnHidden(2));
        int row = -1;
        QFormLayout::ItemRole role;
        // getWidgetPosition counts rows from zero and gives -1 for a widget that is not in the
        // layout. For Excel the sheet pattern is the third row of the form; for JSON below it is
        // taken out of the layout, not merely hidden, so no gap remains.
        dialog.m_formLayout->getWidgetPosition(dialog.m_sheetsMatchingLineEdit, &row, &role);
        QCOMPARE(row, 2);
        QVERIFY(dialog.m_listMatchesButton->toolTip().contains("Excel sheets"));
        dialog.m_fileTypeCombo->setCurrentIndex(dialog.m_fileTypeCombo->findData(FormatJson));
        dialog.m_formLayout->getWidgetPosition(dialog.m_sheetsMatchingLineEdit, &row, &role);
        QCOMPARE(row, -1);
        QCOMPARE(dialog.m_matchesTableWidget->rowCount(), 1);

        // folderSpec() cleans up what was typed: " *.json " loses its outer spaces, and " [Sheet*]
        // " loses the spaces and then the square brackets around it, giving "Sheet*".
        dialog.m_sheetsMatchingLineEdit->setText(" [Sheet*] ");
        dialog.m_filesMatchingLineEdit->setText(" *.json ");
        QCOMPARE(dialog.folderSpec(), FolderSpec(QDir::toNativeSeparators(m_dir->path() + "/x/y"),
                                                 "*.json", "Sheet*", true));
        QCOMPARE(dialog.fileType(), int(FormatJson));

        // With false as last argument the type cannot be chosen: the combo box is hidden and out
        // of the layout, but fileType() still returns the format that was passed in.
        InputFromFolderDialog fixed(nullptr, FormatExcelXls, FolderSpec(), false);
        QCOMPARE(fixed.fileType(), int(FormatExcelXls));
        QVERIFY(fixed.m_fileTypeCombo->isHidden());
        fixed.m_formLayout->getWidgetPosition(fixed.m_fileTypeCombo, &row, &role);
        QCOMPARE(row, -1);

        // YAML is not accepted as a type for this dialog, and it falls back to delimited text
        // without an error.
        InputFromFolderDialog notInput(nullptr, FormatYaml, FolderSpec(), true);
        QCOMPARE(notInput.fileType(), int(FormatDelimited));
    }

    // "@" stands for the temporary folder, in the folder as well as in the expected warnings. The
    // warnings are compared as a whole list, so their order counts too.
    void folderDialogWarnings_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("files");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("warnings");
        QTest::newRow("folder unset")
            << ""
            << "*.csv" << int(FormatDelimited) << QStringList{"'Folder' is unset"};
        QTest::newRow("wildcard in folder")
            << "/tmp/*"
            << "*.csv" << int(FormatDelimited)
            << QStringList{"'Folder' should not contain '*' or '?' wildcards"};
        QTest::newRow("files unset")
            << "@"
            << "" << int(FormatDelimited) << QStringList{"'Matching files' is unset"};
        QTest::newRow("separator in wildcard, still listed")
            << "@"
            << "sub/*.csv" << int(FormatDelimited)
            << QStringList{"'Matching files' should not contain '\\' or '/' characters"};
        QTest::newRow("no wildcard; txt is fixed width")
            << "@"
            << "a.txt" << int(FormatDelimited)
            << QStringList{"File type 'Delimited text' may be incorrect for extension 'txt'",
                           "'Matching files' should usually contain '*' or '?' wildcards"};
        QTest::newRow("unknown extension: no type warning")
            << "@"
            << "*.qqq" << int(FormatDelimited) << QStringList();
        QTest::newRow("folder not found")
            << "@/none"
            << "*.csv" << int(FormatDelimited) << QStringList{"Folder '@/none' not found"};
    }

    void folderDialogWarnings()
    {
        QFETCH(QString, folder);
        QFETCH(QString, files);
        QFETCH(int, type);
        QFETCH(QStringList, warnings);
        folder.replace("@", m_dir->path());
        warnings.replaceInStrings("@", m_dir->path());
        InputFromFolderDialog dialog(nullptr, type, FolderSpec(folder, files, "", false), true);
        // The constructor turns an empty pattern into the default for the type, so the "files
        // unset" row would list "*.csv". Setting the text again brings the empty pattern back.
        dialog.m_filesMatchingLineEdit->setText(files);
        dialog.onListMatches();
        const QString text = dialog.m_warningsTextEdit->toPlainText();
        // Splitting an empty text gives a list with one empty string, not an empty list, so the
        // case without warnings is handled apart.
        QCOMPARE(text.isEmpty() ? QStringList() : text.split('\n'), warnings);
        QCOMPARE(dialog.m_warningsTextEdit->isHidden(), warnings.isEmpty());
        // The message label appears after listing in all of these rows, with or without warnings.
        QVERIFY(!dialog.m_messageLabel->isHidden());
    }

    void folderDialogListing()
    {
        const QString root = m_dir->filePath("listing");
        QVERIFY(writeFileBytes(root + "/a.csv", QByteArray(50, 'x')));
        QVERIFY(writeFileBytes(root + "/empty.csv", ""));
        QVERIFY(writeFileBytes(root + "/skip.exe", "x"));
        QVERIFY(writeFileBytes(root + "/sub/big.csv", QByteArray(2048, 'y')));
        // "c.csv" fits the pattern but is missing from the expected list: files in a hidden folder
        // are not matched.
        QVERIFY(writeFileBytes(root + "/.hidden/c.csv", "z"));
        // Makes a cycle: "sub/loop" leads back to the root. Following it would list the same files
        // again or never end.
        QVERIFY(QFile::link(root, root + "/sub/loop"));
        // The pattern "*.csv*" used below also matches "blocked.csv2", so a blocked extension is
        // listed with a warning. "skip.exe" is blocked as well but does not fit the pattern and so
        // does not appear.
        optionDefaults().setBlockedInputExtensions("csv2,exe");
        QVERIFY(writeFileBytes(root + "/blocked.csv2", "x"));

        InputFromFolderDialog dialog(nullptr, FormatDelimited, FolderSpec(root, "*.csv*", "", true),
                                     true);
        dialog.onListMatches();
        QTableWidget *table = dialog.m_matchesTableWidget;
        // The files of a folder come first, by name, and then those of its subfolder. That is why
        // "big.csv" stands last although it sorts before "blocked.csv2".
        QCOMPARE(column(table, 1), (QStringList{"a.csv", "blocked.csv2", "empty.csv", "big.csv"}));
        // Sizes are in KB: 50 bytes are about 0.05 and show as "<0.1", while exactly 0 bytes show
        // as "0" and 2048 bytes as "2". The total of 2099 bytes is rounded to 2KB in the message
        // further down.
        QCOMPARE(column(table, 3), (QStringList{"<0.1", "<0.1", "0", "2"}));
        QCOMPARE(column(table, 6), (QStringList{"Yes", "Yes", "Yes", "Yes"}));
        QCOMPARE(table->item(3, 0)->text(), QDir::toNativeSeparators(root + "/sub"));
        QVERIFY(table->item(0, 5)->text().contains('T'));
        // Row 2 is "empty.csv" and row 1 is "blocked.csv2", the two files with a warning, which
        // are marked in dark red. Row 0, "a.csv", has none and must keep another colour.
        QCOMPARE(table->item(2, 0)->foreground().color(), QColor(0xAA0000));
        QCOMPARE(table->item(1, 4)->foreground().color(), QColor(0xAA0000));
        QVERIFY(table->item(0, 0)->foreground().color() != QColor(0xAA0000));
        QCOMPARE(table->item(0, 1)->toolTip(), QString("a.csv"));
        QCOMPARE(dialog.m_warningsTextEdit->toPlainText().split('\n'),
                 (QStringList{QString("File '%1' has extension blocked in 'Preferences>Input "
                                      "Extensions'")
                                  .arg(QDir::toNativeSeparators(root + "/blocked.csv2")),
                              QString("File '%1' is 0 bytes")
                                  .arg(QDir::toNativeSeparators(root + "/empty.csv"))}));
        // The loop back to the root is not listed again.
        QCOMPARE(dialog.m_messageLabel->text(),
                 QString("4 file(s) matched in 2 folder(s), total size 2KB"));
        QVERIFY(dialog.m_copyButton->isEnabled());
        QVERIFY(!dialog.m_stopButton->isEnabled());

        // The copied text contains "Sheet names" although the dialog hides the sheet column for
        // delimited text.
        dialog.onCopy();
        const QString copied = QApplication::clipboard()->mimeData()->text();
        QVERIFY2(copied.contains("Sheet names") && copied.contains("big.csv"), qPrintable(copied));

        // Editing a text clears the listing.
        QTest::keyClick(dialog.m_filesMatchingLineEdit, Qt::Key_X);
        QCOMPARE(table->rowCount(), 0);
        QVERIFY(dialog.m_messageLabel->isHidden() && !dialog.m_copyButton->isEnabled());
        // The blocked extensions were changed outside the dialog and would stay in force for the
        // tests that follow, so the default list is put back.
        optionDefaults().setBlockedInputExtensions(defaultBlockedInputExtensions());
    }

    void folderDialogWorkbooks()
    {
        const QString root = m_dir->filePath("books");
        QDir().mkpath(root);
        // The pattern "s*" ignores case and so finds "Sales". "Notes" does not fit it, and
        // "Summary" fits but spans just A1 and counts as empty. One sheet of this workbook
        // remains.
        xlsxfixture::write(root + "/a.xlsx", {{"Sales", xlsxfixture::worksheet("A1:B3", "")},
                                              {"Notes", xlsxfixture::worksheet("A1:A2", "")},
                                              {"Summary", xlsxfixture::worksheet("A1", "")}});
        // None of its sheets match, so the whole workbook is left out of the listing, although its
        // file name fits "*.xlsx".
        xlsxfixture::write(root + "/b.xlsx", {{"Other", xlsxfixture::worksheet("A1:B3", "")}});
        QVERIFY(writeFileBytes(root + "/c.xlsx", "not a workbook"));
        InputFromFolderDialog dialog(nullptr, FormatExcelXlsx,
                                     FolderSpec(root, "*.xlsx", "s*", false), true);
        dialog.onListMatches();
        QTableWidget *table = dialog.m_matchesTableWidget;
        // An unreadable workbook keeps its row, with no sheet name and the file name in dark red,
        // and counts as a file. This gives 2 files but 1 sheet in the message.
        QCOMPARE(column(table, 1), (QStringList{"a.xlsx", "c.xlsx"}));
        QCOMPARE(column(table, 2), (QStringList{"Sales", ""}));
        QCOMPARE(table->item(1, 1)->foreground().color(), QColor(0xAA0000));
        QCOMPARE(dialog.m_warningsTextEdit->toPlainText(),
                 QString("'%1' cannot be read").arg(QDir::toNativeSeparators(root + "/c.xlsx")));
        QVERIFY(dialog.m_messageLabel->text().startsWith("2 file(s) and 1 sheet(s) matched in 1 "
                                                         "folder(s), total size "));
    }

    void folderDialogStopsAndLocksInputs()
    {
        const QString root = m_dir->filePath("many");
        // Writes f00.csv to f24.csv, with the number padded to two digits. There must be clearly
        // more files than the ten rows expected below, or the listing could finish before it is
        // stopped.
        for (int i = 0; i < 25; ++i)
            QVERIFY(
                writeFileBytes(QString("%1/f%2.csv").arg(root).arg(i, 2, 10, QChar('0')), "a\n"));
        QVERIFY(writeFileBytes(root + "/sub/g.csv", "a\n"));
        InputFromFolderDialog dialog(nullptr, FormatDelimited, FolderSpec(root, "*.csv", "", true),
                                     true);
        QList<bool> enabled;
        // Acts as the user while onListMatches() is still running: the timer fires when the
        // listing lets events through. As a child of the dialog it is deleted with it.
        auto *poll = new QTimer(&dialog);
        poll->setInterval(0);
        connect(poll, &QTimer::timeout, [&] {
            if (!dialog.isListing())
                return;
            // Stopped before the click so that the states are recorded once, while the listing is
            // still under way.
            poll->stop();
            enabled = {dialog.m_listMatchesButton->isEnabled(),
                       dialog.m_folderLineEdit->isEnabled(),
                       dialog.m_filesMatchingLineEdit->isEnabled(),
                       dialog.m_sheetsMatchingLineEdit->isEnabled(),
                       dialog.m_fileTypeCombo->isEnabled(),
                       dialog.m_stopButton->isEnabled()};
            dialog.m_stopButton->click();
        });
        // Has to start before onListMatches(), which does not return until the listing is over.
        poll->start();
        dialog.onListMatches();
        // Same order as recorded above: the five inputs are locked and Stop alone is enabled. If
        // no events had been handled during the listing, the list would still be empty and differ
        // here.
        QCOMPARE(enabled, (QList<bool>{false, false, false, false, false, true}));
        // Ten rows out of 26 matching files: the click takes effect after the tenth. The number
        // depends on how often the listing handles events, so changing that means changing it
        // here.
        QCOMPARE(dialog.m_matchesTableWidget->rowCount(), 10);
        QVERIFY(dialog.m_messageLabel->text().endsWith(" (stopped by user)"));
        QCOMPARE(dialog.m_warningsTextEdit->toPlainText(), QString("Stopped by user"));
        // A stopped listing must unlock the inputs as a completed one does, or the user could not
        // start another.
        QVERIFY(dialog.m_listMatchesButton->isEnabled() && dialog.m_folderLineEdit->isEnabled());
        QVERIFY(!dialog.m_stopButton->isEnabled());
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc include after it is required
// because the class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TstInputDialogs)
#include "tst_inputdialogs.moc"
