/*
 * Keeps two boxes over the same columns in step: the column box holds the choice, and the
 * type-ahead box takes its place while the filter button is on. onToggled(true) carries the
 * current column into the type-ahead box and shows it; switching the button off or the box's
 * finished signal leads to onToggled(false), which carries the choice back. With a "no column"
 * entry, a column box index is one higher than the type-ahead index of the same column, so each
 * passage between the boxes shifts by one. Callers use column box indexes throughout.
 */
#include "widgets/singlecolumnfilteredwidget.h"

#include "widgets/columncombobox.h"
#include "widgets/completercombobox.h"
#include "widgets/signalblocker.h"
#include "widgets/widgetutils.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

SingleColumnFilteredWidget::SingleColumnFilteredWidget(QWidget *parent, bool compact)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(2);
    layout->setContentsMargins(1, 1, 1, 1);
    m_filterButton = new QToolButton(this);
    m_filterButton->setCheckable(true);
    m_filterButton->setToolTip(tr("Click this button and start typing to filter by column name."));
    layout->addWidget(m_filterButton);
    m_columnBox = new ColumnComboBox(this);
    installWheelFocusFilter(m_columnBox);
    layout->addWidget(m_columnBox);
    m_typeAheadBox = new CompleterComboBox(this);
    m_typeAheadBox->setToolTip(
        tr("Type to see filtered columns, select the desired column and press Return."));
    m_typeAheadBox->hide();
    layout->addWidget(m_typeAheadBox);
    if (compact) {
        m_columnBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_columnBox->setAttribute(Qt::WA_MacSmallSize);
    }
    // The button takes the focus for the whole widget, so the column keys arrive there and
    // eventFilter() has to pass them on.
    setFocusProxy(m_filterButton);
    m_filterButton->installEventFilter(this);
    updateIcons();
    connect(m_columnBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SingleColumnFilteredWidget::currentIndexChanged);
    connect(m_typeAheadBox, &CompleterComboBox::finished, this,
            &SingleColumnFilteredWidget::onCompleterFinished);
    connect(m_filterButton, &QToolButton::toggled, this, &SingleColumnFilteredWidget::onToggled);
}

void SingleColumnFilteredWidget::setColumns(const QStringList &names, const QStringList &examples,
                                            int index)
{
    SignalBlocker blocker;
    // Blocking this widget holds back its own currentIndexChanged, while the column box's signals
    // still work during the refill.
    blocker.block(this);
    m_columnBox->clear();
    // The list sizes alone tell whether there is a "no column" entry: 4 names with 3 examples have
    // one, 4 with 4 do not.
    m_hasNoneItem = names.size() == examples.size() + 1;
    QStringList shownExamples = examples;
    // An empty example for the first entry lines up names and examples by index again.
    if (m_hasNoneItem)
        shownExamples.prepend(QString());
    m_columnBox->setItems(names, shownExamples, index >= 0 ? index : 0);
    {
        SignalBlocker typeAheadBlocker;
        typeAheadBlocker.block(m_typeAheadBox);
        m_typeAheadBox->clear();
        // The shorter list sets the end, so lists of unequal length are not read past it.
        const int end = qMin(names.size(), shownExamples.size());
        for (int i = m_hasNoneItem ? 1 : 0; i < end; ++i)
            m_typeAheadBox->addItem(names.at(i), shownExamples.at(i));
        // Adding to an empty combo box makes its first item current; -1 takes that back, because
        // onToggled() and pendingIndex() read any other index as a choice.
        m_typeAheadBox->setCurrentIndex(-1);
    }
    m_typeAheadBox->hide();
}

int SingleColumnFilteredWidget::currentIndex() const
{
    return m_columnBox->currentIndex();
}

int SingleColumnFilteredWidget::pendingIndex() const
{
    // isHidden() tells whether the box itself was hidden. isVisible() would also be false while a
    // parent is not shown.
    if (m_typeAheadBox->isHidden())
        return currentIndex();
    // Text typed in full counts before the box's current item. With names None, A, B and C, typing
    // "B" finds type-ahead index 1, and the result is column box index 2.
    int chosen = m_typeAheadBox->findText(m_typeAheadBox->lineEdit()->text(),
                                          Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (chosen < 0)
        chosen = m_typeAheadBox->currentIndex();
    if (chosen < 0)
        return currentIndex();
    return m_hasNoneItem ? chosen + 1 : chosen;
}

void SingleColumnFilteredWidget::setCurrentIndex(int index)
{
    if (index >= 0 && index < m_columnBox->count())
        m_columnBox->setCurrentIndex(index);
    else if (m_columnBox->count() > 0)
        m_columnBox->setCurrentIndex(0);
}

int SingleColumnFilteredWidget::count() const
{
    return m_columnBox->count();
}

QString SingleColumnFilteredWidget::itemText(int index) const
{
    return m_columnBox->itemText(index);
}

void SingleColumnFilteredWidget::setHighlightFirstItem(bool on)
{
    m_columnBox->setHighlightFirstItem(on);
    m_columnBox->update();
}

void SingleColumnFilteredWidget::setComboToolTip(const QString &text)
{
    m_columnBox->setToolTip(text);
}

void SingleColumnFilteredWidget::setComboStretch(int factor)
{
    QSizePolicy policy = m_columnBox->sizePolicy();
    policy.setHorizontalStretch(factor);
    m_columnBox->setSizePolicy(policy);
}

bool SingleColumnFilteredWidget::isPopupVisible() const
{
    return m_columnBox->view() && m_columnBox->view()->isVisible();
}

void SingleColumnFilteredWidget::updateIcons()
{
    m_filterButton->setIcon(themedIcon(QStringLiteral("filter@2x.png")));
}

void SingleColumnFilteredWidget::onToggled(bool on)
{
    if (on) {
        m_columnBox->hide();
        // The "no column" entry has no counterpart in the type-ahead box, so it opens with empty
        // text instead of that entry's label.
        const bool none = m_hasNoneItem && m_columnBox->currentIndex() == 0;
        const QString text = none ? QString() : m_columnBox->currentText();
        {
            // Start from the column shown, so that leaving without a new choice keeps it.
            SignalBlocker blocker;
            blocker.block(m_typeAheadBox);
            const int current = m_columnBox->currentIndex();
            // With a "no column" entry, column box index 3 becomes type-ahead index 2.
            m_typeAheadBox->setCurrentIndex(none ? -1 : (m_hasNoneItem ? current - 1 : current));
        }
        m_typeAheadBox->setEditText(text);
        if (!text.isEmpty())
            m_typeAheadBox->lineEdit()->selectAll();
        m_typeAheadBox->show();
        m_typeAheadBox->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A negative index means that nothing was chosen, and the column box keeps its column.
    // Otherwise setCurrentIndex() reports the choice, and only if it differs.
    const int chosen = m_typeAheadBox->currentIndex();
    if (chosen >= 0)
        m_columnBox->setCurrentIndex(m_hasNoneItem ? chosen + 1 : chosen);
    // Hiding the focused type-ahead box sends it a focus-out, which would come back here.
    {
        SignalBlocker blocker;
        blocker.block(m_typeAheadBox);
        m_typeAheadBox->hide();
    }
    m_columnBox->show();
    m_columnBox->setFocus(Qt::OtherFocusReason);
    // When the type-ahead box finished by itself, the button is still on. Unblocked, switching it
    // off would emit toggled and run this method a second time.
    SignalBlocker buttonBlocker;
    buttonBlocker.block(m_filterButton);
    m_filterButton->setChecked(false);
}

void SingleColumnFilteredWidget::onCompleterFinished()
{
    onToggled(false);
}

bool SingleColumnFilteredWidget::eventFilter(QObject *watched, QEvent *event)
{
    // While the type-ahead box has replaced the column box, the keys keep their usual meaning for
    // the button.
    if (watched == m_filterButton && event->type() == QEvent::KeyPress &&
        m_columnBox->isVisible()) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool alt = key->modifiers() & Qt::AltModifier;
        if ((key->key() == Qt::Key_Down && alt) || key->key() == Qt::Key_F4 ||
            key->key() == Qt::Key_F2) {
            m_columnBox->showPopup();
            return true;
        }
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && !alt) {
            const int step = key->key() == Qt::Key_Down ? 1 : -1;
            const int next = m_columnBox->currentIndex() + step;
            if (next >= 0 && next < m_columnBox->count())
                m_columnBox->setCurrentIndex(next);
            // Consumed at either end of the list too, so that an arrow with no column left to go
            // to does not reach the button's own key handling.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
