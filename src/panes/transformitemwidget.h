#pragma once

#include "panes/itemwidget.h"

#include <QList>

class ColorButton;
class Parameter;
class ParameterWidget;
class QCheckBox;
class QLabel;
class QPushButton;
class TransformNode;

// Panel of a transform item: one editor per option of its transform (the editor of the
// option's kind, or the option's summary text, read-only, for kinds whose editor is not
// built), the status row with the run button, and the tabs. Option changes are one undo
// step each (text typed into one field is one step until the user leaves the field); with
// Auto run on they are processed after the pane's processing delay.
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
    // Reloads the column editors whose source item changed (finished, or other columns) since
    // they were loaded, so their controls follow the source; not while the user is at work.
    void nodeParameterChanged(Node *item) override;
    void reloadEditorsWithChangedSource();

    // The editor of the option named `key`; null when none.
    QWidget *findEditor(const QString &key) const;
    QWidget *optionEditorHolding(QWidget *widget) const override;
    // Enables each editor by the transform's option states; sets the option tool tips.
    void updateOptionStates();
    // Shows the "Evaluate" button of every script editor exactly while Auto run is on.
    void updateScriptEvaluateButtons();
    QList<QWidget *> editors() const { return m_editors; }
    // The export's last step for a chosen path: remembers the folder and extension, writes
    // the whole dataset and reports a failure in a message box. False when nothing was written.
    bool exportToPath(const QString &path);

    QToolButton *exportButton() const { return m_exportButton; }
    QToolButton *editTempButton() const { return m_editTempButton; }
    QCheckBox *compareCheck() const { return m_compareCheck; }
    QPushButton *exploreKeysButton() const { return m_exploreKeysButton; }
    QPushButton *exploreDuplicatesButton() const { return m_exploreDuplicatesButton; }
    QLabel *changeMessageLabel() const { return m_changeMessageLabel; }
    ColorButton *changesColorButton() const { return m_changesColorButton; }

public slots:
    void onProcessChanges() override;
    void onProcessSelected() override;
    void onParameterChange(bool startTimer);
    void onProcessNow();
    void onParameterInteraction();
    void onClickedExport();
    void onCompareToggled();
    void onPrevChange();
    void onNextChange();
    void onChangeMessage(const QString &message);
    void onChangeColorChanged(const QColor &color);
    void onVerifyFailErrorColorChanged(const QColor &color);
    void onVerifyFailWarningColorChanged(const QColor &color);
    void onVerifyFailInfoColorChanged(const QColor &color);
    // The explore row (transformitemwidget_explore.cpp): the key and duplicate explorers,
    // whose choices are written back into the option editors on OK.
    void onExploreKeys();
    void onExploreDuplicates();
    void onShowExploreKeysTip();
    void onShowDuplicatesKeyTip();

protected:
    void showEvent(QShowEvent *event) override;
    bool optionEditorInteractionInProgress() const override;

private:
    // The item; null once it has been deleted.
    TransformNode *transformItem() const;
    void buildOptionForm();
    // The one-time warning that a Javascript transform's script reads "." as the decimal point.
    void warnJavascriptDecimalOnce(const QString &transformName);
    // Stores the value of an option that remembers its default as the default of its
    // transform's later items; called inside the option's undo step.
    void rememberOptionDefault(const Parameter *option);
    void buildExploreRow();
    // Hides an explore button whose option editors are not all there: it could do nothing.
    void hideUnusableExploreRow();
    void buildDataTab();
    void addCompareRow();
    void addVerifyRow();

    // The editing widgets, in option order: the option editors and the read-only summaries.
    QList<QWidget *> m_editors;
    // The option editors among them, in the same order; their widgets belong to the panel.
    QList<ParameterWidget *> m_optionEditors;
    QToolButton *m_exportButton = nullptr;
    QToolButton *m_editTempButton = nullptr;
    QCheckBox *m_compareCheck = nullptr;
    QToolButton *m_nextChangeButton = nullptr;
    QToolButton *m_prevChangeButton = nullptr;
    QLabel *m_changeMessageLabel = nullptr;
    QLabel *m_changesColorLabel = nullptr;
    ColorButton *m_changesColorButton = nullptr;
    ColorButton *m_verifyErrorColorButton = nullptr;
    ColorButton *m_verifyWarningColorButton = nullptr;
    ColorButton *m_verifyInfoColorButton = nullptr;
    QPushButton *m_exploreKeysButton = nullptr;
    QPushButton *m_exploreDuplicatesButton = nullptr;
};
