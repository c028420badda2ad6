#pragma once

#include "data/columnref.h"
#include "data/indexes.h"
#include "transform/records/splitrowsspec.h"

#include "ui_splitrowswidget.h"

#include <QHash>
#include <QWidget>

// The form of a Split Rows record: split before matching column names, a number of times
// every N columns from a start column, or automatically at repeated names.
class SplitRowsWidget : public QWidget, public Ui_SplitRowsWidget
{
    Q_OBJECT

public:
    explicit SplitRowsWidget(QWidget *parent = nullptr);

    void setSpec(const SplitRowsSpec &spec, const QHash<ColumnRef, ColumnNumber> &columnNumbers);
    int mode() const;
    int times() const { return m_timesSpinBox->value(); }
    int every() const { return m_everySpinBox->value(); }
    ColumnRef startColumn() const;
    int matchOperator() const;
    QString matchValue() const { return m_matchValueEdit->text(); }
    ColumnRef columnRefForNumber(int number) const;
    bool isPopupOpen() const;
    // The record as the form shows it, except that the values the form could not show (a
    // start column the chooser lacks, counts outside 1 to 9999, an unknown operator) stay as
    // loaded until the user changes their control.
    SplitRowsSpec spec() const;

signals:
    void changed();

public slots:
    void onRadioSelectionChanged();
    void onTimesChanged();
    void onSpacingChanged();
    void onOperatorChanged();

protected:
    void refreshState();
    void updateEnabled();
    void setHighlights();

    QHash<ColumnRef, ColumnNumber> columnNumbers;

private:
    SplitRowsSpec m_loaded;
    bool m_startEdited = false;
    bool m_timesEdited = false;
    bool m_everyEdited = false;
    bool m_operatorEdited = false;
};
