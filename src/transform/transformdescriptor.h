#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>

// Yes/no traits of a transform class; the Transform virtuals of the same names answer them.
namespace TransformTrait
{
enum Trait : int {
    None = 0,
    Advanced = 1 << 0,                // isAdvanced()
    CanCompareChanges = 1 << 1,       // canCompareChanges()
    KeepsDrilldown = 1 << 2,          // keepsDrilldown()
    KeepsVerifyMarks = 1 << 3,        // keepsVerifyMarks()
    UsesDateFormats = 1 << 4,         // usesDateFormats() (when it does not depend on options)
    HidesDisabledParameters = 1 << 5, // hidesDisabledParameters()
    KeyBased = 1 << 6,                // isKeyBased()
    Dedupe = 1 << 7,                  // isDedupe()
    Hidden = 1 << 8                   // isHidden()
};
Q_DECLARE_FLAGS(Traits, Trait)
} // namespace TransformTrait
Q_DECLARE_OPERATORS_FOR_FLAGS(TransformTrait::Traits)

// Everything fixed about one transform class: identity, category, traits, input counts and
// help texts. Each transform builds one in its constructor and hands it to the Transform
// base, which answers the metadata virtuals from it. Built with the chained setters:
//
//     TransformDescriptor(57, QStringLiteral("Sort"), QStringLiteral("Sort"), CategoryRow)
//         .traits(TransformTrait::UsesDateFormats)
//         .description(QStringLiteral("Sort rows by ..."))
//         .keywords({"sorts", "sorting"})
struct TransformDescriptor {
    // Inputs of a transform that takes any number (the largest maxInputs()).
    static const int UnlimitedInputs = 2147483647;

    TransformDescriptor() = default;
    // typeId: the class number; name: the document and settings key (never translated);
    // displayName: the name users read; category: a TransformCategory.
    TransformDescriptor(int typeId, const QString &name, const QString &displayName, int category)
        : m_typeId(typeId), m_name(name), m_displayName(displayName), m_category(category)
    {
    }

    TransformDescriptor &traits(TransformTrait::Traits value)
    {
        m_traits = value;
        return *this;
    }
    // Fewest and most upstream items; 1 and 1 unless set.
    TransformDescriptor &inputs(int minimum, int maximum)
    {
        m_minInputs = minimum;
        m_maxInputs = maximum;
        return *this;
    }
    TransformDescriptor &description(const QString &text)
    {
        m_description = text;
        return *this;
    }
    // Search words added to those of the display name and the category (lower case).
    TransformDescriptor &keywords(const QStringList &words)
    {
        m_keywords = words;
        return *this;
    }
    // Further help (HTML) shown under the description.
    TransformDescriptor &extraHelpText(const QString &html)
    {
        m_extraHelpText = html;
        return *this;
    }
    // Options whose empty value (see Parameter::isUnset) is a choice of its own rather than
    // a missing one: an empty separator joins directly, an empty name leaves a column
    // unnamed. Options whose meaning depends on other options answer through
    // Transform::emptyValueHasMeaning instead.
    TransformDescriptor &mayBeEmpty(const QStringList &optionNames)
    {
        m_mayBeEmpty = optionNames;
        return *this;
    }
    // What a chosen column gone from the input does, per column option; the column check
    // (optioncheck.h) is the one place that applies it, in the window, by -cli and in batch.
    // Options whose gone columns are left out: those of a list whose values the transform
    // changes, moves, copies or describes, and single columns whose own values or new
    // columns are all that changes. The item runs on what remains, with a warning naming the
    // gone columns.
    TransformDescriptor &leavesOutGoneColumns(const QStringList &optionNames)
    {
        m_leavesOutGoneColumns = optionNames;
        return *this;
    }
    // Options whose columns decide which rows are kept, merged, grouped or get values (filter
    // terms, conditions, key columns, bounds): a gone column fails the item naming it, since
    // a result without that decision would pass for the one asked for, and a masking step
    // that cannot find its column (it would write the values in clear). Every column option
    // is on exactly one of the two lists.
    TransformDescriptor &failsOnGoneColumns(const QStringList &optionNames)
    {
        m_failsOnGoneColumns = optionNames;
        return *this;
    }
    // Help picture under ":/images/".
    TransformDescriptor &imageName(const QString &fileName)
    {
        m_imageName = fileName;
        return *this;
    }

    bool has(TransformTrait::Trait trait) const { return m_traits.testFlag(trait); }

    int m_typeId = -1;
    QString m_name;
    QString m_displayName;
    int m_category = 0;
    TransformTrait::Traits m_traits = TransformTrait::None;
    int m_minInputs = 1;
    int m_maxInputs = 1;
    QString m_description;
    QStringList m_keywords;
    QString m_extraHelpText;
    QString m_imageName;
    QStringList m_mayBeEmpty;
    QStringList m_leavesOutGoneColumns;
    QStringList m_failsOnGoneColumns;
};
