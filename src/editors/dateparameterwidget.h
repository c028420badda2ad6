#pragma once

#include "editors/parameterwidget.h"

#include <QDateEdit>

// Editor of a date option; an invalid stored date shows as 2000-01-01.
class DateParameterWidget : public QDateEdit, public ParameterEditor<DateParameterWidget>
{
    Q_OBJECT

public:
    DateParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    QVariant value() const override { return date(); }

public slots:
    void onChanged();

protected:
    // The focus the program gives back (after a run) keeps the section the user was in (the
    // year stepped with the arrow keys stays the year); a Tab or a click chooses as usual.
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int m_leftSection = -1;
};
