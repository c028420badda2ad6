#pragma once

#include "editors/parameterwidget.h"
#include "widgets/scriptwidget.h"

// Editor of a script option. Each change of the script is written at once (one undo step)
// without starting the processing delay; "Evaluate" (orange-red while the script has not run
// since its last edit) processes the item at once. Hiding the editor writes nothing: the
// script is already stored. It asks for processing only while its panel can still take the
// request (the panel disconnects a panel it removes, when its item goes or the document is
// replaced) and never while the program shuts down.
class ScriptParameterWidget : public ScriptWidget, public ParameterEditor<ScriptParameterWidget>
{
    Q_OBJECT

public:
    ScriptParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool interactionInProgress() const override;
    void updateTheme() override;
    QVariant value() const override;

    void setScriptChanged(bool changed);
    bool isScriptChanged() const { return m_scriptChanged; }
    void setEvalButtonVisible(bool visible);

    // The variables offered for the columns, "$(name)" or, for a repeated name, "$(n)" or
    // "$(<ambiguous column name>)" when a column is named n.
    static QStringList columnVariables(const QStringList &names);

public slots:
    void onColumnValueChanged();
    void onEval();
    void onScriptChange();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    bool m_scriptChanged = false;
};
