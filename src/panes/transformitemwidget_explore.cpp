/*
 * Adds an explore button to the option form and carries the user's choices from the option editors
 * to a dialog and back. buildExploreRow creates one button, for comparing keys or for exploring
 * duplicates, and hideUnusableExploreRow hides it when an editor it depends on is not there. Both
 * explore slots follow the same path: check the inputs, read the current values from the editors,
 * run a modal dialog, and on OK write back through the editors what has changed. While a dialog
 * runs, events are still handled, so the panel, the dialog and the item are checked again before
 * anything is written.
 */
#include "panes/transformitemwidget.h"

// The explore row of the transform panel: the key explorer of two-input key transforms and
// the duplicates explorer of deduplicating ones, whose choices go back into the editors.

#include "app/globals.h"
#include "data/dataset.h"
#include "editors/boolparameterwidget.h"
#include "editors/intparameterwidget.h"
#include "editors/multiplecolumnsparameterwidget.h"
#include "editors/selectionparameterwidget.h"
#include "editors/singlecolumnfilteredparameterwidget.h"
#include "graph/transformnode.h"
#include "transform/transform.h"
#include "views/exploreduplicatesdialog.h"
#include "views/explorekeysdialog.h"
#include "widgets/balloontip.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace
{
constexpr int ExploreTipDelayMs = 1000;
constexpr int ExploreTipMs = 20000;
} // namespace

void TransformItemWidget::buildExploreRow()
{
    Transform *transform = transformItem() ? transformItem()->transform() : nullptr;
    // For other transforms no row is added and both button pointers stay null, which the methods
    // below test for.
    if (!transform || (!transform->isKeyBased() && !transform->isDedupe()))
        return;
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *button = new QPushButton(row);
    layout->addStretch();
    layout->addWidget(button);
    layout->addStretch();
    // A transform that is both key based and deduplicating gets the key explorer, so at most one
    // of the two buttons exists.
    if (transform->isKeyBased()) {
        m_exploreKeysButton = button;
        button->setText(tr("Explore Keys..."));
        button->setToolTip(tr("Click to compare keys between the 2 upstream datasets."));
        connect(button, &QPushButton::clicked, this, &TransformItemWidget::onExploreKeys);
        // Passing the panel as the receiver drops the pending call if the panel is destroyed
        // before the delay is over.
        QTimer::singleShot(ExploreTipDelayMs, this, &TransformItemWidget::onShowExploreKeysTip);
    } else {
        m_exploreDuplicatesButton = button;
        button->setText(tr("Explore Duplicates..."));
        button->setToolTip(tr("Click to explorer duplicates in the dataset.\nMay be slow for "
                              "large datasets, especially for fuzzy match."));
        connect(button, &QPushButton::clicked, this, &TransformItemWidget::onExploreDuplicates);
        QTimer::singleShot(ExploreTipDelayMs, this, &TransformItemWidget::onShowDuplicatesKeyTip);
    }
    addOptionRow(QString(), row);
}

// Needs the option editors to be in place, as it looks them up by option name. An option shown as
// a read-only summary fails the cast just like a missing one, so a single such option hides the
// button. The editors tested here are the ones that the explore slots require before they open a
// dialog.
void TransformItemWidget::hideUnusableExploreRow()
{
    Transform *transform = transformItem() ? transformItem()->transform() : nullptr;
    if (!transform)
        return;
    if (m_exploreKeysButton) {
        const bool usable =
            qobject_cast<SingleColumnFilteredParameterWidget *>(
                findEditor(transform->keyColumn1Name())) &&
            qobject_cast<SingleColumnFilteredParameterWidget *>(
                findEditor(transform->keyColumn2Name())) &&
            qobject_cast<BoolParameterWidget *>(findEditor(transform->caseSensitiveName()));
        m_exploreKeysButton->setVisible(usable);
    }
    if (m_exploreDuplicatesButton) {
        const bool usable =
            qobject_cast<MultipleColumnsParameterWidget *>(
                findEditor(transform->dedupeColumnsName())) &&
            qobject_cast<SelectionParameterWidget *>(findEditor(transform->matchTypeName())) &&
            qobject_cast<IntParameterWidget *>(findEditor(transform->fuzzinessName())) &&
            qobject_cast<BoolParameterWidget *>(findEditor(transform->caseSensitiveName())) &&
            qobject_cast<BoolParameterWidget *>(findEditor(transform->ignoreSpacesName())) &&
            qobject_cast<BoolParameterWidget *>(findEditor(transform->ignorePunctuationName()));
        m_exploreDuplicatesButton->setVisible(usable);
    }
}

void TransformItemWidget::onShowExploreKeysTip()
{
    // Tested when the timer fires, not when it is started, because the button may have been
    // disabled in between.
    if (m_exploreKeysButton && m_exploreKeysButton->isEnabled())
        showTipOnce(m_exploreKeysButton, nullptr, QStringLiteral("tip_explore_keys"),
                    tr("Explore Keys"), tr("Click to explore keys in the two datasets."), QString(),
                    ExploreTipMs);
}

void TransformItemWidget::onShowDuplicatesKeyTip()
{
    if (m_exploreDuplicatesButton && m_exploreDuplicatesButton->isEnabled())
        showTipOnce(m_exploreDuplicatesButton, nullptr, QStringLiteral("tip_explore_duplicates"),
                    tr("Explore Duplicates"), tr("Click to explore duplicate rows in the dataset."),
                    QString(), ExploreTipMs);
}

void TransformItemWidget::onExploreKeys()
{
    Transform *transform = transformItem() ? transformItem()->transform() : nullptr;
    if (!transform)
        return;
    const QList<Node *> upstream = transformItem()->upstreamNodes(true);
    if (upstream.size() != 2) {
        warningMessageBox(this, tr("2 inputs are required to explore keys."));
        return;
    }
    auto *key1 = qobject_cast<SingleColumnFilteredParameterWidget *>(
        findEditor(transform->keyColumn1Name()));
    auto *key2 = qobject_cast<SingleColumnFilteredParameterWidget *>(
        findEditor(transform->keyColumn2Name()));
    auto *caseBox = qobject_cast<BoolParameterWidget *>(findEditor(transform->caseSensitiveName()));
    if (!key1 || !key2 || !caseBox)
        return;
    // The starting values are kept to tell after the dialog which of the three options the user
    // changed.
    const int top = key1->currentIndex();
    const int bottom = key2->currentIndex();
    const bool caseSensitive = caseBox->isChecked();
    // The panel (and the dialog, its child) may go while the dialog is open.
    QPointer<TransformItemWidget> self(this);
    // exec() runs a nested event loop in which the panel can be deleted, and its child dialog with
    // it. The guarded pointers turn null in that case, whereas a dialog on the stack would be
    // destroyed twice.
    QPointer<ExploreKeysDialog> dialogGuard =
        new ExploreKeysDialog(this, upstream.at(0), top, upstream.at(1), bottom, caseSensitive);
    const int result = dialogGuard->exec();
    // The item may have gone meanwhile as well: its editors then write nowhere.
    if (!self || !dialogGuard || !transformItem())
        return;
    // From here on the dialog is deleted on every way out, also when it was cancelled, instead of
    // staying a child of the panel until the panel goes.
    std::unique_ptr<ExploreKeysDialog> owned(dialogGuard.data());
    ExploreKeysDialog &dialog = *owned;
    if (result != QDialog::Accepted)
        return;
    // Only changed values are set, so untouched options are left alone. Opened with keys 0 and 2
    // and accepted with 0 and 3, just the second key editor is set.
    if (dialog.topKeyIndex() != top)
        key1->setCurrentIndex(dialog.topKeyIndex());
    if (dialog.bottomKeyIndex() != bottom)
        key2->setCurrentIndex(dialog.bottomKeyIndex());
    if (dialog.caseSensitive() != caseSensitive)
        caseBox->setChecked(dialog.caseSensitive());
}

void TransformItemWidget::onExploreDuplicates()
{
    Transform *transform = transformItem() ? transformItem()->transform() : nullptr;
    if (!transform)
        return;
    const QList<Node *> upstream = transformItem()->upstreamNodes(true);
    if (upstream.size() != 1) {
        warningMessageBox(this, tr("An input is required to explore duplicates."));
        return;
    }
    // The dialog takes the dataset by reference, so a missing one has to be ruled out here;
    // datasets without columns or rows are turned away with their own messages.
    const Dataset *input = upstream.first()->dataset();
    if (!input || input->columnCount() == 0) {
        warningMessageBox(this, tr("Input dataset is empty."));
        return;
    }
    if (input->rowCount() == 0) {
        warningMessageBox(this, tr("Input dataset has no rows."));
        return;
    }
    auto *columnsEditor =
        qobject_cast<MultipleColumnsParameterWidget *>(findEditor(transform->dedupeColumnsName()));
    auto *matchEditor =
        qobject_cast<SelectionParameterWidget *>(findEditor(transform->matchTypeName()));
    auto *fuzzinessEditor =
        qobject_cast<IntParameterWidget *>(findEditor(transform->fuzzinessName()));
    auto *caseEditor =
        qobject_cast<BoolParameterWidget *>(findEditor(transform->caseSensitiveName()));
    auto *spacesEditor =
        qobject_cast<BoolParameterWidget *>(findEditor(transform->ignoreSpacesName()));
    auto *punctuationEditor =
        qobject_cast<BoolParameterWidget *>(findEditor(transform->ignorePunctuationName()));
    if (!columnsEditor || !matchEditor || !fuzzinessEditor || !caseEditor || !spacesEditor ||
        !punctuationEditor)
        return;

    // The values handed to the dialog are kept as a set, so that the choices coming back can be
    // compared with them.
    DedupeChoices passed;
    for (ColumnIndex column : columnsEditor->checkedColumns())
        passed.columns << ColumnNumber(column);
    passed.matchType = matchEditor->currentIndex();
    // Match type 0 is passed as closeness 100, whatever the fuzziness editor shows: with 80 in the
    // editor, type 0 gives 100 and type 1 gives 80. The qualified call reads the spin box's
    // integer even if the editor class declares a value() of its own.
    passed.closeness = passed.matchType != 0 ? fuzzinessEditor->QSpinBox::value() : 100;
    passed.caseSensitive = caseEditor->isChecked();
    passed.ignoreSpaces = spacesEditor->isChecked();
    passed.ignorePunctuation = punctuationEditor->isChecked();

    QPointer<TransformItemWidget> self(this);
    // The match type itself is not passed on; the dialog learns of it only through the closeness.
    QPointer<ExploreDuplicatesDialog> dialogGuard = new ExploreDuplicatesDialog(
        this, *input, passed.columns, passed.closeness, passed.caseSensitive, passed.ignoreSpaces,
        passed.ignorePunctuation);
    const int result = dialogGuard->exec();
    // The item may have gone meanwhile as well: its editors then write nowhere.
    if (!self || !dialogGuard || !transformItem())
        return;
    std::unique_ptr<ExploreDuplicatesDialog> owned(dialogGuard.data());
    if (result != QDialog::Accepted)
        return;
    const DedupeChoices chosen = owned->choices();
    // The fuzziness editor's own value is given as well, because passed.closeness may be the 100
    // substituted for match type 0 and not what the editor holds.
    const DedupeWriteBack write =
        dedupeWriteBack(passed, fuzzinessEditor->QSpinBox::value(), chosen);
    if (write.columns) {
        // The dialog works with column numbers and the editor with column indexes, so the
        // conversion made before the dialog is undone here.
        QList<ColumnIndex> columns;
        for (ColumnNumber number : chosen.columns)
            columns << number.index();
        columnsEditor->setCheckedColumns(columns);
    }
    if (write.matchType)
        matchEditor->setCurrentIndex(chosen.matchType);
    if (write.closeness)
        fuzzinessEditor->setValue(chosen.closeness);
    if (write.caseSensitive)
        caseEditor->setChecked(chosen.caseSensitive);
    if (write.ignoreSpaces)
        spacesEditor->setChecked(chosen.ignoreSpaces);
    if (write.ignorePunctuation)
        punctuationEditor->setChecked(chosen.ignorePunctuation);
}
