/*
 * Maps an option's type to the editor that edits it. Each factory creates one editor class, and
 * the Kinds table pairs a factory with its ParameterType, with a compile-time check that each row
 * stands at the index equal to its type. createOptionEditor finds the row through editorKind and
 * calls its factory. A new kind therefore needs a row at the right place, with a factory for it.
 */
#include "editors/editorkinds.h"

#include "editors/boolparameterwidget.h"
#include "editors/charparameterwidget.h"
#include "editors/dateparameterwidget.h"
#include "editors/filtercolumnsparameterwidget.h"
#include "editors/ifparameterwidget.h"
#include "editors/intparameterwidget.h"
#include "editors/labelparameterwidget.h"
#include "editors/localeparameterwidget.h"
#include "editors/longtextparameterwidget.h"
#include "editors/multiplecolumnsparameterwidget.h"
#include "editors/realparameterwidget.h"
#include "editors/renamecolumnsparameterwidget.h"
#include "editors/reordercolumnsparameterwidget.h"
#include "editors/replacetermsparameterwidget.h"
#include "editors/scriptparameterwidget.h"
#include "editors/selectionparameterwidget.h"
#include "editors/singlecolumnfilteredparameterwidget.h"
#include "editors/sortcolumnsparameterwidget.h"
#include "editors/splitrowsparameterwidget.h"
#include "editors/textparameterwidget.h"
#include "editors/uniqueparameterwidget.h"
#include "editors/verifyrulesparameterwidget.h"
#include "transform/parameter.h"

#include <QWidget>

namespace
{

// The factories share one signature so that their addresses fit EditorKind::create. The option is
// handed on by address, so the editor works on the caller's option and not on a copy.
ParameterWidget *createSingleColumnEditor(Parameter &option, QWidget *parent)
{
    return new SingleColumnFilteredParameterWidget(parent, &option);
}

// Several columns and optional columns share one editor.
ParameterWidget *createMultipleColumnsEditor(Parameter &option, QWidget *parent)
{
    // The rows of MultipleColumns and OptionalColumns both lead here with the same arguments, so
    // the editor can tell the two kinds apart only by asking the option.
    return new MultipleColumnsParameterWidget(parent, &option);
}

ParameterWidget *createReorderColumnsEditor(Parameter &option, QWidget *parent)
{
    return new ReorderColumnsParameterWidget(parent, &option);
}

// Sort levels and pivot groupings share one editor.
ParameterWidget *createSortColumnsEditor(Parameter &option, QWidget *parent)
{
    // As with the column choosers, SortColumns and PivotColumns differ only in the option passed
    // in.
    return new SortColumnsParameterWidget(parent, &option);
}

ParameterWidget *createFilterColumnsEditor(Parameter &option, QWidget *parent)
{
    return new FilterColumnsParameterWidget(parent, &option);
}

ParameterWidget *createRenameColumnsEditor(Parameter &option, QWidget *parent)
{
    return new RenameColumnsParameterWidget(parent, &option);
}

ParameterWidget *createReplaceTermsEditor(Parameter &option, QWidget *parent)
{
    return new ReplaceTermsParameterWidget(parent, &option);
}

// BoolParameterWidget is a QCheckBox as well as a ParameterWidget. The pointer returned is the
// editor side; a caller that needs the widget gets it through editorWidget.
ParameterWidget *createBoolEditor(Parameter &option, QWidget *parent)
{
    return new BoolParameterWidget(parent, &option);
}

ParameterWidget *createSelectionEditor(Parameter &option, QWidget *parent)
{
    return new SelectionParameterWidget(parent, &option);
}

ParameterWidget *createTextEditor(Parameter &option, QWidget *parent)
{
    return new TextParameterWidget(parent, &option);
}

ParameterWidget *createIntEditor(Parameter &option, QWidget *parent)
{
    return new IntParameterWidget(parent, &option);
}

ParameterWidget *createCharEditor(Parameter &option, QWidget *parent)
{
    return new CharParameterWidget(parent, &option);
}

ParameterWidget *createRealEditor(Parameter &option, QWidget *parent)
{
    return new RealParameterWidget(parent, &option);
}

ParameterWidget *createLongTextEditor(Parameter &option, QWidget *parent)
{
    return new LongTextParameterWidget(parent, &option);
}

ParameterWidget *createLabelEditor(Parameter &option, QWidget *parent)
{
    return new LabelParameterWidget(parent, &option);
}

ParameterWidget *createDateEditor(Parameter &option, QWidget *parent)
{
    return new DateParameterWidget(parent, &option);
}

ParameterWidget *createLocaleEditor(Parameter &option, QWidget *parent)
{
    return new LocaleParameterWidget(parent, &option);
}

ParameterWidget *createIfEditor(Parameter &option, QWidget *parent)
{
    return new IfParameterWidget(parent, &option);
}

ParameterWidget *createScriptEditor(Parameter &option, QWidget *parent)
{
    return new ScriptParameterWidget(parent, &option);
}

ParameterWidget *createSplitRowsEditor(Parameter &option, QWidget *parent)
{
    return new SplitRowsParameterWidget(parent, &option);
}

ParameterWidget *createUniqueEditor(Parameter &option, QWidget *parent)
{
    return new UniqueParameterWidget(parent, &option);
}

ParameterWidget *createVerifyRulesEditor(Parameter &option, QWidget *parent)
{
    return new VerifyRulesParameterWidget(parent, &option);
}

namespace T = ParameterType;

// One row per kind, in ParameterType order.
constexpr EditorKind Kinds[T::Count] = {
    {T::SingleColumn, createSingleColumnEditor},
    {T::MultipleColumns, createMultipleColumnsEditor},
    {T::SortColumns, createSortColumnsEditor},
    {T::FilterColumns, createFilterColumnsEditor},
    {T::ReorderColumns, createReorderColumnsEditor},
    {T::Bool, createBoolEditor},
    {T::Selection, createSelectionEditor},
    {T::Text, createTextEditor},
    {T::Int, createIntEditor},
    {T::Char, createCharEditor},
    {T::If, createIfEditor},
    {T::OptionalColumns, createMultipleColumnsEditor},
    {T::Script, createScriptEditor},
    {T::RenameColumns, createRenameColumnsEditor},
    {T::SplitRows, createSplitRowsEditor},
    {T::Unique, createUniqueEditor},
    {T::ReplaceTerms, createReplaceTermsEditor},
    {T::Real, createRealEditor},
    {T::LongText, createLongTextEditor},
    {T::VerifyRules, createVerifyRulesEditor},
    {T::Label, createLabelEditor},
    {T::Date, createDateEditor},
    {T::PivotColumns, createSortColumnsEditor},
    {T::Locale, createLocaleEditor},
};

// Compares each row's type with its index. Two swapped rows fail at the first of them, and a
// forgotten last row fails too: it would be zero-filled, and its type 0 does not match its index.
constexpr bool rowsInTypeOrder()
{
    for (int i = 0; i < T::Count; ++i) {
        if (Kinds[i].type != i)
            return false;
    }
    return true;
}
// editorKind picks a row by index and does not look at the row's own type, so this check is what
// ties the two together. It stops the build instead of letting an option open with another kind's
// editor.
static_assert(rowsInTypeOrder(), "one editor row per ParameterType, in type order");

// The type -1 lies outside the range that editorKind accepts, so this row cannot be confused with
// one of the table.
const EditorKind NoEditor = {-1, nullptr};

} // namespace

const EditorKind &editorKind(int type)
{
    // The count itself is already out of range: with 24 rows the last valid type is 23. Both rows
    // returned here have static lifetime, so a caller may hold on to the reference.
    if (type < 0 || type >= T::Count)
        return NoEditor;
    return Kinds[type];
}

ParameterWidget *createOptionEditor(Parameter &option, QWidget *parent)
{
    const EditorKind &kind = editorKind(option.type());
    // Every row of the table has a factory at present, so null comes back only for a type outside
    // the table.
    return kind.create ? kind.create(option, parent) : nullptr;
}

QWidget *editorWidget(ParameterWidget *editor)
{
    // Null is passed through, so the result of createOptionEditor can be handed in without a
    // check.
    return editor ? editor->widget() : nullptr;
}
