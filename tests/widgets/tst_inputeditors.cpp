// The editors of an input's fixed widths, schema and meta information, and their dialogs.

#include "input/inputnode.h"
#include "input/schema.h"
#include "widgets/fixedwidthautomanualwidget.h"
#include "widgets/fixedwidthmanualdialog.h"
#include "widgets/fixedwidthpreviewwidget.h"
#include "widgets/highlightemptylineedit.h"
#include "widgets/metainfowidget.h"
#include "widgets/schemadialog.h"
#include "widgets/schemawidget.h"
#include "widgets/tablewidget.h"

#include "support/scratchsettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace
{

// Runs `act` on the next modal dialog of class T once it is shown.
template <class T> void actOnNextDialog(const std::function<void(T *)> &act, int *seen = nullptr)
{
    // Fires once, in the first event loop pass after this call, which is normally the loop of the
    // dialog opened next. It does not try again: if no dialog of class T is active at that moment,
    // `act` is never run. So call it right before the step that opens the dialog. `seen` must stay
    // valid until then.
    QTimer::singleShot(0, [act, seen] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Counts before `act` closes the dialog, so a caller can tell that a dialog of class T
            // really came up.
            if (seen)
                ++*seen;
            act(dialog);
        }
    });
}

// A cell without an item counts as an empty string, so tables that are filled in part can be
// compared too.
QStringList tableColumn(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}

// toInt() gives 0 for text that is no number, so a blank or wrong cell appears as 0 in a
// comparison and does not stop the test by itself.
QList<int> ints(const QStringList &texts)
{
    QList<int> values;
    for (const QString &text : texts)
        values << text.toInt();
    return values;
}

} // namespace

// Each test starts with fresh settings from init() and ends with cleanup(), so the tests do not
// depend on their order. Slots ending in _data fill the table from which the slot of the same name
// fetches its values, one run for each row.
class TstInputEditors : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_settings = std::make_unique<ScratchSettings>(); }
    // Runs after each test, also after a failed one. The clipboard belongs to the whole
    // application, so text copied by one schema test would otherwise be there for the next one to
    // paste.
    void cleanup()
    {
        QApplication::clipboard()->clear();
        m_settings.reset();
    }
    void autoManualButton();
    void widthPositions();
    void widthOperations_data();
    void widthOperations();
    void previewClicks_data();
    void previewClicks();
    void rulers_data();
    void rulers();
    void hugeSampleLineIsBounded();
    void noWidthsNoRows();
    void schemaPrefill_data();
    void schemaPrefill();
    void schemaCancelBackToNo();
    void schemaAllRowsRemovedBackToNo();
    void schemaBlankNameRefused();
    void schemaAddStartsNameEdit();
    void schemaCopyPaste_data();
    void schemaCopyPaste();
    void schemaPasteBelowSelection();
    void schemaHiddenValuesKept();
    void schemaManyNames();
    void metaInfoDialogOnce();
    void metaInfoCancelKeepsPosition();
    void metaInfoVariables();

private:
    // Exists from init() to cleanup(), so widgets created inside a test never outlive the
    // settings.
    std::unique_ptr<ScratchSettings> m_settings;
};

void TstInputEditors::autoManualButton()
{
    // Mode 1 means automatic, in which there is nothing to edit and the button is hidden.
    FixedWidthAutoManualWidget widget(nullptr, 1);
    QVERIFY(widget.isAutomatic());
    QVERIFY(widget.editButton()->isHidden());
    QSignalSpy spy(&widget, &FixedWidthAutoManualWidget::comboChanged);
    // Combo index and mode are different numbers: choosing index 1 gives mode 0, the manual one,
    // and brings up the edit button. One change must send one signal.
    widget.comboBox()->setCurrentIndex(1);
    QCOMPARE(widget.mode(), 0);
    QVERIFY(!widget.editButton()->isHidden());
    QCOMPARE(spy.count(), 1);
}

void TstInputEditors::widthPositions()
{
    // Positions count from 1 and include both ends. Widths 3, 5 and 2 start at 1, 1+3=4 and 4+5=9,
    // and end at 3, 8 and 10.
    FixedWidthManualDialog dialog(nullptr, {3, 5, 2}, {});
    QCOMPARE(ints(tableColumn(dialog.tableWidget(), 1)), (QList<int>{1, 4, 9}));
    QCOMPARE(ints(tableColumn(dialog.tableWidget(), 2)), (QList<int>{3, 8, 10}));
    QCOMPARE(dialog.columnsCountLabel()->text(), QStringLiteral("Columns: 3"));
    // Reading the widths back must give what was passed in.
    QCOMPARE(dialog.widths(), (QList<int>{3, 5, 2}));
}

// `first` and `last` are the zero-based rows selected before the operation, `selected` the rows
// expected to be selected after it. The names of the rows count columns from 1.
void TstInputEditors::widthOperations_data()
{
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QList<int>>("result");
    QTest::addColumn<QList<int>>("selected");
    // An odd width gives the extra character to the left part: 5 becomes 3 and 2. Both parts end
    // up selected.
    QTest::newRow("split 5") << QList<int>{5} << 0 << 0 << "split" << QList<int>{3, 2}
                             << QList<int>{0, 1};
    // Rows 1 to 3 are merged into one with the sum of their widths, 3+4+5=12, so the total line
    // length does not change.
    QTest::newRow("merge 2 to 4") << QList<int>{1, 3, 4, 5} << 1 << 3 << "merge"
                                  << QList<int>{1, 12} << QList<int>{1};
    // A new column has width 1 and becomes the selected one. "Left" puts it in front of the
    // selection, here at row 1.
    QTest::newRow("insert left") << QList<int>{3, 4} << 1 << 1 << "left" << QList<int>{3, 1, 4}
                                 << QList<int>{1};
    // With several rows selected, "right" inserts after the last of them: rows 0 and 1 are
    // selected, so the new column is row 2.
    QTest::newRow("insert right") << QList<int>{3, 4} << 0 << 1 << "right" << QList<int>{3, 4, 1}
                                  << QList<int>{2};
    // The column that moves up into the deleted place is selected, here the one of width 5 at row
    // 1. When the last rows are deleted, as in the next case, nothing moves up and the selection
    // is empty.
    QTest::newRow("delete middle")
        << QList<int>{3, 4, 5} << 1 << 1 << "delete" << QList<int>{3, 5} << QList<int>{1};
    QTest::newRow("delete last rows")
        << QList<int>{3, 4, 5} << 1 << 2 << "delete" << QList<int>{3} << QList<int>{};
}

void TstInputEditors::widthOperations()
{
    QFETCH(QList<int>, widths);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, operation);
    QFETCH(QList<int>, result);
    QFETCH(QList<int>, selected);
    FixedWidthManualDialog dialog(nullptr, widths, {});
    dialog.selectRows(first, last);
    // Any text other than the first four picks the delete button, so a misspelt operation in the
    // data would run a deletion.
    QPushButton *button = operation == QLatin1String("split")   ? dialog.splitButton()
                          : operation == QLatin1String("merge") ? dialog.mergeButton()
                          : operation == QLatin1String("left")  ? dialog.insertLeftButton()
                          : operation == QLatin1String("right") ? dialog.insertRightButton()
                                                                : dialog.deleteButton();
    // click() does nothing on a disabled button. Checking first makes the failure point to the
    // button's state and not to unchanged widths.
    QVERIFY(button->isEnabled());
    button->click();
    QCOMPARE(dialog.widths(), result);
    QCOMPARE(dialog.selectedRows(), selected);
}

// A `selectedFirst` of -1 means that nothing is selected before the click.
void TstInputEditors::previewClicks_data()
{
    QTest::addColumn<int>("selectedFirst");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QList<int>>("selected");
    QTest::newRow("click") << 1 << 3 << false << QList<int>{3};
    // Shift extends the selection from the selected row to the clicked one, both included, in
    // either direction: 1 to 3 gives 1, 2, 3, and 2 back to 0 gives 0, 1, 2. With no row to start
    // from, it acts like a plain click.
    QTest::newRow("shift right") << 1 << 3 << true << QList<int>{1, 2, 3};
    QTest::newRow("shift left") << 2 << 0 << true << QList<int>{0, 1, 2};
    QTest::newRow("shift, none selected") << -1 << 2 << true << QList<int>{2};
}

void TstInputEditors::previewClicks()
{
    QFETCH(int, selectedFirst);
    QFETCH(int, clicked);
    QFETCH(bool, shift);
    QFETCH(QList<int>, selected);
    FixedWidthManualDialog dialog(nullptr, {2, 2, 2, 2}, {});
    if (selectedFirst >= 0)
        dialog.selectRows(selectedFirst, selectedFirst);
    dialog.onPreviewColClicked(clicked, shift);
    QCOMPARE(dialog.selectedRows(), selected);
    // Single-width columns and the deciding boundaries: a click on a boundary is the left
    // column's, beyond the last column nothing.
    FixedWidthPreviewWidget *preview = dialog.previewWidget();
    // Positions are built from the measured character width, so the checks hold for any font. The
    // four columns of 2 characters meet at 2, 4 and 6 widths and end at 8: exactly 2 widths is
    // still column 0, half a pixel more is column 1, and 1 pixel past the end gives -1.
    const double w = preview->charWidth();
    QCOMPARE(preview->columnAt(2 * w), 0);
    QCOMPARE(preview->columnAt(2 * w + 0.5), 1);
    QCOMPARE(preview->columnAt(8 * w + 1), -1);
}

// A ruler has one line for each digit of the longest position: one for 8, two for 10, three for
// 120, and none for an empty line.
void TstInputEditors::rulers_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("lines");
    QTest::newRow("8 characters") << 8 << 1;
    QTest::newRow("10 characters") << 10 << 2;
    QTest::newRow("120 characters") << 120 << 3;
    QTest::newRow("empty") << 0 << 0;
}

void TstInputEditors::rulers()
{
    QFETCH(int, length);
    QFETCH(int, lines);
    FixedWidthPreviewWidget preview;
    preview.setLines({QString(length, QLatin1Char('x'))});
    QCOMPARE(preview.rulerLineCount(), lines);
    const QStringList rulers = FixedWidthPreviewWidget::rulerLines(length);
    QCOMPARE(rulers.size(), lines);
    if (length == 120) {
        // The lines are read downwards, hundreds first. Offset 98 is position 99, so the hundreds
        // digits of 99 to 102 are "0111". The tens line has nine zeros for 1 to 9 and then ones
        // from 10 on, and the last line repeats 1 to 9 and 0.
        QCOMPARE(rulers.at(0).mid(98, 4), QStringLiteral("0111"));
        QCOMPARE(rulers.at(1).left(12), QStringLiteral("000000000111"));
        QCOMPARE(rulers.at(2).left(12), QStringLiteral("123456789012"));
    }
}

void TstInputEditors::hugeSampleLineIsBounded()
{
    FixedWidthPreviewWidget preview;
    // The long line has 4194304 characters, but the preview works with its limit. The three ruler
    // lines follow from that shortened length; the full one has seven digits.
    preview.setLines({QString(4 * 1024 * 1024, QLatin1Char('y')), QStringLiteral("short")});
    QCOMPARE(preview.maxLineLength(), FixedWidthPreviewWidget::maxShownLineLength);
    QCOMPARE(preview.rulerLineCount(), 3);
}

void TstInputEditors::noWidthsNoRows()
{
    // Without widths there is no row to act on, so these four buttons must be off. The one for
    // inserting at the right is not part of the check.
    FixedWidthManualDialog dialog(nullptr, {}, {});
    QCOMPARE(dialog.tableWidget()->rowCount(), 0);
    QCOMPARE(dialog.columnsCountLabel()->text(), QStringLiteral("Columns: 0"));
    for (QPushButton *button : {dialog.mergeButton(), dialog.splitButton(),
                                dialog.insertLeftButton(), dialog.deleteButton()})
        QVERIFY(!button->isEnabled());
    QCOMPARE(dialog.widths(), QList<int>());
}

// `names` are the names stored in the schema, `current` those known from the input, and `rows`
// what the dialog should show.
void TstInputEditors::schemaPrefill_data()
{
    QTest::addColumn<bool>("inUse");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("current");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("new schema from the input")
        << false << QStringList() << QStringList{"a", "b"} << QStringList{"a", "b"};
    QTest::newRow("never read") << false << QStringList() << QStringList() << QStringList();
    QTest::newRow("stored names win")
        << true << QStringList{"x"} << QStringList{"a"} << QStringList{"x"};
    // Stored names take precedence whenever there are some, even if the schema is switched off, so
    // switching it on again does not lose them. The input's names fill the table only when none
    // are stored.
    QTest::newRow("names kept while not in use")
        << false << QStringList{"x", "y"} << QStringList{"a"} << QStringList{"x", "y"};
}

void TstInputEditors::schemaPrefill()
{
    QFETCH(bool, inUse);
    QFETCH(QStringList, names);
    QFETCH(QStringList, current);
    QFETCH(QStringList, rows);
    Schema schema;
    schema.inUse = inUse;
    schema.columnNames = names;
    SchemaDialog dialog(nullptr, schema, current);
    QCOMPARE(tableColumn(dialog.tableWidget(), 0), rows);
    // Importing takes the input's current names, so the button depends on those alone and not on
    // the stored schema.
    QCOMPARE(dialog.importButton()->isEnabled(), !current.isEmpty());
}

void TstInputEditors::schemaCancelBackToNo()
{
    InputNode node(FormatDelimited, QStringLiteral("x.csv"), QString(), QString());
    SchemaWidget widget(nullptr, &node);
    QSignalSpy spy(&widget, &SchemaWidget::changed);
    int dialogs = 0;
    // Must come before setCurrentIndex(), because choosing the schema opens the dialog and waits
    // there until it is closed.
    actOnNextDialog<SchemaDialog>([](SchemaDialog *dialog) { dialog->reject(); }, &dialogs);
    widget.comboBox()->setCurrentIndex(1);
    // The count proves that the dialog was opened. A widget that ignored the choice would also
    // stand at index 0 afterwards.
    QCOMPARE(dialogs, 1);
    QCOMPARE(widget.comboBox()->currentIndex(), 0);
    QVERIFY(!widget.schema().inUse);
    QVERIFY(widget.editButton()->isHidden());
}

// A schema without columns is of no use, so confirming an emptied dialog has the same effect as
// choosing "no" in the combo box.
void TstInputEditors::schemaAllRowsRemovedBackToNo()
{
    InputNode node(FormatDelimited, QStringLiteral("x.csv"), QString(), QString());
    Schema schema;
    schema.inUse = true;
    schema.columnNames = QStringList{"a"};
    node.setSchema(schema);
    SchemaWidget widget(nullptr, &node);
    // The widget takes its first state from the node, so it starts at index 1 and
    // onExpandClicked() can open the dialog for an existing schema.
    QCOMPARE(widget.comboBox()->currentIndex(), 1);
    actOnNextDialog<SchemaDialog>([](SchemaDialog *dialog) {
        dialog->onClearClicked();
        dialog->accept();
    });
    widget.onExpandClicked();
    QCOMPARE(widget.comboBox()->currentIndex(), 0);
    QVERIFY(!widget.schema().inUse);
}

void TstInputEditors::schemaBlankNameRefused()
{
    Schema schema;
    schema.inUse = true;
    schema.columnNames = QStringList{"a", "", "  "};
    SchemaDialog dialog(nullptr, schema, {});
    QString warning;
    // Set up before accept(), which shows the message box and waits inside for it to be closed.
    QTimer::singleShot(0, [&warning] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            warning = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    dialog.accept();
    QCOMPARE(warning, QStringLiteral("Column names in the schema cannot be blank."));
    // Rejected is also the result of a dialog that nobody has closed yet, so this shows that
    // accept() did not go through. The first blank name, row 1, is selected to guide the user to
    // it, and the spaces in row 2 are not objected to.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.tableWidget()->selectedRows(), QList<int>{1});
    // A name of spaces only is a name.
    dialog.tableWidget()->item(1, 0)->setText(QStringLiteral("b"));
    // No handler is waiting this time, since no warning should come up. The spaces of the third
    // name are kept as typed.
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.schema().columnNames, (QStringList{"a", "b", "  "}));
}

// "+" opens the new row's name for typing: Return ends that edit and leaves the dialog open.
void TstInputEditors::schemaAddStartsNameEdit()
{
    Schema schema;
    schema.inUse = true;
    schema.columnNames = QStringList{"a"};
    SchemaDialog dialog(nullptr, schema, {});
    dialog.show();
    // The name editor is found through the application's focus widget, which exists only while a
    // window of the application is active. So the dialog has to be on screen and activated before
    // "+" is clicked.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    const QList<QToolButton *> buttons = dialog.toolButtons();
    QToolButton *add = nullptr;
    for (QToolButton *button : buttons) {
        if (button->objectName() == QLatin1String("m_addToolButton"))
            add = button;
    }
    QVERIFY(add);
    add->click();
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    // Makes sure that the focus is in a cell of the table and not in some other line edit of the
    // dialog.
    QVERIFY(dialog.tableWidget()->isAncestorOf(editor));
    QTest::keyClicks(editor, QStringLiteral("b"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits the edit once the key press has been handled.
    QTRY_COMPARE(dialog.tableWidget()->item(1, 0)->text(), QStringLiteral("b"));
    // Return could also trigger the dialog's default button and close it. The result alone would
    // not reveal a rejected dialog, since that gives 0 as well, so visibility is checked too.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(dialog.schema().columnNames, (QStringList{"a", "b"}));
}

// Names holding a separator, a quote, a line break or outer spaces are the ones that a simple
// joining with commas would split or change.
void TstInputEditors::schemaCopyPaste_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::newRow("plain") << QStringList{"a", "b"};
    QTest::newRow("commas and quotes") << QStringList{"a,b", "say \"hi\"", "c"};
    QTest::newRow("line breaks") << QStringList{"two\nlines", "x\r\ny"};
    QTest::newRow("spaces") << QStringList{" lead", "trail "};
}

void TstInputEditors::schemaCopyPaste()
{
    QFETCH(QStringList, names);
    Schema schema;
    schema.inUse = true;
    schema.columnNames = names;
    schema.missingValues = QStringList{"v"};
    SchemaDialog source(nullptr, schema, {});
    // The clipboard is the only link between the two dialogs. The target starts without names, so
    // its table must hold exactly what was pasted.
    source.copyButton()->click();
    SchemaDialog target(nullptr, Schema(), {});
    target.pasteButton()->click();
    QCOMPARE(tableColumn(target.tableWidget(), 0), names);
    // Missing values are not copied.
    QStringList empty;
    // The target still has one missing value for each name, but blank: the "v" of the source must
    // not arrive.
    for (int i = 0; i < names.size(); ++i)
        empty << QString();
    QCOMPARE(target.schema().missingValues, empty);
}

void TstInputEditors::schemaPasteBelowSelection()
{
    Schema schema;
    schema.inUse = true;
    schema.columnNames = QStringList{"a", "b", "c"};
    SchemaDialog dialog(nullptr, schema, {});
    // Only the first line of the clipboard is used. "x,y" gives two names, and "ignored" on the
    // second line must not turn up.
    QApplication::clipboard()->setText(QStringLiteral("x,y\r\nignored\r\n"));
    // Selects row 0 across both columns. The names are inserted directly below it, moving "b" and
    // "c" down, and the new rows 1 and 2 are selected in its place.
    dialog.tableWidget()->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 1), true);
    dialog.pasteButton()->click();
    QCOMPARE(tableColumn(dialog.tableWidget(), 0), (QStringList{"a", "x", "y", "b", "c"}));
    QCOMPARE(dialog.tableWidget()->selectedRows(), (QList<int>{1, 2}));
}

void TstInputEditors::schemaHiddenValuesKept()
{
    Schema schema;
    schema.inUse = true;
    schema.columnNames = QStringList{"a", "b"};
    schema.missingValues = QStringList{"1", "2"};
    // With this setting the column of missing values is hidden. Its contents must still come back
    // from schema() unchanged, or opening and confirming the dialog would lose them. Index 0 of
    // the combo box shows the column again.
    schema.missingColumns = 1;
    SchemaDialog dialog(nullptr, schema, {});
    QVERIFY(dialog.tableWidget()->isColumnHidden(1));
    QCOMPARE(dialog.schema(), schema);
    dialog.missingColumnsComboBox()->setCurrentIndex(0);
    QVERIFY(!dialog.tableWidget()->isColumnHidden(1));
}

void TstInputEditors::schemaManyNames()
{
    // None of the names contains a comma or a quote, so joining them gives a single clipboard line
    // with 10000 fields. Comparing the whole list also checks that the order is kept.
    QStringList names;
    for (int i = 0; i < 10000; ++i)
        names << QStringLiteral("column %1").arg(i);
    QApplication::clipboard()->setText(names.join(QLatin1Char(',')));
    SchemaDialog dialog(nullptr, Schema(), {});
    dialog.pasteButton()->click();
    QCOMPARE(dialog.tableWidget()->rowCount(), 10000);
    QCOMPARE(dialog.schema().columnNames, names);
}

void TstInputEditors::metaInfoDialogOnce()
{
    MetaInfoWidget widget(nullptr, 0, QStringLiteral("old"), QStringLiteral("Meta Info"), true);
    QVERIFY(widget.editButton()->isHidden());
    QSignalSpy spy(&widget, &MetaInfoWidget::changed);
    int dialogs = 0;
    // Starts as true, so the check for a hidden column name passes only if the handler has really
    // run.
    bool columnShown = true;
    actOnNextDialog<MetaInfoTextDialog>(
        [&columnShown](MetaInfoTextDialog *dialog) {
            columnShown = !dialog->columnNameEdit()->isHidden();
            dialog->textEdit()->setText(QStringLiteral("new"));
            dialog->accept();
        },
        &dialogs);
    // Leaving position 0, where nothing is added, opens the text dialog. Position and text both
    // change, but that must be reported as one signal.
    widget.comboBox()->setCurrentIndex(2);
    QCOMPARE(dialogs, 1);
    QVERIFY(!columnShown);
    QCOMPARE(widget.text(), QStringLiteral("new"));
    QCOMPARE(spy.count(), 1);
    // From At end to Every row: no dialog.
    actOnNextDialog<MetaInfoTextDialog>([](MetaInfoTextDialog *dialog) { dialog->reject(); },
                                        &dialogs);
    widget.comboBox()->setCurrentIndex(3);
    // Lets the waiting timer fire now, while no dialog is open. If the change had opened one, the
    // handler would have counted it and `dialogs` would be 2.
    QCoreApplication::processEvents();
    QCOMPARE(dialogs, 1);
    QCOMPARE(spy.count(), 2);
    QVERIFY(!widget.editButton()->isHidden());
    // Not added hides the button.
    widget.comboBox()->setCurrentIndex(0);
    QVERIFY(widget.editButton()->isHidden());
}

void TstInputEditors::metaInfoCancelKeepsPosition()
{
    MetaInfoWidget widget(nullptr, 0, QStringLiteral("old"), QStringLiteral("Meta Info"), true);
    QSignalSpy spy(&widget, &MetaInfoWidget::changed);
    actOnNextDialog<MetaInfoTextDialog>([](MetaInfoTextDialog *dialog) { dialog->reject(); });
    // Unlike the schema widget, which goes back to its first entry, cancelling here discards only
    // the text edit. The chosen position stays and is reported once.
    widget.comboBox()->setCurrentIndex(3);
    QCOMPARE(widget.currentIndex(), 3);
    QCOMPARE(widget.text(), QStringLiteral("old"));
    QCOMPARE(spy.count(), 1);
}

void TstInputEditors::metaInfoVariables()
{
    MetaInfoTextDialog clipboard(nullptr, QString(), QString(), false, false);
    QStringList offered;
    // Starts at 1 because entry 0 is the "<select>" prompt and not a variable.
    for (int i = 1; i < clipboard.variablesComboBox()->count(); ++i)
        offered << clipboard.variablesComboBox()->itemText(i);
    // Without this, the loop below would pass on an empty list and prove nothing.
    QVERIFY(!offered.isEmpty());
    for (const QString &variable : offered)
        QVERIFY2(!variable.startsWith(QStringLiteral("$(File")), qPrintable(variable));
    QCOMPARE(clipboard.variablesComboBox()->itemText(0), QStringLiteral("<select>"));
    // The same variable twice in a row.
    const int index = 1;
    // Choosing a variable inserts it and sets the combo box back to "<select>". Without that step,
    // choosing the same entry again would be no change of index, no signal would follow, and the
    // text would contain the variable once, not twice.
    clipboard.variablesComboBox()->setCurrentIndex(index);
    QCOMPARE(clipboard.variablesComboBox()->currentIndex(), 0);
    clipboard.variablesComboBox()->setCurrentIndex(index);
    QCOMPARE(clipboard.textEdit()->text(), offered.first() + offered.first());
}

// Supplies main() with a QApplication for the widgets and the clipboard. The .moc include must
// follow the class, whose Q_OBJECT stands in this .cpp file.
QTEST_MAIN(TstInputEditors)
#include "tst_inputeditors.moc"
