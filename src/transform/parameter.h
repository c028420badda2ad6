#pragma once

#include "data/columnref.h"
#include "data/indexes.h"
#include "transform/columnoptiontext.h"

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
    // (ColumnOptionText::keepsInexactText) goes, as the user took those columns out. Stand-ins
    // of such columns (ColumnOptionText::storedColumnRef(n), as the editors list them) stay in
    // the text at their numbers: the option then holds that text as it holds a document's it
    // read inexactly, and reads it again once the source has those columns.
    void setEditedValue(const QVariant &value);
    QVariant choices() const { return m_choices; }
    void setChoices(const QVariant &choices) { m_choices = choices; }

    // Typed reads of the value.
    bool boolValue() const;
    int intValue() const;
    double realValue() const;
    QString stringValue() const;
    QChar charValue() const;
    // Char: the character as text, a pair (an emoji) whole; "" when none is set.
    QString charText() const;
    // The stored form of a Char value read from text: its first character, a QChar within
    // the Basic Multilingual Plane, the pair as text beyond it.
    static QVariant charFromText(const QString &text);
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
    // Reference of column `number` (1-based); null when out of range. While a document's text
    // is read whose places name the columns as saved (ColumnOptionText::readsSavedSlots), the
    // column that place named.
    ColumnRef columnRefAt(int number) const;
    // The columns columnRefAt() numbers: the source's, or the places of a text being read as
    // saved.
    int documentColumnCount() const;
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

    // The document text and the rule by which a column option's text follows its columns
    // (pending, kept and held texts, the places of the columns): see ColumnOptionText. Its
    // operations are given this option.
    const ColumnOptionText &columnText() const { return m_text; }
    ColumnOptionText &columnText() { return m_text; }
    // Document text held until the source item can resolve its column numbers: read from a
    // document, and held by a copy of the option in an undo state or a pasted item.
    bool hasPendingText() const { return m_text.hasPendingText(); }
    // Also forgets pending column names: a text from elsewhere carries none.
    void setPendingText(const QString &text, int version) { m_text.setPendingText(text, version); }
    // Moves the warnings and information lines of the last fromString() outside a resolve
    // into the caller's lists (a resolve returns its own).
    void takeResolveMessages(QStringList &warnings, QStringList &info);
    // The same for its notices (OptionResolve::notices).
    void takeResolveNotices(QStringList &notices);

    // Remembered column names for reconnection by name.
    QHash<ColumnRef, QString> columnNames() const { return m_columnNames; }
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
    // current dataset, or the text pending or kept for them (ColumnOptionText::write).
    QString toString() const { return m_text.write(*this); }
    QString documentText() const { return toString(); }
    // Parses a document text (the attribute as it stands, fields still percent-encoded)
    // into the value; version is the document's format version. Changes only the value (and
    // the messages takeResolveMessages gives). False when a stop asked for while a long list
    // was read cut it short: the value is then left as it was.
    bool fromString(const QString &text, int version);
    // Parses the pending text once it can be: column options wait for a source item that is
    // up to date; other options parse at once. Ends the pending state when it parses, and
    // says what came of it (ColumnOptionText::resolve).
    OptionResolve resolvePendingText() { return m_text.resolve(*this); }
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
    // The document text reaches the option's kind, value, source and remembered names.
    friend class ColumnOptionText;

    // The entries of a positional Unique text whose fields were written for the columns
    // `names`: the saved header is lined up with the source's as a file read again is
    // (lineUpHeaders), and each entry takes the column its field lines up with (an information
    // line where that column moved or was renamed); one that lines up with none is a gone
    // column (ColumnOptionText::goneNamedColumnRef) that the column check names, never the
    // column at its place. At most twenty columns are named in those lines, then one line
    // says how many more. False when a stop asked for cut the reading short.
    bool uniqueOptionsByName(const QStringList &fields, const QStringList &names,
                             QList<UniqueColumnOption> *options);
    QString sortSummary() const;
    QString columnListSummary() const;
    // The source item is up to date (or passes its rows on) and has columns: column numbers
    // can be read and written against it.
    bool sourceResolves() const;
    // Every column reference the value holds, wherever in its structure.
    QList<ColumnRef> heldColumnRefs() const;
    // Source dataset, or null when there is no source item.
    const Dataset *sourceDataset() const;

    int m_type;
    QString m_name;
    QString m_label;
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
    // --- document text form ---
    ColumnOptionText m_text;
    // Messages of the reading under way (fromString, a resolve).
    QStringList m_resolveWarnings;
    QStringList m_resolveNotices;
    QStringList m_resolveInfo;
    // --- end of document text form ---
};
