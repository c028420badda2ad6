#pragma once

#include "panes/itemwidget.h"

#include <QList>

class ParameterWidget;
class TransformNode;

// Panel of a transform item: one editor per option of its transform (the editor of the
// option's kind, or the option's summary text, read-only, for kinds whose editor is not
// built), the status row with the run button, and the tabs. Option changes are one undo
// step each; with Auto run on they are processed after the pane's processing delay.
class TransformItemWidget : public ItemWidget
{
    Q_OBJECT

public:
    TransformItemWidget(QWidget *pane, TransformNode *item);
    ~TransformItemWidget() override;

    void updateTheme() override;
    void updateRunButtonTips() override;
    void optionsChanged(bool startTimer) override;
    void updateDataButtons() override;

    // The editor of the option named `key`; null when none.
    QWidget *findEditor(const QString &key) const;
    // Enables each editor by the transform's option states; sets the option tool tips.
    void updateOptionStates();
    QList<QWidget *> editors() const { return m_editors; }

public slots:
    void onProcessChanges() override;
    void onProcessSelected() override;
    void onParameterChange(ParameterWidget *sender, bool startTimer);
    void onProcessNow();
    void onParameterInteraction();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildOptionForm();

    TransformNode *m_transformItem = nullptr;
    QList<QWidget *> m_editors;
};
