// The document text of an option and the rule by which a column option's text follows its
// columns: pending, kept and held texts, and the places the columns were last found at. Each
// kind's own text is read and written by its row of the option-kind table
// (parametertexthandlers.cpp).

#include "transform/columnoptiontext.h"

#include "app/runstate.h"
#include "data/dataset.h"
#include "data/documentkeys.h"
#include "data/headerlineup.h"
#include "data/textutils.h"
#include "transform/columnrebind.h"
#include "transform/optioncheck.h"
#include "transform/parameter.h"
#include "transform/parameterkinds.h"
#include "transform/parametertexthandlers.h"
#include "transform/records/columnrename.h"
#include "transform/records/uniquecolumnoption.h"
#include "transform/sourceitem.h"

#include <QSet>

#include <algorithm>

namespace
{

// The item id of the stand-in references of storedValue(): no item has a negative id.
const int StoredColumnItemId = -2;
// The item id of the references of columns a Unique text names by a name its source lacks.
const int GoneNamedColumnItemId = -3;

// Options whose text is one field: never split, so a literal "^" stays in the value.
bool isSingleFieldType(int type)
{
    return !parameterKind(type).multiField;
}

// A document text of several fields in today's form: every field re-encoded, joined by
// U+001F. Read field by field; with poll, a stop asked for (looked at every 65,536 fields)
// sets *stopped and ends the reading.
QString fieldsInTodaysForm(const QString &text, bool poll, bool *stopped)
{
    QString out;
    out.reserve(text.size());
    *stopped =
        !Parameter::forEachDocumentTextField(text, poll, [&out](int i, const QString &field) {
            if (i > 0)
                out += unitSeparator();
            out += percentEncode(percentDecode(field));
        });
    return *stopped ? QString() : out;
}

// A document text of the format `version` as today's format writes it, to be written back as
// read: a single field re-encoded; several fields re-encoded as the kind's writer encodes
// them, joined by U+001F, and given today's meaning where the kind's text has changed since
// (an operator's number).
QString textInTodaysForm(int type, const QString &text, int version, bool poll, bool *stopped)
{
    *stopped = false;
    if (isSingleFieldType(type))
        return percentEncode(percentDecode(text));
    const DocumentTextUpgrade upgrade = parameterKind(type).upgradeText;
    if (!upgrade)
        return fieldsInTodaysForm(text, poll, stopped);
    // Kinds with an upgrade are short structures, never lists of millions; their fields are
    // encoded as the kind's writer encodes them (the If's markers stand as they are).
    QStringList fields = Parameter::documentTextFields(text);
    if (version != DocumentKeys::CurrentVersion)
        upgrade(fields, version);
    return ParameterTextHandlers::encodedText(type, fields);
}

// The columns a document text names beyond the source's `columns`, once each in text order,
// as shown to the user ("column 4"). A text may name millions: a stop asked for (looked at
// every 4,096 numbers, and by the walk through the text) ends it with false.
bool lostColumnNumbers(int type, const QString &text, int columns, QStringList *lost)
{
    const DocumentTextColumns walk = parameterKind(type).textColumns;
    if (text.isEmpty() || !walk)
        return true;
    const QList<int> numbers = walk(text);
    if (pollStopSignal())
        return false;
    QSet<int> taken;
    for (int i = 0; i < numbers.size(); ++i) {
        if ((i & 0xFFF) == 0xFFF && pollStopSignal())
            return false;
        const int number = numbers.at(i);
        if (number > columns && !taken.contains(number)) {
            taken.insert(number);
            lost->append(QStringLiteral("column %1").arg(number));
        }
    }
    return true;
}

// The highest column number a document text names (0 for none) in *highest; false when a
// stop was asked for meanwhile (looked at as lostColumnNumbers does).
bool highestColumnNumber(int type, const QString &text, int *highest)
{
    *highest = 0;
    const DocumentTextColumns walk = parameterKind(type).textColumns;
    if (text.isEmpty() || !walk)
        return true;
    const QList<int> numbers = walk(text);
    if (pollStopSignal())
        return false;
    for (int i = 0; i < numbers.size(); ++i) {
        if ((i & 0xFFFF) == 0xFFFF && pollStopSignal())
            return false;
        *highest = std::max(*highest, numbers.at(i));
    }
    return true;
}

// Column names in document text form, each field re-encoded; empty for none.
QString columnNamesInTodaysForm(const QString &names)
{
    return names.isEmpty()
               ? QString()
               : joinUnitSeparated(percentEncodeList(Parameter::documentTextFields(names)));
}

} // namespace

// --- the pending text ------------------------------------------------------------------------

void ColumnOptionText::setPendingText(const QString &text, int version)
{
    m_placesAsSaved = false;
    m_pendingText = text;
    m_hasPendingText = true;
    m_pendingVersion = version;
    m_pendingColumnNames.clear();
    m_heldColumnNames.clear();
    m_held = HeldValue();
}

void ColumnOptionText::clearPendingText()
{
    m_placesAsSaved = false;
    m_hasPendingText = false;
    m_pendingText.clear();
    m_pendingColumnNames.clear();
    m_heldColumnNames.clear();
    m_held = HeldValue();
}

// --- writing and reading ---------------------------------------------------------------------

QString ColumnOptionText::write(const Parameter &option) const
{
    if (m_hasPendingText) {
        // A copy in the session (an undo or redo state) holding the value of the option it
        // was copied from writes that value's columns where the source has them now, as it
        // will take them once it runs.
        if (m_held.value.isValid() && option.m_sourceNode && option.sourceResolves()) {
            Parameter bound(option);
            bound.m_text.m_hasPendingText = false;
            bound.m_text.m_pendingText.clear();
            if (bound.m_text.takeHeldValue(bound)) {
                bound.m_text.m_held = HeldValue();
                return bound.m_text.write(bound);
            }
        }
        // Its places are not the columns' places now: written without them.
        if (pendingPlacesLost(option)) {
            const Parameter reader = pendingTextWithoutPlaces(option);
            return reader.m_text.write(reader);
        }
        // Written back as read, in today's form.
        bool stopped = false;
        return textInTodaysForm(option.m_type, m_pendingText, m_pendingVersion, false, &stopped);
    }
    // The text the value was read from stands until the value changes: while the source
    // cannot number its columns, and after a resolve that did not read it exactly (a run on
    // another input never rewrites it).
    if (writesKeptText(option))
        return m_kept.text;
    const DocumentTextWriter writeFields = parameterKind(option.m_type).writeText;
    return joinUnitSeparated(writeFields ? writeFields(option) : QStringList());
}

bool ColumnOptionText::writesKeptText(const Parameter &option) const
{
    return option.isColumnRelated() && option.m_sourceNode && keptTextStands(option) &&
           (!option.sourceResolves() || !m_kept.exact) && !placesUnknown(option);
}

void ColumnOptionText::keepWrittenText(const Parameter &option)
{
    if (m_hasPendingText || !option.isColumnRelated() || !option.m_sourceNode ||
        !option.sourceResolves())
        return;
    // A text kept as read stands as it is until the value changes.
    if (keptTextStands(option) && !m_kept.exact)
        return;
    const QString text = write(option);
    // The columns may have moved upstream since (an edit above, the references follow them):
    // the text written now is the one that stands for the value.
    if (keptTextStands(option)) {
        m_kept.text = text;
    } else {
        m_kept = KeptText();
        m_kept.text = text;
        m_kept.columnNames = sourceColumnNames(option);
        m_kept.source = option.m_sourceNode;
        m_kept.value = option.m_value;
        m_kept.valid = true;
    }
    m_kept.sourceWidth = option.sourceDataset()->columnCount();
}

OptionResolve ColumnOptionText::resolve(Parameter &option)
{
    OptionResolve outcome;
    if (!m_hasPendingText)
        return outcome;
    outcome.state = OptionResolve::Waiting;
    if (option.m_sourceNode) {
        if (!itemPassesRows(option.m_sourceNode))
            return outcome;
    } else if (option.isColumnRelated()) {
        // Column numbers mean nothing without a source: keep the text until one is connected
        // and up to date, so the choices are not lost at the first run.
        return outcome;
    }
    // A long list is read with a look for a stop now and then; a stop leaves the text pending.
    outcome.state = OptionResolve::Stopped;
    if (pollStopSignal())
        return outcome;
    // The pending text in today's form.
    bool stopped = false;
    const QString written =
        textInTodaysForm(option.m_type, m_pendingText, m_pendingVersion, true, &stopped);
    if (stopped)
        return outcome;
    // A document's text whose source was bound to the header the document was saved with,
    // and read another: its places name the columns of that header, wherever they stand now
    // (an option found by its column names lines them up itself).
    QHash<ColumnRef, QString> goneNames;
    m_savedSlots.clear();
    if (m_placesAsSaved && option.m_sourceNode && option.isColumnRelated() &&
        m_pendingColumnNames.isEmpty())
        m_savedSlots = option.m_sourceNode->columnsAsSaved(&goneNames);
    const bool asSaved = !m_savedSlots.isEmpty();
    struct SavedSlotsInUse {
        QList<ColumnRef> &places;
        ~SavedSlotsInUse() { places.clear(); }
    } savedSlotsInUse{m_savedSlots};
    // Columns the text names beyond the source's are dropped from the value (an option found
    // by its column names is judged by those names instead).
    if (option.isColumnRelated() && m_pendingColumnNames.isEmpty()) {
        const Dataset *source = option.sourceDataset();
        const int columns = asSaved ? m_savedSlots.size() : source ? source->columnCount() : 0;
        if (!lostColumnNumbers(option.m_type, m_pendingText, columns, &outcome.lostColumns)) {
            outcome.lostColumns.clear();
            return outcome;
        }
    }
    // Messages of an earlier fromString() stay for takeResolveMessages().
    QStringList earlierWarnings, earlierInfo, earlierNotices;
    option.takeResolveMessages(earlierWarnings, earlierInfo);
    option.takeResolveNotices(earlierNotices);
    const bool whole = option.fromString(m_pendingText, m_pendingVersion);
    option.takeResolveMessages(outcome.warnings, outcome.info);
    option.takeResolveNotices(outcome.notices);
    option.m_resolveWarnings = earlierWarnings;
    option.m_resolveInfo = earlierInfo;
    option.m_resolveNotices = earlierNotices;
    if (!whole) {
        outcome.warnings.clear();
        outcome.notices.clear();
        outcome.info.clear();
        return outcome;
    }
    outcome.state = OptionResolve::Resolved;
    if (asSaved) {
        // The columns the saved header had and the source lacks now are named by their saved
        // names: the option keeps them, missing, as it does a column gone in the session.
        option.forEachColumnRef([&](const ColumnRef &ref) {
            const auto name = goneNames.constFind(ref);
            if (name != goneNames.cend())
                option.m_columnNames.insert(ref, *name);
        });
        m_savedSlots.clear();
        noteColumnPlaces(option);
        // The value holds the columns as they stand now: from here on its text is written
        // from it, places as of now.
        clearPendingText();
        m_kept = KeptText();
        keepWrittenText(option);
        return outcome;
    }
    // A copy takes the value it was copied from where its source allows (with the text that
    // stood for it, or none: its text is then written from the value).
    const bool heldValueTaken = takeHeldValue(option);
    if (heldValueTaken) {
        // The value is the original's, not what the text reads to on the source's columns
        // now: what the text lost or found elsewhere says nothing of it.
        outcome.lostColumns.clear();
        outcome.warnings.clear();
        outcome.notices.clear();
        outcome.info.clear();
    }
    noteColumnPlaces(option);
    // Any message says the text did not read as it stands: a field not readable, a column
    // not found by its name or found at another place, operations applied by position to
    // another number of columns. So does a column named by a name the source lacks: the
    // column check names it, and the text is read again at each run until it is back.
    bool namesGoneColumn = false;
    option.forEachColumnRef([&namesGoneColumn](const ColumnRef &ref) {
        namesGoneColumn = namesGoneColumn || isGoneNamedColumn(ref);
    });
    outcome.exact = outcome.lostColumns.isEmpty() && outcome.warnings.isEmpty() &&
                    outcome.notices.isEmpty() && outcome.info.isEmpty() && !namesGoneColumn;
    if (option.isColumnRelated() && !heldValueTaken) {
        m_kept = KeptText();
        m_kept.text = written;
        m_kept.columnNames = columnNamesInTodaysForm(m_pendingColumnNames);
        m_kept.source = option.m_sourceNode;
        m_kept.value = option.m_value;
        m_kept.exact = outcome.exact;
        m_kept.valid = true;
        const Dataset *source = option.sourceDataset();
        m_kept.sourceWidth = source ? source->columnCount() : 0;
        // A Unique text without names read exactly (as many fields as columns) acts on the
        // source's columns at their places: it is kept with their names, so that a save writes
        // them and a later export that loses or moves one is read by them, not by place.
        if (option.m_type == ParameterType::Unique && m_kept.columnNames.isEmpty() &&
            outcome.exact && source && source->hasHeader() && !m_kept.text.isEmpty())
            m_kept.columnNames =
                joinUnitSeparated(percentEncodeList(headerNamesOfColumns(*source)));
    }
    clearPendingText();
    return outcome;
}

// --- holding a copy's text -------------------------------------------------------------------

void ColumnOptionText::holdDocumentText(const Parameter &option)
{
    if (m_hasPendingText || !option.isColumnRelated() || !option.m_sourceNode)
        return;
    // In today's form, whatever document the option was read from.
    keepWrittenText(option);
    holdDocumentText(option, write(option));
}

void ColumnOptionText::holdDocumentText(const Parameter &option, const QString &text)
{
    if (m_hasPendingText || !option.isColumnRelated() || !option.m_sourceNode)
        return;
    const QList<ColumnRef> leftOut = columnsLeftOut(option);
    const QString names = documentColumnNames(option);
    // The names of the columns the text names, for the editors to show until the copy's
    // source has run again.
    QStringList shown;
    if (const Dataset *source = option.sourceDataset(); source && source->hasColumns()) {
        const QList<ColumnRef> columns = documentColumnSlots(option);
        for (const ColumnRef &ref : columns) {
            const ColumnIndex index = source->columnIndexForRef(ref);
            shown.append(index.isValid() ? source->columnName(index)
                                         : option.m_columnNames.value(ref));
        }
    }
    HeldValue held;
    if (option.sourceResolves()) {
        held.sourceColumns = option.sourceDataset()->columnRefs();
        if (keptTextStands(option))
            held.kept = m_kept;
        held.kept.source = nullptr;
    }
    if (!leftOut.isEmpty() || !held.sourceColumns.isEmpty()) {
        held.value = option.m_value;
        held.leftOut = leftOut;
    }
    setPendingText(text, DocumentKeys::CurrentVersion);
    m_pendingColumnNames = names;
    m_heldColumnNames = shown;
    m_held = held;
    m_kept = KeptText();
}

void ColumnOptionText::rewriteHeldValue(const std::function<void(QVariant &)> &rewrite)
{
    if (m_held.value.isValid())
        rewrite(m_held.value);
}

bool ColumnOptionText::takeHeldValue(Parameter &option)
{
    if (!m_held.value.isValid())
        return false;
    // The source gives the columns it gave the original (the copies above carry the identity
    // of their columns, or took over their results): the option is the original's, and so is
    // the text that stood for it, which may read to other columns on these (one kept as read
    // for another input, or naming columns by places other columns hold now).
    if (!m_held.sourceColumns.isEmpty() && option.sourceResolves() &&
        option.sourceDataset()->columnRefs() == m_held.sourceColumns) {
        option.m_value = m_held.value;
        m_kept = m_held.kept;
        if (m_kept.valid) {
            m_kept.source = option.m_sourceNode;
            m_kept.value = option.m_value;
        }
        return true;
    }
    // Else a value whose columns the source binds (a column of it present under its
    // reference, or every one a column of an item the source gives columns of) is the
    // original's by the columns' identity, wherever they stand now: an input read again since
    // moved them, or lost one (its options stay on it, missing). The text written now follows.
    const QVariant parsedValue = option.m_value;
    option.m_value = m_held.value;
    const QList<ColumnRef> heldRefs = option.heldColumnRefs();
    option.m_value = parsedValue;
    const QList<ColumnRef> sourceRefs =
        option.sourceResolves() ? option.sourceDataset()->columnRefs() : QList<ColumnRef>();
    QSet<ColumnRef> present(sourceRefs.cbegin(), sourceRefs.cend());
    QSet<int> sourceItems;
    for (const ColumnRef &ref : sourceRefs)
        sourceItems.insert(ref.itemId());
    bool anyPresent = false;
    bool allOfSourceItems = true;
    bool anyHeld = false;
    for (const ColumnRef &ref : heldRefs) {
        if (ref.isNull() || storedColumnNumber(ref) > 0)
            continue;
        anyHeld = true;
        anyPresent = anyPresent || present.contains(ref);
        allOfSourceItems = allOfSourceItems && sourceItems.contains(ref.itemId());
    }
    if (anyHeld && (anyPresent || allOfSourceItems)) {
        option.m_value = m_held.value;
        m_kept = KeptText();
        return true;
    }
    if (m_held.leftOut.isEmpty())
        return false;
    // Else the text read back must give the held value's columns but those it leaves out, in
    // the same order (a single column left out reads as none): the source gives them under
    // the references it gave the original.
    QList<ColumnRef> read;
    option.forEachColumnRef([&read](const ColumnRef &ref) {
        if (!ref.isNull())
            read << ref;
    });
    const QSet<ColumnRef> leftOut(m_held.leftOut.cbegin(), m_held.leftOut.cend());
    const QVariant parsed = option.m_value;
    option.m_value = m_held.value;
    QList<ColumnRef> held;
    option.forEachColumnRef([&held, &leftOut](const ColumnRef &ref) {
        if (!ref.isNull() && !leftOut.contains(ref))
            held << ref;
    });
    if (held != read) {
        option.m_value = parsed;
        return false;
    }
    return true;
}

// --- a text kept as read ---------------------------------------------------------------------

bool ColumnOptionText::keptTextStands(const Parameter &option) const
{
    return m_kept.valid && m_kept.source == option.m_sourceNode && m_kept.value == option.m_value;
}

bool ColumnOptionText::keepsInexactText(const Parameter &option) const
{
    return !m_hasPendingText && !m_kept.exact && keptTextStands(option);
}

void ColumnOptionText::forgetInexactText()
{
    if (m_kept.valid && !m_kept.exact)
        m_kept = KeptText();
}

bool ColumnOptionText::rereadInexactText(const Parameter &option)
{
    if (m_hasPendingText || m_kept.exact || !keptTextStands(option))
        return false;
    // A text that names columns by their places, read again once a column the value holds has
    // left its place (taken away, or moved), would give the value other columns. One that goes
    // with its columns' names (a Unique's) finds each column by its name wherever it stands.
    // A text read short (it names columns beyond those the source had then) whose columns the
    // source has all again stands for them as written: it is read again, wherever the value's
    // columns stand now.
    const Dataset *source = m_kept.columnNames.isEmpty() ? option.sourceDataset() : nullptr;
    if (source) {
        const QList<ColumnRef> held = option.heldColumnRefs();
        int lastNamed = 0;
        // A stop asked for leaves the text as it is kept; the run ends stopped.
        if (!highestColumnNumber(option.m_type, m_kept.text, &lastNamed))
            return false;
        const bool readShortAndWhole =
            lastNamed > m_kept.sourceWidth && lastNamed <= source->columnCount();
        for (const ColumnRef &ref : held) {
            const int place = m_columnPlaces.noted(ref);
            if (!readShortAndWhole && place > 0 &&
                source->columnIndexForRef(ref).value() + 1 != place)
                return false;
        }
    }
    const KeptText kept = m_kept;
    setPendingText(kept.text, DocumentKeys::CurrentVersion);
    m_pendingColumnNames = kept.columnNames;
    return true;
}

QList<int> ColumnOptionText::keptColumnNumbers(const Parameter &option) const
{
    QList<int> numbers;
    const Dataset *source = option.sourceDataset();
    if (!keepsInexactText(option) || !source || !m_kept.columnNames.isEmpty())
        return numbers;
    for (int number : documentTextColumnNumbers(option.m_type, m_kept.text)) {
        if (number > source->columnCount())
            numbers << number;
    }
    return numbers;
}

QVariant ColumnOptionText::keptValue(const Parameter &option) const
{
    const Dataset *source = option.sourceDataset();
    if (!source || keptColumnNumbers(option).isEmpty())
        return option.m_value;
    // The kept text read with every column as a stand-in; those the source has are its
    // columns again.
    Parameter reader(option);
    reader.m_text.m_storedColumns = true;
    if (!reader.fromString(m_kept.text, DocumentKeys::CurrentVersion))
        return option.m_value;
    QVariant value = reader.m_value;
    visitColumnRefs(option.m_type, value, [source](ColumnRef &ref) {
        const int number = storedColumnNumber(ref);
        if (number < 1 || number > source->columnCount())
            return false;
        ref = source->columnRef(ColumnIndex(number - 1));
        return true;
    });
    return value;
}

// --- stand-ins of stored columns -------------------------------------------------------------

QVariant ColumnOptionText::storedValue(const Parameter &option) const
{
    if (!m_hasPendingText)
        return QVariant();
    Parameter reader(option);
    reader.m_text.m_storedColumns = true;
    reader.fromString(m_pendingText, m_pendingVersion);
    return reader.m_value;
}

void ColumnOptionText::showStoredValue(Parameter &option)
{
    if (!m_hasPendingText) {
        option.m_value = keptValue(option);
        return;
    }
    const QVariant stored = storedValue(option);
    const QStringList heldNames = m_heldColumnNames;
    clearPendingText();
    m_heldColumnNames = heldNames;
    option.m_value = stored;
    m_storedColumns = true;
}

ColumnRef ColumnOptionText::storedColumnRef(int number)
{
    return number < 1 ? ColumnRef() : ColumnRef(StoredColumnItemId, uint(number));
}

int ColumnOptionText::storedColumnNumber(const ColumnRef &ref)
{
    return ref.itemId() == StoredColumnItemId ? int(ref.serial()) : 0;
}

ColumnRef ColumnOptionText::goneNamedColumnRef(int number)
{
    return number < 1 ? ColumnRef() : ColumnRef(GoneNamedColumnItemId, uint(number));
}

bool ColumnOptionText::isGoneNamedColumn(const ColumnRef &ref)
{
    return ref.itemId() == GoneNamedColumnItemId;
}

// --- the columns a text names ----------------------------------------------------------------

bool ColumnOptionText::pendingPlacesLost(const Parameter &option) const
{
    return m_hasPendingText && !m_held.value.isValid() && option.isColumnRelated() &&
           option.m_sourceNode && !option.sourceResolves() &&
           option.m_sourceNode->columnsMovedAbove();
}

Parameter ColumnOptionText::pendingTextWithoutPlaces(const Parameter &option) const
{
    Parameter reader(option);
    reader.m_text = ColumnOptionText();
    reader.m_text.m_storedColumns = true;
    reader.fromString(m_pendingText, m_pendingVersion);
    reader.m_text.m_storedColumns = false;
    reader.m_text.m_placesLost = true;
    return reader;
}

bool ColumnOptionText::placesUnknown(const Parameter &option) const
{
    if (m_placesLost)
        return true;
    if (!option.isColumnRelated() || !option.m_sourceNode || m_storedColumns ||
        option.sourceResolves())
        return false;
    const QList<ColumnRef> held = option.heldColumnRefs();
    const QList<const Dataset *> above = option.m_sourceNode->datasetsAboveError();
    if (!above.isEmpty()) {
        for (const ColumnRef &ref : held) {
            if (ref.isNull() || storedColumnNumber(ref) > 0)
                continue;
            const int place = m_columnPlaces.noted(ref);
            const bool inPlace = std::any_of(above.cbegin(), above.cend(), [&](const Dataset *d) {
                return place > 0 && d->columnIndexForRef(ref).value() + 1 == place;
            });
            if (!inPlace)
                return true;
        }
        return false;
    }
    // The source waits to run again (Auto run off) while the columns of an item above it
    // changed: a column keeps its place below only when it and every column before it stand
    // where they stood as the items below last ran.
    const QList<SourceItem::ColumnsAbove> changed = option.m_sourceNode->columnsChangedAbove();
    for (const SourceItem::ColumnsAbove &columns : changed) {
        const QList<ColumnRef> now = columns.now->columnRefs();
        int same = 0;
        while (same < now.size() && same < columns.then.size() &&
               now.at(same) == columns.then.at(same))
            ++same;
        for (const ColumnRef &ref : held) {
            if (ref.isNull() || storedColumnNumber(ref) > 0)
                continue;
            // A column gone from above, or made below it (it stands after the columns above,
            // whose number changed), has no known place either.
            const int index = columns.now->columnIndexForRef(ref).value();
            if (index < 0 || index >= same)
                return true;
        }
    }
    return false;
}

QString ColumnOptionText::sourceColumnNames(const Parameter &option) const
{
    const Dataset *source = option.sourceDataset();
    if (option.m_type != ParameterType::Unique || !source || !source->hasHeader())
        return QString();
    // One name per field of the text: a column the source lacks now by its remembered name.
    QStringList names = source->headerNames();
    const QList<ColumnRef> columns = documentColumnSlots(option);
    for (int i = names.size(); i < columns.size(); ++i)
        names.append(option.m_columnNames.value(columns.at(i)));
    return joinUnitSeparated(percentEncodeList(names));
}

QList<ColumnRef> ColumnOptionText::documentColumnSlots(const Parameter &option) const
{
    const Dataset *source = option.sourceDataset();
    const QList<ColumnRef> held = option.heldColumnRefs();
    QList<ColumnRef> columns = m_columnPlaces.columnsInPlace(source, held);
    if (placesUnknown(option)) {
        // Where the value's columns will stand is not known: no field is theirs, and the
        // save's question names every one (columnsLeftOut).
        const QSet<ColumnRef> heldSet(held.cbegin(), held.cend());
        for (ColumnRef &ref : columns) {
            if (heldSet.contains(ref))
                ref = ColumnRef();
        }
        return columns;
    }
    // An editor's stand-in of a column beyond the source's keeps the number it stands for, as
    // a text that names columns by number keeps it (documentColumnNumber).
    for (const ColumnRef &ref : held) {
        const int number = m_storedColumns || !source ? 0 : storedColumnNumber(ref);
        if (number <= (source ? source->columnCount() : 0))
            continue;
        while (columns.size() < number)
            columns.append(ColumnRef());
        if (columns.at(number - 1).isNull())
            columns[number - 1] = ref;
    }
    if (!writesColumnNames(option))
        return columns;
    // Read back by their names, the columns the source lacks whose places other columns hold
    // now follow the others: each is found again wherever its name stands. One whose name a
    // column of the source bears now (two of a name, one gone) would be found as that column:
    // it has no field (the save's question names it).
    QSet<QString> sourceNames;
    for (int c = 0; c < source->columnCount(); ++c)
        sourceNames.insert(source->columnName(ColumnIndex(c)));
    QSet<ColumnRef> placed(columns.cbegin(), columns.cend());
    for (const UniqueColumnOption &entry : option.uniqueColumnOptions()) {
        if (entry.column.isNull() || entry.option == 1 || placed.contains(entry.column) ||
            source->columnIndexForRef(entry.column).isValid() ||
            sourceNames.contains(option.m_columnNames.value(entry.column)))
            continue;
        placed.insert(entry.column);
        columns.append(entry.column);
    }
    return columns;
}

bool ColumnOptionText::writesColumnNames(const Parameter &option) const
{
    if (option.m_type != ParameterType::Unique || !option.m_sourceNode ||
        !option.sourceResolves() || !option.sourceDataset()->hasHeader())
        return false;
    // A value that stands for a text read by position is written by position.
    return !(keptTextStands(option) && m_kept.columnNames.isEmpty());
}

QString ColumnOptionText::documentColumnNames(const Parameter &option) const
{
    if (option.m_type != ParameterType::Unique)
        return QString();
    if (m_hasPendingText)
        return columnNamesInTodaysForm(m_pendingColumnNames);
    // The names go with the text write() gives: the kept names with the kept text; with a
    // text written now, the source's names, unless the value still stands for a text read
    // without names (by position): names from another input would move its operations when
    // the document is opened on the input it was written for.
    const bool resolvable = option.m_sourceNode && option.sourceResolves();
    if (keptTextStands(option) && (!resolvable || !m_kept.exact))
        return m_kept.columnNames;
    return writesColumnNames(option) ? sourceColumnNames(option) : QString();
}

ColumnNumber ColumnOptionText::documentColumnNumber(const Parameter &option,
                                                    const ColumnRef &ref) const
{
    if (m_storedColumns)
        return option.columnNumberOf(ref);
    if (m_placesLost)
        return ColumnNumber(0);
    // An editor's stand-in of a column the source lacks keeps its number (setEditedValue),
    // unless a column of the source stands there now.
    if (const int number = storedColumnNumber(ref)) {
        const Dataset *data = option.sourceDataset();
        return ColumnNumber(data && number <= data->columnCount() ? 0 : number);
    }
    if (placesUnknown(option))
        return ColumnNumber(0);
    return m_columnPlaces.number(option.sourceDataset(), ref);
}

bool ColumnOptionText::leavesOutColumn(const Parameter &option, const ColumnRef &ref) const
{
    return !ref.isNull() && !m_storedColumns && documentColumnNumber(option, ref).value() == 0;
}

QList<ColumnRef> ColumnOptionText::columnsLeftOut(const Parameter &option) const
{
    QList<ColumnRef> out;
    // A text never read whose places are lost: each column it names (a stand-in of its
    // number) is left out.
    if (pendingPlacesLost(option)) {
        const Parameter reader = pendingTextWithoutPlaces(option);
        return reader.m_text.columnsLeftOut(reader);
    }
    if (!option.isColumnRelated() || !option.m_sourceNode || m_hasPendingText || m_storedColumns)
        return out;
    // A text kept as read is written as read.
    if (writesKeptText(option))
        return out;
    QSet<ColumnRef> seen;
    auto leftOut = [&](const ColumnRef &ref) {
        if (!ref.isNull() && !seen.contains(ref)) {
            seen.insert(ref);
            out << ref;
        }
    };
    const int type = option.m_type;
    if (placesUnknown(option)) {
        // None of the value's columns can be placed: every one the option uses is left out.
        if (type == ParameterType::Unique || type == ParameterType::ColumnCodes) {
            const int none = type == ParameterType::Unique ? 1 : 0;
            for (const UniqueColumnOption &entry : option.uniqueColumnOptions()) {
                if (entry.option != none)
                    leftOut(entry.column);
            }
        } else {
            option.forEachColumnRef(leftOut);
        }
        return out;
    }
    if (type == ParameterType::RenameColumns || type == ParameterType::Unique ||
        type == ParameterType::ColumnCodes) {
        // A field per column: a column without a field of its own is left out. Unique's
        // default operation names no column.
        const QList<ColumnRef> columns = documentColumnSlots(option);
        const QSet<ColumnRef> placed(columns.cbegin(), columns.cend());
        if (type == ParameterType::RenameColumns) {
            for (const ColumnRename &rename : option.columnRenames()) {
                if (!placed.contains(rename.column))
                    leftOut(rename.column);
            }
        } else {
            const int none = type == ParameterType::Unique ? 1 : 0;
            for (const UniqueColumnOption &entry : option.uniqueColumnOptions()) {
                if (entry.option != none && !placed.contains(entry.column))
                    leftOut(entry.column);
            }
        }
        return out;
    }
    option.forEachColumnRef([&](const ColumnRef &ref) {
        if (leavesOutColumn(option, ref))
            leftOut(ref);
    });
    return out;
}

QStringList ColumnOptionText::columnNamesLeftOut(const Parameter &option,
                                                 LeftOutColumns which) const
{
    QStringList names;
    for (const ColumnRef &ref : columnsLeftOut(option)) {
        const int number = storedColumnNumber(ref);
        const QString name =
            number > 0 ? m_heldColumnNames.value(number - 1) : option.m_columnNames.value(ref);
        if (which != LeftOutColumns::All &&
            (which == LeftOutColumns::SameNamed) !=
                (number == 0 &&
                 lostAmongSameNamed(option.sourceDataset(), ref, name, m_columnPlaces.noted(ref),
                                    m_headerNamed.value(ref, -1))))
            continue;
        names << (name.isEmpty() && number > 0 ? QStringLiteral("column %1").arg(number)
                                               : missingColumnName(ref, {{ref, name}}));
    }
    return names;
}

bool ColumnOptionText::hasMetColumn(const Parameter &option, const ColumnRef &ref) const
{
    return !option.m_columnNames.value(ref).isEmpty() || m_columnPlaces.noted(ref) > 0;
}

void ColumnOptionText::noteColumnPlaces(Parameter &option)
{
    if (!holdsColumnRefs(option.m_type) || m_storedColumns || !option.sourceResolves())
        return;
    const Dataset *data = option.sourceDataset();
    const QList<ColumnRef> held = option.heldColumnRefs();
    m_columnPlaces.note(data, held);
    // The names too: a column the source loses before the next run is named by the name it
    // was chosen by (in the warnings, the editors and the save's question), and found by it.
    // Whether each had a header name, too: a lost column named by a number is told from one
    // without a name shown by its place.
    const QStringList header = data->hasHeader() ? data->headerNames() : QStringList();
    for (const ColumnRef &ref : held) {
        const ColumnIndex index = data->columnIndexForRef(ref);
        if (!index.isValid())
            continue;
        option.m_columnNames.insert(ref, data->columnName(index));
        if (data->hasHeader())
            m_headerNamed.insert(ref, header.value(index.value()).isEmpty() ? 0 : 1);
        else
            m_headerNamed.remove(ref);
    }
}

void ColumnOptionText::forgetOtherPlaces(const Parameter &option)
{
    const QList<ColumnRef> held = option.heldColumnRefs();
    m_columnPlaces.keepOnly(QSet<ColumnRef>(held.cbegin(), held.cend()));
}
