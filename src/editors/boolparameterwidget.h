#pragma once

#include "editors/parameterwidget.h"

#include <QCheckBox>

// Editor of a yes/no option: a check box whose text the panel sets to the option's label.
// With the option's warn-when-checked flag, its text turns red while it is checked.
class BoolParameterWidget : public QCheckBox, public ParameterEditor<BoolParameterWidget>
{
    Q_OBJECT

public:
    BoolParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    QVariant value() const override { return isChecked(); }

public slots:
    void onChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
};
