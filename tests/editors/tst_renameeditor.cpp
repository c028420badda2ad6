/*
 * Drives the rename columns editor through its widgets and compares the names the table shows, the
 * renames stored in the Parameter and the undo steps recorded. init() provides a finished source
 * with the columns a, b, c and d; a test puts a Parameter on it and the editor on the Parameter,
 * so the source has its columns before the editor is built. Names then go in through a cell
 * editor, a bulk button, the clipboard or a dialog, and are read back from the table or the
 * option. Where undo steps are counted, the recorder is created after the starting names are set,
 * so that it sees the tested action alone.
 */
#include "editors/editorkinds.h"
#include "editors/namechangedialogs.h"
#include "editors/renamecolumnsparameterwidget.h"
#include "transform/parameter.h"
#include "transform/records/columnrename.h"
#include "widgets/delayedfilteredit.h"
#include "widgets/focusselectlineedit.h"

#include "support/clipboardtext.h"
#include "support/recordingundohooks.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace T = ParameterType;

// The rename columns editor, its bulk buttons, clipboard forms and the two name dialogs.
class TstRenameEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void typedNameWritesOneRename();
    // A slot with _data added to its name is not run as a test: Qt Test calls it for the rows its
    // namesake is run with, so the two names have to change together.
    void bulkButtons_data();
    void bulkButtons();
    void uniqueOnUniqueNamesEmitsNothing();
    void pasteNames_data();
    void pasteNames();
    void copyPasteRoundTrip();
    void filterHidesRowsBulkChangesThem();
    void emptyTableWritesNothing_data();
    void emptyTableWritesNothing();
    void unshownRenamesAreKept();
    void prefixSuffixPreview_data();
    void prefixSuffixPreview();
    void replacePreview_data();
    void replacePreview();
    void dialogApplyIsOneStep();

private:
    // Replaced by init(); the parameters of the tests only borrow it and are locals, so they are
    // gone before the next reset.
    std::unique_ptr<StubItem> m_source;
    ScratchSettings m_settings;
};

namespace
{

// Rows past the end of names keep what they have; the callers pass one name for each row. Each
// name is a separate call, so signal and undo counters are created after this.
void setNames(RenameColumnsTableWidget *table, const QStringList &names)
{
    for (int row = 0; row < names.size(); ++row)
        table->setNewName(row, names.at(row));
}

// Reads the table and not the option, so that what the user sees can be checked apart from what is
// stored. Hidden rows are included.
QStringList shownNames(const RenameColumnsTableWidget *table)
{
    QStringList names;
    for (int row = 0; row < table->rowCount(); ++row)
        names << table->newName(row);
    return names;
}

// Opens the row's new-name editor as a click into the cell does.
FocusSelectLineEdit *openNameEditor(RenameColumnsTableWidget *table, int row)
{
    const QModelIndex index = table->model()->index(row, 1);
    table->setCurrentIndex(index);
    table->edit(index);
    // Null when the cell holds no editor of this class, so the caller has to check it before use.
    return qobject_cast<FocusSelectLineEdit *>(table->cellWidget(row, 1));
}

} // namespace

void TstRenameEditor::init()
{
    // Qt Test calls init() before each test and each data row, so a test may change the source
    // without touching the next one.
    m_source.reset(new StubItem);
    m_source->setData({"a", "b", "c", "d"}, {{"1", "2", "3", "4"}});
    // Without the finished status the table would have no rows, as emptyTableWritesNothing()
    // checks.
    m_source->setStatus(StatusDone, false);
}

// Typing a new name stores one rename and typing the column's own name removes it again; each of
// the two edits is an undo step.
void TstRenameEditor::typedNameWritesOneRename()
{
    Parameter option(T::RenameColumns, "RenameColumns", "Columns", m_source.get());
    option.setValue(columnRenamesToVariant({}));
    // Declared after the option and so destroyed before it: an editor belonging to this parent
    // does not outlive the option it works on.
    QWidget parent;
    auto *editor =
        dynamic_cast<RenameColumnsParameterWidget *>(createOptionEditor(option, &parent));
    QVERIFY(editor);
    RecordingUndoHooks undo;
    RenameColumnsTableWidget *table = editor->table();
    QCOMPARE(table->rowCount(), 4);
    FocusSelectLineEdit *edit = openNameEditor(table, 1);
    QVERIFY(edit);
    // QLineEdit::setText() does not emit textEdited, which is kept for the user's typing, so the
    // signal is emitted by hand after it.
    edit->setText("Bee");
    emit edit->textEdited("Bee");
    QCOMPARE(option.columnRenames(), (QList<ColumnRename>{{m_source->ref(1), "Bee"}}));
    QVERIFY(edit->font().weight() >= 58);
    // The name b is the column's own, so the entry has to disappear from the list instead of being
    // stored as a rename from b to b.
    edit->setText("b");
    emit edit->textEdited("b");
    QVERIFY(option.columnRenames().isEmpty());
    QVERIFY(edit->font().weight() < 58);
    QCOMPARE(undo.steps.size(), 2);
}

// The button number is a position in editor.buttons(), so these rows depend on the order of that
// list. Elsewhere in the tests 5 opens the prefix and suffix dialog and 9 pastes.
void TstRenameEditor::bulkButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    // The umlaut makes a conversion that knows ASCII letters only fail.
    QTest::newRow("lower") << 0 << QStringList{"AbC", "x", "Ü", "d"}
                           << QStringList{"abc", "x", "ü", "d"};
    QTest::newRow("upper") << 1 << QStringList{"AbC", "x", "ü", "d"}
                           << QStringList{"ABC", "X", "Ü", "D"};
    // A space or a hyphen starts a new word, an apostrophe does not, and the rest of a word is
    // lowered: mcDONALD becomes Mcdonald.
    QTest::newRow("title") << 2 << QStringList{"o'neil mcDONALD", "two-words", "c", "d"}
                           << QStringList{"O'neil Mcdonald", "Two-Words", "C", "D"};
    // Each white space character gives an underscore of its own, so two spaces give two, and a
    // leading space is not trimmed.
    QTest::newRow("underscore") << 3 << QStringList{"a  b", " lead", "t\tab", "d"}
                                << QStringList{"a__b", "_lead", "t_ab", "d"};
    QTest::newRow("unique id") << 6 << QStringList{"id", "id", "id", "d"}
                               << QStringList{"id", "id-2", "id-3", "d"};
    // The second a becomes a-2, which takes the name the third row had, so that one has to move on
    // to a-2-2.
    QTest::newRow("unique a a a-2")
        << 6 << QStringList{"a", "a", "a-2", "d"} << QStringList{"a", "a-2", "a-2-2", "d"};
    QTest::newRow("reset") << 7 << QStringList{"w", "x", "y", "z"}
                           << QStringList{"a", "b", "c", "d"};
}

void TstRenameEditor::bulkButtons()
{
    QFETCH(int, button);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    Parameter option(T::RenameColumns, "RenameColumns", "Columns", m_source.get());
    RenameColumnsParameterWidget editor(nullptr, &option);
    setNames(editor.table(), before);
    // Created after setNames(), so the counts cover the click alone: one signal and one step
    // however many names change.
    QSignalSpy changes(editor.table(), &TableWidget::contentChanged);
    RecordingUndoHooks undo;
    editor.buttons().at(button)->click();
    QCOMPARE(shownNames(editor.table()), after);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(undo.steps.size(), 1);
    // Only names that differ from the column's own are stored. In the "unique id" row d stays d,
    // which leaves three renames; after "reset" the list is empty.
    QList<ColumnRename> expected;
    const QStringList old = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i) {
        if (after.at(i) != old.at(i))
            expected << ColumnRename{m_source->ref(i), after.at(i)};
    }
    QCOMPARE(option.columnRenames(), expected);
}

// The names a to d do not repeat, so the slot has nothing to change and must not announce a
// change.
void TstRenameEditor::uniqueOnUniqueNamesEmitsNothing()
{
    Parameter option(T::RenameColumns, "RenameColumns", "Columns", m_source.get());
    RenameColumnsParameterWidget editor(nullptr, &option);
    QSignalSpy changes(editor.table(), &TableWidget::contentChanged);
    editor.table()->onUnique();
    QCOMPARE(changes.count(), 0);
}

// The column writes is the number of undo steps: 0 for a paste that leaves the names as they were,
// otherwise 1.
void TstRenameEditor::pasteNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("writes");
    // Fields go to rows by position: z still reaches the third row although the second field is
    // empty, and d keeps its name for want of a field.
    QTest::newRow("empty field keeps the name") << "x,,z" << QStringList{"x", "b", "z", "d"} << 1;
    QTest::newRow("more names than rows") << "1,2,3,4,5,6" << QStringList{"1", "2", "3", "4"} << 1;
    // The line ending is not part of the last name: the second row becomes q without a carriage
    // return.
    QTest::newRow("later lines ignored") << "p,q\r\nr,s" << QStringList{"p", "q", "c", "d"} << 1;
    QTest::newRow("quoted comma") << "\"x,y\"" << QStringList{"x,y", "b", "c", "d"} << 1;
    QTest::newRow("empty text") << "" << QStringList{"a", "b", "c", "d"} << 0;
    QTest::newRow("only empty fields") << ",,," << QStringList{"a", "b", "c", "d"} << 0;
    // The length is given because fromLatin1() would otherwise stop at the NUL; the character has
    // to arrive inside the name.
    QTest::newRow("NUL") << QString::fromLatin1("n\0l", 3)
                         << QStringList{QString::fromLatin1("n\0l", 3), "b", "c", "d"} << 1;
}

void TstRenameEditor::pasteNames()
{
    QFETCH(QString, text);
    QFETCH(QStringList, after);
    QFETCH(int, writes);
    Parameter option(T::RenameColumns, "RenameColumns", "Columns", m_source.get());
    RenameColumnsParameterWidget editor(nullptr, &option);
    RecordingUndoHooks undo;
    setClipboardText(text);
    editor.buttons().at(9)->click();
    QCOMPARE(shownNames(editor.table()), after);
    QCOMPARE(undo.steps.size(), writes);
}

void TstRenameEditor::copyPasteRoundTrip()
{
    Parameter option(T::RenameColumns, "RenameColumns", "Columns", m_source.get());
    RenameColumnsParameterWidget editor(nullptr, &option);
    const QStringList names = {"plain", "with,comma", "say \"hi\"", "d"};
    setNames(editor.table(), names);
    editor.copyButton()->click();
    // Only fields that need quotes get them, and a quote inside a field is doubled.
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("plain,\"with,comma\",\"say \"\"hi\"\"\",d"));
    // The reset makes the paste do the work: without it the final comparison would hold even if
    // nothing had been pasted.
    editor.buttons().at(7)->click();
    editor.buttons().at(9)->click();
    QCOMPARE(shownNames(editor.table()), names);
}

void TstRenameEditor::filterHidesRowsBulkChangesThem()
{
    Parameter option(T::RenameColumns, "RenameColumns", "Columns", m_source.get());
    RenameColumnsParameterWidget editor(nullptr, &option);
    setNames(editor.table(), {"Apple", "banana", "cherry", "d"});
    // The new names are searched, in any case and at any place: AN finds banana, while none of the
    // columns' own names contains it. Hiding concerns the view only, so the bulk button below
    // changes the three hidden names too.
    editor.table()->setFilter("AN");
    QList<bool> hidden;
    for (int row = 0; row < 4; ++row)
        hidden << editor.table()->isRowHidden(row);
    QCOMPARE(hidden, (QList<bool>{true, false, true, true}));
    editor.buttons().at(1)->click();
    QCOMPARE(shownNames(editor.table()), (QStringList{"APPLE", "BANANA", "CHERRY", "D"}));
    editor.table()->setFilter(QString());
    for (int row = 0; row < 4; ++row)
        QVERIFY(!editor.table()->isRowHidden(row));
}

void TstRenameEditor::emptyTableWritesNothing_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("noColumns");
    QTest::newRow("source unfinished") << int(StatusToDo) << false;
    QTest::newRow("source in error without columns") << int(StatusError) << true;
}

// Stored renames must survive an editor that has no rows, or using the panel before the source has
// run would wipe them.
void TstRenameEditor::emptyTableWritesNothing()
{
    QFETCH(int, status);
    QFETCH(bool, noColumns);
    Parameter option(T::RenameColumns, "RenameColumns", "Columns", m_source.get());
    // The reference is taken while the source still has its columns, since one of the rows removes
    // them below.
    const QVariant stored = columnRenamesToVariant({{m_source->ref(2), "Sea"}});
    option.setValue(stored);
    if (noColumns)
        m_source->setData(QStringList{}, {});
    m_source->setStatus(status, false);
    RenameColumnsParameterWidget editor(nullptr, &option);
    QCOMPARE(editor.table()->rowCount(), 0);
    RecordingUndoHooks undo;
    setClipboardText("x,y");
    // Every bulk slot is run, also those of the buttons disabled now; the two dialogs have
    // nothing to change without rows.
    RenameColumnsTableWidget *table = editor.table();
    using Slot = void (RenameColumnsTableWidget::*)();
    // The slots are called directly because click() on a disabled button does nothing.
    for (Slot slot : std::initializer_list<Slot>{
             &RenameColumnsTableWidget::onLower, &RenameColumnsTableWidget::onUpper,
             &RenameColumnsTableWidget::onTitle, &RenameColumnsTableWidget::onUnderscore,
             &RenameColumnsTableWidget::onUnique, &RenameColumnsTableWidget::onReset,
             &RenameColumnsTableWidget::onPaste})
        (table->*slot)();
    QString example;
    QCOMPARE(table->addPrefixSuffix(true, "p", false, true, example), 0);
    QVERIFY(!editor.buttons().at(0)->isEnabled());
    QCOMPARE(option.value(), stored);
    QVERIFY(undo.steps.isEmpty());
}

// A stored rename whose column the source does not have gets no row, yet the write that follows a
// bulk change has to carry it along.
void TstRenameEditor::unshownRenamesAreKept()
{
    StubItem other;
    other.setData({"Gone"}, {{"x"}});
    Parameter option(T::RenameColumns, "RenameColumns", "Columns", m_source.get());
    option.setValue(columnRenamesToVariant({{other.ref(0), "Kept"}, {m_source->ref(0), "A"}}));
    RenameColumnsParameterWidget editor(nullptr, &option);
    QCOMPARE(shownNames(editor.table()), (QStringList{"A", "b", "c", "d"}));
    editor.buttons().at(1)->click();
    // The kept rename moves behind those of the shown columns, although it was stored first.
    QCOMPARE(option.columnRenames(), (QList<ColumnRename>{{m_source->ref(0), "A"},
                                                          {m_source->ref(1), "B"},
                                                          {m_source->ref(2), "C"},
                                                          {m_source->ref(3), "D"},
                                                          {other.ref(0), "Kept"}}));
}

// The column type is the position in the dialog's combo box, 0 for a prefix and 1 for a suffix.
void TstRenameEditor::prefixSuffixPreview_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ignore");
    QTest::addColumn<QString>("preview");
    QTest::addColumn<QStringList>("applied");
    const QStringList names = {"x:1", "b", "c", "d"};
    // x:1 already begins with the prefix and is skipped, so three names remain and the example is
    // the first one that changes, b.
    QTest::newRow("prefix, ignore")
        << names << 0 << "x:" << true << "'Apply' will change 3 names, E.g.: \"b\"->\"x:b\""
        << QStringList{"x:1", "x:b", "x:c", "x:d"};
    QTest::newRow("prefix, no ignore")
        << names << 0 << "x:" << false << "'Apply' will change 4 names, E.g.: \"x:1\"->\"x:x:1\""
        << QStringList{"x:x:1", "x:b", "x:c", "x:d"};
    QTest::newRow("suffix, one change")
        << QStringList{"a_s", "b_s", "c_s", "d"} << 1 << "_s" << true
        << "'Apply' will change 1 name, \"d\"->\"d_s\"" << QStringList{"a_s", "b_s", "c_s", "d_s"};
    // Names and suffix look like tags, which a label in rich text mode would render instead of
    // showing.
    QTest::newRow("markup shown as text")
        << QStringList{"<b>x</b>", "b", "c", "d"} << 1 << "<i>" << false
        << "'Apply' will change 4 names, E.g.: \"<b>x</b>\"->\"<b>x</b><i>\""
        << QStringList{"<b>x</b><i>", "b<i>", "c<i>", "d<i>"};
    QTest::newRow("empty text") << names << 0 << "" << false << "No changes" << names;
}

// The filter zzz hides all four rows, so the counts come from hidden rows alone. Type and check
// box are set before textEdited is emitted, so the preview is checked with the final settings.
void TstRenameEditor::prefixSuffixPreview()
{
    QFETCH(QStringList, names);
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(bool, ignore);
    QFETCH(QString, preview);
    QFETCH(QStringList, applied);
    Parameter option(T::RenameColumns, "RenameColumns", "Columns", m_source.get());
    RenameColumnsParameterWidget editor(nullptr, &option);
    setNames(editor.table(), names);
    // A hidden row counts and changes as well.
    editor.table()->setFilter("zzz");
    PrefixSuffixDialog dialog(editor.table());
    dialog.m_typeComboBox->setCurrentIndex(type);
    dialog.m_ignoreAlreadyCheckBox->setChecked(ignore);
    dialog.m_lineEdit->setText(text);
    emit dialog.m_lineEdit->textEdited(text);
    QCOMPARE(dialog.m_resultsLabel->text(), preview);
    QCOMPARE(dialog.m_resultsLabel->textFormat(), Qt::PlainText);
    QPushButton *apply = dialog.m_buttonBox->button(QDialogButtonBox::Apply);
    QCOMPARE(apply->isEnabled(), preview != "No changes");
    // For "No changes" the button is disabled and this click has no effect; applied then equals
    // the names at the start.
    apply->click();
    QCOMPARE(shownNames(editor.table()), applied);
    if (preview != "No changes") {
        QCOMPARE(dialog.m_resultsLabel->text(), QStringLiteral("Changes applied"));
        QVERIFY(!apply->isEnabled());
    }
}

// The column type is the position in the dialog's combo box. The column count is the number of
// names changed and not of replacements: aAb loses two letters and counts once.
void TstRenameEditor::replacePreview_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("with");
    QTest::addColumn<QStringList>("applied");
    QTest::addColumn<int>("count");
    QTest::newRow("text, any case") << QStringList{"aAb", "b", "ca", "d"} << 0 << false << "a"
                                    << "" << QStringList{"b", "b", "c", "d"} << 2;
    QTest::newRow("text, case sensitive") << QStringList{"aAb", "b", "ca", "d"} << 0 << true << "a"
                                          << "" << QStringList{"Ab", "b", "c", "d"} << 2;
    QTest::newRow("exact text") << QStringList{"id", "ID", "idx", "d"} << 1 << false << "id"
                                << "key" << QStringList{"key", "key", "idx", "d"} << 2;
    // An underscore is a word character too and the first group takes as much as it can, so a_b_c
    // splits into a_b and c and becomes c_a_b.
    QTest::newRow("regex swap") << QStringList{"first_last", "a_b_c", "x_y", "d"} << 2 << true
                                << "^(\\w+)_(\\w+)$"
                                << "\\2_\\1" << QStringList{"last_first", "c_a_b", "y_x", "d"} << 3;
    // The unclosed group is no valid pattern: no name changes and the count is 0.
    QTest::newRow("invalid regex") << QStringList{"a", "b", "c", "d"} << 2 << true << "("
                                   << "x" << QStringList{"a", "b", "c", "d"} << 0;
}

void TstRenameEditor::replacePreview()
{
    QFETCH(QStringList, names);
    QFETCH(int, type);
    QFETCH(bool, caseSensitive);
    QFETCH(QString, find);
    QFETCH(QString, with);
    QFETCH(QStringList, applied);
    QFETCH(int, count);
    Parameter option(T::RenameColumns, "RenameColumns", "Columns", m_source.get());
    RenameColumnsParameterWidget editor(nullptr, &option);
    setNames(editor.table(), names);
    ReplaceDialog dialog(editor.table());
    dialog.m_replaceTypeComboBox->setCurrentIndex(type);
    dialog.m_caseSensitiveCheckBox->setChecked(caseSensitive);
    dialog.m_withLineEdit->setText(with);
    dialog.m_replaceLineEdit->setText(find);
    emit dialog.m_replaceLineEdit->textEdited(find);
    QString example;
    // This call must only count. Had it changed the names, Apply would swap last_first back to
    // first_last. Its count and example are what the dialog's label has to show.
    QCOMPARE(editor.table()->replaceInNames(type, find, with, caseSensitive, false, example),
             count);
    QCOMPARE(dialog.m_resultsLabel->text(), nameChangePreview(count, example));
    dialog.m_buttonBox->button(QDialogButtonBox::Apply)->click();
    QCOMPARE(shownNames(editor.table()), applied);
}

void TstRenameEditor::dialogApplyIsOneStep()
{
    // Opened from its button, the dialog applies twice before Close: two undo steps.
    Parameter option(T::RenameColumns, "RenameColumns", "Columns", m_source.get());
    RenameColumnsParameterWidget editor(nullptr, &option);
    RecordingUndoHooks undo;
    // The click below returns only when the modal dialog has closed, so the steps inside the
    // dialog are queued first and run in its event loop.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<PrefixSuffixDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->m_lineEdit->setText("p_");
        emit dialog->m_lineEdit->textEdited("p_");
        dialog->m_buttonBox->button(QDialogButtonBox::Apply)->click();
        // Apply is disabled once it has been used, so another edit has to be reported before it
        // can be clicked again, even with the same text.
        emit dialog->m_lineEdit->textEdited("p_");
        dialog->m_buttonBox->button(QDialogButtonBox::Apply)->click();
        dialog->m_buttonBox->button(QDialogButtonBox::Close)->click();
    });
    editor.buttons().at(5)->click();
    // The second Apply adds p_ to names that already have it, so skipping such names has to be off
    // by default.
    QCOMPARE(shownNames(editor.table()), (QStringList{"p_p_a", "p_p_b", "p_p_c", "p_p_d"}));
    QCOMPARE(undo.steps.size(), 2);
}

// Creates main() with the QApplication that widgets and the clipboard need. The moc file is
// included because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstRenameEditor)
#include "tst_renameeditor.moc"
