/*
 * Gives tests a Transform whose result is a plain copy of its first input's dataset, so that
 * options, cloning and reported states can be checked without any real computation. A new object
 * has none of the options listed here until createParameters() is called with the upstream items,
 * which become the sources of the column options. States and warnings are not computed: a test
 * puts them in through setStates() and addWarning().
 */
#pragma once

#include "data/dataset.h"
#include "graph/node.h"
#include "transform/parameter.h"
#include "transform/transform.h"

#include <QDate>
#include <QLocale>

// A transform declaring one option of every type, with configurable identity, so the base
// class can be exercised without any real transform.
class TestTransform : public Transform
{
public:
    // Only the display name, category and input limits vary here; the id 999 and the name
    // Test_Transform stay the same for every object made this way. A test that needs several
    // distinct identities passes its own descriptor to the other constructor.
    TestTransform(const QString &displayName = QStringLiteral("Concat Rows"),
                  int category = CategoryRow, int minInputs = 1, int maxInputs = 1)
        : TestTransform(
              TransformDescriptor(999, QStringLiteral("Test_Transform"), displayName, category)
                  .inputs(minInputs, maxInputs)
                  .description(QStringLiteral("Test.")))
    {
    }
    // Any identity, for code that looks transforms up or orders them by name.
    explicit TestTransform(const TransformDescriptor &descriptor) : Transform(descriptor) {}

    Transform *clone() const override
    {
        // Built from the descriptor, not from the default arguments, so a custom identity survives
        // cloning. The constructor makes no options, which is why they are brought over in a
        // separate step.
        auto *copy = new TestTransform(descriptor());
        copy->cloneParametersFrom(*this);
        // This list belongs to this class, so it has to be copied by hand; a field added here
        // later needs a line of its own too.
        copy->m_states = m_states;
        return copy;
    }
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override
    {
        // Written on every call, so the caller need not set it beforehand. An empty input list is
        // the one case reported as failed; with two inputs the second is ignored and the rows of
        // the first come back.
        failed = inputs.isEmpty();
        return failed ? Dataset() : *inputs.first()->dataset();
    }
    QList<QPair<QString, bool>> parameterStates() const override { return m_states; }

    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override
    {
        Transform::createParameters(upstream, useUserDefaults);
        // An empty upstream list gives a null source instead of an invalid access, and the options
        // are still created.
        SourceItem *first = upstream.value(0);
        // Falls back to the first item: with one upstream item A both sources are A, with A and B
        // the "Columns" option alone takes B. This lets a test tell apart options bound to
        // different inputs.
        SourceItem *second = upstream.value(1, first);
        namespace T = ParameterType;
        // The list order is the order in which the options are added below. The defaults of the
        // limited numbers lie inside their limits, 5 against 10 for Count and 2.5 against 5.0 for
        // Scale, so a change to either side must keep them compatible.
        const QList<Parameter *> options = {
            new Parameter(T::SingleColumn, QStringLiteral("Column"), QStringLiteral("Column"),
                          first),
            new Parameter(T::MultipleColumns, QStringLiteral("Columns"), QStringLiteral("Columns"),
                          second),
            new Parameter(T::SortColumns, QStringLiteral("Sort"), QStringLiteral("Sort"), first),
            new Parameter(T::FilterColumns, QStringLiteral("Filter"), QStringLiteral("Filter"),
                          first),
            new Parameter(T::ReorderColumns, QStringLiteral("Order"), QStringLiteral("Order"),
                          first),
            new Parameter(T::Bool, QStringLiteral("Case_Sensitive"),
                          QStringLiteral("case sensitive"), true),
            new Parameter(T::Selection, QStringLiteral("Mode"), QStringLiteral("Mode"),
                          QStringLiteral("b"), QStringList{"a", "b", "c"}),
            new Parameter(T::Text, QStringLiteral("New_Name"), QStringLiteral("New name"),
                          QString()),
            new Parameter(T::Int, QStringLiteral("Count"), QStringLiteral("Count"), 5),
            new Parameter(T::Char, QStringLiteral("Delim"), QStringLiteral("Delimiter"),
                          QChar(',')),
            new Parameter(T::If, QStringLiteral("If"), QStringLiteral("If"), first),
            new Parameter(T::OptionalColumns, QStringLiteral("Optional"),
                          QStringLiteral("Optional"), first),
            new Parameter(T::Script, QStringLiteral("Script"), QStringLiteral("Script"), first),
            new Parameter(T::RenameColumns, QStringLiteral("Renames"), QStringLiteral("Renames"),
                          first),
            new Parameter(T::SplitRows, QStringLiteral("Split_Rows"), QStringLiteral("Split"),
                          first),
            new Parameter(T::Unique, QStringLiteral("Column_Options"),
                          QStringLiteral("Column options"), first),
            new Parameter(T::ReplaceTerms, QStringLiteral("Terms"), QStringLiteral("Terms"),
                          QVariant()),
            new Parameter(T::Real, QStringLiteral("Scale"), QStringLiteral("Scale"), 2.5),
            new Parameter(T::LongText, QStringLiteral("Notes"), QStringLiteral("Notes"),
                          QStringLiteral("x")),
            new Parameter(T::VerifyRules, QStringLiteral("Rules"), QStringLiteral("Rules"), first),
            new Parameter(T::Label, QStringLiteral("Heading"), QStringLiteral("Heading")),
            new Parameter(T::Date, QStringLiteral("Date"), QStringLiteral("Date"),
                          QDate(2021, 3, 4)),
            new Parameter(T::PivotColumns, QStringLiteral("Rows"), QStringLiteral("Rows"), first),
            new Parameter(T::Locale, QStringLiteral("Locale"), QStringLiteral("Locale"),
                          QLocale(QLocale::German, QLocale::Germany)),
        };
        // Every option is remembered; the limits are set before a stored default is loaded.
        for (Parameter *option : options) {
            // The tip is derived from the option's own name, so a test can work out the expected
            // text for each option without a table.
            addOption(option, QStringLiteral("Tip of ") + option->name(), useUserDefaults,
                      [](Parameter &added) {
                          // One callback serves the whole list, so the type decides who gets a
                          // limit: Count is the only T::Int option here, and Scale the only
                          // T::Real one. Another option of either type would get the same maximum.
                          if (added.type() == T::Int)
                              added.setMaximumInt(10);
                          if (added.type() == T::Real)
                              added.setMaximumReal(5.0);
                      });
        }
    }

    // Replaces the whole list, which parameterStates() then returns unchanged; the names need not
    // match options that exist.
    void setStates(const QList<QPair<QString, bool>> &states) { m_states = states; }
    // Appends directly to the transform's warnings without a run of execute(). Repeated calls
    // accumulate, and duplicates are kept.
    void addWarning(const QString &line) { m_warnings.append(line); }

private:
    QList<QPair<QString, bool>> m_states;
};
