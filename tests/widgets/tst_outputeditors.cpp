/*
 * Tests the widgets that set how output is written: the header options, the write mode with its
 * Excel scope, and the per-column Excel formats and JSON types. A test builds a widget straight
 * from enumeration values passed as int, drives its child controls from code, then compares
 * accessors, signal counts and, in one case, a painted pixel. A function ending in _data fills the
 * table from which its namesake fetches values, one run per row. Scratch settings are created and
 * dropped around each run, and the dialogs' remembered geometry is checked through them.
 */
#include "widgets/excelcolumnformatswidget.h"
#include "widgets/jsoncolumntypeswidget.h"
#include "widgets/writeheaderwidget.h"
#include "widgets/writemodewidget.h"

#include "data/enumerationsio.h"

#include "support/scratchsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

class TstOutputEditors : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and each data row, and cleanup() after it
    // even when a check failed, so a settings object lives for just one run.
    void init() { m_settings = std::make_unique<ScratchSettings>(); }
    void cleanup() { m_settings.reset(); }

    void ifEmptyShowsForAppendWithHeader_data();
    void ifEmptyShowsForAppendWithHeader();
    void eachToggleSignalsOnce();
    void scopeShowsForExcelOverwrite_data();
    void scopeShowsForExcelOverwrite();
    void disabledModeIsFramed_data();
    void disabledModeIsFramed();
    void manualButtonFollowsMode_data();
    void manualButtonFollowsMode();
    void shortListStartsAutomatic();
    void setButtonNeedsTargetRows();
    void setAllRows();
    void setSelectedRowsOnly();
    void emptyDialogGivesEmptyList();
    void geometryRemembered();

private:
    std::unique_ptr<ScratchSettings> m_settings;
};

// Two modes per row: the one passed to the constructor and the one set afterwards. "new then
// append" starts with the box hidden and must reveal it, which a widget that decided visibility
// only once would miss.
void TstOutputEditors::ifEmptyShowsForAppendWithHeader_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("header");
    QTest::addColumn<int>("laterMode");
    QTest::addColumn<bool>("shownFirst");
    QTest::addColumn<bool>("shownLater");
    QTest::newRow("append, header") << int(WriteAppend) << true << int(WriteAppend) << true << true;
    QTest::newRow("append, no header")
        << int(WriteAppend) << false << int(WriteAppend) << false << false;
    QTest::newRow("append then overwrite")
        << int(WriteAppend) << true << int(WriteOverwrite) << true << false;
    QTest::newRow("new then append") << int(WriteNew) << true << int(WriteAppend) << false << true;
    QTest::newRow("disabled") << int(WriteDisabled) << true << int(WriteDisabled) << false << false;
}

void TstOutputEditors::ifEmptyShowsForAppendWithHeader()
{
    QFETCH(int, mode);
    QFETCH(bool, header);
    QFETCH(int, laterMode);
    QFETCH(bool, shownFirst);
    QFETCH(bool, shownLater);
    QWidget parent;
    // The parent owns the widget. isVisibleTo() tells whether the box would show if the parent
    // did, so no window has to be opened. The last argument is the starting state of the "if
    // empty" box, read back at the end through headerOnlyIfEmpty().
    auto *widget = new WriteHeaderWidget(&parent, mode, header, true);
    QCOMPARE(widget->ifEmptyBox()->isVisibleTo(&parent), shownFirst);
    widget->setWriteMode(laterMode);
    QCOMPARE(widget->ifEmptyBox()->isVisibleTo(&parent), shownLater);
    // Switching the header off hides it in every mode; its own state stays.
    widget->writeHeaderBox()->setChecked(false);
    QVERIFY(!widget->ifEmptyBox()->isVisibleTo(&parent));
    QVERIFY(widget->headerOnlyIfEmpty());
}

// Both boxes start in the opposite state, because setChecked() with an unchanged value would
// signal nothing. Switching the header off must add exactly one signal: it hides the other box but
// may not alter or report that box's state.
void TstOutputEditors::eachToggleSignalsOnce()
{
    WriteHeaderWidget widget(nullptr, WriteAppend, true, false);
    QSignalSpy spy(&widget, &WriteHeaderWidget::changed);
    widget.ifEmptyBox()->setChecked(true);
    QCOMPARE(spy.count(), 1);
    widget.writeHeaderBox()->setChecked(false);
    QCOMPARE(spy.count(), 2);
    QVERIFY(!widget.writeHeader());
    QVERIFY(widget.headerOnlyIfEmpty());
}

// The last two rows feed invalid numbers: scope 2 falls back to 0, and mode 9 shows the scope box
// as overwrite does. "excel new" keeps scope 1 although its box is hidden, so hiding does not
// reset the value.
void TstOutputEditors::scopeShowsForExcelOverwrite_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("excel");
    QTest::addColumn<int>("scope");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("shownScope");
    QTest::newRow("excel overwrite") << int(WriteOverwrite) << true << 1 << true << 1;
    QTest::newRow("delimited overwrite") << int(WriteOverwrite) << false << 1 << false << 1;
    QTest::newRow("excel append") << int(WriteAppend) << true << 0 << false << 0;
    QTest::newRow("excel new") << int(WriteNew) << true << 1 << false << 1;
    QTest::newRow("scope out of range") << int(WriteOverwrite) << true << 2 << true << 0;
    QTest::newRow("mode out of range") << 9 << true << 1 << true << 1;
}

void TstOutputEditors::scopeShowsForExcelOverwrite()
{
    QFETCH(int, mode);
    QFETCH(bool, excel);
    QFETCH(int, scope);
    QFETCH(bool, shown);
    QFETCH(int, shownScope);
    QWidget parent;
    auto *widget = new WriteModeWidget(&parent, mode, scope, excel);
    QCOMPARE(widget->scopeCombo()->isVisibleTo(&parent), shown);
    QCOMPARE(widget->overwriteScope(), shownScope);
    // For mode 9 this also ties the fallback of the combo box to that of writeModeName(): both
    // have to arrive at the same name.
    QCOMPARE(widget->modeCombo()->currentText(), writeModeName(mode));
    // The type changing to or from a workbook follows.
    widget->setExcel(!excel);
    QCOMPARE(widget->scopeCombo()->isVisibleTo(&parent),
             !excel && widget->writeMode() == WriteOverwrite);

    // The spies are attached after setExcel(), so they count only the two index changes below.
    QSignalSpy modeSpy(widget, &WriteModeWidget::writeModeChanged);
    QSignalSpy scopeSpy(widget, &WriteModeWidget::excelOverwriteModeChanged);
    // Adding 1 modulo 4 always gives a different index from 0 to 3, and 1 - scope swaps 0 and 1,
    // so both calls are real changes. The scope box signals even in rows where it is hidden. The
    // last check relies on the combo index being equal to the mode value.
    const int other = (widget->writeMode() + 1) % 4;
    widget->modeCombo()->setCurrentIndex(other);
    widget->scopeCombo()->setCurrentIndex(1 - widget->overwriteScope());
    QCOMPARE(modeSpy.count(), 1);
    QCOMPARE(scopeSpy.count(), 1);
    QCOMPARE(widget->writeMode(), other);
}

void TstOutputEditors::disabledModeIsFramed_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("framed");
    QTest::newRow("disabled mode") << int(WriteDisabled) << true << true;
    QTest::newRow("overwrite") << int(WriteOverwrite) << true << false;
    QTest::newRow("disabled mode, box disabled") << int(WriteDisabled) << false << false;
}

void TstOutputEditors::disabledModeIsFramed()
{
    QFETCH(int, mode);
    QFETCH(bool, enabled);
    QFETCH(bool, framed);
    WriteModeWidget widget(nullptr, mode, 0, false);
    widget.resize(200, 30);
    // Disabling the outer widget disables its children too, which is how the combo box learns that
    // it must drop the frame.
    widget.setEnabled(enabled);
    WriteModeComboBox *box = widget.modeCombo();
    box->resize(150, 30);
    // grab() paints the box into a pixmap without showing it. The image is measured in device
    // pixels, so the logical x of 2 is multiplied by the ratio: at ratio 2 the column read is 4.
    // Half the height keeps clear of the corners.
    const QImage image = box->grab().toImage();
    const QColor frame(0xfc, 0x33, 0x00);
    // The frame runs 2 pixels inside the box's left edge.
    QCOMPARE(image.pixelColor(2 * image.devicePixelRatio(), image.height() / 2) == frame, framed);
}

void TstOutputEditors::manualButtonFollowsMode_data()
{
    QTest::addColumn<bool>("json");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("shown");
    QTest::newRow("excel automatic") << false << int(ExcelFormatsAutomatic) << false;
    QTest::newRow("excel general") << false << int(ExcelFormatsGeneral) << false;
    QTest::newRow("excel manual") << false << int(ExcelFormatsManual) << true;
    QTest::newRow("json string") << true << int(JsonTypesString) << false;
    QTest::newRow("json manual") << true << int(JsonTypesManual) << true;
}

void TstOutputEditors::manualButtonFollowsMode()
{
    QFETCH(bool, json);
    QFETCH(int, mode);
    QFETCH(bool, shown);
    QWidget parent;
    // The two classes are unrelated pointer types to the conditional operator, so one branch is
    // cast to the shared base and the other converts to it.
    ColumnModeWidget *widget =
        json ? static_cast<ColumnModeWidget *>(new JsonColumnTypesWidget(&parent, mode))
             : new ExcelColumnFormatsWidget(&parent, mode);
    QCOMPARE(widget->currentIndex(), mode);
    QCOMPARE(widget->editButton()->isVisibleTo(&parent), shown);
    QCOMPARE(widget->editButton()->text(), QString(QChar(0x2026)));
    QSignalSpy changed(widget, &ColumnModeWidget::comboChanged);
    QSignalSpy clicked(widget, &ColumnModeWidget::manualEditClicked);
    // Index 2 is the manual choice in both widgets. A row that began there moves to 0, and the
    // others move to 2, so the button's visibility flips in each row.
    widget->comboBox()->setCurrentIndex(shown ? 0 : 2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(widget->editButton()->isVisibleTo(&parent), !shown);
    // click() works on a hidden button as long as it is enabled, so the signal is expected in the
    // rows where the button has just disappeared as well.
    widget->editButton()->click();
    QCOMPARE(clicked.count(), 1);
}

// Three columns with one stored format: the missing two are filled with ExcelAutomatic, in the
// returned list as well as in the combo boxes in table column 1.
void TstOutputEditors::shortListStartsAutomatic()
{
    ExcelColumnFormatsDialog dialog(nullptr, {"a", "b", "c"}, {ExcelText});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Excel Column Formats"));
    QCOMPARE(dialog.tableWidget()->rowCount(), 3);
    QCOMPARE(dialog.formats(), QList<int>({ExcelText, ExcelAutomatic, ExcelAutomatic}));
    auto *combo = qobject_cast<QComboBox *>(dialog.tableWidget()->cellWidget(2, 1));
    QVERIFY(combo);
    QCOMPARE(combo->currentText(), QStringLiteral("Automatic"));
    QCOMPARE(combo->count(), 9);
    QCOMPARE(dialog.setValueCombo()->count(), 9);
}

// Index 0 of the mode box targets all rows and index 1 the selected ones. Only the latter needs a
// selection, and the button must follow each selection change, including back to none.
void TstOutputEditors::setButtonNeedsTargetRows()
{
    ExcelColumnFormatsDialog dialog(nullptr, {"a", "b"}, {});
    QVERIFY(dialog.setButton()->isEnabled());
    dialog.setModeCombo()->setCurrentIndex(1);
    QVERIFY(!dialog.setButton()->isEnabled());
    dialog.tableWidget()->selectRow(1);
    QVERIFY(dialog.setButton()->isEnabled());
    dialog.tableWidget()->clearSelection();
    QVERIFY(!dialog.setButton()->isEnabled());
}

void TstOutputEditors::setAllRows()
{
    ExcelColumnFormatsDialog dialog(nullptr, {"a", "b", "c"}, {ExcelDate, ExcelNumber});
    dialog.setModeCombo()->setCurrentIndex(0);
    // The enumeration value serves as the combo index, so the entries must stay in the order of
    // the enumeration.
    dialog.setValueCombo()->setCurrentIndex(ExcelText);
    dialog.setButton()->click();
    QCOMPARE(dialog.formats(), QList<int>({ExcelText, ExcelText, ExcelText}));
}

void TstOutputEditors::setSelectedRowsOnly()
{
    JsonColumnTypesDialog dialog(nullptr, {"a", "b", "c"}, {JsonString, JsonBoolean, JsonRawData});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("JSON Column Types"));
    dialog.setModeCombo()->setCurrentIndex(1);
    // Row 1 is the middle one, so a change spilling over to either neighbour would show up in
    // types().
    dialog.tableWidget()->selectRow(1);
    dialog.setValueCombo()->setCurrentIndex(JsonNumber);
    dialog.setButton()->click();
    QCOMPARE(dialog.types(), QList<int>({JsonString, JsonNumber, JsonRawData}));
    QCOMPARE(dialog.setValueCombo()->count(), 5);
}

void TstOutputEditors::emptyDialogGivesEmptyList()
{
    ExcelColumnFormatsDialog dialog(nullptr, {}, {});
    QCOMPARE(dialog.tableWidget()->rowCount(), 0);
    // exec() blocks in its own event loop, so the accept has to be queued beforehand. The zero
    // timer fires once that loop runs.
    QTimer::singleShot(0, &dialog, &QDialog::accept);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(dialog.formats().isEmpty());
}

// The inner block destroys the first dialog, and the geometry must be in the settings by then. The
// second dialog is never shown, so its size can only come from what it restored while being
// constructed.
void TstOutputEditors::geometryRemembered()
{
    {
        JsonColumnTypesDialog dialog(nullptr, {"a"}, {});
        dialog.show();
        dialog.resize(510, 333);
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    }
    QVERIFY(m_settings->settings().contains(QStringLiteral("json_col_types_window_geometry")));
    JsonColumnTypesDialog again(nullptr, {"a"}, {});
    QCOMPARE(again.size(), QSize(510, 333));
}

// The test class is declared in a .cpp file, so the moc output has to be included here, after the
// class.
QTEST_MAIN(TstOutputEditors)
#include "tst_outputeditors.moc"
