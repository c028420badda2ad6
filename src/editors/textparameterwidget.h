#pragma once

#include "editors/parameterwidget.h"
#include "widgets/lineeditwithinsertcontrolchars.h"

// Editor of a text option: every user edit (each keystroke) writes the option.
class TextParameterWidget : public LineEditWithInsertControlChars, public ParameterWidget
{
    Q_OBJECT

public:
    TextParameterWidget(QWidget *parent, Parameter *parameter);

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

public slots:
    void onChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
};
