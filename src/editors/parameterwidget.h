#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class Parameter;
class QObject;

// Where an option editor reports to: the panel's handlers of the editor's three signals.
struct ParameterWidgetReceivers {
    std::function<void(bool)> valueChanged;
    std::function<void()> processNow;
    std::function<void()> userInteraction;
};

// Second base of every option editor (the first is the editing widget). Holds the edited
// option (not owned; may be null, then nothing is loaded or written) and fixes the contract
// between editor and panel. Every editor class has the signals parameterValueChanged(bool
// startTimer), processNow() and userInteraction(); connectSignals() hands them to a panel.
class ParameterWidget
{
public:
    explicit ParameterWidget(Parameter *parameter) : m_parameter(parameter) {}
    virtual ~ParameterWidget() = default;

    // Loads the controls from the option with their signals blocked: loading never counts
    // as a user change.
    virtual void updateFromParameter() = 0;
    // True while the user is in the middle of something processing must not interrupt.
    virtual bool interactionInProgress() const = 0;
    // Reloads themed icons.
    virtual void updateTheme() = 0;
    // The value shown, in the form the option stores for its type.
    virtual QVariant value() const = 0;
    // Connects the editor's three signals to the receivers, in the context of `context`.
    virtual void connectSignals(QObject *context, const ParameterWidgetReceivers &receivers) = 0;

    Parameter *parameter() const { return m_parameter; }
    // The option's name; the panel finds editors by it.
    QString parameterKey() const;
    QString toolTip() const;
    // Writes value() into the option inside one undo step "'%1' change" (the option's label;
    // an empty label gives an empty step name).
    void updateParameter();

    // The undo step name of a change of the option labelled `label`.
    static QString changeDescription(const QString &label);

protected:
    Parameter *m_parameter;
};

// The usual connectSignals() body of an editor class.
template <class Editor>
void connectParameterWidgetSignals(Editor *editor, QObject *context,
                                   const ParameterWidgetReceivers &receivers)
{
    QObject::connect(editor, &Editor::parameterValueChanged, context, receivers.valueChanged);
    QObject::connect(editor, &Editor::processNow, context, receivers.processNow);
    QObject::connect(editor, &Editor::userInteraction, context, receivers.userInteraction);
}
