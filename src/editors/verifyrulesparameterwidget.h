#pragma once

#include "editors/parameterwidget.h"

#include <QWidget>

class QLabel;
class QToolButton;
class VerifyRulesWidget;

// Editor of the Verify rule set: expand all, collapse all and uncheck all above the rules
// tree, and the count of checked rules. Every change of the tree is one write (one undo
// step), Uncheck all included. Columns the tree cannot show (source unfinished, column gone)
// keep their stored types and rules through any edit. Columns the option's text still names
// that the source lacks follow the source's, by their remembered names (keptColumnRows):
// unchecking every rule of one takes it out of the option.
class VerifyRulesParameterWidget : public QWidget,
                                   public ParameterEditor<VerifyRulesParameterWidget>
{
    Q_OBJECT

public:
    VerifyRulesParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool interactionInProgress() const override;
    void updateTheme() override;
    QVariant value() const override;

    VerifyRulesWidget *tree() const { return m_tree; }
    QLabel *countLabel() const { return m_countLabel; }
    QToolButton *expandButton() const { return m_expandButton; }
    QToolButton *collapseButton() const { return m_collapseButton; }
    QToolButton *uncheckButton() const { return m_uncheckButton; }

public slots:
    void onChanged();
    void onExpandAll();
    void onCollapseAll();
    void onUncheckAll();
    void onUpdateLabel(int numChecked);

private:
    QLabel *m_countLabel = nullptr;
    QToolButton *m_expandButton = nullptr;
    QToolButton *m_collapseButton = nullptr;
    QToolButton *m_uncheckButton = nullptr;
    VerifyRulesWidget *m_tree = nullptr;
    // Columns the option keeps that the source lacks (keptColumnRows), shown after the
    // source's columns.
    QList<ColumnRef> m_keptColumns;
};
