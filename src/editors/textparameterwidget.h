#pragma once

#include "editors/parameterwidget.h"
#include "widgets/lineeditwithinsertcontrolchars.h"

// Editor of a text option: every user edit (each keystroke) writes the option.
class TextParameterWidget : public LineEditWithInsertControlChars,
                            public ParameterEditor<TextParameterWidget>
{
    Q_OBJECT

public:
    TextParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    QVariant value() const override { return text(); }

public slots:
    void onChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
};
