// The chart panel's compound editors: label format with precision, axis range end, title, and
// the chooser of the chart's image file.

#include "widgets/browseimagefilewidget.h"
#include "widgets/chartaxiswidgets.h"
#include "widgets/delayededitlineedit.h"
#include "widgets/highlightemptylineedit.h"

#include "app/application.h"
#include "app/globals.h"
#include "data/enumerationsui.h"
#include "transforms/registry.h"

#include "support/scratchsettings.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <limits>

namespace
{

// Runs `act` on the next modal widget of class T once it is open.
template <class T> void onNextModal(std::function<void(T *)> act)
{
    // A repeating timer, unlike a single shot, also catches a widget that opens some turns later.
    // Call this only when a T is going to open: otherwise the timer goes on polling and would act
    // on one opened by a later test.
    auto *timer = new QTimer();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        if (auto *widget = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before `act` runs, because `act` may spin an event loop in which the timer
            // would fire again. deleteLater is needed as the timer is still emitting the signal
            // being handled.
            timer->stop();
            timer->deleteLater();
            act(widget);
        }
    });
    timer->start();
}

} // namespace

class TstChartAxisWidgets : public QObject
{
    Q_OBJECT

private slots:
    // The file dialog keeps its state in the user's configuration: here in the test's own
    // temporary folder, which goes with the test.
    void initTestCase()
    {
        // Must come before a test opens a file dialog, since the dialogs read and save their state
        // under this folder.
        qputenv("XDG_CONFIG_HOME", QDir(QDir::tempPath()).filePath("config").toLocal8Bit());
    }
    void labelFormatShowsPrecisionForPreciseFormats_data();
    void labelFormatShowsPrecisionForPreciseFormats();
    void labelPrecisionKeptInRange_data();
    void labelPrecisionKeptInRange();
    void choosingFixedFormatShowsStoredPrecision();
    void rangeTakesAnyFiniteValue_data();
    void rangeTakesAnyFiniteValue();
    void rangeKeepsHiddenCustomValue();
    void titleHidesButKeepsText_data();
    void titleHidesButKeepsText();
    void titleReportedOncePerTypingPause();
    void spinsReportEveryStep();
    void imageFileTipOnEditAndButton();
    void imageFileTypedPathOverExistingFile_data();
    void imageFileTypedPathOverExistingFile();
    void imageFileBrowseProposesChartPng();
    void imageFileBrowsedNameGainsAnExistingFilesExtension_data();
    void imageFileBrowsedNameGainsAnExistingFilesExtension();
};

void TstChartAxisWidgets::labelFormatShowsPrecisionForPreciseFormats_data()
{
    // `shownFormat` differs from `format` only in the last row: 42 is no known format, so the
    // widget falls back to Automatic, which has no precision.
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("shownFormat");
    QTest::addColumn<bool>("precision");
    QTest::newRow("Automatic") << int(LabelAutomatic) << int(LabelAutomatic) << false;
    QTest::newRow("i") << int(LabelI) << int(LabelI) << false;
    QTest::newRow("e") << int(LabelE) << int(LabelE) << true;
    QTest::newRow("f") << int(LabelF) << int(LabelF) << true;
    QTest::newRow("G") << int(LabelUpperG) << int(LabelUpperG) << true;
    QTest::newRow("unknown value") << 42 << int(LabelAutomatic) << false;
}

void TstChartAxisWidgets::labelFormatShowsPrecisionForPreciseFormats()
{
    QFETCH(int, format);
    QFETCH(int, shownFormat);
    QFETCH(bool, precision);
    ChartLabelFormatWidget widget(nullptr, format, 3);
    QCOMPARE(widget.format(), shownFormat);
    // The count is the same for the unknown format: a value the list lacks does not get an entry
    // of its own.
    QCOMPARE(widget.formatCombo()->count(), 7);
    // The widget is not shown in this test, so isVisible would be false for its children in any
    // case. isHidden tells whether the child itself was hidden.
    QCOMPARE(!widget.precisionSpin()->isHidden(), precision);
    QCOMPARE(!widget.precisionLabel()->isHidden(), precision);
}

void TstChartAxisWidgets::labelPrecisionKeptInRange_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    // The precision is held between 1 and 10: a stored 0 shows as 1, a stored 12 as 10, and 4
    // stays as it is.
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("12") << 12 << 10;
    QTest::newRow("4") << 4 << 4;
}

void TstChartAxisWidgets::labelPrecisionKeptInRange()
{
    QFETCH(int, stored);
    QFETCH(int, shown);
    ChartLabelFormatWidget widget(nullptr, LabelF, stored);
    QCOMPARE(widget.precision(), shown);
}

void TstChartAxisWidgets::choosingFixedFormatShowsStoredPrecision()
{
    ChartLabelFormatWidget widget(nullptr, LabelAutomatic, 6);
    QSignalSpy changed(&widget, &ChartLabelFormatWidget::valueChanged);
    // The entry is found by its stored enum value, so the test does not depend on the list's
    // order. The change must be reported once: revealing the precision field may not add a second
    // signal.
    widget.formatCombo()->setCurrentIndex(widget.formatCombo()->findData(int(LabelF)));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!widget.precisionSpin()->isHidden());
    QCOMPARE(widget.format(), int(LabelF));
    QCOMPARE(widget.precision(), 6);
    widget.formatCombo()->setCurrentIndex(widget.formatCombo()->findData(int(LabelI)));
    QVERIFY(widget.precisionSpin()->isHidden());
    // Hiding the field does not reset it, so the 6 given at the start is there again when a
    // precise format is chosen.
    QCOMPARE(widget.precision(), 6);
}

void TstChartAxisWidgets::rangeTakesAnyFiniteValue_data()
{
    // An empty `text` skips the comparison of the shown text, which for the two extreme values
    // would run to hundreds of digits. The others show two decimals and no group separators.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("fraction") << 2.5 << "2.50";
    QTest::newRow("negative") << -12345.25 << "-12345.25";
    QTest::newRow("very large") << 1e300 << QString();
    // lowest() is the most negative finite double; min() would be the smallest positive normal
    // one. A spin box clamps to its limits, so this row proves that the range reaches the far end.
    QTest::newRow("lowest") << std::numeric_limits<double>::lowest() << QString();
}

void TstChartAxisWidgets::rangeTakesAnyFiniteValue()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    ChartRangeWidget widget(nullptr, ChartRangeCustom, value, QStringLiteral("tip"));
    QCOMPARE(widget.option(), int(ChartRangeCustom));
    // QCOMPARE on doubles allows a tiny relative difference, so this is not a bit-for-bit check.
    QCOMPARE(widget.value(), value);
    QVERIFY(!widget.valueSpin()->isHidden());
    QCOMPARE(widget.optionCombo()->toolTip(), QStringLiteral("tip"));
    if (!text.isEmpty())
        QCOMPARE(widget.valueSpin()->text(), text);
}

void TstChartAxisWidgets::rangeKeepsHiddenCustomValue()
{
    ChartRangeWidget widget(nullptr, ChartRangeAutomatic, 7.25, QString());
    QVERIFY(widget.valueSpin()->isHidden());
    QSignalSpy changed(&widget, &ChartRangeWidget::valueChanged);
    // Entries are chosen by position here: 0 is Automatic and 1 is the custom value.
    widget.optionCombo()->setCurrentIndex(1);
    QVERIFY(!widget.valueSpin()->isHidden());
    widget.valueSpin()->setValue(-3.0);
    widget.optionCombo()->setCurrentIndex(0);
    QVERIFY(widget.valueSpin()->isHidden());
    // value() returns the last custom number even while its field is hidden, so a caller has to
    // look at option() to know whether it applies.
    QCOMPARE(widget.value(), -3.0);
    widget.optionCombo()->setCurrentIndex(1);
    QCOMPARE(widget.value(), -3.0);
    // Three changes of the option and one of the number make four signals. Showing or hiding the
    // field adds none.
    QCOMPARE(changed.count(), 4);
}

void TstChartAxisWidgets::titleHidesButKeepsText_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("editShown");
    QTest::newRow("Automatic") << int(ChartTitleAutomatic) << false;
    QTest::newRow("Hidden") << int(ChartTitleHidden) << false;
    QTest::newRow("Custom") << int(ChartTitleCustom) << true;
    // 9 is no known title option, and the edit stays hidden for it as it does for Automatic.
    QTest::newRow("unknown value") << 9 << false;
}

void TstChartAxisWidgets::titleHidesButKeepsText()
{
    QFETCH(int, option);
    QFETCH(bool, editShown);
    ChartTitleWidget widget(nullptr, option, QStringLiteral("$(Y) by $(X)"), QStringLiteral("t"));
    QCOMPARE(!widget.textEdit()->isHidden(), editShown);
    // The placeholders come back exactly as stored: the widget does not fill them in, and a hidden
    // edit loses nothing.
    QCOMPARE(widget.text(), QStringLiteral("$(Y) by $(X)"));
    QCOMPARE(widget.textEdit()->toolTip(), QStringLiteral("t"));
    widget.optionCombo()->setCurrentIndex(widget.optionCombo()->findData(int(ChartTitleCustom)));
    QVERIFY(!widget.textEdit()->isHidden());
    QCOMPARE(widget.text(), QStringLiteral("$(Y) by $(X)"));
}

void TstChartAxisWidgets::titleReportedOncePerTypingPause()
{
    ChartTitleWidget widget(nullptr, ChartTitleCustom, QString(), QString());
    // The edit needs a window on screen to take the focus and the key events sent below.
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QSignalSpy changed(&widget, &ChartTitleWidget::titleChanged);
    widget.textEdit()->setFocus();
    QTest::keyClicks(widget.textEdit(), QStringLiteral("Sales"));
    // Five keys have been sent and none is reported yet, because the edit waits for a pause.
    // QTRY_COMPARE then runs the event loop until the single signal arrives or its time limit
    // passes.
    QCOMPARE(changed.count(), 0);
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(widget.text(), QStringLiteral("Sales"));
    // A second burst is again reported once, after its own pause: ten keys in total give two
    // signals.
    QTest::keyClicks(widget.textEdit(), QStringLiteral(" 2024"));
    QCOMPARE(changed.count(), 1);
    QTRY_COMPARE(changed.count(), 2);
}

void TstChartAxisWidgets::spinsReportEveryStep()
{
    ChartLabelFormatWidget format(nullptr, LabelF, 2);
    QSignalSpy formatChanged(&format, &ChartLabelFormatWidget::valueChanged);
    // Precision goes from 2 to 4, inside its range, so both steps change the value. Unlike the
    // title, the steps are reported at once and are not gathered into one signal.
    format.precisionSpin()->stepUp();
    format.precisionSpin()->stepUp();
    QCOMPARE(formatChanged.count(), 2);
    ChartRangeWidget range(nullptr, ChartRangeCustom, 0.0, QString());
    QSignalSpy rangeChanged(&range, &ChartRangeWidget::valueChanged);
    range.valueSpin()->stepUp();
    QCOMPARE(rangeChanged.count(), 1);
}

void TstChartAxisWidgets::imageFileTipOnEditAndButton()
{
    BrowseImageFileWidget widget(nullptr, QStringLiteral("/tmp/a/chart.png"));
    QCOMPARE(widget.path(), QStringLiteral("/tmp/a/chart.png"));
    const QString tip = widget.lineEdit()->toolTip();
    QVERIFY(tip.startsWith(QStringLiteral("Choose the file to write the chart to.")));
    QVERIFY(tip.contains(QStringLiteral("'chart_for_{<alias>.fname}.png', where <alias> is")));
    QVERIFY(tip.contains(QStringLiteral("'chart_{datetime}.pdf'")));
    QCOMPARE(widget.browseButton()->toolTip(), tip);
    // The tip belongs to the edit and the button; the widget around them carries none.
    QVERIFY(widget.toolTip().isEmpty());
}

void TstChartAxisWidgets::imageFileTypedPathOverExistingFile_data()
{
    QTest::addColumn<QString>("typed");
    // Used only where `asked` is true. In the other rows no box may open, so the value has no
    // effect.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("new file") << "new.png" << int(QMessageBox::Cancel) << false << true;
    QTest::newRow("existing, replace") << "old.png" << int(QMessageBox::Ok) << true << true;
    QTest::newRow("existing, keep") << "old.png" << int(QMessageBox::Cancel) << true << false;
    // No button: Return pressed in the box, which must keep the file.
    QTest::newRow("existing, Return") << "old.png" << int(QMessageBox::NoButton) << true << false;
    QTest::newRow("variables") << "old{datetime}.png" << int(QMessageBox::Cancel) << false << true;
}

void TstChartAxisWidgets::imageFileTypedPathOverExistingFile()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    // An empty file is enough, as the replace question depends only on the file being there.
    QFile old(dir.filePath(QStringLiteral("old.png")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    const QString start = dir.filePath(QStringLiteral("start.png"));
    BrowseImageFileWidget widget(nullptr, start);
    QSignalSpy changed(&widget, &BrowseImageFileWidget::pathChanged);
    QString question;
    // The helper is started only when a box is expected, since it would otherwise keep polling
    // into the following rows.
    if (asked) {
        onNextModal<QMessageBox>([&question, answer](QMessageBox *box) {
            question = box->text();
            if (answer == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->button(QMessageBox::StandardButton(answer))->click();
        });
    }
    const QString path = dir.filePath(typed);
    widget.lineEdit()->setText(path);
    // Has to follow setText, which clears the flag. The slot is then called directly instead of
    // through the edit's signal, and returns once the question has been answered.
    widget.lineEdit()->setModified(true);
    widget.onPathEdited();
    QCOMPARE(!question.isEmpty(), asked);
    if (asked)
        QCOMPARE(question, QStringLiteral("old.png already exists.\nDo you want to replace it?"));
    QCOMPARE(changed.count(), accepted ? 1 : 0);
    // A declined path is taken out of the field again and the starting path returns, with no
    // signal.
    QCOMPARE(widget.path(), accepted ? path : start);
}

void TstChartAxisWidgets::imageFileBrowseProposesChartPng()
{
    ScratchSettings scratch;
    QTemporaryDir dir;
    // The dialog opens where output was last written. Only the folder of this path counts: x.csv
    // in `dir` leads to the proposal chart.png in `dir`.
    if (Application *app = application())
        app->setLastOutputDataDir(dir.filePath(QStringLiteral("x.csv")));
    BrowseImageFileWidget widget(nullptr, QString());
    QSignalSpy changed(&widget, &BrowseImageFileWidget::pathChanged);
    QStringList proposed;
    QStringList filters;
    const QString chosen = dir.filePath(QStringLiteral("sales.pdf"));
    // Capturing the locals by reference works because onBrowseClicked returns only after the
    // dialog has closed. The proposal is read first, as selectFile replaces it.
    onNextModal<QFileDialog>([&](QFileDialog *dialog) {
        proposed = dialog->selectedFiles();
        filters = dialog->nameFilters();
        dialog->selectFile(chosen);
        // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept();
    });
    widget.onBrowseClicked();
    QCOMPARE(filters, QStringList({"PNG files (*.png)", "JPEG files (*.jpg)", "PDF files (*.pdf)",
                                   "All Files (*.*)"}));
    QCOMPARE(proposed.value(0), dir.filePath(QStringLiteral("chart.png")));
    QCOMPARE(changed.count(), 1);
    // The chosen name already has an extension, so it stays sales.pdf and gets none from a filter.
    QCOMPARE(widget.path(), chosen);
}

void TstChartAxisWidgets::imageFileBrowsedNameGainsAnExistingFilesExtension_data()
{
    QTest::addColumn<bool>("pressReturn");
    QTest::newRow("Return keeps the file") << true;
    QTest::newRow("Yes replaces it") << false;
}

// A name typed without extension gains the filter's: when that names an existing file, the
// replace question the dialog asked about the typed name is asked about it, and Return keeps
// it.
void TstChartAxisWidgets::imageFileBrowsedNameGainsAnExistingFilesExtension()
{
    QFETCH(bool, pressReturn);
    ScratchSettings scratch;
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("sales.png"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString start = dir.filePath(QStringLiteral("start.png"));
    BrowseImageFileWidget widget(nullptr, start);
    QString question;
    onNextModal<QFileDialog>([&](QFileDialog *dialog) {
        // The filter supplies the missing extension: "sales" becomes sales.png, which is the file
        // created above.
        dialog->selectNameFilter(QStringLiteral("PNG files (*.png)"));
        // The typed name has no folder, so the dialog must stand in the temporary one for it to
        // lead to the existing file.
        dialog->setDirectory(dir.path());
        // Typed into the name field as a user would: selectFile of a file that does not exist
        // may leave the proposed name there.
        auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(nameEdit);
        nameEdit->setText(QStringLiteral("sales"));
        static_cast<QDialog *>(dialog)->accept();
        // Started after accept has returned: no file is called plain "sales", so the dialog closes
        // without a question. The box opens later, once the extension has been added.
        onNextModal<QMessageBox>([&](QMessageBox *box) {
            question = box->text();
            if (pressReturn)
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->button(QMessageBox::Yes)->click();
        });
    });
    widget.onBrowseClicked();
    QCOMPARE(question, QStringLiteral("sales.png already exists.\nDo you want to replace it?"));
    // Return keeps the path from before browsing; Yes takes the name with its added extension.
    QCOMPARE(widget.path(), pressReturn ? start : existing);
}

// Written out instead of using QTEST_MAIN because the tests run under the program's own
// Application class, which needs a folder and a transform catalog. The exit code is 0 when all
// tests pass.
int main(int argc, char **argv)
{
    // Declared before the application, so the folder is removed only after the application is
    // gone.
    QTemporaryDir appFolder;
    QFile ini(appFolder.filePath(QStringLiteral("quarrow.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.close();
    // Qt picks its platform plugin while the application object is constructed, so this must be
    // set before that. Offscreen lets the tests run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv, appFolder.path());
    app.setTransformCatalog(makeTransformRegistry());
    TstChartAxisWidgets test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chartaxiswidgets.moc"
