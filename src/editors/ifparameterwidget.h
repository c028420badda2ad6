#pragma once

#include "data/columnref.h"
#include "data/indexes.h"
#include "editors/buttonrow.h"
#include "editors/parameterwidget.h"
#include "transform/records/ifrules.h"
#include "widgets/tablewidget.h"

#include <QHash>
#include <QWidget>

class QToolButton;
class ColumnCondition;

// Row kinds of the If table, kept as the type of each row's first-column item (offset by
// QTableWidgetItem::UserType).
enum IfRowKind : int { IfFirstConditionRow = 0, IfAndRow = 1, IfThenRow = 2, IfElseRow = 3 };

// The If rules as a table: per clause one row per condition (IF / ELSE IF, then AND rows) and
// a THEN row; the ELSE row last. A condition whose column the source cannot show (source
// unfinished, column gone) shows "<Missing column>" and keeps its column until the user
// changes that row's chooser; an operator code the list lacks is kept the same way.
class IfTableWidget : public TableWidget
{
    Q_OBJECT

public:
    explicit IfTableWidget(QWidget *parent = nullptr);

    // Fills the table; a condition on a column that referenceMap lacks shows the text
    // missingTexts holds for it, else missingColumnText().
    void setRules(const QStringList &names, const QStringList &examples, const IfRules &rules,
                  const QHash<ColumnRef, ColumnNumber> &referenceMap,
                  const QHash<ColumnRef, QString> &missingTexts = {});
    IfRules rules() const;
    bool canAddAnd() const;
    bool canDelete() const override;
    bool canMoveUp() const override;
    bool canMoveDown() const override;
    // The kind of a row; -1 for a row without label item.
    int rowKind(int row) const;

    static QString missingColumnText();

public slots:
    void onAddIf();
    void onAddAnd();
    void onUp();
    void onDown();
    void onDel() override;
    void onOperatorChanged();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void insertClause(const IfClause &clause, bool focus);
    void insertConditionRow(int row, const ColumnCondition &condition, int kind,
                            const QString &valueToolTip);
    void insertValueRow(int row, const QString &value, int kind);
    void updateLogicLabels();
    void moveClauseUp(int firstRow);
    void focusRow(int row);
    int elseRow() const;
    int kindCount(int kind) const;
    void selectWholeRows(const QList<int> &rows);

    QStringList m_columnNames;
    QStringList m_columnExamples;
    QStringList m_operatorTexts;
    QHash<ColumnRef, ColumnNumber> m_referenceMap;
    QHash<ColumnRef, QString> m_missingTexts;
};

// Editor of the If rules: ELSE IF, AND, up, down and remove over the table. Each action is
// one write (one undo step).
class IfParameterWidget : public QWidget, public ParameterEditor<IfParameterWidget>
{
    Q_OBJECT

public:
    IfParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool interactionInProgress() const override;
    void updateTheme() override;
    QVariant value() const override;

    IfTableWidget *table() const { return m_table; }
    QToolButton *elseIfButton() const { return m_commands.add; }
    QToolButton *andButton() const { return m_andButton; }
    QToolButton *upButton() const { return m_commands.up; }
    QToolButton *downButton() const { return m_commands.down; }
    QToolButton *removeButton() const { return m_commands.remove; }

public slots:
    void onChanged();
    void onSelectionChanged();

private:
    IfTableWidget *m_table = nullptr;
    TableCommandButtons m_commands;
    QToolButton *m_andButton = nullptr;
};
