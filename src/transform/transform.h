#pragma once

#include "data/indexes.h"
#include "data/progresscallback.h"
#include "transform/transformdescriptor.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

class ColumnRef;
class Dataset;
class SourceItem;
class Parameter;

// Category of a transform as category() returns it; All exists only as the
// "every category" choice of filters.
enum TransformCategory {
    CategoryAll = 0,
    CategoryMerge = 1,
    CategoryColumn = 2,
    CategoryRow = 3,
    CategoryFormat = 4,
    CategoryAnalysis = 5,
    CategoryOther = 6
};

// Abstract base of every transform. One object holds the options of one transform
// item and the messages of its last execution. The application keeps one prototype
// per subclass (built by its constructor alone, so without options); items work on
// clones that get their options from createParameters(). A subclass gives its metadata
// as a TransformDescriptor, builds its options with addOption() and implements clone()
// and execute(); src/transforms/README.md has the template.
class Transform : public QObject
{
    Q_OBJECT

public:
    // Largest maxInputs(): the transform takes any number of inputs.
    static const int UnlimitedInputs = TransformDescriptor::UnlimitedInputs;
    // The useUserDefaults argument of addOption() for options that never load a stored
    // user default.
    static constexpr bool NotRemembered = false;

    // `descriptor` holds everything fixed about the subclass; the metadata virtuals below
    // answer from it unless a subclass overrides them.
    explicit Transform(const TransformDescriptor &descriptor);
    // Deletes every option.
    ~Transform() override;

    // The class's fixed metadata as given to the constructor.
    const TransformDescriptor &descriptor() const { return m_descriptor; }

    // Number of the class (0 to 76), fixed per subclass.
    virtual int typeId() const;
    // Search words: the display name's words in lower case plus the category's words and
    // the descriptor's keywords.
    virtual QSet<QString> keywords() const;
    // TransformCategory of the transform.
    virtual int category() const;
    // Advanced transforms are hidden in the transform pane unless asked for.
    virtual bool isAdvanced() const;
    // Each output cell corresponds to the input cell at the same place.
    virtual bool canCompareChanges() const;
    // The result keeps the drill-down links of its cells.
    virtual bool keepsDrilldown() const;
    // The result keeps the rule results of verification.
    virtual bool keepsVerifyMarks() const;
    // Deletes every option; subclasses call the base first and then build their options
    // with addOption(), column options taking their source items from `upstream`.
    virtual void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults);
    // New object of the same class with a copy of every option in order (no messages).
    // The caller owns the clone. Subclasses usually return cloneAs<TheirClass>().
    virtual Transform *clone() const = 0;
    // Copy of the option list; the options themselves stay owned by the transform.
    virtual QList<Parameter *> parameters() const;
    // First option named `name` (case-sensitive), or null.
    virtual Parameter *parameter(const QString &name) const;
    // True when an option of every name in `names` is present.
    bool hasParameters(std::initializer_list<QString> names) const;
    // First option whose source item is `item`, or null.
    virtual Parameter *parameterForSource(SourceItem *item) const;
    // Every option whose source item is `item`, in order.
    virtual QList<Parameter *> parametersForSource(SourceItem *item) const;
    // Name shown to the user.
    virtual QString displayName() const;
    // Key of the transform in documents and settings; never translated.
    virtual QString name() const;
    // Builds the result from the upstream items' datasets (canvas order, top to bottom).
    // Sets `failed` when no result can be produced; appends to warnings and info, may
    // set the summary, and reports progress through processed(). Never throws.
    virtual Dataset execute(const QList<SourceItem *> &inputs, bool &failed) = 0;
    // Called after upstream items moved; true when the options followed the new order.
    // (Callers elsewhere know it as swapInputsIfReordered.)
    virtual bool inputOrderChanged(const QList<SourceItem *> &inputs);
    // One paragraph saying what the transform does.
    virtual QString description() const;
    // Further help text (HTML), empty by default.
    virtual QString extraHelpText() const;
    // Centered HTML image of imageName() from the resources.
    virtual QString helpImageHtml() const;
    // Name of the help picture under ":/images/", empty by default.
    virtual QString imageName() const;
    // Sentence telling how many items to select before adding the transform.
    virtual QString inputsHelpText() const;
    // Fewest upstream items.
    virtual int minInputs() const;
    // Most upstream items; UnlimitedInputs for no limit.
    virtual int maxInputs() const;
    // Replaces the option list; the transform owns the new options and the previous
    // ones become the caller's to delete. Does nothing for the same list.
    virtual void setParameters(const QList<Parameter *> &options);
    // Gives the column options their source items; `newConnection` is true after a new
    // connection into the item. The base keeps the option values.
    virtual void setUpstream(const QList<SourceItem *> &upstream, bool newConnection);
    // The result depends on the preferred date formats under the current options.
    virtual bool usesDateFormats() const;
    virtual bool isKeyBased() const;
    virtual bool isDedupe() const;
    // Option names the item pane uses for key-based and dedupe transforms; empty here.
    virtual QString keyColumn1Name() const;
    virtual QString keyColumn2Name() const;
    virtual QString caseSensitiveName() const;
    virtual QString dedupeColumnsName() const;
    virtual QString matchTypeName() const;
    virtual QString ignoreSpacesName() const;
    virtual QString ignorePunctuationName() const;
    virtual QString fuzzinessName() const;
    virtual QString dedupeModeName() const;
    // Disabled options are hidden (not just disabled) in panes and property rows.
    virtual bool hidesDisabledParameters() const;
    virtual bool isHidden() const;
    // Option names with whether each is enabled under the other options' values.
    virtual QList<QPair<QString, bool>> parameterStates() const;
    // The same as the window shows them: options still holding document text (a reopened
    // document before its first run) count with the values that text stands for.
    QList<QPair<QString, bool>> shownParameterStates() const;
    // Appends one warning that lists the labels of the enabled options not set; true when
    // one of them is an option the transform cannot do its work without (one whose empty
    // value has no meaning of its own). A run without a window fails the item then.
    virtual bool addUnsetWarnings();
    // True when `option`, while not set, still stands for a choice the transform carries out
    // under the other options' current values; by default the descriptor's mayBeEmpty list.
    virtual bool emptyValueHasMeaning(const Parameter &option) const;
    // True when the run leaves out the columns of `option` that are gone from its source,
    // with a warning naming them: the descriptor's leavesOutGoneColumns list.
    bool leavesOutGoneColumns(const Parameter &option) const;
    // True when a column of `gone`, the columns of `option` that its source lacks (a stand-in
    // for one a document names beyond the source's columns, or null for those when which
    // they are is not known), decides which rows the result keeps or what they get: the item
    // fails naming them. By default any column of an option of the descriptor's
    // failsOnGoneColumns list. Judged all at once, so that a wide option costs one pass.
    virtual bool goneColumnsFailItem(const Parameter &option, const QList<ColumnRef> &gone) const;

    // Appends an option; the transform owns it from then on. Transforms build their
    // options with addOption(), which ends here.
    void addParameter(Parameter *option);
    // When `useUserDefaults`: marks the option to remember its default and loads the
    // user's stored default for it, if any.
    void applyUserDefault(bool useUserDefaults, Parameter *option);
    // Stores the option's current value as the user's default for this transform. (Callers
    // elsewhere know it as saveParameterDefault.)
    void storeUserDefault(Parameter *option);
    // Empties warnings, info and summary, and clears outputPassesOnFailure.
    void clearMessages();
    // The warnings, info, summary and outputPassesOnFailure of `other`'s last execution.
    void copyMessagesFrom(const Transform &other);
    // The last execute failed only because the data broke the transform's own checks: its
    // result is complete and the items below may take it.
    bool outputPassesOnFailure() const { return m_outputPassesOnFailure; }
    QStringList warnings() const { return m_warnings; }
    QStringList info() const { return m_info; }
    QString summary() const { return m_summary; }
    // Number of `words` that start at least one keyword (case-sensitive). (Callers elsewhere
    // know it as matchScore.)
    int searchMatch(const QStringList &words) const;
    // Text of a TransformCategory; any unknown value is "Other".
    static QString categoryName(int category, bool withMnemonic);
    // Date format of each of `columns` whose sampled values parse with a preferred format.
    static QMap<ColumnIndex, QString> detectDateColumns(const Dataset &data,
                                                        const QSet<ColumnIndex> &columns);

    // Reports the fraction through processed() and tells whether the user pressed Stop
    // meanwhile. Long loops call it every few thousand steps and, when it is true, end the
    // execution through stopped().
    bool progressStops(double fraction);
    // Ends an execution that was stopped: the warning "Stopped before the result was
    // complete", failed set, and an empty result to return.
    Dataset stopped(bool &failed);

signals:
    // Fraction (0 to 1) of the current execution that is done.
    void processed(double fraction);

protected:
    // A callback for long loops of the data layer (sorts, statistics): it reports the loop's
    // fraction, mapped onto [from, to] of this execution, through processed() and asks the
    // loop to stop once the user pressed Stop.
    ProgressCallback progressCallback(double from = 0.0, double to = 1.0);
    // The one way transforms add options, in one fixed order: takes the new `option`, sets
    // its tool tip, lets `configure` set editor limits and flags (before the default is
    // loaded, so stored values are clamped to them), applies the user's stored default
    // when `useUserDefaults` is true (pass the createParameters flag for remembered options,
    // NotRemembered otherwise) and appends it. Returns the option, owned by this transform.
    Parameter *addOption(Parameter *option, const QString &toolTip, bool useUserDefaults,
                         const std::function<void(Parameter &)> &configure = {});
    // A new T (default-constructed) holding copies of this transform's options.
    template <class T> Transform *cloneAs() const
    {
        auto *copy = new T;
        copy->cloneParametersFrom(*this);
        return copy;
    }
    // Copies every option of `other` into this (empty) transform, for clone().
    void cloneParametersFrom(const Transform &other);
    // Deletes every option and empties the list.
    void deleteParameters();
    // Set by an execute that fails while its result is complete (see outputPassesOnFailure).
    void setOutputPassesOnFailure(bool passes) { m_outputPassesOnFailure = passes; }

    QList<Parameter *> m_parameters;
    QStringList m_warnings;
    QStringList m_info;
    QString m_summary;

private:
    Q_DISABLE_COPY(Transform)
    TransformDescriptor m_descriptor;
    bool m_outputPassesOnFailure = false;
};
