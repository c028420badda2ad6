/*
 * Tests small widgets that mostly stand alone: a menu narrowed by typing, the question button with
 * its file reader, sorted list items, eliding and coloured labels, and inputs marked red while
 * they need attention. Parsing and comparison rules are called directly as functions, while
 * widgets are driven by synthetic events and judged by their accessors, signals or a grabbed
 * image. The helpers in the unnamed namespace read a menu's entries and look for the red frame.
 * One scratch settings object serves the whole class, both for temporary files and for the date
 * formats used in sorting.
 */
#include "widgets/actionbutton.h"
#include "widgets/collapsibleheaderlabel.h"
#include "widgets/headerlabel.h"
#include "widgets/highlightfirstitemcombo.h"
#include "widgets/highlightnotlastitemcombo.h"
#include "widgets/highlightuncheckedcheckbox.h"
#include "widgets/hoverbutton.h"
#include "widgets/howdoibutton.h"
#include "widgets/labelwithellipsis.h"
#include "widgets/smartsortlistwidgetitem.h"
#include "widgets/typeablemenu.h"
#include "widgets/widgetutils.h"

#include "../support/scratchsettings.h"

#include "app/optiondefaults.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>

namespace
{
// The menu's header is itself one of its actions, so it has to be left out to get only the entries
// a user can pick.
QStringList visibleEntries(const TypeableMenu &menu)
{
    QStringList texts;
    const QList<QAction *> actions = menu.actions();
    for (const QAction *action : actions) {
        if (action != menu.headerAction() && action->isVisible())
            texts.append(action->text());
    }
    return texts;
}

// Looks at membership and not at visibility, because the header is taken out of the action list
// while nothing is typed.
bool headerShown(const TypeableMenu &menu)
{
    return menu.actions().contains(menu.headerAction());
}

// Reads one pixel near the top edge, halfway across, where a frame passes but the text does not
// reach. grab() paints the widget even if it was never shown.
bool framedRed(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, 2) == invalidInputColor();
}
} // namespace

// Buttons, labels, menus, red marks and list ordering.
class TestSmallWidgets : public QObject
{
    Q_OBJECT

private slots:
    void typeableMenuNarrows();
    void typeableMenuMatchesWithoutSpaces();
    void howDoILines_data();
    void howDoILines();
    void howDoIFile();
    void listItemOrder_data();
    void listItemOrder();
    void listItemOrderIsStrictWeak();
    void labelWithEllipsis();
    void headerLabelBorder_data();
    void headerLabelBorder();
    void headerLabelLimitsMinimumWidth();
    void collapsibleHeaderHidesGroup();
    void notLastItemCombo_data();
    void notLastItemCombo();
    void firstItemComboAndCheckBox();
    void wheelScrollsPaneUntilFocused();
    void actionButtonTips();

private:
    ScratchSettings m_settings;
};

// Types "jo" into an open menu and takes it back. While a filter is active the menu moves so that
// the active entry sits at the point where it was opened: if the top of "Join" lies 24 pixels
// down, the menu goes from y = 100 to 76.
void TestSmallWidgets::typeableMenuNarrows()
{
    TypeableMenu menu(QPoint(100, 100), QStringLiteral("Add"));
    QAction *join = menu.addAction(QStringLiteral("Join"));
    menu.addAction(QStringLiteral("Lookup"));
    menu.addAction(QStringLiteral("Sort"));
    // Run once with nothing typed, which must leave all entries visible and the header out.
    menu.applyFilter();
    menu.popup(QPoint(100, 100));
    QTRY_VERIFY(menu.isVisible());
    QVERIFY(!headerShown(menu));

    QTest::keyClick(&menu, Qt::Key_J);
    QTest::keyClick(&menu, Qt::Key_O);
    QCOMPARE(visibleEntries(menu), QStringList{"Join"});
    QCOMPARE(menu.activeAction(), join);
    QVERIFY(headerShown(menu));
    QCOMPARE(menu.actions().first(), menu.headerAction());
    // The header shows the letters in lower case, although typed() keeps them in upper case.
    QCOMPARE(menu.headerLabel()->text(), QStringLiteral("Matching: jo"));
    // The active entry stays where the menu was opened.
    QTRY_COMPARE(menu.pos(), QPoint(100, 100 - menu.actionGeometry(join).top()));

    // Modified keys are not typed.
    QTest::keyClick(&menu, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(menu.typed(), QStringLiteral("JO"));

    // Two letters were accepted, so two backspaces empty the filter. That restores the entries,
    // removes the header and clears the active action, so that Enter would not trigger a leftover
    // match.
    QTest::keyClick(&menu, Qt::Key_Backspace);
    QTest::keyClick(&menu, Qt::Key_Backspace);
    QCOMPARE(visibleEntries(menu), (QStringList{"Join", "Lookup", "Sort"}));
    QVERIFY(!headerShown(menu));
    QCOMPARE(menu.activeAction(), nullptr);
    // Nothing left to take back.
    QTest::keyClick(&menu, Qt::Key_Backspace);
    QVERIFY(menu.typed().isEmpty());
    menu.close();
}

void TestSmallWidgets::typeableMenuMatchesWithoutSpaces()
{
    // Letters typed before the menu opened count too, spaces dropped.
    TypeableMenu menu(QPoint(50, 50), QStringLiteral("Add"), nullptr, QStringLiteral("sp l"));
    // "sp l" is reduced to SPL. "Split Col" contains it, while "Spread" shares only the first two
    // letters and "Sort" only one.
    menu.addAction(QStringLiteral("Sort"));
    QAction *split = menu.addAction(QStringLiteral("Split Col"));
    menu.addAction(QStringLiteral("Spread"));
    menu.applyFilter();
    QCOMPARE(visibleEntries(menu), QStringList{"Split Col"});
    QCOMPARE(menu.activeAction(), split);

    // Spaces are dropped from the entry too: SPLITC runs across the gap in "Split Col".
    TypeableMenu typed(QPoint(50, 50), QStringLiteral("Add"), nullptr, QStringLiteral("SPLITC"));
    typed.addAction(QStringLiteral("Split Col"));
    typed.applyFilter();
    QCOMPARE(visibleEntries(typed), QStringList{"Split Col"});

    // An entry starting with the letters wins over an earlier one that only contains them.
    TypeableMenu starts(QPoint(50, 50), QStringLiteral("Add"), nullptr, QStringLiteral("r"));
    // "Sort" comes first in the menu and holds an r, but only "Replace" begins with it. Both
    // match, so the order of the entries alone would pick the wrong one.
    starts.addAction(QStringLiteral("Sort"));
    QAction *replace = starts.addAction(QStringLiteral("Replace"));
    starts.applyFilter();
    QCOMPARE(starts.activeAction(), replace);
}

// A line has exactly three fields separated by ^: platform, question and topic. Fields are trimmed
// and the platform is compared without regard to case. A wrong number of fields or another
// platform rejects the line, whereas an empty topic is accepted.
void TestSmallWidgets::howDoILines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("topic");
    QTest::newRow("all") << "all^How do I sort?^Sort" << true << "How do I sort?"
                         << "Sort";
    QTest::newRow("win, padded, any case")
        << "  WIN ^  How do I sort?  ^ sort  " << true << "How do I sort?"
        << "sort";
    QTest::newRow("other platform") << "mac^How do I sort?^Sort" << false << ""
                                    << "";
    QTest::newRow("five fields") << "all^a^b^c^d" << false << ""
                                 << "";
    QTest::newRow("two fields") << "all^How do I sort?" << false << ""
                                << "";
    QTest::newRow("no separator") << "How do I sort?" << false << ""
                                  << "";
    QTest::newRow("blank") << "   " << false << ""
                           << "";
    QTest::newRow("empty topic") << "all^Question^" << true << "Question"
                                 << "";
}

void TestSmallWidgets::howDoILines()
{
    QFETCH(QString, line);
    QFETCH(bool, taken);
    QFETCH(QString, question);
    QFETCH(QString, topic);
    QString readQuestion;
    QString readTopic;
    QCOMPARE(HowDoIButton::parseLine(line, &readQuestion, &readTopic), taken);
    // For a rejected line only the return value counts; what the two output strings hold is left
    // open.
    if (taken) {
        QCOMPARE(readQuestion, question);
        QCOMPARE(readTopic, topic);
    }
}

// Reads the same button three times from different content, so it also checks that readFile()
// replaces the earlier entries and does not add to them.
void TestSmallWidgets::howDoIFile()
{
    const QString path = m_settings.filePath(QStringLiteral("questions.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Of these five lines three are kept: the one without separators and the one for linux are
    // skipped. The line without a topic counts as a question but gets no menu entry.
    file.write("all^Sorting?^Sort\n"
               "broken line\n"
               "all^No topic?^\n"
               "all^Sorting?^Sort_again\n"
               "linux^Elsewhere?^Join\n");
    // Closing flushes the text to disk, so that the button, which opens the path itself, finds all
    // of it.
    file.close();

    HowDoIButton button;
    button.readFile(path);
    // A question listed twice appears twice and opens the last topic read for it.
    QCOMPARE(button.questions(), (QStringList{"Sorting?", "No topic?", "Sorting?"}));
    QCOMPARE(button.answer(QStringLiteral("Sorting?")), QStringLiteral("Sort_again"));
    QVERIFY(button.hasEntries());
    // The caller owns the returned menu.
    const std::unique_ptr<QMenu> menu(button.createMenu());
    QStringList texts;
    const QList<QAction *> actions = menu->actions();
    for (const QAction *action : actions)
        texts << action->text();
    QCOMPARE(texts, (QStringList{"Sorting?", "Sorting?"}));
    // Answers are looked up by question text, so even the first of the two equal entries carries
    // the later topic.
    QCOMPARE(actions.first()->data().toString(), QStringLiteral("Sort_again"));

    // A file that cannot be opened leaves the button empty instead of keeping the old questions.
    button.readFile(m_settings.filePath(QStringLiteral("missing.txt")));
    QVERIFY(button.questions().isEmpty());
    QVERIFY(!button.hasEntries());

    // The old content is cut off first. What remains is a question without a topic and a line for
    // another platform, and neither makes an entry.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("all^No topic?^\nmac^Other?^Sort\n");
    file.close();
    button.readFile(path);
    QVERIFY(!button.hasEntries());
}

// Numbers come first, then dates, then other text. With the format d/M/yyyy the 2nd of January
// sorts before the 10th, although "10/1/2024" is smaller as text. Equal numbers are ordered by
// their text, which makes the result independent of the starting order.
void TestSmallWidgets::listItemOrder_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("numbers by value, then text")
        << QStringList{"10", "9", "abc"} << QStringList{"9", "10", "abc"};
    QTest::newRow("dates by value")
        << QStringList{"10/1/2024", "2/1/2024"} << QStringList{"2/1/2024", "10/1/2024"};
    QTest::newRow("numbers, dates, texts") << QStringList{"b", "3/1/2024", "1a", "10", "9"}
                                           << QStringList{"9", "10", "3/1/2024", "1a", "b"};
    QTest::newRow("equal values by text")
        << QStringList{"1.0", "1", "01"} << QStringList{"01", "1", "1.0"};
}

void TestSmallWidgets::listItemOrder()
{
    QFETCH(QStringList, items);
    QFETCH(QStringList, sorted);
    // Set before the items are created and sorted, because without a matching format the date
    // strings would count as plain text.
    OptionDefaults(m_settings.settings()).setDateFormats(QStringLiteral("d/M/yyyy"));
    QListWidget list;
    for (const QString &text : qAsConst(items))
        new SmartSortListWidgetitem(text, &list);
    // The items joined the list through their constructor and belong to it. Sorting compares them
    // through the item class's own ordering.
    list.sortItems(Qt::AscendingOrder);
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts << list.item(row)->text();
    QCOMPARE(texts, sorted);
}

// Tries all triples of eight strings for the rules sorting depends on: nothing is less than
// itself, no pair is less both ways, and the order carries over from a to c. Mixed comparison
// would break the last rule: 9 < 10 by value, "10" < "1a" and "1a" < "9" by text, which is a
// circle.
void TestSmallWidgets::listItemOrderIsStrictWeak()
{
    // "1a" is text, "9" and "10" numbers: no cycle, whatever the pair.
    const QStringList texts{"1a", "9", "10", "2/1/2024", "", "abc", "1", "1.0"};
    const QStringList formats{QStringLiteral("d/M/yyyy")};
    auto less = [&formats](const QString &a, const QString &b) {
        return SmartSortListWidgetitem::lessThan(a, b, formats);
    };
    for (const QString &a : texts) {
        QVERIFY2(!less(a, a), qPrintable(a));
        for (const QString &b : texts) {
            if (less(a, b))
                QVERIFY2(!less(b, a), qPrintable(a + " / " + b));
            for (const QString &c : texts) {
                if (less(a, b) && less(b, c))
                    QVERIFY2(less(a, c), qPrintable(a + " / " + b + " / " + c));
            }
        }
    }
}

// text() returns what is displayed, not what was set. The full title moves to the tool tip only
// when it had to be cut.
void TestSmallWidgets::labelWithEllipsis()
{
    const QString text = QStringLiteral("A rather long title for a narrow label");
    LabelWithEllipsis label(text);
    // The text's own width plus 20 pixels leaves room for any margins, so nothing is cut at first.
    label.resize(label.fontMetrics().horizontalAdvance(text) + 20, 20);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QCOMPARE(label.text(), text);
    QVERIFY(label.toolTip().isEmpty());

    label.resize(60, 20);
    QVERIFY(label.text().endsWith(QChar(0x2026)));
    QVERIFY(label.text().size() < text.size());
    QCOMPARE(label.toolTip(), text);
    // The minimum has to be small, or a layout would never make the label narrow enough to elide.
    QVERIFY(label.minimumSizeHint().width() <= 60);
}

// Both heights expect a pen of 5, which is a quarter of the height rounded down: 20 / 4 and 23 /
// 4. An invalid border colour leaves that width unchanged but must not show at the edge.
void TestSmallWidgets::headerLabelBorder_data()
{
    QTest::addColumn<QColor>("border");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("penWidth");
    QTest::addColumn<bool>("edgeIsBorder");
    QTest::newRow("20 high") << QColor(Qt::red) << 20 << 5 << true;
    QTest::newRow("23 high") << QColor(Qt::red) << 23 << 5 << true;
    QTest::newRow("no border colour") << QColor() << 20 << 5 << false;
}

void TestSmallWidgets::headerLabelBorder()
{
    QFETCH(QColor, border);
    QFETCH(int, height);
    QFETCH(int, penWidth);
    QFETCH(bool, edgeIsBorder);
    const QColor box(40, 90, 160);
    HeaderLabel label(QStringLiteral("Title"), box, Qt::white, border);
    // The label puts one space in front of its title. The same check after setColors() makes sure
    // that a second one is not added.
    QCOMPARE(label.text(), QStringLiteral(" Title"));
    label.resize(200, height);
    QCOMPARE(label.borderPenWidth(), penWidth);
    const QImage image = label.grab().toImage();
    // About half of the pen lies inside the widget; the middle shows the box colour.
    const QColor edge = image.pixelColor(1, height / 2);
    QCOMPARE(edge == border, edgeIsBorder);
    // x = 190 lies to the right of the short title and short of the border at the far edge, so
    // only the box colour can be there.
    QCOMPARE(image.pixelColor(190, height / 2), box);

    label.setColors(Qt::black, Qt::white, QColor());
    QCOMPARE(label.text(), QStringLiteral(" Title"));
    QCOMPARE(label.grab().toImage().pixelColor(190, height / 2), QColor(Qt::black));
}

// A title of 200 wide letters is held at exactly MaxMinimumWidth, so it cannot force its pane
// wider. A short one stays below, so the limit is a cap and not a fixed width.
void TestSmallWidgets::headerLabelLimitsMinimumWidth()
{
    HeaderLabel label(QString(200, QLatin1Char('W')), Qt::white, Qt::black, Qt::gray);
    QCOMPARE(label.minimumSizeHint().width(), HeaderLabel::MaxMinimumWidth);
    HeaderLabel shortLabel(QStringLiteral("Hi"), Qt::white, Qt::black, Qt::gray);
    QVERIFY(shortLabel.minimumSizeHint().width() < HeaderLabel::MaxMinimumWidth);
}

// The header starts open and each click toggles it. opened() reports only the change to open, so
// the count stays 0 after the first click and becomes 1 after the second.
void TestSmallWidgets::collapsibleHeaderHidesGroup()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *header = new CollapsibleHeaderLabel(QStringLiteral("Transforms"), Qt::white, Qt::black,
                                              Qt::gray, &window);
    auto *first = new QLabel(QStringLiteral("one"), &window);
    auto *second = new QLabel(QStringLiteral("two"), &window);
    layout->addWidget(header);
    layout->addWidget(first);
    layout->addWidget(second);
    // The layout only places the labels. Registering them with the header as well is what makes it
    // hide and show them.
    header->addWidget(first);
    header->addWidget(second);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy opened(header, &CollapsibleHeaderLabel::opened);
    QVERIFY(header->isOpen());

    QTest::mouseClick(header, Qt::LeftButton);
    QVERIFY(!header->isOpen());
    QVERIFY(!first->isVisible() && !second->isVisible());
    QCOMPARE(opened.count(), 0);

    QTest::mouseClick(header, Qt::LeftButton);
    QVERIFY(header->isOpen());
    QVERIFY(first->isVisible() && second->isVisible());
    QCOMPARE(opened.count(), 1);
}

// The frame stays until the last item is chosen. An empty box, whose index is -1, and a disabled
// one are not marked.
void TestSmallWidgets::notLastItemCombo_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("framed");
    QTest::newRow("empty") << 0 << -1 << true << false;
    QTest::newRow("first of three") << 3 << 0 << true << true;
    QTest::newRow("second of three") << 3 << 1 << true << true;
    QTest::newRow("third of three") << 3 << 2 << true << false;
    QTest::newRow("first, disabled") << 3 << 0 << false << false;
}

void TestSmallWidgets::notLastItemCombo()
{
    QFETCH(int, items);
    QFETCH(int, current);
    QFETCH(bool, enabled);
    QFETCH(bool, framed);
    HighlightNotLastItemCombo combo;
    for (int i = 0; i < items; ++i)
        combo.addItem(QString::number(i));
    combo.setCurrentIndex(current);
    combo.setEnabled(enabled);
    combo.resize(120, 26);
    // Compares the reported state and the painted result separately, so that a frame drawn against
    // the state would be noticed.
    QCOMPARE(combo.isHighlighted(), framed);
    QCOMPARE(framedRed(&combo), framed);
}

void TestSmallWidgets::firstItemComboAndCheckBox()
{
    HighlightFirstItemCombo combo;
    combo.addItems({QStringLiteral("<choose>"), QStringLiteral("A")});
    combo.resize(120, 26);
    QVERIFY(framedRed(&combo));
    combo.setCurrentIndex(1);
    QVERIFY(!framedRed(&combo));
    combo.setCurrentIndex(0);
    // The first item is current again, so only the switch can be the reason that the frame is
    // gone.
    combo.setHighlightFirstItem(false);
    QVERIFY(!framedRed(&combo));
    QCOMPARE(combo.focusPolicy(), Qt::StrongFocus);

    HighlightUncheckedCheckBox box(QStringLiteral("Confirm"));
    // The box is never shown, so grab() is what makes it paint. The style sheet is read only after
    // a paint in each state: unchecked, checked, and unchecked but disabled, of which only the
    // first is marked.
    box.grab();
    QVERIFY(box.styleSheet().contains(QStringLiteral("#fc3300")));
    box.setChecked(true);
    box.grab();
    QVERIFY(box.styleSheet().isEmpty());
    box.setChecked(false);
    box.setEnabled(false);
    box.grab();
    QVERIFY(box.styleSheet().isEmpty());
}

// A combo box in a scrolling pane must not change its value when the wheel is merely passing over
// it. Until it has the focus the wheel goes to the pane; with the focus it steps through the
// items.
void TestSmallWidgets::wheelScrollsPaneUntilFocused()
{
    QScrollArea area;
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    // The line edit takes the focus when the window opens.
    auto *edit = new QLineEdit;
    layout->addWidget(edit);
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    installWheelFocusFilter(combo);
    layout->addWidget(combo);
    // Makes the content much taller than the 200 pixel area, so that there is something to scroll.
    layout->addSpacing(2000);
    // The area takes ownership and sizes the content from its size hint at this moment, so the
    // layout has to be complete by then.
    area.setWidget(content);
    area.resize(200, 200);
    area.show();
    // Keyboard focus needs an active window, and both hasFocus() checks depend on it.
    QApplication::setActiveWindow(&area);
    QVERIFY(QTest::qWaitForWindowActive(&area));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(combo->focusPolicy(), Qt::StrongFocus);

    auto wheel = [combo]() {
        // The position is worked out anew for each call, since the first wheel turn scrolls the
        // combo box away from where it was. A delta of -120 is one notch downwards, which means
        // the next item.
        const QPoint centre = combo->rect().center();
        QWheelEvent event(centre, combo->mapToGlobal(centre), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // As from the window system: only such wheel events go on to the parents.
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(combo, &event);
    };
    wheel();
    QCOMPARE(combo->currentIndex(), 0);
    QVERIFY(area.verticalScrollBar()->value() > 0);

    combo->setFocus();
    QTRY_VERIFY(combo->hasFocus());
    // Gaining the focus switches the policy from StrongFocus to WheelFocus; the second turn then
    // moves the index from 0 to 1.
    QCOMPARE(combo->focusPolicy(), Qt::WheelFocus);
    wheel();
    QCOMPARE(combo->currentIndex(), 1);
}

void TestSmallWidgets::actionButtonTips()
{
    ActionButton button(nullptr, QStringLiteral("Sort"), QStringLiteral("Sort rows. (%1)"),
                        QStringLiteral("Sort"), QStringLiteral("Ctrl+Shift+S"));
    // The native form of a shortcut differs between platforms, so the expected text is computed
    // and not written out.
    const QString keys =
        QKeySequence(QStringLiteral("Ctrl+Shift+S")).toString(QKeySequence::NativeText);
    const QString tip = QStringLiteral("Sort rows. (%1)").arg(keys) + ActionButton::detailsHint();
    QCOMPARE(button.button()->toolTip(), tip);
    QCOMPARE(button.button()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    QCOMPARE(ActionButton::detailsHint(),
             QStringLiteral("<br>Click the ? button for more details."));

    QSignalSpy hover(&button, &ActionButton::hoverStatusChange);
    // Sent to the inner button, since that is where the pointer enters. The outer widget passes it
    // on as one signal, with true on entering and false on leaving.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(button.button(), &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button.button(), &leave);
    QCOMPARE(hover.count(), 2);
    QCOMPARE(hover.at(0).at(0).toBool(), true);
    QCOMPARE(hover.at(1).at(0).toBool(), false);

    QSignalSpy clicked(&button, &ActionButton::clicked);
    button.button()->click();
    QCOMPARE(clicked.count(), 1);
    // Disables only the inner button, and the widget around it stays enabled.
    button.setButtonEnabled(false);
    QVERIFY(!button.button()->isEnabled());
    QVERIFY(button.isEnabled());

    // Without a shortcut the tip has no placeholder to fill, but the details hint is still
    // appended.
    ActionButton plain(nullptr, QStringLiteral("Join"), QStringLiteral("Join rows."),
                       QStringLiteral("Join"));
    QCOMPARE(plain.button()->toolTip(), QStringLiteral("Join rows.") + ActionButton::detailsHint());
    QVERIFY(plain.button()->shortcut().isEmpty());
}

QTEST_MAIN(TestSmallWidgets)

#include "tst_smallwidgets.moc"
