/*
 * Checks the single-option editors: what they show for a stored value, when they write back, and
 * what they report. A test builds a Parameter, puts an editor on it, acts on the editor as a user
 * would, and then reads the Parameter, the recorded undo steps and the notifier's signals. Two
 * rules run through the tests: loading an editor never changes the stored value, even one it
 * cannot display, and a user's change is written as a named undo step. Tests that count steps
 * create the undo recorder before the editor, so a write during construction would be counted too.
 * Editors refer to their Parameter, which is therefore declared first and destroyed last.
 */
#include "editors/boolparameterwidget.h"
#include "editors/charparameterwidget.h"
#include "editors/editorkinds.h"
#include "editors/intparameterwidget.h"
#include "editors/localedialog.h"
#include "editors/localeparameterwidget.h"
#include "editors/localewidget.h"
#include "editors/longtextparameterwidget.h"
#include "editors/realparameterwidget.h"
#include "editors/selectionparameterwidget.h"
#include "editors/textparameterwidget.h"
#include "transform/parameter.h"
#include "widgets/highlightemptylineedit.h"

#include "support/recordingundohooks.h"
#include "support/scratchsettings.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QtTest/qtestspontaneevent.h>

#include <memory>

namespace T = ParameterType;

// A slot ending in _data is not a test itself: Qt Test calls it to fill the table, then runs the
// slot of the same name once per row.
class TstOptionEditors : public QObject
{
    Q_OBJECT

private slots:
    void fieldsTakeTheWheelOnlyFocused_data();
    void fieldsTakeTheWheelOnlyFocused();
    void loadingWritesNothing_data();
    void loadingWritesNothing();
    void changeIsOneNamedUndoStep_data();
    void changeIsOneNamedUndoStep();
    void innerInteractionReachesNotifier_data();
    void innerInteractionReachesNotifier();
    void intStepFixedAtConstruction_data();
    void intStepFixedAtConstruction();
    void intOutsideLimitsShowsClampedKeepsStored();
    void intSpecialValueTextAtMinimum();
    void selectionNotAmongChoicesShowsFirst();
    void selectionFrameFollowsFirstChoice();
    void textFrameWhileEnabledAndEmpty();
    void boolWarnsInRedWhileChecked();
    void charLoad_data();
    void charLoad();
    void charOtherWithEmptyEditWritesNull();
    void charOtherKeepsOneWholeCharacter_data();
    void charOtherKeepsOneWholeCharacter();
    void realKeepsStoredDecimals_data();
    void realKeepsStoredDecimals();
    void textKeystrokesAreStepsEach();
    void localeLanguageSelectsOwnCountry_data();
    void localeLanguageSelectsOwnCountry();
    void localeLanguageChangeWritesOnce();
    void localeUnknownLanguageKeepsStored();
    void localeDialogDefaultAndModifiedMark();

private:
    // Shared by all tests of the object. The locale dialog test stores a default locale through it
    // and does not put the old one back; it is declared last, so no other test runs after it.
    ScratchSettings m_settings;
};

// Builds the editor of the option's kind through the kind table, as panels do.
static QWidget *buildEditor(Parameter &option, QWidget *parent = nullptr)
{
    // Without a parent the caller has to take ownership, either with a smart pointer or by adding
    // the widget to a layout.
    return editorWidget(createOptionEditor(option, parent));
}

void TstOptionEditors::loadingWritesNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("editorClass");
    QTest::newRow("bool") << int(T::Bool) << QVariant(true) << "BoolParameterWidget";
    // "b" is the second of the three choices given below, so an editor that wrongly fell back to
    // the first would show "a" and fail.
    QTest::newRow("selection") << int(T::Selection) << QVariant("b") << "SelectionParameterWidget";
    QTest::newRow("text") << int(T::Text) << QVariant("x") << "TextParameterWidget";
    QTest::newRow("int") << int(T::Int) << QVariant(7) << "IntParameterWidget";
    QTest::newRow("char") << int(T::Char) << QVariant(QChar('x')) << "CharParameterWidget";
    QTest::newRow("real") << int(T::Real) << QVariant(1.25) << "RealParameterWidget";
    QTest::newRow("long text") << int(T::LongText) << QVariant("a\nb") << "LongTextParameterWidget";
    QTest::newRow("label") << int(T::Label) << QVariant("note") << "LabelParameterWidget";
    QTest::newRow("date") << int(T::Date) << QVariant(QDate(2020, 2, 29)) << "DateParameterWidget";
    QTest::newRow("locale") << int(T::Locale) << QVariant(QLocale(QLocale::French, QLocale::Canada))
                            << "LocaleParameterWidget";
}

void TstOptionEditors::loadingWritesNothing()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QString, editorClass);
    RecordingUndoHooks undo;
    Parameter option(type, QStringLiteral("Key"), QStringLiteral("Label"), value,
                     QStringList{"a", "b", "c"});
    std::unique_ptr<QWidget> editor(buildEditor(option));
    QVERIFY(editor);
    // The class name comes from the meta-object, so an editor class without its own Q_OBJECT would
    // report its base class here.
    QCOMPARE(QString::fromLatin1(editor->metaObject()->className()), editorClass);
    auto *parameterWidget = dynamic_cast<ParameterWidget *>(editor.get());
    QVERIFY(parameterWidget);
    QCOMPARE(parameterWidget->parameterKey(), QStringLiteral("Key"));
    // The spy is attached after construction, so it covers only the explicit reload on the next
    // line. Writes made by the constructor are caught by the undo check and by comparing the
    // stored value.
    QSignalSpy spy(parameterWidget->notifier(), &ParameterSignals::parameterValueChanged);
    parameterWidget->updateFromParameter();
    QCOMPARE(spy.count(), 0);
    QVERIFY(undo.steps.isEmpty());
    QCOMPARE(option.value(), value);
    // What the editor shows is what the option holds.
    if (type != T::Label)
        QCOMPARE(parameterWidget->value(), value);
}

void TstOptionEditors::fieldsTakeTheWheelOnlyFocused_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("int") << int(T::Int) << QVariant(7);
    QTest::newRow("real") << int(T::Real) << QVariant(1.25);
    QTest::newRow("date") << int(T::Date) << QVariant(QDate(2020, 2, 20));
}

// A number or date field the pointer passes over leaves the wheel to the pane that scrolls;
// once focused, it takes the wheel.
void TstOptionEditors::fieldsTakeTheWheelOnlyFocused()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    RecordingUndoHooks undo;
    Parameter option(type, QStringLiteral("Key"), QStringLiteral("Label"), value);
    QScrollArea area;
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    auto *edit = new QLineEdit;
    // The line edit is there to hold the focus, so that the field under test starts without it.
    layout->addWidget(edit);
    QWidget *field = buildEditor(option);
    QVERIFY(field);
    layout->addWidget(field);
    // Makes the content far taller than the 200 pixel area; otherwise the scroll bar would have no
    // range and could not show that it received the wheel.
    layout->addSpacing(2000);
    area.setWidget(content);
    area.resize(200, 200);
    area.show();
    QApplication::setActiveWindow(&area);
    // Focus only takes effect in the active window, so the test has to wait for activation before
    // it sets or checks focus.
    QVERIFY(QTest::qWaitForWindowActive(&area));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    auto wheel = [field]() {
        const QPoint centre = field->rect().center();
        // An angle delta of 120 is one notch of a common mouse wheel, turned upwards. The event is
        // delivered directly to the field, so the position of the real pointer plays no part.
        QWheelEvent event(centre, field->mapToGlobal(centre), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // As from the window system: only such wheel events go on to the parents.
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(field, &event);
    };
    // The notch scrolls up, so the bar has to start at its maximum; from the top it could not move
    // and the check below would fail.
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    wheel();
    QCOMPARE(option.value(), value);
    QVERIFY(area.verticalScrollBar()->value() < area.verticalScrollBar()->maximum());

    // The same notch is sent again with only the focus changed, so a different result can come
    // only from the focus.
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    wheel();
    QVERIFY(option.value() != value);
}

void TstOptionEditors::changeIsOneNamedUndoStep_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("step");
    QTest::newRow("labelled") << "Case sensitive"
                              << "'Case sensitive' change";
    // An option without a label still records a step, just with an empty name: the expected list
    // holds one empty string and is not itself empty.
    QTest::newRow("no label") << ""
                              << "";
}

void TstOptionEditors::changeIsOneNamedUndoStep()
{
    QFETCH(QString, label);
    QFETCH(QString, step);
    RecordingUndoHooks undo;
    // Key and label differ on purpose, "Case_Sensitive" against "Case sensitive", so the expected
    // step name proves that the label is used.
    Parameter option(T::Bool, QStringLiteral("Case_Sensitive"), label, false);
    BoolParameterWidget editor(nullptr, &option);
    QSignalSpy spy(editor.notifier(), &ParameterSignals::parameterValueChanged);
    editor.click();
    // One click has to give exactly one step, one finish and one signal. The signal's first
    // argument carries the new value.
    QCOMPARE(undo.steps, QStringList{step});
    QCOMPARE(undo.finished, 1);
    QCOMPARE(option.value(), QVariant(true));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
}

void TstOptionEditors::innerInteractionReachesNotifier_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("sort") << int(T::SortColumns);
    QTest::newRow("filter") << int(T::FilterColumns);
    QTest::newRow("replace") << int(T::ReplaceTerms);
    QTest::newRow("rename") << int(T::RenameColumns);
    QTest::newRow("if") << int(T::If);
    QTest::newRow("unique") << int(T::Unique);
    QTest::newRow("verify") << int(T::VerifyRules);
}

// The table (or tree) inside an editor reports the user's work; the editor passes it on as its
// own userInteraction(), except while the editor's signals are blocked.
void TstOptionEditors::innerInteractionReachesNotifier()
{
    QFETCH(int, type);
    Parameter option(type, QStringLiteral("Key"), QStringLiteral("Label"), QVariant());
    // `editor` and `widget` refer to the same object through different types. Only the unique_ptr
    // owns it, so `editor` must not be used after `widget` is gone.
    ParameterWidget *editor = createOptionEditor(option, nullptr);
    QVERIFY(editor);
    std::unique_ptr<QWidget> widget(editorWidget(editor));
    QObject *inner = nullptr;
    const QList<QObject *> children = widget->findChildren<QObject *>();
    for (QObject *child : children) {
        // The inner object is found by the signal it offers, since the class differs between
        // editors. indexOfSignal() needs the normalised signature and returns -1 when there is no
        // such signal.
        if (child->metaObject()->indexOfSignal("userInteraction()") >= 0) {
            inner = child;
            break;
        }
    }
    QVERIFY(inner);
    QSignalSpy spy(editor->notifier(), &ParameterSignals::userInteraction);
    // Signals can be invoked by name through the meta-object, which lets the test emit one without
    // knowing the inner class.
    QVERIFY(QMetaObject::invokeMethod(inner, "userInteraction"));
    QCOMPARE(spy.count(), 1);
    // Only the outer widget is blocked, so the inner object still emits. The count staying at 1
    // shows that the editor itself holds the report back.
    widget->blockSignals(true);
    QVERIFY(QMetaObject::invokeMethod(inner, "userInteraction"));
    QCOMPARE(spy.count(), 1);
}

void TstOptionEditors::intStepFixedAtConstruction_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("step");
    // The step depends on the starting value, and 49 and 50 lie on either side of the limit: 49
    // gives a step of 1, 50 a step of 10.
    QTest::newRow("49") << 49 << 1;
    QTest::newRow("50") << 50 << 10;
    QTest::newRow("0") << 0 << 1;
}

void TstOptionEditors::intStepFixedAtConstruction()
{
    QFETCH(int, value);
    QFETCH(int, step);
    Parameter option(T::Int, QStringLiteral("N"), QStringLiteral("N"), value);
    IntParameterWidget editor(nullptr, &option);
    QCOMPARE(editor.singleStep(), step);
    // Moves the value across the limit, 49 and 0 up to 60 and 50 down to 3. A step worked out
    // again on each change would become 10 or 1 and fail the next line.
    editor.setValue(value < 50 ? 60 : 3);
    QCOMPARE(editor.singleStep(), step);
}

void TstOptionEditors::intOutsideLimitsShowsClampedKeepsStored()
{
    Parameter option(T::Int, QStringLiteral("N"), QStringLiteral("N"), 500);
    option.setMaximumInt(100);
    IntParameterWidget editor(nullptr, &option);
    // The base class is named because the editor also has the value() of ParameterWidget, which
    // returns the option's value.
    QCOMPARE(editor.QSpinBox::value(), 100);
    QCOMPARE(option.value(), QVariant(500));
    // Stepping starts from the 100 on display, not from the stored 500. With a step of 10 the
    // first real change stores 90.
    editor.stepDown();
    QCOMPARE(option.value(), QVariant(90));
}

void TstOptionEditors::intSpecialValueTextAtMinimum()
{
    // A spin box shows its special text only at its minimum. No minimum is set here, so the test
    // also relies on 0 being the lower limit by default.
    Parameter option(T::Int, QStringLiteral("N"), QStringLiteral("N"), 0);
    option.setSpecialValueText(QStringLiteral("All"));
    IntParameterWidget editor(nullptr, &option);
    QCOMPARE(editor.text(), QStringLiteral("All"));
}

void TstOptionEditors::selectionNotAmongChoicesShowsFirst()
{
    RecordingUndoHooks undo;
    Parameter option(T::Selection, QStringLiteral("Mode"), QStringLiteral("Mode"),
                     QStringLiteral("gone"), QStringList{"a", "b"});
    SelectionParameterWidget editor(nullptr, &option);
    QCOMPARE(editor.currentIndex(), 0);
    QCOMPARE(option.value(), QVariant("gone"));
    QVERIFY(undo.steps.isEmpty());
    // The box already stands at index 0, so the test picks index 1 to cause a real change. Only
    // then is the unknown "gone" replaced.
    editor.setCurrentIndex(1);
    QCOMPARE(option.value(), QVariant("b"));
    QCOMPARE(undo.steps, QStringList{"'Mode' change"});
}

void TstOptionEditors::selectionFrameFollowsFirstChoice()
{
    // The frame is painted, so it shows in a grab: compare the first-choice image with the
    // one without the flag.
    auto grabFor = [](bool warn, int index, bool enabled) {
        // Each image comes from a fresh option and editor of the same fixed size, so two images
        // can differ only through the arguments. The index picks the stored value, 0 for "a" and 1
        // for "b".
        Parameter option(T::Selection, QStringLiteral("Mode"), QStringLiteral("Mode"),
                         QStringList{"a", "b"}.at(index), QStringList{"a", "b"});
        option.setWarnWhenFirstChoice(warn);
        SelectionParameterWidget editor(nullptr, &option);
        editor.setEnabled(enabled);
        editor.resize(120, 30);
        return editor.grab().toImage();
    };
    // The frame needs all three conditions: the flag, the first choice and an enabled editor. The
    // two comparisons below drop one condition each and expect the flag to make no difference.
    QVERIFY(grabFor(true, 0, true) != grabFor(false, 0, true));
    QCOMPARE(grabFor(true, 1, true), grabFor(false, 1, true));
    QCOMPARE(grabFor(true, 0, false), grabFor(false, 0, false));
}

void TstOptionEditors::textFrameWhileEnabledAndEmpty()
{
    auto grabFor = [](bool warn, const QString &text, bool enabled) {
        Parameter option(T::Text, QStringLiteral("Name"), QStringLiteral("Name"), text);
        option.setWarnWhenEmpty(warn);
        TextParameterWidget editor(nullptr, &option);
        editor.setEnabled(enabled);
        editor.resize(120, 30);
        return editor.grab().toImage();
    };
    // Only an empty, enabled field may look different with the flag set. Disabling it or giving it
    // the text "x" has to make the two images equal again.
    QVERIFY(grabFor(true, QString(), true) != grabFor(false, QString(), true));
    QCOMPARE(grabFor(true, QString(), false), grabFor(false, QString(), false));
    QCOMPARE(grabFor(true, QStringLiteral("x"), true), grabFor(false, QStringLiteral("x"), true));
}

void TstOptionEditors::boolWarnsInRedWhileChecked()
{
    Parameter option(T::Bool, QStringLiteral("Drop"), QStringLiteral("drop rows"), true);
    option.setWarnWhenChecked(true);
    BoolParameterWidget editor(nullptr, &option);
    editor.resize(150, 30);
    // grab() makes the widget paint without being shown, so the style sheet is read after a paint
    // in both states.
    editor.grab();
    QVERIFY(editor.styleSheet().contains(QStringLiteral("#fc3300")));
    editor.setChecked(false);
    editor.grab();
    QVERIFY(editor.styleSheet().isEmpty());
}

void TstOptionEditors::charLoad_data()
{
    QTest::addColumn<QChar>("stored");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("editShown");
    QTest::addColumn<QString>("editText");
    // The edit holds the character even while it is hidden, so "0" and a blank are expected there
    // as well. Only a null character leaves it empty.
    QTest::newRow("zero") << QChar('0') << "Zeros" << false << "0";
    QTest::newRow("blank") << QChar(' ') << "Spaces" << false << " ";
    QTest::newRow("letter") << QChar('x') << "<Other>" << true << "x";
    QTest::newRow("null") << QChar() << "<Other>" << true << "";
}

void TstOptionEditors::charLoad()
{
    QFETCH(QChar, stored);
    QFETCH(QString, choice);
    QFETCH(bool, editShown);
    QFETCH(QString, editText);
    Parameter option(T::Char, QStringLiteral("Pad"), QStringLiteral("Pad"), QVariant(stored));
    CharParameterWidget editor(nullptr, &option);
    // isVisible() is false for every child until the window is shown, so the visibility check
    // below needs this call.
    editor.show();
    QCOMPARE(editor.comboBox()->currentText(), choice);
    QCOMPARE(editor.lineEdit()->isVisible(), editShown);
    QCOMPARE(editor.lineEdit()->text(), editText);
    // Of the four rows only "null" expects the highlight, because it is the only one where the
    // edit is both shown and empty.
    QCOMPARE(editor.lineEdit()->isHighlighted(), editShown && editText.isEmpty());
    // Laid out in a row that ends in a stretch, the choice box still shows its longest choice.
    const QFontMetrics metrics(editor.comboBox()->font());
    QVERIFY2(editor.comboBox()->width() > metrics.horizontalAdvance(QStringLiteral("<Other>")),
             qPrintable(QString::number(editor.comboBox()->width())));
}

void TstOptionEditors::charOtherWithEmptyEditWritesNull()
{
    RecordingUndoHooks undo;
    Parameter option(T::Char, QStringLiteral("Pad"), QStringLiteral("Pad"), QVariant(QChar('0')));
    CharParameterWidget editor(nullptr, &option);
    // Emptied while "Zeros" is still chosen and the edit is hidden, so switching to "<Other>"
    // finds no character to take over and has to store a null one.
    editor.lineEdit()->clear();
    editor.show();
    QApplication::setActiveWindow(&editor);
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    // Index 2 is "<Other>". The choice has to show the edit and move the focus into it, so that
    // the user can type at once.
    editor.comboBox()->setCurrentIndex(2);
    QCOMPARE(option.charValue(), QChar());
    QVERIFY(editor.lineEdit()->isVisible());
    QVERIFY(editor.lineEdit()->hasFocus());
    // Clearing the hidden edit and changing the choice leave a single step between them. This is
    // checked before typing, which writes again.
    QCOMPARE(undo.steps, QStringList{"'Pad' change"});
    QTest::keyClick(editor.lineEdit(), Qt::Key_Q);
    QCOMPARE(option.charValue(), QChar('q'));
}

// The Other field holds one character, an emoji whole: one pasted stays, a text of several
// keeps its first character, and a stored emoji shows in the field.
void TstOptionEditors::charOtherKeepsOneWholeCharacter_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    // This character lies outside the 16-bit range and takes two QChars. "emoji before letters" is
    // therefore four units long, of which two are kept, while "xy" keeps one.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("emoji") << emoji << emoji;
    QTest::newRow("emoji before letters") << emoji + "ab" << emoji;
    QTest::newRow("letters") << "xy"
                             << "x";
    QTest::newRow("letter before an emoji") << "x" + emoji << "x";
}

void TstOptionEditors::charOtherKeepsOneWholeCharacter()
{
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    // '#' is neither "Zeros" nor "Spaces", so the editor opens on "<Other>" with its edit visible.
    Parameter option(T::Char, QStringLiteral("Pad"), QStringLiteral("Pad"), QVariant(QChar('#')));
    CharParameterWidget editor(nullptr, &option);
    editor.show();
    QVERIFY(editor.lineEdit()->isVisible());
    // With everything selected, insert() replaces the '#' as a paste would. Without the selection
    // the new text would be added to it.
    editor.lineEdit()->selectAll();
    editor.lineEdit()->insert(pasted);
    // Read through charText(), because a single QChar could hold only half of the emoji.
    QCOMPARE(option.charText(), kept);
    QCOMPARE(editor.lineEdit()->text(), kept);
    // A second editor on the same option shows that the value also loads again from what was
    // stored, not just that the first edit still displays it.
    CharParameterWidget again(nullptr, &option);
    again.show();
    QCOMPARE(again.comboBox()->currentIndex(), 2);
    QCOMPARE(again.lineEdit()->text(), kept);
}

void TstOptionEditors::realKeepsStoredDecimals_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("afterStep");
    // The decimals follow the stored value but do not go below two: 0.005 needs three, 2.5 gets
    // two although one would do, and 0.00001 needs five. One step adds 1 in each case.
    QTest::newRow("0.005") << 0.005 << 3 << 1.005;
    QTest::newRow("2.5") << 2.5 << 2 << 3.5;
    QTest::newRow("0.00001") << 0.00001 << 5 << 1.00001;
}

void TstOptionEditors::realKeepsStoredDecimals()
{
    QFETCH(double, stored);
    QFETCH(int, decimals);
    QFETCH(double, afterStep);
    Parameter option(T::Real, QStringLiteral("Scale"), QStringLiteral("Scale"), stored);
    RealParameterWidget editor(nullptr, &option);
    QCOMPARE(editor.decimals(), decimals);
    // QDoubleSpinBox rounds its value to its number of decimals, so with only two 0.005 could not
    // be shown as stored.
    QCOMPARE(editor.QDoubleSpinBox::value(), stored);
    editor.stepUp();
    // Checks that the written value keeps its small digits too: 0.005 becomes 1.005. QCOMPARE
    // allows a tiny relative difference between doubles, so the sum need not match to the last
    // bit.
    QCOMPARE(option.realValue(), afterStep);
}

void TstOptionEditors::textKeystrokesAreStepsEach()
{
    RecordingUndoHooks undo;
    Parameter option(T::Text, QStringLiteral("Name"), QStringLiteral("New name"), QString());
    TextParameterWidget text(nullptr, &option);
    QTest::keyClicks(&text, QStringLiteral("ab"));
    QCOMPARE(option.stringValue(), QStringLiteral("ab"));
    // Two typed characters give two steps; keystrokes are not merged into one.
    QCOMPARE(undo.steps.size(), 2);

    Parameter longOption(T::LongText, QStringLiteral("Notes"), QStringLiteral("Notes"), "");
    LongTextParameterWidget longText(nullptr, &longOption);
    QTest::keyClicks(&longText, QStringLiteral("xyz"));
    QCOMPARE(longOption.stringValue(), QStringLiteral("xyz"));
    // The recorder is shared by both editors, so the three characters of "xyz" add to the two
    // steps from before and make five.
    QCOMPARE(undo.steps.size(), 5);
}

void TstOptionEditors::localeLanguageSelectsOwnCountry_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("country");
    QTest::newRow("German") << int(QLocale::German) << int(QLocale::Germany);
    QTest::newRow("French") << int(QLocale::French) << int(QLocale::France);
    // The expected country is taken from QLocale itself, so the test follows whatever the
    // installed Qt regards as the default for Portuguese.
    QTest::newRow("Portuguese") << int(QLocale::Portuguese)
                                << int(QLocale(QLocale::Portuguese).country());
    QTest::newRow("English") << int(QLocale::English) << int(QLocale::UnitedStates);
}

void TstOptionEditors::localeLanguageSelectsOwnCountry()
{
    QFETCH(int, language);
    QFETCH(int, country);
    // Belgium is not the expected country in any row. French is spoken there, so a country carried
    // over from the old value would give a plausible locale, yet the test expects France.
    Parameter option(T::Locale, QStringLiteral("Locale"), QStringLiteral("Locale"),
                     QVariant(QLocale(QLocale::Dutch, QLocale::Belgium)));
    LocaleParameterWidget editor(nullptr, &option);
    editor.languageBox()->setCurrentText(QLocale::languageToString(QLocale::Language(language)));
    const QLocale chosen = option.localeValue();
    QCOMPARE(int(chosen.language()), language);
    QCOMPARE(int(chosen.country()), country);
}

void TstOptionEditors::localeLanguageChangeWritesOnce()
{
    RecordingUndoHooks undo;
    Parameter option(T::Locale, QStringLiteral("Locale"), QStringLiteral("Locale"),
                     QVariant(QLocale(QLocale::English, QLocale::UnitedKingdom)));
    LocaleParameterWidget editor(nullptr, &option);
    QSignalSpy spy(editor.notifier(), &ParameterSignals::parameterValueChanged);
    // This one choice changes the country as well, from the United Kingdom to Germany. Both have
    // to arrive in a single write, with no step for a half-changed locale.
    editor.languageBox()->setCurrentText(QLocale::languageToString(QLocale::German));
    QCOMPARE(undo.steps, QStringList{"'Locale' change"});
    QCOMPARE(spy.count(), 1);
    QCOMPARE(option.localeValue(), QLocale(QLocale::German, QLocale::Germany));
    // Choosing a country is a change of its own: it adds the second step and leaves the language
    // as it was.
    editor.countryBox()->setCurrentText(QLocale::countryToString(QLocale::Austria));
    QCOMPARE(undo.steps.size(), 2);
    QCOMPARE(option.localeValue(), QLocale(QLocale::German, QLocale::Austria));
}

void TstOptionEditors::localeUnknownLanguageKeepsStored()
{
    // A value that is no locale shows the default locale and stays as it is until edited.
    RecordingUndoHooks undo;
    // The stored value is a plain string, not a QLocale, so the editor has nothing it can select
    // directly.
    Parameter option(T::Locale, QStringLiteral("Locale"), QStringLiteral("Locale"),
                     QVariant(QStringLiteral("xx_YY")));
    LocaleParameterWidget editor(nullptr, &option);
    QCOMPARE(editor.languageBox()->currentText(), QLocale::languageToString(QLocale().language()));
    QCOMPARE(option.value(), QVariant(QStringLiteral("xx_YY")));
    QVERIFY(undo.steps.isEmpty());
}

void TstOptionEditors::localeDialogDefaultAndModifiedMark()
{
    // Sets the locale that the dialog's default button is expected to apply. It differs from the
    // dialog's starting value in both language and country, so the click has a visible effect.
    m_settings.settings().setLocale(QLocale(QLocale::French, QLocale::Switzerland));
    LocaleDialog dialog(nullptr, QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(dialog.locale(), QLocale(QLocale::German, QLocale::Germany));
    QVERIFY(!dialog.isWindowModified());
    dialog.m_localeWidget->defaultButton()->click();
    QCOMPARE(dialog.locale(), QLocale(QLocale::French, QLocale::Switzerland));
    // Taking the default does not mark the dialog as modified, even though its locale has changed.
    // Choosing a language by hand, as done next, does.
    QVERIFY(!dialog.isWindowModified());
    dialog.m_localeWidget->languageBox()->setCurrentText(
        QLocale::languageToString(QLocale::Italian));
    QVERIFY(dialog.isWindowModified());
    QCOMPARE(dialog.locale(), QLocale(QLocale::Italian, QLocale::Italy));

    LocaleWidget preferences;
    // With true as the second argument, the default button leads to the system's locale instead of
    // the Swiss French one stored in the settings above.
    preferences.setLocale(QLocale(QLocale::German, QLocale::Germany), true);
    preferences.defaultButton()->click();
    // Only the language is compared, so the country that the widget picks for the system's locale
    // is left open.
    QCOMPARE(preferences.locale().language(), QLocale::system().language());
}

QTEST_MAIN(TstOptionEditors)
#include "tst_optioneditors.moc"
