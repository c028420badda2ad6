#include "transform/parameterkinds.h"

#include "transform/parameter.h"

#include <QDate>

namespace {

QVariant readBool(const Parameter& /*option*/, const QVariant& stored)
{
    return stored.toBool();
}

// Settings files hold plain text, and a hand-edited file may hold numbers beyond the
// option's limits.
QVariant readInt(const Parameter& option, const QVariant& stored)
{
    bool ok = false;
    const qint64 number = stored.toLongLong(&ok);
    return ok ? QVariant(option.boundedInt(number)) : QVariant();
}

QVariant readReal(const Parameter& option, const QVariant& stored)
{
    bool ok = false;
    const double number = stored.toDouble(&ok);
    return ok ? QVariant(option.boundedReal(number)) : QVariant();
}

QVariant readSelection(const Parameter& option, const QVariant& stored)
{
    const QString text = stored.toString();
    return option.choices().toStringList().contains(text) ? QVariant(text) : QVariant();
}

QVariant readText(const Parameter& /*option*/, const QVariant& stored)
{
    return stored.toString();
}

QVariant readChar(const Parameter& /*option*/, const QVariant& stored)
{
    const QString text = stored.toString();
    return text.isEmpty() ? QVariant(QChar()) : QVariant(text.at(0));
}

QVariant readDate(const Parameter& /*option*/, const QVariant& stored)
{
    const QDate date = stored.toDate();
    return date.isValid() ? QVariant(date) : QVariant();
}

namespace T = ParameterType;
namespace L = LabelPlacement;

// One row per kind, in ParameterType order.
constexpr ParameterKind Kinds[T::Count] = {
    // type, name, columnRelated, multiField, labelPlacement, shown, default reader, editor
    {T::SingleColumn, "SingleColumn", true, false, L::BesideEditor, true, nullptr, nullptr},
    {T::MultipleColumns, "MultipleColumns", true, true, L::NoLabel, true, nullptr, nullptr},
    {T::SortColumns, "SortColumns", true, true, L::NoLabel, true, nullptr, nullptr},
    {T::FilterColumns, "FilterColumns", true, true, L::NoLabel, true, nullptr, nullptr},
    {T::ReorderColumns, "ReorderColumns", true, true, L::NoLabel, true, nullptr, nullptr},
    {T::Bool, "Bool", false, false, L::CheckBoxText, true, readBool, nullptr},
    {T::Selection, "Selection", false, false, L::BesideEditor, true, readSelection, nullptr},
    {T::Text, "Text", false, false, L::BesideEditor, true, readText, nullptr},
    {T::Int, "Int", false, false, L::BesideEditor, true, readInt, nullptr},
    {T::Char, "Char", false, false, L::BesideEditor, true, readChar, nullptr},
    {T::If, "If", true, true, L::NoLabel, true, nullptr, nullptr},
    {T::OptionalColumns, "OptionalColumns", true, true, L::NoLabel, true, nullptr, nullptr},
    {T::Script, "Script", true, false, L::NoLabel, true, readText, nullptr},
    {T::RenameColumns, "RenameColumns", true, true, L::NoLabel, true, nullptr, nullptr},
    {T::SplitRows, "SplitRows", true, true, L::NoLabel, true, nullptr, nullptr},
    {T::Unique, "Unique", true, true, L::NoLabel, true, nullptr, nullptr},
    {T::ReplaceTerms, "ReplaceTerms", false, true, L::NoLabel, true, nullptr, nullptr},
    {T::Real, "Real", false, false, L::BesideEditor, true, readReal, nullptr},
    {T::LongText, "LongText", false, false, L::BesideEditor, true, readText, nullptr},
    {T::VerifyRules, "VerifyRules", true, true, L::NoLabel, true, nullptr, nullptr},
    {T::Label, "Label", false, false, L::BesideEditor, false, nullptr, nullptr},
    {T::Date, "Date", false, false, L::BesideEditor, true, readDate, nullptr},
    {T::PivotColumns, "PivotColumns", true, true, L::BesideEditor, true, nullptr, nullptr},
    {T::Locale, "Locale", false, false, L::BesideEditor, true, nullptr, nullptr},
};

constexpr bool rowsInTypeOrder()
{
    for (int i = 0; i < T::Count; ++i) {
        if (Kinds[i].type != i)
            return false;
    }
    return true;
}
static_assert(rowsInTypeOrder(), "one row per ParameterType, in type order");

const ParameterKind UnknownKind = {-1, "Unknown", false, false, L::BesideEditor, true,
                                   nullptr, nullptr};

} // namespace

const ParameterKind& parameterKind(int type)
{
    if (type < 0 || type >= T::Count)
        return UnknownKind;
    return Kinds[type];
}
