#pragma once

#include "editors/parameterwidget.h"

#include <QLabel>

// Shows a read-only text option; it never writes the option.
class LabelParameterWidget : public QLabel, public ParameterWidget
{
    Q_OBJECT

public:
    LabelParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool interactionInProgress() const override { return false; }
    void updateTheme() override {}
    QVariant value() const override { return text(); }
    void connectSignals(QObject *context, const ParameterWidgetReceivers &receivers) override
    {
        connectParameterWidgetSignals(this, context, receivers);
    }

signals:
    void parameterValueChanged(bool startTimer);
    void processNow();
    void userInteraction();
};
