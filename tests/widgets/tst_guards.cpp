#include "app/busycursor.h"
#include "widgets/signalblocker.h"
#include "widgets/updateblocker.h"

#include <QApplication>
#include <QCursor>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace
{
// The shape of the override cursor in force, or -1 when none is.
int overrideShape()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor ? int(cursor->shape()) : -1;
}

// How many override cursors are stacked: pops them all, counting, and pushes them back.
int overrideDepth()
{
    QList<Qt::CursorShape> shapes;
    while (const QCursor *cursor = QGuiApplication::overrideCursor()) {
        shapes.prepend(cursor->shape());
        QGuiApplication::restoreOverrideCursor();
    }
    for (Qt::CursorShape shape : qAsConst(shapes))
        QGuiApplication::setOverrideCursor(QCursor(shape));
    return shapes.size();
}
} // namespace

// The scope guards: wait cursor, suspended repainting and blocked signals.
class TestGuards : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void nestedBusyCursors();
    void busyCursorLeavesForeignOverride();
    void busyCursorAfterForeignOverrideEnds();
    void updateBlocker_data();
    void updateBlocker();
    void signalBlocker();
};

void TestGuards::cleanup()
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    QCOMPARE(BusyCursor::count(), 0);
}

void TestGuards::nestedBusyCursors()
{
    QCOMPARE(overrideShape(), -1);
    {
        BusyCursor outer;
        QCOMPARE(overrideShape(), int(Qt::WaitCursor));
        {
            BusyCursor inner;
            QCOMPARE(BusyCursor::count(), 2);
            QCOMPARE(overrideDepth(), 1);
        }
        QCOMPARE(overrideShape(), int(Qt::WaitCursor));
    }
    QCOMPARE(overrideShape(), -1);
}

void TestGuards::busyCursorLeavesForeignOverride()
{
    // An animation dialog's arrow cursor is in force: the guard neither covers nor pops it.
    QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    {
        BusyCursor busy;
        QCOMPARE(overrideShape(), int(Qt::ArrowCursor));
        QCOMPARE(overrideDepth(), 1);
    }
    QCOMPARE(overrideShape(), int(Qt::ArrowCursor));
    QCOMPARE(overrideDepth(), 1);
}

void TestGuards::busyCursorAfterForeignOverrideEnds()
{
    // The foreign cursor goes while the first guard lives; a later guard pushes the wait
    // cursor, and the last guard to end takes off exactly that one.
    QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    auto outer = std::make_unique<BusyCursor>();
    QGuiApplication::restoreOverrideCursor();
    {
        BusyCursor inner;
        QCOMPARE(overrideShape(), int(Qt::WaitCursor));
    }
    QCOMPARE(overrideShape(), int(Qt::WaitCursor));
    outer.reset();
    QCOMPARE(overrideShape(), -1);
    QVERIFY(!BusyCursor::ownsOverrideCursor());
}

void TestGuards::updateBlocker_data()
{
    QTest::addColumn<bool>("enabledBefore");
    QTest::addColumn<bool>("nested");
    QTest::newRow("enabled") << true << false;
    QTest::newRow("enabled, nested guard") << true << true;
    QTest::newRow("already off") << false << false;
    QTest::newRow("already off, nested guard") << false << true;
}

void TestGuards::updateBlocker()
{
    QFETCH(bool, enabledBefore);
    QFETCH(bool, nested);
    QWidget widget;
    widget.setUpdatesEnabled(enabledBefore);
    {
        UpdateBlocker outer(&widget);
        QVERIFY(!widget.updatesEnabled());
        if (nested) {
            UpdateBlocker inner(&widget);
        }
        // An inner guard that found updates off leaves them off.
        QVERIFY(!widget.updatesEnabled());
    }
    QCOMPARE(widget.updatesEnabled(), enabledBefore);
    UpdateBlocker none(nullptr);
}

void TestGuards::signalBlocker()
{
    QSpinBox first;
    QSpinBox alreadyBlocked;
    alreadyBlocked.blockSignals(true);
    auto *deleted = new QSpinBox;
    QSignalSpy spy(&first, QOverload<int>::of(&QSpinBox::valueChanged));
    {
        SignalBlocker blocker;
        blocker.block(&first);
        blocker.block(&first);
        blocker.block(nullptr);
        blocker.block(&alreadyBlocked);
        blocker.block(deleted);
        QVERIFY(first.signalsBlocked());
        first.setValue(5);
        // Deleting a blocked object before the guard ends is harmless.
        delete deleted;
    }
    QCOMPARE(spy.count(), 0);
    QVERIFY(!first.signalsBlocked());
    QVERIFY(alreadyBlocked.signalsBlocked());
    first.setValue(6);
    QCOMPARE(spy.count(), 1);
}

QTEST_MAIN(TestGuards)

#include "tst_guards.moc"
