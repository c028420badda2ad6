/*
 * Shows the options of one transform as a form of editors and keeps the form, the item and the
 * processing in step. An edit comes in through the receivers connected in buildOptionForm(),
 * resets the item's status, may restart the auto-run timer and refreshes the panel. After a run,
 * editors whose source has changed are reloaded. Two lists carry the form: m_editors holds the
 * widget of each row, m_optionEditors only those that edit a parameter. Event pulses and runs can
 * delete the panel, so the methods check a QPointer before going on.
 */
#include "panes/transformitemwidget.h"

#include "app/application.h"
#include "app/busycursor.h"
#include "app/globals.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "editors/editorkinds.h"
#include "editors/parameterwidget.h"
#include "editors/scriptparameterwidget.h"
#include "graph/graphscene.h"
#include "graph/transformnode.h"
#include "transform/parameter.h"
#include "transform/transform.h"
#include "views/datatableview.h"
#include "widgets/balloontip.h"
#include "widgets/helpbutton.h"
#include "widgets/updateblocker.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TransformItemWidget::TransformItemWidget(QWidget *pane, TransformNode *item)
    : ItemWidget(pane, item)
{
    addTabs();
    buildDataTab();
    updateRunButtonTips();
    buildOptionForm();
    updateTheme();
    updateEnabled();
}

TransformItemWidget::~TransformItemWidget()
{
    // Nothing the base destructor sets off reaches the item through this panel.
    m_item = nullptr;
    m_editors.clear();
    m_optionEditors.clear();
}

TransformNode *TransformItemWidget::transformItem() const
{
    return itemAs<TransformNode>();
}

// Builds one row per parameter of a valid type, in the transform's order. A parameter without an
// editor widget gets a read-only label that goes into m_editors alone, so loops over
// m_optionEditors can rely on widget() being there.
void TransformItemWidget::buildOptionForm()
{
    Transform *transform = transformItem() ? transformItem()->transform() : nullptr;
    if (!transform)
        return;
    BusyCursor busy;
    UpdateBlocker blocker(this);
    buildExploreRow();
    const QList<Parameter *> options = transform->parameters();
    for (Parameter *option : options) {
        if (option->type() < 0 || option->type() >= ParameterType::Count)
            continue;
        ParameterWidget *optionEditor = createOptionEditor(*option, this);
        QWidget *editor = editorWidget(optionEditor);
        if (option->type() == ParameterType::Script)
            warnJavascriptDecimalOnce(transform->name());
        if (!editor) {
            // Kinds whose editor is not built show their value's summary, read-only.
            auto *summary = new QLabel(option->summaryText(), this);
            summary->setToolTip(option->toolTip());
            summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
            const bool beside = option->labelPlacement() != LabelPlacement::NoLabel;
            const QString label =
                beside && !option->label().isEmpty() ? tr("%1:").arg(option->label()) : QString();
            addOptionRow(label, summary);
            m_editors.append(summary);
            continue;
        }
        switch (option->labelPlacement()) {
        case LabelPlacement::BesideEditor:
            addOptionRow(option->label().isEmpty() ? QString() : tr("%1:").arg(option->label()),
                         editor);
            break;
        case LabelPlacement::CheckBoxText:
            // A check box carries the option's text itself, so its row gets a blank label instead
            // of the text a second time.
            if (auto *box = qobject_cast<QCheckBox *>(editor))
                box->setText(option->label());
            addOptionRow(QStringLiteral(" "), editor);
            break;
        default:
            addOptionRow(QString(), editor);
            break;
        }
        ParameterWidgetReceivers receivers;
        receivers.valueChanged = [this](bool startTimer) { onParameterChange(startTimer); };
        receivers.processNow = [this] { onProcessNow(); };
        receivers.userInteraction = [this] { onParameterInteraction(); };
        receivers.written = [this](Parameter *written) { rememberOptionDefault(written); };
        optionEditor->connectSignals(this, receivers);
        // Sets the starting point for sourceChangedSinceLoad(). It is taken after the editor was
        // built, so the first run reloads only what changed since then.
        optionEditor->rememberSourceState();
        m_editors.append(editor);
        m_optionEditors.append(optionEditor);
    }
    hideUnusableExploreRow();
    updateScriptEvaluateButtons();
    // The enabled states have to be current before the rows are laid out, since a transform may
    // want its disabled options hidden.
    updateOptionStates();
    layoutOptionRows(transform->hidesDisabledParameters());
}

void TransformItemWidget::warnJavascriptDecimalOnce(const QString &transformName)
{
    // Scripts read numbers with "." whatever the locale: say so once per settings store.
    Settings *store = settings();
    // The order of the tests matters: testAndSet() comes last, so the store is marked only when
    // the warning is really about to be shown. A user with a "." locale who later switches to ","
    // still gets it once.
    if (transformName != QLatin1String("Javascript") || QLocale().decimalPoint() == '.' || !store ||
        store->testAndSet(QStringLiteral("warn_javascript_decimal")))
        return;
    // buildOptionForm() holds a BusyCursor while this runs. The arrow is put on top of it for the
    // message box and taken off again afterwards.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    warningMessageBox(this, tr("Note that the Javascript language expects '.' (Dot) as a decimal "
                               "separator, regardless of your locale."));
    QGuiApplication::restoreOverrideCursor();
}

// Looks only through the real option editors, so a parameter shown as a read-only summary gives
// null, as does an unknown key.
QWidget *TransformItemWidget::findEditor(const QString &key) const
{
    for (ParameterWidget *optionEditor : m_optionEditors) {
        if (optionEditor->parameterKey() == key)
            return optionEditor->widget();
    }
    return nullptr;
}

// Finds the option editor that a widget, such as a cell editor deep inside a table, belongs to.
// isAncestorOf() stays within one window, so a widget in a separate popup window is not matched.
QWidget *TransformItemWidget::optionEditorHolding(QWidget *widget) const
{
    if (!widget)
        return nullptr;
    for (ParameterWidget *optionEditor : m_optionEditors) {
        QWidget *editor = optionEditor->widget();
        if (editor && (editor == widget || editor->isAncestorOf(widget)))
            return editor;
    }
    return nullptr;
}

void TransformItemWidget::updateOptionStates()
{
    Transform *transform = transformItem() ? transformItem()->transform() : nullptr;
    if (!transform)
        return;
    const QList<QPair<QString, bool>> states = transform->shownParameterStates();
    for (ParameterWidget *optionEditor : qAsConst(m_optionEditors)) {
        // Options that the transform does not mention stay enabled. With states {("a", false)},
        // the editor for "a" is disabled and one for "b" is enabled.
        bool enabled = true;
        for (const auto &state : states) {
            if (state.first == optionEditor->parameterKey()) {
                enabled = state.second;
                break;
            }
        }
        QWidget *editor = optionEditor->widget();
        editor->setEnabled(enabled);
        editor->setToolTip(optionEditor->toolTip());
    }
}

void TransformItemWidget::nodeParameterChanged(Node *)
{
    reloadEditorsWithChangedSource();
}

void TransformItemWidget::reloadEditorsWithChangedSource()
{
    // Nothing is reloaded while the user is in the middle of an edit, since updateFromParameter()
    // would replace what is being entered.
    if (!m_item || isInteractionInProgress())
        return;
    // A reloaded editor may rebuild the widget that has the keyboard focus: it comes back to
    // where the user left it (the same cell of a table made anew), wherever in the panel the
    // rebuild put it meanwhile, so that the keys typed next land there.
    const FocusPlace focus = focusPlace(QApplication::focusWidget());
    bool reloaded = false;
    for (ParameterWidget *optionEditor : qAsConst(m_optionEditors)) {
        if (optionEditor->sourceChangedSinceLoad()) {
            optionEditor->updateFromParameter();
            // The new state is noted right after the reload; otherwise the editor would count as
            // changed and be rebuilt after each further run.
            optionEditor->rememberSourceState();
            reloaded = true;
        }
    }
    // Which options apply may follow from the values just resolved (Pivot's "Total by" needs
    // keys on both sides), and reloaded editors may want another size (a table that now holds
    // its columns): the rows are enabled and laid out again as for a freshly selected item.
    if (!reloaded)
        return;
    updateOptionStates();
    Transform *transform = transformItem() ? transformItem()->transform() : nullptr;
    layoutOptionRows(transform && transform->hidesDisabledParameters());
    if (focus.editor)
        restoreFocus(focus, true);
}

void TransformItemWidget::updateTheme()
{
    ItemWidget::updateTheme();
    for (ParameterWidget *optionEditor : qAsConst(m_optionEditors))
        optionEditor->updateTheme();
}

bool TransformItemWidget::optionEditorInteractionInProgress() const
{
    for (const ParameterWidget *optionEditor : m_optionEditors) {
        if (optionEditor->interactionInProgress())
            return true;
    }
    return false;
}

void TransformItemWidget::updateRunButtonTips()
{
    if (!m_runButton)
        return;
    const bool autoRun = isAutoRunOn();
    m_runButton->setToolTip(autoRun ? tr("Transform data.") : tr("Transform this data."));
    // The run button is there only for manual running. The script editors' evaluate buttons do the
    // reverse and appear with auto run on, so both are updated together.
    m_runButton->setVisible(!autoRun);
    updateScriptEvaluateButtons();
}

void TransformItemWidget::updateScriptEvaluateButtons()
{
    const bool autoRun = isAutoRunOn();
    for (QWidget *editor : qAsConst(m_editors)) {
        if (auto *script = qobject_cast<ScriptParameterWidget *>(editor))
            script->setEvalButtonVisible(autoRun);
    }
}

void TransformItemWidget::updateDataButtons()
{
    updateDataTools({m_exportButton, m_editTempButton});
}

void TransformItemWidget::onParameterChange(bool startTimer)
{
    optionsChanged(startTimer);
}

void TransformItemWidget::rememberOptionDefault(const Parameter *option)
{
    // Inside the write's undo step: Undo and Redo take the remembered default along.
    Transform *transform = transformItem() ? transformItem()->transform() : nullptr;
    if (transform && option && option->rememberDefault())
        rememberSetting(transformDefaultsKey(transform->name(), option->name()), option->value());
}

void TransformItemWidget::onProcessNow()
{
    // Not while a run is going on: the run takes the item's changes when it gets there.
    GraphScene *scene = m_item ? m_item->graphScene() : nullptr;
    if (isAutoRunOn() && (!scene || !scene->isBusy()))
        emit flushTimer();
}

void TransformItemWidget::onParameterInteraction()
{
    // Restarts only a timer that is already running: interacting with an editor puts off a pending
    // run but does not cause one.
    if (isAutoRunOn())
        emit restartTimerIfActive();
}

// Expects the new value to be in the parameter already. The option states are updated before the
// refresh, and the listeners are told last. With `startTimer` false the change is still shown and
// marked for saving, but no run is scheduled.
void TransformItemWidget::optionsChanged(bool startTimer)
{
    if (!m_item)
        return;
    m_item->setStatus(0, true);
    if (startTimer && isAutoRunOn())
        emit restartTimer();
    // Pending events may run a click that deletes this panel (the pane deletes panels later,
    // not at once) or the item; look again before going on.
    QPointer<TransformItemWidget> self(this);
    if (Application *app = application())
        app->pulse();
    else
        QCoreApplication::processEvents();
    if (!self || !m_item)
        return;
    updateOptionStates();
    refresh();
    // The data table's refresh may let pending events through as well.
    if (!self || !m_item)
        return;
    emit nodeStatusChanged();
    // A slot connected to the signal may delete the panel or its item, so the check is repeated
    // between the two signals.
    if (!self || !m_item)
        return;
    emit changeNeedsSave();
    Transform *transform = self && transformItem() ? transformItem()->transform() : nullptr;
    // Only a transform that hides its disabled options needs a new layout, because only then can
    // an edit make rows appear or disappear.
    if (transform && transform->hidesDisabledParameters())
        layoutOptionRows(true);
}

void TransformItemWidget::onProcessChanges()
{
    if (isAutoRunOn()) {
        // While an editor is in use the run is put off by another timer interval, so a
        // half-entered value is not processed.
        if (isInteractionInProgress()) {
            emit restartTimer();
            return;
        }
        emit stopTimer();
    }
    for (QWidget *editor : qAsConst(m_editors)) {
        // The marks are cleared before the run, as it takes the scripts as they stand now; a
        // script edited during the run can then be marked again.
        if (auto *script = qobject_cast<ScriptParameterWidget *>(editor))
            script->setScriptChanged(false);
    }
    QPointer<TransformItemWidget> self(this);
    if (!runScene() || !self)
        return;
    refresh();
    if (!self)
        return;
    // Reloading follows the run because the run may have resolved new values for the parameters,
    // and it comes after refresh(), which may have let the panel be deleted.
    reloadEditorsWithChangedSource();
    if (self && m_dataView)
        showTipOnce(m_dataView, nullptr, QStringLiteral("tip_data_transform"),
                    tr("Transform results"),
                    tr("Transforms are carried out automatically with 'Run>Auto Run' "
                       "selected.\nThe results are shown here."));
}

// A run on request: the pending timer is stopped so that it does not repeat the work, and the
// reset status is shown before onProcessChanges() starts.
void TransformItemWidget::onProcessSelected()
{
    if (!m_item)
        return;
    if (isAutoRunOn())
        emit stopTimer();
    m_item->setStatus(0, true);
    refresh();
    emit nodeStatusChanged();
    onProcessChanges();
}

void TransformItemWidget::showEvent(QShowEvent *event)
{
    ItemWidget::showEvent(event);
    QWidget *first = nullptr;
    // The tip points at the first row the user can actually use, so disabled and hidden editors
    // are passed over.
    for (QWidget *editor : qAsConst(m_editors)) {
        if (editor->isEnabled() && editor->isVisible()) {
            first = editor;
            break;
        }
    }
    if (!first || !m_helpButton)
        return;
    // One tip per showing: the help button's tip gets its turn only when the first call reports
    // that it showed nothing.
    if (!showTipOnce(first, nullptr, QStringLiteral("tip_edit_transform"), tr("Transform options"),
                     tr("Change the transform options.")))
        showTipOnce(m_helpButton, nullptr, QStringLiteral("tip_help_transform"),
                    tr("Transform help"), tr("Click for help documentation on this transform."));
}
