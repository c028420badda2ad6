#pragma once

#include "data/columnref.h"

#include "editors/parameterwidget.h"
#include "widgets/singlecolumnfilteredwidget.h"

// Editor of a one-column option: the column chooser filled with the source item's columns
// behind the option's none entry, so that the current index is the chosen column number.
// A stored column the source lacks shows the none entry and stays stored until the user
// chooses. While the source is unfinished the chooser holds only the none entry and is
// disabled (choosing it would drop the stored column unseen); while the option still holds
// document text it is disabled as well, and a stored column the source cannot name yet is
// shown as an entry of its own ("column N (unknown)").
class SingleColumnFilteredParameterWidget
    : public SingleColumnFilteredWidget,
      public ParameterEditor<SingleColumnFilteredParameterWidget>
{
    Q_OBJECT

public:
    SingleColumnFilteredParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    // The filter button is checked (type-ahead in use) or the column list is open.
    bool interactionInProgress() const override;
    void updateTheme() override { updateIcons(); }
    // The reference of the chosen column; the none entry gives the null reference, the entry
    // of a stored column not known yet its stand-in (ColumnOptionText::storedColumnRef).
    QVariant value() const override;

public slots:
    void onChanged();

private:
    // Index of the entry of a stored column the source cannot name yet (a document's text,
    // or the value chosen before while the source has not run again); -1 when none.
    int m_storedEntry = -1;
    // The column that entry stands for.
    ColumnRef m_storedRef;
};
