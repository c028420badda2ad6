/*
 * Carries the traffic between an option and its editor: values to show come out through
 * shownValue() and shownOption(), and user changes go in through updateParameter(). Signals pass
 * through one notifier object and stop while the widget's own signals are blocked. A remembered
 * snapshot of the source tells the panel when a reload is due.
 */
#include "editors/parameterwidget.h"

#include "graph/undohooks.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"

#include <QWidget>

QString ParameterWidget::parameterKey() const
{
    return m_parameter ? m_parameter->name() : QString();
}

QString ParameterWidget::toolTip() const
{
    return m_parameter ? m_parameter->toolTip() : QString();
}

// The connections end when `context` is destroyed, but `written` stays until the next call
// replaces it. Only `written` is tested before use, so the other three must hold a function.
void ParameterWidget::connectSignals(QObject *context, const ParameterWidgetReceivers &receivers)
{
    QObject::connect(&m_signals, &ParameterSignals::parameterValueChanged, context,
                     receivers.valueChanged);
    QObject::connect(&m_signals, &ParameterSignals::processNow, context, receivers.processNow);
    QObject::connect(&m_signals, &ParameterSignals::userInteraction, context,
                     receivers.userInteraction);
    m_written = receivers.written;
}

void ParameterWidget::parameterValueChanged(bool startTimer)
{
    if (!widget()->signalsBlocked())
        emit m_signals.parameterValueChanged(startTimer);
}

void ParameterWidget::processNow()
{
    if (!widget()->signalsBlocked())
        emit m_signals.processNow();
}

void ParameterWidget::userInteraction()
{
    if (!widget()->signalsBlocked())
        emit m_signals.userInteraction();
}

QString ParameterWidget::changeDescription(const QString &label)
{
    return label.isEmpty() ? QString() : QStringLiteral("'%1' change").arg(label);
}

void ParameterWidget::updateParameter()
{
    // A write now would be overwritten when the document text resolves; the editor could not
    // show the stored columns either.
    if (!mayWrite())
        return;
    // Opened after the mayWrite() test, so a refused write starts no step, and alive to the end of
    // the function, so what `written` does falls inside it.
    UndoStep step(changeDescription(m_parameter->label()));
    // The user's value replaces the document text the option was still holding.
    if (m_parameter->hasPendingText())
        m_parameter->columnText().clearPendingText();
    m_parameter->setEditedValue(value());
    if (m_written)
        m_written(m_parameter);
}

bool ParameterWidget::holdsDocumentText() const
{
    return m_parameter && m_parameter->hasPendingText();
}

QVariant ParameterWidget::shownValue() const
{
    if (!m_parameter)
        return QVariant();
    return m_parameter->hasPendingText() ? m_parameter->columnText().storedValue(*m_parameter)
                                         : m_parameter->columnText().keptValue(*m_parameter);
}

// Works on a copy, so showing the stored text leaves the real option untouched. Without an option
// the caller gets an empty text option.
Parameter ParameterWidget::shownOption() const
{
    if (!m_parameter)
        return Parameter(ParameterType::Text, QString(), QString(), "");
    Parameter shown(*m_parameter);
    shown.columnText().showStoredValue(shown);
    return shown;
}

bool ParameterWidget::sourceReady() const
{
    return m_parameter && m_parameter->sourceNode() && m_parameter->sourceNode()->isFinished();
}

// A text option with pending text may be written; a column option with pending text may not.
bool ParameterWidget::mayWrite() const
{
    return m_parameter && !(m_parameter->hasPendingText() && m_parameter->isColumnRelated());
}

ParameterWidget::SourceState ParameterWidget::currentSourceState() const
{
    SourceState state;
    state.ready = sourceReady();
    state.pending = holdsDocumentText();
    // Columns are read only from a finished source, so two unready states compare equal on an
    // empty list.
    if (state.ready)
        state.columns = m_parameter->sourceNode()->columnNames();
    return state;
}

void ParameterWidget::rememberSourceState()
{
    m_loadedSourceState = currentSourceState();
    m_sourceStateRemembered = true;
}

bool ParameterWidget::sourceChangedSinceLoad() const
{
    return m_sourceStateRemembered && !(currentSourceState() == m_loadedSourceState);
}
