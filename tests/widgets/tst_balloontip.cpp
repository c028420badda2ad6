#include "widgets/balloontip.h"

#include "../support/scratchsettings.h"

#include "app/optiondefaults.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace
{
const QString Key = QStringLiteral("tip_input_button");

// A shown top-level button at a given place, the usual target of a tip.
struct Target {
    QPushButton button{QStringLiteral("Input")};

    explicit Target(const QPoint &position = QPoint(100, 100), const QSize &size = QSize(80, 30))
    {
        button.setGeometry(QRect(position, size));
        button.show();
    }
};
} // namespace

// One-time balloon tips: the conditions of showTipOnce, one balloon at a time, time-outs,
// closing with the target, and placement at the screen's edges.
class TestBalloonTip : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void conditions_data();
    void conditions();
    void refusedWhileAnotherShows();
    void waitsForFlagKey();
    void refusedOutsideModalDialog();
    void goneWhileUserWorksElsewhere();
    void timeouts_data();
    void timeouts();
    void staysWhileMouseOver();
    void closesWhenTargetHides();
    void closesWhenTargetIsDestroyed();
    void followsMovingTarget();
    void flipsAtScreenEdges_data();
    void flipsAtScreenEdges();
    void anchorOffScreen();
    void largeBalloonStaysOnScreen_data();
    void largeBalloonStaysOnScreen();
    void escapeClosesTheBalloon();
    void keepsOffModalDialogControls_data();
    void keepsOffModalDialogControls();
    void keepsOffTheFocusedControl_data();
    void keepsOffTheFocusedControl();

private:
    bool shown(const QString &key) { return OptionDefaults(m_settings->settings()).tipShown(key); }

    // A fresh store for every test: the settings cache outlives clearing the store.
    std::unique_ptr<ScratchSettings> m_settings;
};

void TestBalloonTip::init()
{
    m_settings.reset();
    m_settings = std::make_unique<ScratchSettings>();
}

void TestBalloonTip::cleanup()
{
    hideBalloonTip();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCursor::setPos(QPoint(790, 590));
}

void TestBalloonTip::conditions_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("allowDisabled");
    QTest::addColumn<bool>("expected");
    QTest::newRow("visible and enabled") << "normal" << false << true;
    QTest::newRow("hidden") << "hidden" << false << false;
    QTest::newRow("disabled") << "disabled" << false << false;
    QTest::newRow("disabled but allowed") << "disabled" << true << true;
    QTest::newRow("zero width") << "zero width" << false << false;
    QTest::newRow("zero height") << "zero height" << false << false;
    QTest::newRow("no widget") << "null" << false << false;
    QTest::newRow("already shown") << "key set" << false << false;
    QTest::newRow("flag set without showing") << "flagged" << false << false;
}

void TestBalloonTip::conditions()
{
    QFETCH(QString, state);
    QFETCH(bool, allowDisabled);
    QFETCH(bool, expected);
    Target target;
    QWidget *widget = &target.button;
    if (state == "hidden")
        target.button.hide();
    else if (state == "disabled")
        target.button.setEnabled(false);
    else if (state == "zero width")
        target.button.resize(0, 30);
    else if (state == "zero height")
        target.button.resize(80, 0);
    else if (state == "null")
        widget = nullptr;
    else if (state == "key set")
        OptionDefaults(m_settings->settings()).setTipShown(Key);
    else if (state == "flagged")
        setTipFlag(Key);

    const bool before = shown(Key);
    QCOMPARE(showTipOnce(widget, nullptr, Key, QStringLiteral("Input"),
                         QStringLiteral("Click to add data."), QString(), 20000, true, true,
                         allowDisabled),
             expected);
    QCOMPARE(isBalloonTipShown(), expected);
    // A refused tip leaves its key as it was, so that it is offered again.
    QCOMPARE(shown(Key), expected || before);
    if (expected) {
        BalloonTip *tip = BalloonTip::current();
        QVERIFY(tip->isVisible());
        QCOMPARE(tip->accessibleName(), QStringLiteral("Input"));
        QCOMPARE(tip->accessibleDescription(), QStringLiteral("Click to add data."));
    }
}

void TestBalloonTip::refusedWhileAnotherShows()
{
    Target first;
    Target second(QPoint(300, 100));
    QVERIFY(showTipOnce(&first.button, nullptr, Key, "One", "First tip."));
    const QString other = QStringLiteral("tip_output_button");
    QVERIFY(!showTipOnce(&second.button, nullptr, other, "Two", "Second tip."));
    QVERIFY(!shown(other));

    // A click closes the balloon; then the second tip can appear.
    QTest::mouseClick(BalloonTip::current(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 50));
    QVERIFY(!isBalloonTipShown());
    QVERIFY(showTipOnce(&second.button, nullptr, other, "Two", "Second tip."));
    QCOMPARE(BalloonTip::current()->parentWidget(), &second.button);
}

void TestBalloonTip::waitsForFlagKey()
{
    Target target;
    const QString select = QStringLiteral("tip_select_columns");
    const QString edit = QStringLiteral("tip_edit_transform");
    QVERIFY(!showTipOnce(&target.button, nullptr, select, "Columns", "Select.", edit));
    QVERIFY(!shown(select));
    OptionDefaults(m_settings->settings()).setTipShown(edit);
    QVERIFY(showTipOnce(&target.button, nullptr, select, "Columns", "Select.", edit));
    hideBalloonTip();
    QVERIFY(!showTipOnce(&target.button, nullptr, select, "Columns", "Select.", edit));
}

// A balloon floats above every program's windows: while the user works in another program
// (a second window of this program opened with New Window among them) the current balloon
// goes and a delayed tip waits, its key unset.
void TestBalloonTip::goneWhileUserWorksElsewhere()
{
    Target target;
    QVERIFY(showTipOnce(&target.button, nullptr, Key, "One", "First tip."));
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    QVERIFY(!isBalloonTipShown());
    const QString other = QStringLiteral("tip_output_button");
    QVERIFY(!showTipOnce(&target.button, nullptr, other, "Two", "Second tip."));
    QVERIFY(!shown(other));
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    QVERIFY(showTipOnce(&target.button, nullptr, other, "Two", "Second tip."));
    QVERIFY(shown(other));
}

void TestBalloonTip::refusedOutsideModalDialog()
{
    Target target;
    QDialog dialog;
    auto *inside = new QPushButton(QStringLiteral("Inside"), &dialog);
    inside->resize(80, 30);
    const QString run = QStringLiteral("tip_run_unprocessed");
    QList<bool> results;
    bool closedAtCheck = false;
    QTimer::singleShot(0, &dialog, [&]() {
        // The run tips do not ignore modal dialogs; other tips do.
        results << showTipOnce(&target.button, nullptr, run, "Run", "Run.", QString(), 4000, true,
                               false, true);
        results << showTipOnce(inside, nullptr, run, "Run", "Run.", QString(), 4000, true, false,
                               true);
        hideBalloonTip();
        results << showTipOnce(&target.button, nullptr, Key, "Input", "Input.");
        // A balloon outside the modal dialog closes at the next check.
        closedAtCheck = QTest::qWaitFor([]() { return !isBalloonTipShown(); }, 10000);
        dialog.reject();
    });
    dialog.exec();
    QCOMPARE(results, (QList<bool>{false, true, true}));
    QVERIFY(closedAtCheck);
}

void TestBalloonTip::timeouts_data()
{
    QTest::addColumn<int>("msecs");
    QTest::addColumn<int>("timeout");
    QTest::newRow("negative") << -1 << 10000;
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("short") << 60 << 60;
}

void TestBalloonTip::timeouts()
{
    QFETCH(int, msecs);
    QFETCH(int, timeout);
    Target target;
    showBalloonTip(&target.button, "Title", "Text", msecs, true);
    QCOMPARE(BalloonTip::current()->timeout(), timeout);
    QVERIFY(isBalloonTipShown());
    if (timeout == 60) {
        QTRY_VERIFY_WITH_TIMEOUT(!isBalloonTipShown(), 10000);
    } else if (timeout == 0) {
        // Without a timeout nothing ever closes the tip: no timer is left to fire, not even
        // one due at once, when the pending events are handled.
        QCoreApplication::processEvents();
        QVERIFY(isBalloonTipShown());
    }
}

void TestBalloonTip::staysWhileMouseOver()
{
    Target target;
    showBalloonTip(&target.button, "Title", "Text", 60, true);
    BalloonTip *tip = BalloonTip::current();
    QCursor::setPos(tip->geometry().center());
    if (QCursor::pos() != tip->geometry().center())
        QSKIP("The platform cannot move the mouse cursor.");
    QTest::qWait(150);
    QVERIFY(isBalloonTipShown());
    QVERIFY(tip->isVisible());
}

void TestBalloonTip::closesWhenTargetHides()
{
    Target target;
    QVERIFY(showTipOnce(&target.button, nullptr, Key, "Input", "Input."));
    target.button.hide();
    QTRY_VERIFY_WITH_TIMEOUT(!isBalloonTipShown(), 10000);
}

void TestBalloonTip::closesWhenTargetIsDestroyed()
{
    auto *target = new Target;
    QVERIFY(showTipOnce(&target->button, nullptr, Key, "Input", "Input."));
    delete target;
    QVERIFY(!isBalloonTipShown());
}

void TestBalloonTip::followsMovingTarget()
{
    Target target;
    showBalloonTip(&target.button, "Title", "Text", 0, true);
    BalloonTip *tip = BalloonTip::current();
    const QPoint start = tip->pos();
    target.button.move(target.button.pos() + QPoint(30, -20));
    // The arrow keeps pointing at the same spot of the moved target.
    QTRY_COMPARE_WITH_TIMEOUT(tip->pos(), start + QPoint(30, -20), 10000);
}

void TestBalloonTip::flipsAtScreenEdges_data()
{
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<bool>("arrowAtTop");
    QTest::addColumn<bool>("arrowAtLeft");
    QTest::newRow("top left") << QPoint(0, 0) << true << true;
    QTest::newRow("bottom") << QPoint(0, -40) << false << true;
    QTest::newRow("right") << QPoint(-90, 0) << true << false;
    QTest::newRow("bottom right") << QPoint(-90, -40) << false << false;
}

void TestBalloonTip::flipsAtScreenEdges()
{
    QFETCH(QPoint, corner);
    QFETCH(bool, arrowAtTop);
    QFETCH(bool, arrowAtLeft);
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    // Negative coordinates count from the right or bottom edge.
    const QPoint position(corner.x() < 0 ? avail.right() + corner.x() : avail.left() + 40,
                          corner.y() < 0 ? avail.bottom() + corner.y() : avail.top() + 40);
    Target target(position, QSize(60, 30));
    showBalloonTip(&target.button, "Title", "A tip with a few words.", 0, true);
    BalloonTip *tip = BalloonTip::current();
    QCOMPARE(tip->arrowAtTop(), arrowAtTop);
    QCOMPARE(tip->arrowAtLeft(), arrowAtLeft);
    const QPoint anchor = target.button.mapToGlobal(target.button.rect().center());
    const QRect box = tip->geometry();
    // The arrow's tip is at the anchor: on the top or bottom edge, 18 pixels in.
    QCOMPARE(arrowAtTop ? box.top() : box.bottom() + 1, anchor.y());
    QCOMPARE(arrowAtLeft ? box.left() + 18 : box.right() + 1 - 18, anchor.x());
    QVERIFY(avail.contains(box));
}

void TestBalloonTip::largeBalloonStaysOnScreen_data()
{
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("lineLength");
    QTest::newRow("wide, at the right edge") << QPoint(-70, 40) << 2 << 40;
    QTest::newRow("wide, at the left edge") << QPoint(5, 40) << 2 << 40;
    QTest::newRow("tall, in the middle") << QPoint(300, 250) << 20 << 20;
    QTest::newRow("tall, at the bottom") << QPoint(300, -40) << 20 << 20;
}

// A balloon larger than the room on either side of its target is moved onto the screen.
void TestBalloonTip::largeBalloonStaysOnScreen()
{
    QFETCH(QPoint, corner);
    QFETCH(int, lines);
    QFETCH(int, lineLength);
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint position(corner.x() < 0 ? avail.right() + corner.x() : avail.left() + corner.x(),
                          corner.y() < 0 ? avail.bottom() + corner.y() : avail.top() + corner.y());
    Target target(position, QSize(60, 30));
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text << QString(lineLength, QLatin1Char('w'));
    showBalloonTip(&target.button, "Title", text.join('\n'), 0, true);
    BalloonTip *tip = BalloonTip::current();
    QVERIFY(tip && tip->isVisible());
    QVERIFY2(tip->width() < avail.width() && tip->height() < avail.height(),
             qPrintable(QStringLiteral("%1x%2 on %3x%4")
                            .arg(tip->width())
                            .arg(tip->height())
                            .arg(avail.width())
                            .arg(avail.height())));
    QVERIFY2(avail.contains(tip->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                             .arg(tip->x())
                                                             .arg(tip->y())
                                                             .arg(tip->width())
                                                             .arg(tip->height())));
}

void TestBalloonTip::escapeClosesTheBalloon()
{
    QDialog dialog;
    auto *edit = new QLineEdit(&dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    edit->setFocus();
    showBalloonTip(edit, "Title", "Text", 0, true);
    QPointer<BalloonTip> tip = BalloonTip::current();
    QVERIFY(tip && tip->isVisible());
    // The first Escape closes the balloon, not the dialog.
    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(!tip || !tip->isVisible());
    QVERIFY(dialog.isVisible());
}

void TestBalloonTip::anchorOffScreen()
{
    QWidget window;
    window.setGeometry(-3000, -3000, 100, 40);
    window.show();
    QVERIFY(!QGuiApplication::screenAt(window.mapToGlobal(window.rect().center())));
    QVERIFY(showTipOnce(&window, nullptr, Key, "Input", "Input."));
    // The balloon is current but not on screen: further tips wait until it is gone.
    QVERIFY(isBalloonTipShown());
    QVERIFY(!BalloonTip::current()->isVisible());
    Target target;
    QVERIFY(!showTipOnce(&target.button, nullptr, "tip_output_button", "Output", "Output."));
    hideBalloonTip();
    QVERIFY(showTipOnce(&target.button, nullptr, "tip_output_button", "Output", "Output."));
}

void TestBalloonTip::keepsOffModalDialogControls_data()
{
    QTest::addColumn<bool>("buttonsAbove");
    QTest::addColumn<bool>("besideTheDialog");
    QTest::newRow("buttons below: above the target") << false << false;
    QTest::newRow("buttons all around: beside the dialog") << true << true;
}

// A tip at a box of a modal dialog leaves the dialog's other controls uncovered, so a click
// on them reaches them.
void TestBalloonTip::keepsOffModalDialogControls()
{
    QFETCH(bool, buttonsAbove);
    QFETCH(bool, besideTheDialog);
    QDialog dialog;
    dialog.setGeometry(40, 120, 260, 340);
    auto *combo = new QComboBox(&dialog);
    combo->addItem(QStringLiteral("Add as in schema"));
    combo->setGeometry(20, 150, 200, 26);
    QList<QPushButton *> buttons;
    for (int y : {190, 230, 300}) {
        buttons << new QPushButton(QStringLiteral("OK"), &dialog);
        buttons.last()->setGeometry(20, y, 200, 26);
    }
    if (buttonsAbove) {
        for (int y : {10, 60, 110}) {
            buttons << new QPushButton(QStringLiteral("Up"), &dialog);
            buttons.last()->setGeometry(20, y, 200, 26);
        }
    }
    bool tipShown = false;
    QStringList covered;
    bool onTheDialog = true;
    QTimer::singleShot(0, &dialog, [&]() {
        tipShown = showTipOnce(combo, nullptr, Key, "Use schema",
                               "Use a schema to handle changes to columns.");
        if (BalloonTip *tip = BalloonTip::current()) {
            // The box without the band that holds the arrow.
            const QRect box = tip->geometry().adjusted(0, tip->arrowAtTop() ? 36 : 0, 0,
                                                       tip->arrowAtTop() ? 0 : -36);
            for (QPushButton *button : qAsConst(buttons)) {
                if (box.intersects(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())))
                    covered << QString::number(button->y());
            }
            onTheDialog = box.intersects(dialog.frameGeometry());
        }
        dialog.reject();
    });
    dialog.exec();
    QVERIFY(tipShown);
    QCOMPARE(covered, QStringList());
    QCOMPARE(!onTheDialog, besideTheDialog);
}

// A tip points at a button above a table (a panel's help button over its options table).
// The balloon never lies over the control the user works in: placed elsewhere or not shown
// (its key left for a later offer) while the table or one of its cells has the focus, and
// gone as soon as the focus moves under it.
void TestBalloonTip::keepsOffTheFocusedControl_data()
{
    QTest::addColumn<QString>("focusAtShow");
    QTest::addColumn<bool>("focusMovesIntoTable");
    QTest::newRow("table focused") << "table" << false;
    QTest::newRow("cell editor focused") << "cell" << false;
    QTest::newRow("focus moves into the table") << "edit" << true;
}

void TestBalloonTip::keepsOffTheFocusedControl()
{
    QFETCH(QString, focusAtShow);
    QFETCH(bool, focusMovesIntoTable);
    QWidget window;
    window.setGeometry(20, 20, 400, 420);
    auto *edit = new QLineEdit(&window);
    edit->setGeometry(10, 5, 100, 24);
    auto *help = new QPushButton(QStringLiteral("?"), &window);
    help->setGeometry(200, 5, 30, 24);
    auto *table = new QTableWidget(6, 2, &window);
    table->setGeometry(0, 40, 400, 380);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    if (focusAtShow == "table") {
        table->setFocus();
    } else if (focusAtShow == "cell") {
        table->setItem(0, 1, new QTableWidgetItem);
        table->setCurrentCell(0, 1);
        table->editItem(table->item(0, 1));
        QVERIFY(table->isAncestorOf(QApplication::focusWidget()));
    } else {
        edit->setFocus();
    }
    const QRect tableRect(table->mapToGlobal(QPoint(0, 0)), table->size());
    const bool offered = showTipOnce(help, nullptr, Key, "Transform help", "Help.");
    QPointer<BalloonTip> tip = BalloonTip::current();
    if (offered) {
        QVERIFY(tip && tip->isVisible());
        // Only what lies under the balloon's box counts, not its arrow band.
        const QRect box = tip->arrowAtTop() ? tip->geometry().adjusted(0, 36, 0, 0)
                                            : tip->geometry().adjusted(0, 0, 0, -36);
        QCOMPARE(box.intersects(tableRect), focusAtShow == "edit");
    } else {
        QVERIFY(focusAtShow != "edit");
        QVERIFY(!isBalloonTipShown());
        QVERIFY(!shown(Key));
    }
    if (!focusMovesIntoTable)
        return;
    QVERIFY(offered);
    table->setFocus();
    QVERIFY(!tip || !tip->isVisible());
    QVERIFY(!isBalloonTipShown());
}

QTEST_MAIN(TestBalloonTip)

#include "tst_balloontip.moc"
