#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class ColumnRef;
class Parameter;

// A stored user default turned into the option's value shape; invalid when it is unusable.
using StoredDefaultReader = QVariant (*)(const Parameter &option, const QVariant &stored);
// Short text of the option's value for property rows and summaries.
using ParameterSummary = QString (*)(const Parameter &option);
// True when the option counts as not set (its editor warns, the transform lists it).
using ParameterUnsetTest = bool (*)(const Parameter &option);
// Reads a document text (fields still percent-encoded) of the document format `version` into
// the option's value (Parameter::fromString of the kind). False when a stop asked for while a
// long list was read cut it short (the value left as it was).
using DocumentTextReader = bool (*)(Parameter &option, const QString &text, int version);
// The fields of the value's document text, each percent-encoded (Parameter::toString of the
// kind, before the fields are joined).
using DocumentTextWriter = QStringList (*)(const Parameter &option);
// The column numbers (1-based, in text order, possibly repeated; a sort level's sign dropped)
// that a document text names, wherever in its structure they stand; 0 and the fields that name
// no column are left out.
using DocumentTextColumns = QList<int> (*)(const QString &text);
// Rewrites the decoded fields of a text of the document format `version` into today's meaning,
// for a text written back as read into a document of today's format.
using DocumentTextUpgrade = void (*)(QStringList &fields, int version);

// What the code needs to know about one option kind (ParameterType). Code that would switch
// over the kinds for one of these properties asks parameterKind() instead: a new kind is one
// row of the table in parameterkinds.cpp and one of the editors' table (editors/editorkinds.cpp,
// which the engine knows nothing of) with its text reader, writer and the column numbers its
// text names (parametertexthandlers.cpp, the one place that knows each kind's text layout),
// plus its cases in the switches that handle the kinds' values one by one: the column
// references a value holds (parameter_columnreconnect.cpp, for the column check, reconnection
// and id remapping) and the default once columns are known (parameter_columns.cpp).
struct ParameterKind {
    int type;
    // Name of the kind for messages and tests ("SingleColumn", ...).
    const char *name;
    // The option takes a source item whose columns its value refers to.
    bool columnRelated;
    // The document text form has several fields (joined by U+001F); single-field kinds are
    // never split, so a literal "^" stays in their value.
    bool multiField;
    // The text is a list of column numbers, one per field (a sort level's sign gives its
    // direction): it may name millions, so it is read as it is walked, never split into a
    // list of its fields.
    bool columnList;
    // A LabelPlacement value: where the option panel puts the label.
    int labelPlacement;
    // The option appears in summaries and property rows (all but Label).
    bool shownInSummary;
    // Reads a stored user default for the kind; null for kinds whose defaults are never
    // stored (the stored value is then used as it is).
    StoredDefaultReader readStoredDefault;
    // Parameter::summaryText of the kind; null gives an empty text.
    ParameterSummary summary;
    // Parameter::isUnset of the kind; null: never unset.
    ParameterUnsetTest isUnset;
    // The kind's document text; null for kinds that have none (Label).
    DocumentTextReader readText;
    DocumentTextWriter writeText;
    // The columns the kind's text names; null for kinds whose text names none.
    DocumentTextColumns textColumns;
    // Today's meaning of an older text; null for kinds whose text has not changed.
    DocumentTextUpgrade upgradeText;
};

// The row of `type`; an unknown type gets a row of an inert kind (no source, one field,
// label beside the editor, shown, no default reader, empty summary, never unset).
const ParameterKind &parameterKind(int type);

// Calls visit on every column reference of a value of kind `type`, in value order (a rule
// set's columns as its column-and-code records). True when a reference was replaced; the
// rewritten value is then in `value`. Kinds without references are not visited. The kinds'
// cases are in parameter_columnreconnect.cpp.
bool visitColumnRefs(int type, QVariant &value, const std::function<bool(ColumnRef &)> &visit);
// The column-related kinds whose values store column references: all but Script.
bool holdsColumnRefs(int type);
