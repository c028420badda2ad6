#pragma once

#include "editors/parameterwidget.h"

#include <QPlainTextEdit>

// Editor of a long text option: every change of the text writes the option.
class LongTextParameterWidget : public QPlainTextEdit, public ParameterWidget
{
    Q_OBJECT

public:
    LongTextParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool interactionInProgress() const override { return false; }
    void updateTheme() override {}
    QVariant value() const override { return toPlainText(); }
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
