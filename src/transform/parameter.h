#pragma once

#include "data/columnplaces.h"
#include "data/columnref.h"
#include "data/indexes.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

#include <cstddef>

class SourceItem;
class Dataset;
struct SortColumn;
struct FilterTerms;
struct IfRules;
struct ColumnRename;
struct SplitRowsSpec;
struct UniqueColumnOption;
struct ReplaceTerm;
class VerifyRuleSet;

// What resolving an option's pending document text came to (Parameter::resolvePendingText).
struct OptionResolve {
    enum State {
        NothingPending, // the option held no document text
        Waiting,        // the text waits for its source item: none yet, or not up to date
        Stopped,        // a stop asked for cut the reading short; the text stays pending
        Resolved        // the value is what the text stands for
    };
    State state = NothingPending;
    // The columns the text names by number beyond the source's columns, as shown to the user
    // ("column 4"): the value dropped them, and the text is kept to be written back.
    QStringList lostColumns;
    // The text read into the value as it stands: no column lost, no field unreadable, every
    // column the text names by name found where the text puts it. A text that did not is
    // written back as read, and read again at each run, for as long as the value is what it
    // made of it.
    bool exact = true;
    QStringList warnings;
    QStringList info;

    bool resolved() const { return state == Resolved; }
};

// Kind of a transform option and the shape of its value. Stored in documents as the int.
namespace ParameterType
{
enum Type : int {
    SingleColumn = 0,
    MultipleColumns = 1,
    SortColumns = 2,
    FilterColumns = 3,
    ReorderColumns = 4,
    Bool = 5,
    Selection = 6,
    Text = 7,
    Int = 8,
    Char = 9,
    If = 10,
    OptionalColumns = 11,
    Script = 12,
    RenameColumns = 13,
    SplitRows = 14,
    Unique = 15,
    ReplaceTerms = 16,
    Real = 17,
    LongText = 18,
    VerifyRules = 19,
    Label = 20,
    Date = 21,
    PivotColumns = 22,
    Locale = 23,
    Count = 24,
    // Not a transform's option: a code per column (an output's Excel formats and JSON
    // types), held as UniqueColumnOption entries, written one field per column like a Unique
    // text, 0 for a column without a code; codes from 1 to maximumInt() are read.
    ColumnCodes = 100
};
}

// Where the transform panel puts an option's label.
namespace LabelPlacement
{
enum Placement : int {
    BesideEditor = 0, // "%1:" in the form row, nothing for an empty label
    CheckBoxText = 1, // the check box's own text; a one-blank label in the form row
    NoLabel = 4       // the editor stands in a form row with an empty label
};
}

// One option of a transform: kind, key, label, value and what the editors need (choices,
// limits, texts, warning flags), plus the upstream item whose dataset its column references
// belong to. A plain value class: copying copies every field. setValue() neither checks nor
// clamps; code that reads values from text or documents clamps through boundedInt() and
// boundedReal().
class Parameter
{
public:
    static const int DefaultMaximumInt = 999999999;

    // An option whose value does not depend on a source item.
    Parameter(int type, const QString &name, const QString &label,
              const QVariant &value = QVariant(), const QVariant &choices = QVariant());
    // An integer-valued option; keeps a literal 0 from choosing the source constructor.
    Parameter(int type, const QString &name, const QString &label, int value)
        : Parameter(type, name, label, QVariant(value))
    {
    }
    // A real-valued option; keeps a real literal from being narrowed by the int overload.
    Parameter(int type, const QString &name, const QString &label, double value)
        : Parameter(type, name, label, QVariant(value))
    {
    }
    // Texts and booleans go through QVariant too, not through the int overload.
    Parameter(int type, const QString &name, const QString &label, bool value)
        : Parameter(type, name, label, QVariant(value))
    {
    }
    Parameter(int type, const QString &name, const QString &label, const char *value)
        : Parameter(type, name, label, QVariant(QString::fromUtf8(value)))
    {
    }
    // A column-related option; the value starts from the default for `sourceNode`.
    Parameter(int type, const QString &name, const QString &label, SourceItem *sourceNode);
    Parameter(int type, const QString &name, const QString &label, std::nullptr_t)
        : Parameter(type, name, label, static_cast<SourceItem *>(nullptr))
    {
    }
    Parameter(const Parameter &other) = default;
    Parameter &operator=(const Parameter &other) = default;

    // New copy of this option; the caller owns it.
    Parameter *clone() const;

    int type() const { return m_type; }
    QString name() const { return m_name; }
    QString label() const { return m_label; }

    // Raw value; the setter stores it as given. A new value rewrites the document text a
    // resolve did not read exactly (see toString()): the text no longer stands for the value,
    // and setting the earlier value again does not bring it back.
    QVariant value() const { return m_value; }
    void setValue(const QVariant &value);
    // The user's write from an editor. Unlike setValue(), it decides the document text even
    // when the value is the one already held: a text kept with columns the source lacks
    // (keepsInexactText) goes, as the user took those columns out. Stand-ins of such columns
    // (storedColumnRef(n), as the editors list them) stay in the text at their numbers: the
    // option then holds that text as it holds a document's it read inexactly, and reads it
    // again once the source has those columns.
    void setEditedValue(const QVariant &value);
    // The value with the columns the option's kept text names beyond the source's (a text
    // read when the source had fewer columns: keepsInexactText) as stand-ins
    // (storedColumnRef) where the text puts them: what the editors show and write back. The
    // value itself when the text names no such column.
    QVariant keptValue() const;
    QVariant choices() const { return m_choices; }
    void setChoices(const QVariant &choices) { m_choices = choices; }

    // Typed reads of the value.
    bool boolValue() const;
    int intValue() const;
    double realValue() const;
    QString stringValue() const;
    QChar charValue() const;
    // An invalid or missing date reads as 2000-01-01.
    QDate dateValue() const;
    // A null or invalid value reads as the default locale.
    QLocale localeValue() const;
    // Selection: the document text last read that is none of the choices (the value then
    // kept its previous choice); empty once a choice is read or set. Lets a transform fail
    // rather than run on a choice the document did not make.
    // Locale: likewise the document text last read that names no locale.
    QString rejectedChoiceText() const { return m_rejectedChoice; }
    // Selection: "Option '%1': '%2' is not one of its choices" when the document's text or
    // the value names none of the choices; empty when the choice is good.
    QString unknownChoiceMessage() const;
    // Position of the value among the choices (case-sensitive); 0 when absent.
    int selectionIndex() const;
    // The value when among the choices, else the first choice, else empty.
    QString selectionText() const;
    // The stored single reference (null unless the value is a two-item list).
    ColumnRef columnRef() const;
    QList<ColumnRef> columnRefs() const;
    QList<SortColumn> sortColumns() const;
    FilterTerms filterTerms() const;
    IfRules ifRules() const;
    QList<ColumnRename> columnRenames() const;
    SplitRowsSpec splitRowsSpec() const;
    QList<UniqueColumnOption> uniqueColumnOptions() const;
    QList<ReplaceTerm> replaceTerms() const;
    VerifyRuleSet verifyRules() const;

    // Column translations through the source item's current dataset. With no source every
    // one gives its empty result (0, null reference, empty list or hash).
    ColumnNumber columnNumber() const;
    QList<ColumnNumber> columnNumbers(bool sorted = false) const;
    ColumnNumber columnNumberOf(const ColumnRef &ref) const;
    // Reference of column `number` (1-based); null when out of range.
    ColumnRef columnRefAt(int number) const;
    QVariant columnRefVariantAt(int number) const;
    QHash<ColumnRef, ColumnNumber> columnNumbersByRef() const;
    // References of the given numbers in order; numbers out of range are left out.
    QVariant columnNumbersToVariant(const QList<ColumnNumber> &numbers) const;
    QList<ColumnNumber> columnNumbersFromVariant(const QVariant &value) const;
    // The editors' names of the two translations above: references of the numbers (those
    // from 1 to the source's column count, in order; null references dropped) in the option's
    // value form, and the number of one reference (0 when the source lacks it).
    QVariant columnRefsForNumbers(const QList<ColumnNumber> &numbers) const
    {
        return columnNumbersToVariant(numbers);
    }
    ColumnNumber columnNumberForRef(const ColumnRef &ref) const { return columnNumberOf(ref); }
    ColumnNumber columnNumberFromVariant(const QVariant &value) const;
    // Every source column's name after the renames of this option, in column order.
    QStringList renamedColumnNames() const;

    // MultipleColumns / OptionalColumns: select every source column.
    void selectAllColumns();
    // SingleColumn / MultipleColumns: choose the source's only column.
    void preselectSingleColumn();
    // Gives composite column options their default value for the source item.
    void resetForSource();

    SourceItem *sourceNode() const { return m_sourceNode; }
    void setSourceNode(SourceItem *node, bool reset);
    void clearSourceNode() { m_sourceNode = nullptr; }

    int minimumInt() const { return m_minimumInt; }
    void setMinimumInt(int value) { m_minimumInt = value; }
    int maximumInt() const { return m_maximumInt; }
    void setMaximumInt(int value) { m_maximumInt = value; }
    double minimumReal() const { return m_minimumReal; }
    void setMinimumReal(double value) { m_minimumReal = value; }
    double maximumReal() const { return m_maximumReal; }
    void setMaximumReal(double value) { m_maximumReal = value; }
    // `value` limited to minimumInt() .. maximumInt().
    int boundedInt(qint64 value) const;
    // `value` limited to minimumReal() .. maximumReal(); NaN gives the minimum.
    double boundedReal(double value) const;

    QString specialValueText() const { return m_specialValueText; }
    void setSpecialValueText(const QString &text) { m_specialValueText = text; }
    QString suffix() const { return m_suffix; }
    void setSuffix(const QString &text) { m_suffix = text; }
    QString toolTip() const { return m_toolTip; }
    void setToolTip(const QString &text) { m_toolTip = text; }
    QString noneText() const { return m_noneText; }
    void setNoneText(const QString &text) { m_noneText = text; }

    bool warnWhenChecked() const { return m_warnWhenChecked; }
    void setWarnWhenChecked(bool on) { m_warnWhenChecked = on; }
    bool warnWhenEmpty() const { return m_warnWhenEmpty; }
    void setWarnWhenEmpty(bool on) { m_warnWhenEmpty = on; }
    bool warnWhenZero() const { return m_warnWhenZero; }
    void setWarnWhenZero(bool on) { m_warnWhenZero = on; }
    bool warnWhenNoneSelected() const { return m_warnWhenNoneSelected; }
    void setWarnWhenNoneSelected(bool on) { m_warnWhenNoneSelected = on; }
    bool warnWhenEmptyTable() const { return m_warnWhenEmptyTable; }
    void setWarnWhenEmptyTable(bool on) { m_warnWhenEmptyTable = on; }
    bool warnWhenFirstChoice() const { return m_warnWhenFirstChoice; }
    void setWarnWhenFirstChoice(bool on) { m_warnWhenFirstChoice = on; }
    bool rememberDefault() const { return m_rememberDefault; }
    void setRememberDefault(bool on) { m_rememberDefault = on; }

    // Document text held until the source item can resolve its column numbers: read from a
    // document, and held by a copy of the option in an undo state or a pasted item.
    bool hasPendingText() const { return m_hasPendingText; }
    QString pendingText() const { return m_pendingText; }
    int pendingVersion() const { return m_pendingVersion; }
    // Also forgets pending column names: a text from elsewhere carries none.
    void setPendingText(const QString &text, int version);
    void clearPendingText();
    // The value the pending text stands for, for an editor to show while the text waits for
    // its source (sort, pivot, filter and If options): column number n reads as
    // storedColumnRef(n), whatever the source holds. Invalid without pending text.
    QVariant storedValue() const;
    // Turns this copy of a pending option into the value its text stands for: the pending
    // text goes, and column numbers read as stand-ins from then on (columnRefAt gives
    // storedColumnRef(n), columnNumberOf its number), for an editor that shows the stored
    // option before its source has run. Without pending text the copy takes keptValue().
    void showStoredValue();
    // The stand-in reference of column number n (from 1) in storedValue(); null for n < 1.
    static ColumnRef storedColumnRef(int number);
    // The column number of a stand-in reference; 0 for every other reference.
    static int storedColumnNumber(const ColumnRef &ref);
    // The column names (document text form) the pending text of a Unique option was
    // written for; when given, each positional entry follows its column's name.
    QString pendingColumnNames() const { return m_pendingColumnNames; }
    void setPendingColumnNames(const QString &text) { m_pendingColumnNames = text; }
    // Unique options: the names of the columns the document text names by position, in the
    // same document text form, for a reader to find the columns again after they moved.
    // Empty for other kinds and when the source has no header.
    QString documentColumnNames() const;
    // Turns this option into the option a load leaves: it holds its own document text (and
    // the column names of a Unique text) as pending, to be resolved by its item's next run as
    // a load's text is, whatever state its source is in until then. The value stays as it
    // was, for comparisons with the option it was copied from. Column options with a source
    // only; others are left alone. The value is held beside the text, so that a copy in the
    // session (an undo or redo state, a duplicate) holds its columns as the option it was
    // copied from does, a column the text leaves out (its place is another column's now) or
    // a text that reads to other columns on the source's present columns (one kept as read
    // for another input) included: the option takes that value, and the text that stood for
    // it, when its source gives the columns it gave then, or else, for a value holding columns
    // the text leaves out, once the text reads back to the value's other columns. `text`, when
    // given, is held in place of the option's own text, toString() (an output's codes per
    // column in a mode that writes every column's code).
    void holdDocumentText();
    void holdDocumentText(const QString &text);
    // Lets go of the value holdDocumentText() held: the copy runs as the document opened
    // afresh would (a batch row's), its text alone stands for the option.
    void forgetHeldValue() { m_held = HeldValue(); }
    // When the last resolve of the pending text did not read exactly (columns the source
    // lacked, names not found or found elsewhere, fields not readable) and the value is
    // still what that resolve made of the text: puts the text back as pending, to be read
    // again against the source's present columns (an input mended since), unless a column
    // the value holds has left the place it was found at (the text's numbers would give it
    // other columns). True when it did.
    // Until then the option writes that text back as read, so a save keeps it.
    bool rereadInexactText();
    // The option still writes back a text its last resolve did not read exactly: the value
    // is what that resolve made of it, and no write has set another since.
    bool keepsInexactText() const;
    // Moves the warnings and information lines of the last fromString() outside a resolve
    // into the caller's lists (a resolve returns its own).
    void takeResolveMessages(QStringList &warnings, QStringList &info);

    // Remembered column names for reconnection by name.
    QHash<ColumnRef, QString> columnNames() const { return m_columnNames; }
    // The number a document text gives a column the value holds: its place in the source,
    // or, for a column the source lacks now, the place it was last found at (ColumnPlaces);
    // 0 when it was never found. Places are noted when the value is set or read against a
    // source that can number its columns, and at every run (reconnectColumns).
    ColumnNumber documentColumnNumber(const ColumnRef &ref) const;
    // True when the option's document text leaves out the column `ref` the value holds: the
    // source lacks it and the text has no number for it (the place it was last found at is
    // another column's now, or it was never found). A column option's text never names
    // another column in its place, nor a term or condition on every column (number 0).
    bool leavesOutColumn(const ColumnRef &ref) const;
    // The columns the value holds that the text toString() writes now leaves out, in value
    // order: what a save cannot keep of the option. None while the option holds a text as
    // read (pending, or kept).
    QList<ColumnRef> columnsLeftOut() const;
    // The same as the warnings name them: 'NAME' by the name each was last seen by, or "a
    // column of item N" when none is known.
    QStringList columnNamesLeftOut() const;
    // The option has met the column: it knows the name the column was seen by or the place it
    // was found at. A reference it never met is no column the user chose here.
    bool hasMetColumn(const ColumnRef &ref) const;
    // Names of the columns a held document text names by number (index n - 1 for column n),
    // as known when the text was held (holdDocumentText): the source's names, and the
    // remembered names of columns it lacked. Empty when none were known. Lets an editor name
    // the columns of a copy (an undo state, a paste) before its source has run again.
    QStringList heldColumnNames() const { return m_heldColumnNames; }
    void setColumnNames(const QHash<ColumnRef, QString> &names) { m_columnNames = names; }
    bool needsUpdating() const { return m_needsUpdating; }
    void setNeedsUpdating() { m_needsUpdating = true; }
    void clearNeedsUpdating() { m_needsUpdating = false; }

    // --- column reconnection and id remapping (parameter_columnreconnect.cpp) ---
    // Calls take with every column reference the value holds, in value order (null ones and
    // repeats included), wherever in its structure: the references the column check judges.
    void forEachColumnRef(const std::function<void(const ColumnRef &)> &take) const;
    // Re-binds references that no longer resolve in the source's dataset to the column of
    // the remembered name (only while needsUpdating()), refreshes the remembered names and
    // clears needsUpdating(). Messages are appended to the caller's lists. Nothing happens
    // without a source item.
    void reconnectColumns(QStringList &warnings, QStringList &info);
    // One reference of reconnectColumns(): true when it was re-bound to newRef. currentName
    // gets the column's present name, or the remembered one when it does not resolve.
    bool reconnectColumn(const ColumnRef &ref, const QString &rememberedName, ColumnRef &newRef,
                         QString &currentName, QStringList &warnings, QStringList &info);
    // Rewrites the item ids of the references in the value through the map (old id to new
    // id), keeping serial numbers; references to ids not in the map are left alone.
    void remapItemIds(const QMap<int, int> &idMap);

    // --- document text form (parameter_text.cpp) ---
    // The option's text for documents and the clipboard: fields percent-encoded one by one
    // and joined by a raw U+001F; column options as 1-based numbers in the source item's
    // current dataset. While pending, the pending fields are written back. A column option
    // whose source item is not up to date or has no columns writes the last text that
    // stood for its value with that source, so saving never drops column choices it cannot
    // see; so does one whose last resolve did not read exactly (OptionResolve::exact), while
    // its value is what that resolve made of it: only a change of the value rewrites it.
    QString toString() const;
    QString documentText() const { return toString(); }
    // Keeps the text toString() writes now, while the source can number its columns, as the
    // one that stands for the value until it changes: what a later save writes while the
    // source cannot. Callers that save call it before they write.
    void keepWrittenText();
    // Parses a document text (the attribute as it stands, fields still percent-encoded)
    // into the value; version is the document's format version. Changes only the value (and
    // the messages takeResolveMessages gives). False when a stop asked for while a long list
    // was read cut it short: the value is then left as it was.
    bool fromString(const QString &text, int version);
    // Parses the pending text once it can be: column options wait for a source item that is
    // up to date; other options parse at once. Ends the pending state when it parses, and
    // says what came of it.
    OptionResolve resolvePendingText();
    // The fields of a document text: split at U+001F (at "^" when the text holds none),
    // then each field percent-decoded, so a field may hold either character itself.
    static QStringList documentTextFields(const QString &text);
    // Calls take(index, field) with each field of a document text of several fields, as it
    // stands (its escapes not decoded). With poll, a stop asked for while a list of millions
    // is read (looked at every 65,536 fields) ends the walk: false.
    static bool forEachDocumentTextField(const QString &text, bool poll,
                                         const std::function<void(int, const QString &)> &take);
    // --- end of document text form ---

    // Short text for property rows and summaries.
    QString summaryText() const;
    // False only for Label options.
    bool isShownInSummary() const;
    // The option counts as not set (its editor warns, the transform lists it).
    bool isUnset() const;

    // Types 0-4, 10-15, 19 and 22: the option takes a source item.
    bool isColumnRelated() const { return isColumnRelatedType(m_type); }
    static bool isColumnRelatedType(int type);
    int labelPlacement() const;

private:
    // The per-kind summary and unset handlers of the option-kind table (parameterkinds.cpp).
    friend struct ParameterKindHandlers;
    // The per-kind document text readers and writers (parametertexthandlers.cpp).
    friend struct ParameterTextHandlers;

    // The entries of a positional Unique text whose fields were written for the columns
    // `names`: an entry whose name now stands at another place follows it (information
    // line); one whose name is nowhere keeps its place (warning).
    QList<UniqueColumnOption> uniqueOptionsByName(const QStringList &fields,
                                                  const QStringList &names);
    QString sortSummary() const;
    QString columnListSummary() const;
    // The kept document text still stands for the value: same source, same value.
    bool keptTextStands() const;
    // After the pending text was read into the value: takes the value holdDocumentText() held
    // when the source gives the columns it gave then (with the text that stood for it), or
    // when the text read back to its columns but those left out. True when it did.
    bool takeHeldValue();
    // The source item is up to date (or passes its rows on) and has columns: column numbers
    // can be read and written against it.
    bool sourceResolves() const;
    // The source cannot number its columns and waits below an item in Error (or is in Error),
    // and a column the value holds is not where it was last found in the nearest items above
    // that pass their rows on (gone, or moved: an input read again): where the columns will
    // stand is not known, so a text names none of them (a save leaves them out and its
    // question names them).
    bool placesUnknown() const;
    // A Unique option whose text goes with its columns' names (documentColumnNames): a
    // column the source lacks may stand in a field of its own beyond the source's columns.
    bool writesColumnNames() const;
    // A Unique option's column names in document text form, one per field of the text
    // toString() writes (documentColumnSlots); empty for other kinds and a source without a
    // header.
    QString sourceColumnNames() const;
    // The column each field of a positional text (Rename, Unique, column codes) stands for:
    // the source's columns in order, then, at the place each was last found (an editor's
    // stand-in at the number it stands for), the columns the value holds that the source lacks
    // now (null references where nothing stands). A place a present column holds stays that
    // column's.
    QList<ColumnRef> documentColumnSlots() const;
    // Every column reference the value holds, wherever in its structure.
    QList<ColumnRef> heldColumnRefs() const;
    // The numbers beyond the source's columns that a kept text names while the value lacks
    // them, in text order (none for a text that finds its columns by name).
    QList<int> keptColumnNumbers() const;
    // Notes the places of the value's columns in the source, and their names, when it can
    // number them.
    void noteColumnPlaces();
    // Source dataset, or null when there is no source item.
    const Dataset *sourceDataset() const;

    int m_type;
    QString m_name;
    QString m_label;
    int m_pendingVersion = -1;
    bool m_hasPendingText = false;
    QString m_pendingText;
    QVariant m_value;
    QVariant m_choices;
    int m_minimumInt = 0;
    QString m_specialValueText;
    int m_maximumInt = DefaultMaximumInt;
    double m_minimumReal = 0.0;
    double m_maximumReal = 100.0;
    QString m_suffix;
    SourceItem *m_sourceNode = nullptr;
    QHash<ColumnRef, QString> m_columnNames;
    ColumnPlaces m_columnPlaces;
    QStringList m_heldColumnNames;
    bool m_needsUpdating = false;
    QString m_toolTip;
    QString m_rejectedChoice;
    bool m_warnWhenChecked = false;
    bool m_warnWhenEmpty = true;
    bool m_warnWhenZero = false;
    QString m_noneText;
    bool m_warnWhenNoneSelected = true;
    bool m_warnWhenEmptyTable = true;
    bool m_warnWhenFirstChoice = false;
    bool m_rememberDefault = false;
    // Set on the copy that storedValue() reads with: column numbers read as stand-ins.
    bool m_storedColumns = false;
    // --- document text form (parameter_text.cpp) ---
    // The document text of a column option's value, in today's form: the text its last
    // resolve read, or the last one written while its source resolved; the column names of
    // a Unique text with it, and the source and value it stands for. It stands in only while
    // both are unchanged.
    struct KeptText {
        QString text;
        QString columnNames;
        SourceItem *source = nullptr;
        QVariant value;
        // False when the resolve that read it did not read it exactly.
        bool exact = true;
        // The number of columns the source had when the text was read or written.
        int sourceWidth = 0;
        bool valid = false;
    };
    KeptText m_kept;
    // What holdDocumentText() held beside the text: the value, the columns the text leaves out
    // of it, the columns the source gave then (when it resolved), and the kept text that stood
    // for the value (its source not yet set). No value when nothing is held.
    struct HeldValue {
        QVariant value;
        QList<ColumnRef> leftOut;
        QList<ColumnRef> sourceColumns;
        KeptText kept;
    };
    HeldValue m_held;
    QString m_pendingColumnNames;
    // Messages of the reading under way (fromString, a resolve).
    QStringList m_resolveWarnings;
    QStringList m_resolveInfo;
    // --- end of document text form ---
};
