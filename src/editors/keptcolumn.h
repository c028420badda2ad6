#pragma once

#include "data/columnref.h"

#include <QStringList>

class Parameter;
class SingleColumnFilteredWidget;
class TableWidget;

// Rows of the option tables that name a column the editor cannot show: the source has not
// finished, or its dataset lacks the column. Such a row keeps the reference it was loaded
// with and writes it back until the user points the row at another column. Its column
// chooser lists the source's columns followed by one extra entry, "NAME (missing)", current
// while the row is untouched.

// The label of a column an option keeps that its source lacks: "NAME (missing)", "? (missing)"
// when no name is known. Every editor and pane lists such a column by this label.
QString missingColumnLabel(const QString &name);
// The label of a column only a kept document text names, by its number: "column N (unknown)".
QString unknownColumnLabel(int number);

// The text of the extra entry: the column's remembered name (or "?" when none is known)
// followed by " (missing)"; the remembered name alone while the option's source has not
// finished (it may well hold the column: only a run can tell it is gone). A stand-in of stored
// document text (ColumnOptionText::storedValue) is named by the source's column of its number, else
// by the name the copy of the option kept for it (ColumnOptionText::heldColumnNames), else by the
// column name the document wrote for it (Unique options), else "column N (unknown)".
QString missingColumnText(const Parameter *option, const ColumnRef &ref);

// A column an option holds that its source lacks now while the option's document text still
// names it (at the place it was last found at, or as a kept text read when the source had
// fewer columns): an editor lists it after the source's columns, by `text`
// (missingColumnText), and writes `ref` back while the user keeps it; leaving it out takes it
// out of the option and of its text (Parameter::setEditedValue).
struct KeptColumnRow {
    ColumnRef ref;
    QString text;
};

// The kept columns of an option whose source has finished, in the order of their numbers in
// the option's text, then those the text has no number for (their places are other columns'
// now: a save leaves them out, and says so first); none while the option holds document text, its
// source has not run or has no columns.
QList<KeptColumnRow> keptColumnRows(const Parameter *option);

// Puts a column chooser into the cell listing `names` with `examples` (one example fewer
// than names when the first name is a "no column" entry) and the extra entry for `kept`,
// which is current. The chooser's changes emit the table's contentChanged().
SingleColumnFilteredWidget *setKeptColumnChooser(TableWidget *table, int row, int column,
                                                 const QStringList &names,
                                                 const QStringList &examples, const ColumnRef &kept,
                                                 const QString &text);

// True when the chooser still shows the extra entry of a kept reference; `ref` then gets it.
bool keptColumnRef(const SingleColumnFilteredWidget *chooser, ColumnRef *ref);
