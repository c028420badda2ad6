#include "widgets/applicationfocus.h"
#include "widgets/tablewidget.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <cstring>
#include <new>

// The focus changes of the application as the widgets that react to them hear them. A
// listener of the focus changes may let events run (a panel's processing) that delete the
// widget that lost the focus, the cell editor of a panel the run replaced; every listener
// after it then hears of a widget that is gone. Nothing may read it: the editor's memory is
// scrambled as it is deleted, so that a read of it crashes the test (whatever the build), and
// under the address sanitizer a read by the program's own code is reported as well.
class TstApplicationFocus : public QObject
{
    Q_OBJECT

private slots:
    void tableAliveWhileTheFocusedEditorOfAnotherPanelIsDeleted_data();
    void tableAliveWhileTheFocusedEditorOfAnotherPanelIsDeleted();
    void relayHandsOnNullForAWidgetDeletedBeforeIt();
    void relayHandsOnLiveWidgets();
};

namespace
{

// A line edit whose memory is overwritten as it is deleted, as a freed block that another
// allocation took over would be; the memory itself is given back by releaseDeleted(). Reading
// the deleted widget (its window flags, its parent) then follows wild pointers and crashes,
// instead of finding the values it had.
class ScrambledLineEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

    static void *operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(void *memory, std::size_t size)
    {
        std::memset(memory, 0xa5, size);
        deleted().append(memory);
    }
    static void releaseDeleted()
    {
        for (void *memory : deleted())
            ::operator delete(memory);
        deleted().clear();
    }

private:
    static QList<void *> &deleted()
    {
        static QList<void *> list;
        return list;
    }
};

// A window with the panel whose cell editor has the focus and, below it, the widget the focus
// moves to.
struct FocusWindow {
    QWidget window;
    QPointer<QWidget> panel;
    QPointer<QLineEdit> editor;
    QLineEdit *target = nullptr;
    QVBoxLayout *layout = nullptr;

    FocusWindow()
    {
        layout = new QVBoxLayout(&window);
        panel = new QWidget(&window);
        editor = new ScrambledLineEdit(panel);
        (new QVBoxLayout(panel))->addWidget(editor);
        target = new QLineEdit(&window);
        layout->addWidget(panel);
        layout->addWidget(target);
    }

    ~FocusWindow()
    {
        delete panel.data();
        ScrambledLineEdit::releaseDeleted();
    }

    bool showWithEditorFocused()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        editor->setFocus();
        return editor->hasFocus();
    }

    // Deletes the panel as the focus leaves its editor (by address: nothing of it is read).
    void deletePanelOnLeaving(QWidget *old)
    {
        if (old && old == editor.data() && panel)
            delete panel.data();
    }
};

} // namespace

void TstApplicationFocus::tableAliveWhileTheFocusedEditorOfAnotherPanelIsDeleted_data()
{
    QTest::addColumn<bool>("beforeRelay");
    QTest::newRow("listener of the application's signal") << true;
    QTest::newRow("listener of the relay") << false;
}

// Two tables listen to the focus changes; a listener before them deletes the panel whose
// editor loses the focus. The tables hear of the change with the editor gone, and go on
// following the focus.
void TstApplicationFocus::tableAliveWhileTheFocusedEditorOfAnotherPanelIsDeleted()
{
    QFETCH(bool, beforeRelay);
    FocusWindow f;
    QVERIFY(f.showWithEditorFocused());
    QMetaObject::Connection deleter =
        beforeRelay ? connect(qApp, &QApplication::focusChanged, this,
                              [&f](QWidget *old, QWidget *) { f.deletePanelOnLeaving(old); })
                    : connect(ApplicationFocus::instance(), &ApplicationFocus::focusChanged, this,
                              [&f](const QPointer<QWidget> &old, const QPointer<QWidget> &) {
                                  f.deletePanelOnLeaving(old);
                              });
    auto *table = new ColumnsTableWidget(&f.window);
    table->setColumnCount(1);
    table->setRowCount(2);
    for (int row = 0; row < 2; ++row)
        table->setItem(row, 0, new QTableWidgetItem(QStringLiteral("a%1").arg(row)));
    auto *other = new TableWidget(&f.window);
    other->setColumnCount(1);
    other->setRowCount(1);
    f.layout->addWidget(table);
    f.layout->addWidget(other);
    QTRY_VERIFY(table->isVisible() && other->isVisible());

    f.target->setFocus();
    disconnect(deleter);
    QVERIFY(!f.panel);
    QVERIFY(f.target->hasFocus());

    // The tables still follow the focus: a cell editor opened and left is committed.
    table->setCurrentCell(1, 0);
    table->setFocus();
    table->editItem(table->item(1, 0));
    auto *cellEditor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(cellEditor && table->isAncestorOf(cellEditor));
    cellEditor->setText(QStringLiteral("typed"));
    f.target->setFocus();
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("typed"));
}

// A relay that hears of the change after the widget that lost the focus was deleted (a
// listener before it let events run) hands on null for it, and the widget that took the focus.
void TstApplicationFocus::relayHandsOnNullForAWidgetDeletedBeforeIt()
{
    FocusWindow f;
    QVERIFY(f.showWithEditorFocused());
    const QMetaObject::Connection deleter =
        connect(qApp, &QApplication::focusChanged, this,
                [&f](QWidget *old, QWidget *) { f.deletePanelOnLeaving(old); });
    // Made after the deleter connected: it hears each change after it.
    ApplicationFocus relay(nullptr);
    QList<QPair<QWidget *, QWidget *>> heard;
    connect(&relay, &ApplicationFocus::focusChanged, this,
            [&heard](const QPointer<QWidget> &old, const QPointer<QWidget> &now) {
                heard.append(qMakePair(old.data(), now.data()));
            });
    f.target->setFocus();
    disconnect(deleter);
    QVERIFY(!f.panel);
    QCOMPARE(heard.size(), 1);
    QCOMPARE(heard.first().first, nullptr);
    QCOMPARE(heard.first().second, static_cast<QWidget *>(f.target));
}

// Without deletions each listener hears the widgets themselves, and a listener after one that
// deleted the widget that lost the focus hears null for it.
void TstApplicationFocus::relayHandsOnLiveWidgets()
{
    FocusWindow f;
    QVERIFY(f.showWithEditorFocused());
    ApplicationFocus *relay = ApplicationFocus::instance();
    QList<QPair<QWidget *, QWidget *>> heard;
    const auto record = [&heard](const QPointer<QWidget> &old, const QPointer<QWidget> &now) {
        heard.append(qMakePair(old.data(), now.data()));
    };
    QMetaObject::Connection first = connect(relay, &ApplicationFocus::focusChanged, this, record);
    f.target->setFocus();
    QCOMPARE(heard.size(), 1);
    QCOMPARE(heard.first().first, static_cast<QWidget *>(f.editor));
    QCOMPARE(heard.first().second, static_cast<QWidget *>(f.target));

    f.editor->setFocus();
    heard.clear();
    disconnect(first);
    QMetaObject::Connection deleter =
        connect(relay, &ApplicationFocus::focusChanged, this,
                [&f](const QPointer<QWidget> &old, const QPointer<QWidget> &) {
                    f.deletePanelOnLeaving(old);
                });
    QMetaObject::Connection after = connect(relay, &ApplicationFocus::focusChanged, this, record);
    f.target->setFocus();
    disconnect(deleter);
    disconnect(after);
    QVERIFY(!f.panel);
    QCOMPARE(heard.size(), 1);
    QCOMPARE(heard.first().first, nullptr);
    QCOMPARE(heard.first().second, static_cast<QWidget *>(f.target));
}

QTEST_MAIN(TstApplicationFocus)
#include "tst_applicationfocus.moc"
