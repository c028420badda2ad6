/*
 * Describes every option kind as one row of constant properties and function pointers, so that
 * Parameter can summarize, test, read and write its value without a switch over kinds.
 * parameterKind() picks the row by using the type as an index, which is why the rows must stand in
 * type order, and a compile-time check enforces that. The rows join three groups of functions: the
 * readers of stored defaults and the summary and unset handlers defined here, and the document
 * text handlers of ParameterTextHandlers. A null pointer means the kind lacks that ability, so
 * callers test it before the call. ColumnCodes and unknown types have rows outside the table.
 */
#include "transform/parameterkinds.h"

#include "data/dataset.h"
#include "data/environment.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transform/parametertexthandlers.h"
#include "transform/records/columnrename.h"
#include "transform/records/filterterms.h"
#include "transform/records/ifrules.h"
#include "transform/records/replaceterm.h"
#include "transform/records/sortcolumn.h"
#include "transform/records/splitrowsspec.h"
#include "transform/records/uniquecolumnoption.h"
#include "transform/records/verifyrule.h"

#include <QDate>

namespace
{

// Stands in for the summary of a column option whose document text is still pending: its columns
// are not in the value yet, so naming them from the value would mislead.
const QString needsUpdatingText()
{
    return QStringLiteral("Needs updating");
}

// A space or a tab would look like an empty value in a property row, so both are spelled out.
// Other characters, control characters included, pass through unchanged.
QString charSummary(QChar c)
{
    if (c == QLatin1Char(' '))
        return QStringLiteral("<Space>");
    if (c == QLatin1Char('\t'))
        return QStringLiteral("<Tab>");
    return QString(c);
}

// The mode may be any integer, since the text reader stores the field without a range check; one
// that matches no case gives an empty summary.
QString splitRowsSummary(const SplitRowsSpec &split)
{
    switch (split.mode) {
    case SplitRowsSpec::MatchingNames:
        return QStringLiteral("By matching column names");
    case SplitRowsSpec::Automatic:
        return QStringLiteral("Automatically by column names");
    case SplitRowsSpec::EveryNColumns:
        // With a single split the column width is left out of the text.
        if (split.times == 1)
            return QStringLiteral("1 time");
        // The placeholders are filled by number, not by their place in the text: times goes to %1
        // and every to %2. With times 4 and every 3 the result is "every 3 column(s), 4 times".
        return QStringLiteral("every %2 column(s), %1 times").arg(split.times).arg(split.every);
    default:
        return QString();
    }
}

// Never gives an invalid result: for text, QVariant takes an empty string, "0" and "false" in any
// letter case as false and everything else as true.
QVariant readBool(const Parameter & /*option*/, const QVariant &stored)
{
    return stored.toBool();
}

// Settings files hold plain text, and a hand-edited file may hold numbers beyond the
// option's limits.
QVariant readInt(const Parameter &option, const QVariant &stored)
{
    bool ok = false;
    // Parsed as 64 bits so that a number beyond int still reaches boundedInt: 3000000000 would
    // fail a 32-bit conversion and the default would be dropped as unusable. Text that is no
    // integer gives an invalid variant.
    const qint64 number = stored.toLongLong(&ok);
    return ok ? QVariant(option.boundedInt(number)) : QVariant();
}

// Same pattern as readInt: text that does not parse gives an invalid variant, and a parsed number
// goes through boundedReal before it is used.
QVariant readReal(const Parameter &option, const QVariant &stored)
{
    bool ok = false;
    const double number = stored.toDouble(&ok);
    return ok ? QVariant(option.boundedReal(number)) : QVariant();
}

// The default is stored as the choice's text, not its position, so it survives a reordering of the
// choices. The match is exact and case-sensitive; a text that is no longer among the choices gives
// an invalid variant.
QVariant readSelection(const Parameter &option, const QVariant &stored)
{
    const QString text = stored.toString();
    return option.choices().toStringList().contains(text) ? QVariant(text) : QVariant();
}

QVariant readText(const Parameter & /*option*/, const QVariant &stored)
{
    return stored.toString();
}

// Uses the same charFromText conversion as the document text reader, so a stored default and a
// document field with the same non-empty text give the same value.
QVariant readChar(const Parameter & /*option*/, const QVariant &stored)
{
    return Parameter::charFromText(stored.toString());
}

// A text that does not parse as a date is turned into an invalid variant here; otherwise a null
// date would pass for a usable default.
QVariant readDate(const Parameter & /*option*/, const QVariant &stored)
{
    const QDate date = stored.toDate();
    return date.isValid() ? QVariant(date) : QVariant();
}

} // namespace

// The summary and unset handlers of the kinds; a friend of Parameter for its source dataset
// and summary helpers.
struct ParameterKindHandlers {
    // The pending check comes first because the value does not yet reflect the document's column.
    // After that, a missing dataset, an empty reference and a column that cannot be found all end
    // in the same m_noneText.
    static QString singleColumnSummary(const Parameter &o)
    {
        if (o.hasPendingText())
            return needsUpdatingText();
        const Dataset *data = o.sourceDataset();
        if (data) {
            const ColumnRef ref = o.columnRef();
            // A null reference skips the lookup and keeps an invalid index, which the next test
            // turns into the fall-through to m_noneText.
            const ColumnIndex index = ref.isNull() ? ColumnIndex() : data->columnIndexForRef(ref);
            if (index.isValid() && index.value() < data->columnCount())
                return data->columnName(index);
        }
        return o.m_noneText;
    }
    // Shared by MultipleColumns, ReorderColumns and OptionalColumns, so a change here shows in all
    // three.
    static QString columnListSummary(const Parameter &o)
    {
        return o.hasPendingText() ? needsUpdatingText() : o.columnListSummary();
    }
    // Serves SortColumns and PivotColumns; Parameter::sortSummary tells the two apart by the
    // option's type.
    static QString sortSummary(const Parameter &o)
    {
        return o.hasPendingText() ? needsUpdatingText() : o.sortSummary();
    }
    static QString filterSummary(const Parameter &o)
    {
        return QStringLiteral("%1 term(s)").arg(o.filterTerms().terms.size());
    }
    static QString boolSummary(const Parameter &o)
    {
        return o.boolValue() ? QStringLiteral("Yes") : QStringLiteral("No");
    }
    static QString selectionSummary(const Parameter &o) { return o.selectionText(); }
    static QString textSummary(const Parameter &o) { return o.stringValue(); }
    static QString intSummary(const Parameter &o) { return intText(o.intValue(), true); }
    static QString charSummaryOf(const Parameter &o)
    {
        const QString text = o.charText();
        // Only a one-character text goes through the space and tab names; an empty or longer text
        // is shown as it is.
        return text.size() == 1 ? charSummary(text.at(0)) : text;
    }
    static QString ifSummary(const Parameter &o)
    {
        // The number covers the conditional clauses alone, as the else value is held apart from
        // them: three clauses give "3 if/elseif + else".
        return QStringLiteral("%1 if/elseif + else").arg(o.ifRules().clauses.size());
    }
    static QString renameSummary(const Parameter &o)
    {
        return QStringLiteral("%1 column(s) renamed").arg(o.columnRenames().size());
    }
    static QString splitRowsSummaryOf(const Parameter &o)
    {
        return splitRowsSummary(o.splitRowsSpec());
    }
    static QString uniqueSummary(const Parameter &o)
    {
        return QStringLiteral("%1 unique column(s)").arg(o.uniqueColumnOptions().size());
    }
    static QString replaceSummary(const Parameter &o)
    {
        return QStringLiteral("%1 term(s)").arg(o.replaceTerms().size());
    }
    static QString realSummary(const Parameter &o)
    {
        return doubleText(o.realValue(), true, -1, true);
    }
    static QString verifySummary(const Parameter &o) { return o.verifyRules().summaryText(); }
    static QString dateSummary(const Parameter &o) { return longDateText(o.dateValue()); }
    static QString localeSummary(const Parameter &o) { return localeDisplayName(o.localeValue()); }

    // Having no column is acceptable unless the option asks for a warning, so the flag decides
    // first. multipleColumnsUnset has no such flag: there an empty list counts as unset.
    static bool singleColumnUnset(const Parameter &o)
    {
        return o.m_warnWhenNoneSelected && !o.columnNumber().isValid();
    }
    static bool multipleColumnsUnset(const Parameter &o) { return o.columnNumbers().isEmpty(); }
    static bool sortUnset(const Parameter &o) { return o.sortColumns().isEmpty(); }
    static bool filterUnset(const Parameter &o) { return o.filterTerms().terms.isEmpty(); }
    static bool selectionUnset(const Parameter &o)
    {
        // With the flag on, the choice at index 0 plays the part of "nothing chosen"; with it off,
        // that choice is as good as the others.
        return o.m_warnWhenFirstChoice && o.selectionIndex() == 0;
    }
    static bool textUnset(const Parameter &o)
    {
        return o.m_warnWhenEmpty && o.stringValue().isEmpty();
    }
    static bool intUnset(const Parameter &o) { return o.m_warnWhenZero && o.intValue() == 0; }
    // A null character is what the text reader stores for an empty field, so such a field counts
    // as unset.
    static bool charUnset(const Parameter &o) { return o.charValue().isNull(); }
    static bool ifUnset(const Parameter &o) { return o.ifRules().clauses.isEmpty(); }
    // Trimmed first, so a script of nothing but spaces and line breaks counts as unset. textUnset
    // does not trim: there a single space is a value.
    static bool scriptUnset(const Parameter &o) { return o.stringValue().trimmed().isEmpty(); }
    // Each mode is judged by the one field it cannot do without: the match value for
    // MatchingNames, the start column for EveryNColumns. Automatic needs neither, so it is never
    // unset, and the same goes for an unrecognized mode.
    static bool splitRowsUnset(const Parameter &o)
    {
        const SplitRowsSpec split = o.splitRowsSpec();
        if (split.mode == SplitRowsSpec::MatchingNames)
            return split.matchValue.isEmpty();
        if (split.mode == SplitRowsSpec::EveryNColumns)
            return split.startColumn.isNull();
        return false;
    }
    static bool uniqueUnset(const Parameter &o)
    {
        // Operation 0 makes a column a key, so the option stays unset until at least one column
        // has it; columns with other operations alone do not suffice.
        return uniqueOperationCount(o.uniqueColumnOptions(), 0) == 0;
    }
    static bool replaceUnset(const Parameter &o) { return o.replaceTerms().isEmpty(); }
};

namespace
{

namespace T = ParameterType;
namespace L = LabelPlacement;
using H = ParameterKindHandlers;
using X = ParameterTextHandlers;

// One row per kind, in ParameterType order.
constexpr ParameterKind Kinds[T::Count] = {
    // type, name, columnRelated, multiField, columnList, labelPlacement, shown,
    // default reader, summary, unset test, text reader, text writer, text columns,
    // text upgrade
    {T::SingleColumn, "SingleColumn", true, false, false, L::BesideEditor, true, nullptr,
     H::singleColumnSummary, H::singleColumnUnset, X::readSingleColumn, X::writeSingleColumn,
     X::columnsOfSingleColumn, nullptr},
    {T::MultipleColumns, "MultipleColumns", true, true, true, L::NoLabel, true, nullptr,
     H::columnListSummary, H::multipleColumnsUnset, X::readColumnList, X::writeColumnList,
     X::columnsOfColumnList, nullptr},
    {T::SortColumns, "SortColumns", true, true, true, L::NoLabel, true, nullptr, H::sortSummary,
     H::sortUnset, X::readSortColumns, X::writeSortColumns, X::columnsOfColumnList, nullptr},
    {T::FilterColumns, "FilterColumns", true, true, false, L::NoLabel, true, nullptr,
     H::filterSummary, H::filterUnset, X::readFilterColumns, X::writeFilterColumns,
     X::columnsOfFilterColumns, X::upgradeFilterColumns},
    {T::ReorderColumns, "ReorderColumns", true, true, true, L::NoLabel, true, nullptr,
     H::columnListSummary, nullptr, X::readColumnList, X::writeColumnList, X::columnsOfColumnList,
     nullptr},
    {T::Bool, "Bool", false, false, false, L::CheckBoxText, true, readBool, H::boolSummary, nullptr,
     X::readBool, X::writeBool, nullptr, nullptr},
    {T::Selection, "Selection", false, false, false, L::BesideEditor, true, readSelection,
     H::selectionSummary, H::selectionUnset, X::readSelection, X::writeSelection, nullptr, nullptr},
    {T::Text, "Text", false, false, false, L::BesideEditor, true, readText, H::textSummary,
     H::textUnset, X::readText, X::writeText, nullptr, nullptr},
    {T::Int, "Int", false, false, false, L::BesideEditor, true, readInt, H::intSummary, H::intUnset,
     X::readInt, X::writeInt, nullptr, nullptr},
    {T::Char, "Char", false, false, false, L::BesideEditor, true, readChar, H::charSummaryOf,
     H::charUnset, X::readChar, X::writeChar, nullptr, nullptr},
    {T::If, "If", true, true, false, L::NoLabel, true, nullptr, H::ifSummary, H::ifUnset, X::readIf,
     X::writeIf, X::columnsOfIf, X::upgradeIf},
    {T::OptionalColumns, "OptionalColumns", true, true, true, L::NoLabel, true, nullptr,
     H::columnListSummary, nullptr, X::readColumnList, X::writeColumnList, X::columnsOfColumnList,
     nullptr},
    {T::Script, "Script", true, false, false, L::NoLabel, true, readText, H::textSummary,
     H::scriptUnset, X::readText, X::writeText, nullptr, nullptr},
    {T::RenameColumns, "RenameColumns", true, true, false, L::NoLabel, true, nullptr,
     H::renameSummary, nullptr, X::readRenameColumns, X::writeRenameColumns,
     X::columnsOfRenameColumns, nullptr},
    {T::SplitRows, "SplitRows", true, true, false, L::NoLabel, true, nullptr, H::splitRowsSummaryOf,
     H::splitRowsUnset, X::readSplitRows, X::writeSplitRows, X::columnsOfSplitRows, nullptr},
    {T::Unique, "Unique", true, true, false, L::NoLabel, true, nullptr, H::uniqueSummary,
     H::uniqueUnset, X::readUnique, X::writeUnique, X::columnsOfUnique, nullptr},
    {T::ReplaceTerms, "ReplaceTerms", false, true, false, L::NoLabel, true, nullptr,
     H::replaceSummary, H::replaceUnset, X::readReplaceTerms, X::writeReplaceTerms, nullptr,
     nullptr},
    {T::Real, "Real", false, false, false, L::BesideEditor, true, readReal, H::realSummary, nullptr,
     X::readReal, X::writeReal, nullptr, nullptr},
    {T::LongText, "LongText", false, false, false, L::BesideEditor, true, readText, H::textSummary,
     H::textUnset, X::readText, X::writeText, nullptr, nullptr},
    {T::VerifyRules, "VerifyRules", true, true, false, L::NoLabel, true, nullptr, H::verifySummary,
     nullptr, X::readVerifyRules, X::writeVerifyRules, X::columnsOfVerifyRules, nullptr},
    {T::Label, "Label", false, false, false, L::BesideEditor, false, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {T::Date, "Date", false, false, false, L::BesideEditor, true, readDate, H::dateSummary, nullptr,
     X::readDate, X::writeDate, nullptr, nullptr},
    {T::PivotColumns, "PivotColumns", true, true, true, L::BesideEditor, true, nullptr,
     H::sortSummary, H::sortUnset, X::readSortColumns, X::writeSortColumns, X::columnsOfColumnList,
     nullptr},
    {T::Locale, "Locale", false, false, false, L::BesideEditor, true, nullptr, H::localeSummary,
     nullptr, X::readLocale, X::writeLocale, nullptr, nullptr},
};

// Catches swapped rows and missing ones too: a row left out at the end is zero-filled, and its
// type 0 differs from its index.
constexpr bool rowsInTypeOrder()
{
    for (int i = 0; i < T::Count; ++i) {
        if (Kinds[i].type != i)
            return false;
    }
    return true;
}
// Stops the build when a row is out of place, since parameterKind() would otherwise hand one kind
// the handlers of another without any sign at run time.
static_assert(rowsInTypeOrder(), "one row per ParameterType, in type order");

// Kept apart because this type lies outside the range that indexes the table. It has a document
// text to read and write, but no summary and no unset test, and it is not shown in summaries.
const ParameterKind ColumnCodesKind = {T::ColumnCodes,
                                       "ColumnCodes",
                                       true,
                                       true,
                                       false,
                                       L::NoLabel,
                                       false,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       X::readColumnCodes,
                                       X::writeColumnCodes,
                                       X::columnsOfColumnCodes,
                                       nullptr};

// With every handler null, an option of an unknown type reads nothing from its text, has an empty
// summary and is never unset. The type -1 lets a caller recognize the row.
const ParameterKind UnknownKind = {-1,      "Unknown", false,   false,   false,   L::BesideEditor,
                                   true,    nullptr,   nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr};

} // namespace

// The reference points to a constant with static lifetime, so callers may keep it, and there is a
// row for whatever number is passed.
const ParameterKind &parameterKind(int type)
{
    // Must come before the range test, which would send this type to UnknownKind and lose its text
    // handlers.
    if (type == T::ColumnCodes)
        return ColumnCodesKind;
    // Guards the array access below: a negative type or one from T::Count upwards has no row
    // there.
    if (type < 0 || type >= T::Count)
        return UnknownKind;
    return Kinds[type];
}
