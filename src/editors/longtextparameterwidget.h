#pragma once

#include "editors/parameterwidget.h"

#include <QPlainTextEdit>

// Editor of a long text option: every change of the text writes the option.
class LongTextParameterWidget : public QPlainTextEdit,
                                public ParameterEditor<LongTextParameterWidget>
{
    Q_OBJECT

public:
    LongTextParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    QVariant value() const override { return toPlainText(); }

public slots:
    void onChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
};
