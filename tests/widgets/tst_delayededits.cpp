/*
 * Drives the delayed edit boxes, the filter box and two special line edits with simulated keys,
 * focus changes and direct calls, and checks when and how often they report. Tests that need the
 * keyboard focus put the box into a Window first, then count signals with a spy. A report is
 * expected either after the box's delay, measured with a clock, or at once when focus loss, hiding
 * or destruction cuts the delay short. The long timeouts are upper bounds for slow machines, while
 * earliestFiring gives the lower bound.
 */
#include "widgets/delayededitlineedit.h"
#include "widgets/delayededitplaintextedit.h"
#include "widgets/delayedfilteredit.h"
#include "widgets/highlightemptylineedit.h"
#include "widgets/lineeditwithinsertcontrolchars.h"

#include "../support/scratchsettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace
{
// A shown, active window with two focusable boxes: the one under test and another one to
// move the focus to.
struct Window {
    // Declared first because the other two members are created as its children. It also becomes
    // the parent of the box passed to show, so tests need not delete that box.
    QWidget window;
    QLineEdit *other = new QLineEdit(&window);
    QVBoxLayout *layout = new QVBoxLayout(&window);

    void show(QWidget *edit)
    {
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        // A widget has the focus only while its window is active, so activation is requested and
        // waited for before setFocus.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
    }
};

// The earliest a timer of `delay` ms may fire: a coarse timer (Qt's default) fires up to 5 %
// early.
qint64 earliestFiring(int delay)
{
    // Integer arithmetic: a delay of 1000 gives 1000 - 50 = 950. Comparing with the bare delay
    // would fail whenever the timer is merely early.
    return delay - delay / 20;
}

} // namespace

// Text boxes that report after a pause in typing, the search box and the control-character
// line edit.
class TestDelayedEdits : public QObject
{
    Q_OBJECT

private slots:
    void burstOfKeysReportsOnceAfterDelay();
    void focusOutReportsAtOnce();
    void focusOutWithNothingPending();
    void programmaticText();
    void pendingEditFlushedOnHideAndDestruction();
    void nothingReportedWhileParentIsDestroyed();
    void escapeClearsFilter();
    void clearButtonFollowsText();
    // Qt Test calls a slot ending in _data before the slot of the same name without it, and runs
    // that one once per row.
    void highlightFrame_data();
    void highlightFrame();
    void escapeInDelayedLineEdit();
    void insertControlCharacters_data();
    void insertControlCharacters();

private:
    ScratchSettings m_settings;
};

void TestDelayedEdits::burstOfKeysReportsOnceAfterDelay()
{
    Window window;
    auto *edit = new DelayedEditLineEdit;
    window.show(edit);
    QSignalSpy spy(edit, &DelayedEditLineEdit::delayedEditTextChanged);
    QElapsedTimer clock;
    // Sleeping processes no events, so the delay cannot run out between the keys however busy
    // the machine is, while more than the whole delay passes from the first key to the last:
    // a timer that each key did not restart would report at once after the last one.
    QTest::keyClick(edit, Qt::Key_A);
    QThread::msleep(600);
    QTest::keyClick(edit, Qt::Key_B);
    QThread::msleep(600);
    // Started before the last key, so the time measured covers the whole of the timer which that
    // key restarts.
    clock.start();
    QTest::keyClick(edit, Qt::Key_C);
    QCOMPARE(spy.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
    QVERIFY(clock.elapsed() >= earliestFiring(DelayedEditLineEdit::Delay));
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("abc"));
}

void TestDelayedEdits::focusOutReportsAtOnce()
{
    Window window;
    auto *edit = new DelayedEditLineEdit;
    window.show(edit);
    QSignalSpy spy(edit, &DelayedEditLineEdit::delayedEditTextChanged);
    QTest::keyClicks(edit, "xy");
    QTest::qWait(300);
    // Part of the delay has passed by now. Losing the focus must end it with a report in the same
    // step, so the count is compared as soon as the focus is gone.
    window.other->setFocus();
    QTRY_VERIFY(!edit->hasFocus());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("xy"));
    // Nothing is left to run out later.
    QVERIFY(!edit->isPending());
}

void TestDelayedEdits::focusOutWithNothingPending()
{
    Window window;
    auto *edit = new DelayedEditLineEdit;
    window.show(edit);
    QSignalSpy spy(edit, &DelayedEditLineEdit::delayedEditTextChanged);
    window.other->setFocus();
    QTRY_VERIFY(!edit->hasFocus());
    QCOMPARE(spy.count(), 0);
}

void TestDelayedEdits::programmaticText()
{
    // The line edit reports the user's edits only; the plain text box reports every change
    // after its construction text.
    DelayedEditLineEdit line;
    QSignalSpy lineSpy(&line, &DelayedEditLineEdit::delayedEditTextChanged);
    line.setText(QStringLiteral("set by the program"));
    QVERIFY(!line.isPending());

    DelayedEditPlainTextEdit plain(nullptr, QStringLiteral("initial"));
    QSignalSpy plainSpy(&plain, &DelayedEditPlainTextEdit::delayedEditTextChanged);
    QVERIFY(!plain.isPending());
    QElapsedTimer clock;
    clock.start();
    plain.setPlainText(QStringLiteral("changed"));
    QVERIFY(plain.isPending());
    QCOMPARE(plainSpy.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(plainSpy.count(), 1, 10000);
    QVERIFY(clock.elapsed() >= earliestFiring(DelayedEditPlainTextEdit::Delay));
    // Compared after the event loop has run for the plain box's whole delay, so a late report from
    // the line edit has had that long to arrive.
    QCOMPARE(lineSpy.count(), 0);
}

void TestDelayedEdits::pendingEditFlushedOnHideAndDestruction()
{
    Window window;
    auto *edit = new DelayedEditLineEdit;
    window.show(edit);
    QStringList reported;
    connect(edit, &DelayedEditLineEdit::delayedEditTextChanged,
            [&reported](const QString &text) { reported.append(text); });

    QTest::keyClicks(edit, "ab");
    // No event loop runs between hiding and the comparison, so the report has to be made while the
    // hide is handled.
    edit->hide();
    QCOMPARE(reported, QStringList{"ab"});

    edit->show();
    // Hiding took the focus away. The old text is still there, so the next key makes it "abc",
    // which tells the second report from the first.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_C);
    QVERIFY(edit->isPending());
    // Closed within the delay: the last edit is still reported, not lost.
    delete edit;
    QCOMPARE(reported, (QStringList{"ab", "abc"}));

    // Declared outside the block so that it outlives the box, whose destructor makes the report at
    // the closing brace.
    int plainReports = 0;
    {
        DelayedEditPlainTextEdit plain;
        connect(&plain, &DelayedEditPlainTextEdit::delayedEditTextChanged,
                [&plainReports]() { ++plainReports; });
        plain.setPlainText(QStringLiteral("note"));
    }
    QCOMPARE(plainReports, 1);

    int filterReports = 0;
    {
        DelayedFilterEdit filter;
        connect(&filter, &DelayedFilterEdit::delayedEditTextChanged,
                [&filterReports]() { ++filterReports; });
        // Unlike DelayedEditLineEdit, the filter box is expected to report text set by the
        // program.
        filter.setText(QStringLiteral("jo"));
    }
    QCOMPARE(filterReports, 1);
}

void TestDelayedEdits::nothingReportedWhileParentIsDestroyed()
{
    // The parent's own destructor has run when it deletes its children: a report then would
    // reach a half-destroyed receiver. Hiding the parent first reports the edit.
    struct Owner : QWidget {
        DelayedEditLineEdit *edit = new DelayedEditLineEdit(this);
        QStringList *reported;
        Owner(QWidget *parent, QStringList *list) : QWidget(parent), reported(list)
        {
            // Naming the owner as context is not enough: QWidget's destructor deletes the children
            // before QObject's destructor drops the connections. A report from the dying edit
            // would use the reported member of an Owner whose own destructor has finished.
            connect(edit, &DelayedEditLineEdit::delayedEditTextChanged, this,
                    [this](const QString &text) { reported->append(text); });
        }
    };
    QWidget pane;
    // Hiding a parent sends a hide event to a child only if that child was visible, so the pane
    // and the owner are really shown.
    pane.show();
    QStringList reported;
    auto *owner = new Owner(&pane, &reported);
    owner->show();
    owner->edit->setText(QStringLiteral("lost"));
    // setText does not count as an edit here, so the slot is called directly to leave a report
    // pending without focus or keys.
    owner->edit->onTextChanged();
    delete owner;
    QVERIFY(reported.isEmpty());

    owner = new Owner(&pane, &reported);
    owner->show();
    owner->edit->setText(QStringLiteral("kept"));
    owner->edit->onTextChanged();
    owner->hide();
    delete owner;
    QCOMPARE(reported, QStringList{"kept"});
}

void TestDelayedEdits::escapeClearsFilter()
{
    Window window;
    auto *edit = new DelayedFilterEdit(nullptr, QStringLiteral("Transform keywords"), true);
    window.show(edit);
    QTest::keyClicks(edit, "sort");
    // Lets the report for the typed text go out before the spy exists, so the one report counted
    // below belongs to Escape.
    QTRY_VERIFY(!edit->isPending());
    QSignalSpy spy(edit, &DelayedFilterEdit::delayedEditTextChanged);
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(edit->text().isEmpty());
    QCOMPARE(spy.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
    QVERIFY(clock.elapsed() >= earliestFiring(DelayedFilterEdit::Delay));
}

void TestDelayedEdits::clearButtonFollowsText()
{
    Window window;
    auto *edit = new DelayedFilterEdit(nullptr, QStringLiteral("Search"));
    window.show(edit);
    QToolButton *clear = edit->clearButton();
    QVERIFY(!clear->isVisible());
    QTest::keyClicks(edit, "ab");
    QVERIFY(clear->isVisible());
    QVERIFY(edit->rect().contains(clear->geometry()));
    QSignalSpy spy(edit, &DelayedFilterEdit::delayedEditTextChanged);
    QTest::mouseClick(clear, Qt::LeftButton);
    QVERIFY(edit->text().isEmpty());
    QVERIFY(!clear->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
}

void TestDelayedEdits::highlightFrame_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("framed");
    // The frame needs an enabled box and an empty text. A single space has length one and counts
    // as text, so nothing may be trimmed.
    QTest::newRow("empty, enabled") << true << QString() << true;
    QTest::newRow("empty, disabled") << false << QString() << false;
    QTest::newRow("text") << true << QStringLiteral("x") << false;
    QTest::newRow("a space") << true << QStringLiteral(" ") << false;
}

void TestDelayedEdits::highlightFrame()
{
    QFETCH(bool, enabled);
    QFETCH(QString, text);
    QFETCH(bool, framed);
    HighlightEmptyLineEdit edit;
    edit.resize(120, 26);
    edit.setEnabled(enabled);
    edit.setText(text);
    const QImage image = edit.grab().toImage();
    // The frame lies 2 pixels inside the edge.
    const QColor pixel = image.pixelColor(image.width() / 2, 2);
    QCOMPARE(pixel == QColor(0xfc, 0x33, 0x00), framed);
}

void TestDelayedEdits::escapeInDelayedLineEdit()
{
    Window window;
    auto *edit = new DelayedEditLineEdit;
    window.show(edit);
    QSignalSpy escape(edit, &DelayedEditLineEdit::escapePressed);
    QTest::keyClicks(edit, "ab");
    // Unlike in DelayedFilterEdit, Escape is passed on as a signal and leaves the text alone.
    QTest::keyClick(edit, Qt::Key_Escape);
    QCOMPARE(escape.count(), 1);
    // The pending change is not affected.
    QVERIFY(edit->isPending());
    QCOMPARE(edit->text(), QStringLiteral("ab"));
}

void TestDelayedEdits::insertControlCharacters_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("code");
    QTest::newRow("carriage return") << QStringLiteral("&Carriage Return") << 0x0D;
    QTest::newRow("line feed") << QStringLiteral("&Line Feed") << 0x0A;
    QTest::newRow("tab") << QStringLiteral("&Tab") << 0x09;
    QTest::newRow("null") << QStringLiteral("&Null") << 0x00;
}

void TestDelayedEdits::insertControlCharacters()
{
    QFETCH(QString, entry);
    QFETCH(int, code);
    LineEditWithInsertControlChars edit;
    edit.setText(QStringLiteral("ab"));
    // Between the two letters, so the chosen character must land at index 1 and the length must
    // grow from 2 to 3.
    edit.setCursorPosition(1);
    const std::unique_ptr<QMenu> menu(edit.createContextMenu());
    QMenu *insert = nullptr;
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        // Menu texts include the & that marks the shortcut letter, so the names here and in the
        // data rows must carry it too.
        if (action->menu() && action->text() == QLatin1String("&Insert Character"))
            insert = action->menu();
    }
    QVERIFY(insert);
    QAction *chosen = nullptr;
    const QList<QAction *> entries = insert->actions();
    for (QAction *action : entries) {
        if (action->text() == entry)
            chosen = action;
    }
    QVERIFY(chosen);
    chosen->trigger();
    QCOMPARE(edit.text().size(), 3);
    QCOMPARE(edit.text().at(1).unicode(), ushort(code));
}

QTEST_MAIN(TestDelayedEdits)

#include "tst_delayededits.moc"
