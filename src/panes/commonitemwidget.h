#pragma once

#include "panes/itemwidget.h"

// Panel of an input or output item while these have no panel of their own: the header,
// description, status row with the run button, the item's properties (read-only) and the
// tabs; for inputs and outputs the Data tab shows the dataset read or written with the data
// tools.
class CommonItemWidget : public ItemWidget
{
    Q_OBJECT

public:
    CommonItemWidget(QWidget *pane, Node *item);

    void refresh() override;
    void updateRunButtonTips() override;
    void optionsChanged(bool startTimer) override;
    void updateDataButtons() override;

public slots:
    void onProcessChanges() override;
    void onProcessSelected() override;

private:
    void updateProperties();
    void buildDataTab();

    QLabel *m_propertiesLabel = nullptr;
};
