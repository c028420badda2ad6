#pragma once

#include "editors/parameterwidget.h"
#include "widgets/splitrowswidget.h"

// Editor of the Split Rows record. Every change is one write (one undo step); a start column
// the chooser cannot show (source unfinished, column gone) is kept until the user changes
// the chooser.
class SplitRowsParameterWidget : public SplitRowsWidget,
                                 public ParameterEditor<SplitRowsParameterWidget>
{
    Q_OBJECT

public:
    SplitRowsParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool interactionInProgress() const override { return isPopupOpen(); }
    QVariant value() const override;

public slots:
    void onChanged();
};
