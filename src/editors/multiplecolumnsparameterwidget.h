#pragma once

#include "editors/parameterwidget.h"
#include "widgets/multiplecolumnswidget.h"

// Editor of an option holding a list of columns (several columns, and optional columns):
// the source item's columns with check marks from the option's value, and the wand that
// opens "Select Columns". Each click, Space, select all, unselect all or wand session with
// an Apply is one write (one undo step); loading and filtering write nothing. Columns the
// option keeps that the source no longer has follow the source's, checked, by their
// remembered names (keptColumnRows): unchecking one takes it out of the option.
// While the source is unfinished the list is empty and every button disabled; while the
// option still holds document text it lists the stored columns, checked, by the source's
// names or as "column N (unknown)", and the whole chooser is disabled.
class MultipleColumnsParameterWidget : public MultipleColumnsWidget,
                                       public ParameterEditor<MultipleColumnsParameterWidget>
{
    Q_OBJECT

public:
    MultipleColumnsParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    void updateTheme() override { MultipleColumnsWidget::updateTheme(); }
    // References of the checked columns, in row order (the stored stand-ins while the option
    // holds document text).
    QVariant value() const override;

    // 2 x checked < count: the wand opens in "Check" mode, else in "Uncheck" mode.
    static bool wandStartsInCheckMode(int checked, int count) { return 2 * checked < count; }

public slots:
    // Writes the option, updates the count label, emits checkedChanged() and
    // parameterValueChanged(true).
    void onChanged() override;
    void onWand();

private:
    // The stand-in references of the rows while the option holds document text.
    QList<ColumnRef> m_storedRows;
    // The list holds m_storedRows (document text, or the value while the source has not run
    // again) rather than the source's columns.
    bool m_showsStoredRows = false;
    // Columns the option keeps that the source lacks (keptColumnRows), listed after the
    // source's m_sourceColumns columns.
    QList<ColumnRef> m_keptRows;
    int m_sourceColumns = 0;
};
