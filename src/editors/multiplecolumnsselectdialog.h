#pragma once

#include "data/indexes.h"
#include "ui_multiplecolumnsselectdialog.h"

#include <QDialog>
#include <QList>

class Dataset;
class MultipleColumnsWidget;

// "Select Columns": checks or unchecks the columns of a multiple column chooser that meet a
// criterion on their names or values. Every change of mode, criterion, match text or case
// box previews which columns would change; Apply toggles them in the chooser at once, and
// the chooser's owner writes its option once after the dialog closes when applied() is true.
// An invalid regular expression shows its error in the results and leaves Apply disabled.
class MultipleColumnsSelectDialog : public QDialog, public Ui::MultipleColumnsSelectDialog
{
    Q_OBJECT

public:
    // The criterion codes, the entries of m_selectComboBox in this order; 0 to 3 are the name
    // criteria, 4 to 14 the value criteria.
    enum SelectCriterion {
        NameContains = 0,
        NameDoesNotContain,
        NameMatchesRegex,
        NameDoesNotMatchRegex,
        AllValuesEqual,
        AnyValueEquals,
        NoValueEquals,
        AllValuesMatchRegex,
        AnyValueMatchesRegex,
        NoValueMatchesRegex,
        AllValuesEmpty,
        AnyValueEmpty,
        NoValueEmpty,
        AllValuesSame,
        AllValuesDifferent,
        CriterionCount
    };

    // checkMode true starts in "Check" mode, false in "Uncheck" mode.
    MultipleColumnsSelectDialog(MultipleColumnsWidget *chooser, const Dataset *dataset,
                                const QList<ColumnIndex> &checked, bool checkMode);
    // Stores the geometry under "multiple_columns_select_geometry".
    ~MultipleColumnsSelectDialog() override;

    bool applied() const { return m_applied; }
    // The columns matching the current criterion; empty (with the error text in
    // lastError()) for an invalid regular expression.
    QList<ColumnIndex> evaluate();
    QString lastError() const { return m_error; }

    // The columns of `dataset` meeting criterion `code` for `text`. An empty text gives
    // nothing for codes 0 to 9; an invalid expression gives nothing and sets `error`.
    static QList<ColumnIndex> evaluateCriterion(const Dataset &dataset, int code,
                                                const QString &text, bool caseSensitive,
                                                QString *error = nullptr);
    // The entry text and the match box tool tip of a criterion.
    static QString criterionText(int code);
    static QString criterionToolTip(int code);

public slots:
    void onSelectComboChanged();
    void onPreviewChanges();
    void onApply();

private:
    void applyCriterionLayout();
    QPushButton *applyButton() const;

    MultipleColumnsWidget *m_chooser = nullptr;
    const Dataset *m_dataset = nullptr;
    QList<ColumnIndex> m_checkedIndexes;
    QList<ColumnIndex> m_changeColumns;
    bool m_applied = false;
    QString m_error;
};
