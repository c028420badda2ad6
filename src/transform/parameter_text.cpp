// The document text form of transform options: Parameter::toString, fromString and the
// pending text that waits for the source item's dataset. Each kind's own text is read and
// written by its row of the option-kind table (parametertexthandlers.cpp).

#include "transform/parameter.h"

#include "app/runstate.h"
#include "data/dataset.h"
#include "data/documentkeys.h"
#include "data/enumerationsio.h"
#include "data/textutils.h"
#include "transform/columnrebind.h"
#include "transform/optioncheck.h"
#include "transform/parameterkinds.h"
#include "transform/parametertexthandlers.h"
#include "transform/records/columnrename.h"
#include "transform/records/uniquecolumnoption.h"
#include "transform/sourceitem.h"

#include <algorithm>

namespace
{

// The item id of the stand-in references of storedValue(): no item has a negative id.
const int StoredColumnItemId = -2;

// Options whose text is one field: never split, so a literal "^" stays in the value.
bool isSingleFieldType(int type)
{
    return !parameterKind(type).multiField;
}

} // namespace

bool documentTextStopAskedAt(int field)
{
    return (field & 0xFFFF) == 0xFFFF && pollStopSignal();
}

QStringList Parameter::documentTextFields(const QString &text)
{
    return percentDecodeList(splitUnitSeparated(text));
}

bool Parameter::forEachDocumentTextField(const QString &text, bool poll,
                                         const std::function<void(int, const QString &)> &take)
{
    const QChar separator =
        text.contains(unitSeparator()) ? unitSeparator() : QChar(QLatin1Char('^'));
    int start = 0;
    for (int i = 0; start <= text.size(); ++i) {
        if (poll && documentTextStopAskedAt(i))
            return false;
        int end = text.indexOf(separator, start);
        if (end < 0)
            end = text.size();
        take(i, text.mid(start, end - start));
        start = end + 1;
    }
    return true;
}

QVariant Parameter::storedValue() const
{
    if (!m_hasPendingText)
        return QVariant();
    Parameter reader(*this);
    reader.m_storedColumns = true;
    reader.fromString(m_pendingText, m_pendingVersion);
    return reader.m_value;
}

void Parameter::showStoredValue()
{
    if (!m_hasPendingText) {
        m_value = keptValue();
        return;
    }
    const QVariant stored = storedValue();
    const QStringList heldNames = m_heldColumnNames;
    clearPendingText();
    m_heldColumnNames = heldNames;
    m_value = stored;
    m_storedColumns = true;
}

ColumnRef Parameter::storedColumnRef(int number)
{
    return number < 1 ? ColumnRef() : ColumnRef(StoredColumnItemId, uint(number));
}

int Parameter::storedColumnNumber(const ColumnRef &ref)
{
    return ref.itemId() == StoredColumnItemId ? int(ref.serial()) : 0;
}

namespace
{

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
// read: a single field re-encoded; several fields re-encoded, joined by U+001F, and given
// today's meaning where the kind's text has changed since (an operator's number).
QString textInTodaysForm(int type, const QString &text, int version, bool poll, bool *stopped)
{
    *stopped = false;
    if (isSingleFieldType(type))
        return percentEncode(percentDecode(text));
    const DocumentTextUpgrade upgrade = parameterKind(type).upgradeText;
    if (!upgrade || version == DocumentKeys::CurrentVersion)
        return fieldsInTodaysForm(text, poll, stopped);
    // Kinds with an upgrade are short structures, never lists of millions.
    QStringList fields = Parameter::documentTextFields(text);
    upgrade(fields, version);
    return joinUnitSeparated(percentEncodeList(fields));
}

} // namespace

QString Parameter::toString() const
{
    if (m_hasPendingText) {
        // A copy in the session (an undo or redo state) holding the value of the option it
        // was copied from writes that value's columns where the source has them now, as it
        // will take them once it runs.
        if (m_held.value.isValid() && m_sourceNode && sourceResolves()) {
            Parameter bound(*this);
            bound.m_hasPendingText = false;
            bound.m_pendingText.clear();
            if (bound.takeHeldValue()) {
                bound.m_held = HeldValue();
                return bound.toString();
            }
        }
        // Written back as read, in today's form.
        bool stopped = false;
        return textInTodaysForm(m_type, m_pendingText, m_pendingVersion, false, &stopped);
    }

    const bool columnOption = isColumnRelated() && m_sourceNode;
    const bool resolvable = columnOption && sourceResolves();
    // The text the value was read from stands until the value changes: while the source
    // cannot number its columns, and after a resolve that did not read it exactly (a run on
    // another input never rewrites it).
    if (columnOption && keptTextStands() && (!resolvable || !m_kept.exact) && !placesUnknown())
        return m_kept.text;

    const DocumentTextWriter write = parameterKind(m_type).writeText;
    return joinUnitSeparated(write ? write(*this) : QStringList());
}

void Parameter::keepWrittenText()
{
    if (m_hasPendingText || !isColumnRelated() || !m_sourceNode || !sourceResolves())
        return;
    // A text kept as read stands as it is until the value changes.
    if (keptTextStands() && !m_kept.exact)
        return;
    const QString text = toString();
    // The columns may have moved upstream since (an edit above, the references follow them):
    // the text written now is the one that stands for the value.
    if (keptTextStands()) {
        m_kept.text = text;
    } else {
        m_kept = KeptText();
        m_kept.text = text;
        m_kept.columnNames = sourceColumnNames();
        m_kept.source = m_sourceNode;
        m_kept.value = m_value;
        m_kept.valid = true;
    }
    m_kept.sourceWidth = sourceDataset()->columnCount();
}

bool Parameter::fromString(const QString &text, int version)
{
    // Each kind reads its own text (parametertexthandlers.cpp); Label and unknown kinds read
    // nothing.
    if (const DocumentTextReader read = parameterKind(m_type).readText)
        return read(*this, text, version);
    return true;
}

bool Parameter::placesUnknown() const
{
    if (!isColumnRelated() || !m_sourceNode || m_storedColumns || sourceResolves())
        return false;
    const QList<const Dataset *> above = m_sourceNode->datasetsAboveError();
    if (above.isEmpty())
        return false;
    for (const ColumnRef &ref : heldColumnRefs()) {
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

bool Parameter::sourceResolves() const
{
    const Dataset *source = sourceDataset();
    return m_sourceNode && itemPassesRows(m_sourceNode) && source && source->hasColumns();
}

QString Parameter::sourceColumnNames() const
{
    const Dataset *source = sourceDataset();
    if (m_type != ParameterType::Unique || !source || !source->hasHeader())
        return QString();
    // One name per field of the text: a column the source lacks now by its remembered name.
    QStringList names = source->headerNames();
    const QList<ColumnRef> columns = documentColumnSlots();
    for (int i = names.size(); i < columns.size(); ++i)
        names.append(m_columnNames.value(columns.at(i)));
    return joinUnitSeparated(percentEncodeList(names));
}

QList<ColumnRef> Parameter::documentColumnSlots() const
{
    const Dataset *source = sourceDataset();
    const QList<ColumnRef> held = heldColumnRefs();
    QList<ColumnRef> columns = m_columnPlaces.columnsInPlace(source, held);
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
    if (!writesColumnNames())
        return columns;
    // Read back by their names, the columns the source lacks whose places other columns hold
    // now follow the others: each is found again wherever its name stands.
    QSet<ColumnRef> placed(columns.cbegin(), columns.cend());
    for (const UniqueColumnOption &entry : uniqueColumnOptions()) {
        if (entry.column.isNull() || entry.option == 1 || placed.contains(entry.column) ||
            source->columnIndexForRef(entry.column).isValid())
            continue;
        placed.insert(entry.column);
        columns.append(entry.column);
    }
    return columns;
}

bool Parameter::writesColumnNames() const
{
    if (m_type != ParameterType::Unique || !m_sourceNode || !sourceResolves() ||
        !sourceDataset()->hasHeader())
        return false;
    // A value that stands for a text read by position is written by position.
    return !(keptTextStands() && m_kept.columnNames.isEmpty());
}

bool Parameter::leavesOutColumn(const ColumnRef &ref) const
{
    return !ref.isNull() && !m_storedColumns && documentColumnNumber(ref).value() == 0;
}

QList<ColumnRef> Parameter::columnsLeftOut() const
{
    QList<ColumnRef> out;
    if (!isColumnRelated() || !m_sourceNode || m_hasPendingText || m_storedColumns)
        return out;
    // A text kept as read is written as read.
    if (keptTextStands() && (!sourceResolves() || !m_kept.exact) && !placesUnknown())
        return out;
    QSet<ColumnRef> seen;
    auto leftOut = [&](const ColumnRef &ref) {
        if (!ref.isNull() && !seen.contains(ref)) {
            seen.insert(ref);
            out << ref;
        }
    };
    if (placesUnknown()) {
        // None of the value's columns can be placed: every one the option uses is left out.
        if (m_type == ParameterType::Unique || m_type == ParameterType::ColumnCodes) {
            const int none = m_type == ParameterType::Unique ? 1 : 0;
            for (const UniqueColumnOption &entry : uniqueColumnOptions()) {
                if (entry.option != none)
                    leftOut(entry.column);
            }
        } else {
            forEachColumnRef(leftOut);
        }
        return out;
    }
    if (m_type == ParameterType::RenameColumns || m_type == ParameterType::Unique ||
        m_type == ParameterType::ColumnCodes) {
        // A field per column: a column without a field of its own is left out. Unique's
        // default operation names no column.
        const QList<ColumnRef> columns = documentColumnSlots();
        const QSet<ColumnRef> placed(columns.cbegin(), columns.cend());
        if (m_type == ParameterType::RenameColumns) {
            for (const ColumnRename &rename : columnRenames()) {
                if (!placed.contains(rename.column))
                    leftOut(rename.column);
            }
        } else {
            const int none = m_type == ParameterType::Unique ? 1 : 0;
            for (const UniqueColumnOption &entry : uniqueColumnOptions()) {
                if (entry.option != none && !placed.contains(entry.column))
                    leftOut(entry.column);
            }
        }
        return out;
    }
    forEachColumnRef([&](const ColumnRef &ref) {
        if (leavesOutColumn(ref))
            leftOut(ref);
    });
    return out;
}

QStringList Parameter::columnNamesLeftOut() const
{
    QStringList names;
    for (const ColumnRef &ref : columnsLeftOut()) {
        const int number = storedColumnNumber(ref);
        const QString name =
            number > 0 ? m_heldColumnNames.value(number - 1) : m_columnNames.value(ref);
        names << (name.isEmpty() && number > 0 ? QStringLiteral("column %1").arg(number)
                                               : missingColumnName(ref, {{ref, name}}));
    }
    return names;
}

bool Parameter::hasMetColumn(const ColumnRef &ref) const
{
    return !m_columnNames.value(ref).isEmpty() || m_columnPlaces.noted(ref) > 0;
}

QList<UniqueColumnOption> Parameter::uniqueOptionsByName(const QStringList &fields,
                                                         const QStringList &names)
{
    const Dataset *source = sourceDataset();
    QList<UniqueColumnOption> options;
    for (int i = 0; i < fields.size(); ++i) {
        bool ok = false;
        const int code = fields.at(i).toInt(&ok, 10);
        UniqueColumnOption entry{columnRefAt(i + 1), ok ? code : UniqueUnreadableOperation};
        const QString name = names.value(i);
        const bool samePlace =
            i < source->columnCount() && source->columnName(ColumnIndex(i)) == name;
        // An entry whose name is nowhere keeps its place.
        if (!name.isEmpty() && !samePlace) {
            const ColumnRef found =
                rebindByName(*source, name, m_name, m_resolveWarnings, m_resolveInfo);
            if (!found.isNull())
                entry.column = found;
        }
        if (!entry.column.isNull())
            m_columnNames.insert(entry.column, name);
        options.append(entry);
    }
    return options;
}

QString Parameter::documentColumnNames() const
{
    if (m_type != ParameterType::Unique)
        return QString();
    if (m_hasPendingText) {
        return m_pendingColumnNames.isEmpty()
                   ? QString()
                   : joinUnitSeparated(percentEncodeList(documentTextFields(m_pendingColumnNames)));
    }
    // The names go with the text toString() writes: the kept names with the kept text; with
    // a text written now, the source's names, unless the value still stands for a text read
    // without names (by position): names from another input would move its operations when
    // the document is opened on the input it was written for.
    const bool resolvable = m_sourceNode && sourceResolves();
    if (keptTextStands() && (!resolvable || !m_kept.exact))
        return m_kept.columnNames;
    return writesColumnNames() ? sourceColumnNames() : QString();
}

bool Parameter::keptTextStands() const
{
    return m_kept.valid && m_kept.source == m_sourceNode && m_kept.value == m_value;
}

void Parameter::setValue(const QVariant &value)
{
    // The write decides the text at once, not the next save: were the inexact text kept, a
    // value set back to what the resolve made would bring it back with its lost columns
    // unless a save had come between.
    if (m_kept.valid && !m_kept.exact && value != m_value)
        m_kept = KeptText();
    m_value = value;
    m_rejectedChoice.clear();
    // Columns chosen now are found where the source has them now.
    noteColumnPlaces();
}

void Parameter::setEditedValue(const QVariant &value)
{
    if (m_kept.valid && !m_kept.exact)
        m_kept = KeptText();
    bool standIns = false;
    if (isColumnRelated() && !m_storedColumns && sourceResolves()) {
        Parameter edited(*this);
        edited.m_value = value;
        edited.forEachColumnRef(
            [&](const ColumnRef &ref) { standIns = standIns || storedColumnNumber(ref) > 0; });
    }
    if (!standIns) {
        setValue(value);
        return;
    }
    // The text names the stand-ins by their numbers (documentColumnNumber); read against the
    // source, it leaves them out of the value and is kept to be written back.
    Parameter edited(*this);
    edited.m_value = value;
    setPendingText(edited.toString(), DocumentKeys::CurrentVersion);
    resolvePendingText();
}

QList<int> Parameter::keptColumnNumbers() const
{
    QList<int> numbers;
    const Dataset *source = sourceDataset();
    if (!keepsInexactText() || !source || !m_kept.columnNames.isEmpty())
        return numbers;
    for (int number : documentTextColumnNumbers(m_type, m_kept.text)) {
        if (number > source->columnCount())
            numbers << number;
    }
    return numbers;
}

bool Parameter::keepsInexactText() const
{
    return !m_hasPendingText && !m_kept.exact && keptTextStands();
}

bool Parameter::rereadInexactText()
{
    if (m_hasPendingText || m_kept.exact || !keptTextStands())
        return false;
    // A text that names columns by their places, read again once a column the value holds has
    // left its place (taken away, or moved), would give the value other columns. One that goes
    // with its columns' names (a Unique's) finds each column by its name wherever it stands.
    // A text read short (it names columns beyond those the source had then) whose columns the
    // source has all again stands for them as written: it is read again, wherever the value's
    // columns stand now.
    const Dataset *source = m_kept.columnNames.isEmpty() ? sourceDataset() : nullptr;
    if (source) {
        const QList<ColumnRef> held = heldColumnRefs();
        int lastNamed = 0;
        for (int number : documentTextColumnNumbers(m_type, m_kept.text))
            lastNamed = std::max(lastNamed, number);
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

void Parameter::holdDocumentText()
{
    if (m_hasPendingText || !isColumnRelated() || !m_sourceNode)
        return;
    // In today's form, whatever document the option was read from.
    keepWrittenText();
    holdDocumentText(toString());
}

void Parameter::holdDocumentText(const QString &text)
{
    if (m_hasPendingText || !isColumnRelated() || !m_sourceNode)
        return;
    const QList<ColumnRef> leftOut = columnsLeftOut();
    const QString names = documentColumnNames();
    // The names of the columns the text names, for the editors to show until the copy's
    // source has run again.
    QStringList shown;
    if (const Dataset *source = sourceDataset(); source && source->hasColumns()) {
        const QList<ColumnRef> columns = documentColumnSlots();
        for (const ColumnRef &ref : columns) {
            const ColumnIndex index = source->columnIndexForRef(ref);
            shown.append(index.isValid() ? source->columnName(index) : m_columnNames.value(ref));
        }
    }
    HeldValue held;
    if (sourceResolves()) {
        held.sourceColumns = sourceDataset()->columnRefs();
        if (keptTextStands())
            held.kept = m_kept;
        held.kept.source = nullptr;
    }
    if (!leftOut.isEmpty() || !held.sourceColumns.isEmpty()) {
        held.value = m_value;
        held.leftOut = leftOut;
    }
    setPendingText(text, DocumentKeys::CurrentVersion);
    m_pendingColumnNames = names;
    m_heldColumnNames = shown;
    m_held = held;
    m_kept = KeptText();
}

bool Parameter::takeHeldValue()
{
    if (!m_held.value.isValid())
        return false;
    // The source gives the columns it gave the original (the copies above carry the identity
    // of their columns, or took over their results): the option is the original's, and so is
    // the text that stood for it, which may read to other columns on these (one kept as read
    // for another input, or naming columns by places other columns hold now).
    if (!m_held.sourceColumns.isEmpty() && sourceResolves() &&
        sourceDataset()->columnRefs() == m_held.sourceColumns) {
        m_value = m_held.value;
        m_kept = m_held.kept;
        if (m_kept.valid) {
            m_kept.source = m_sourceNode;
            m_kept.value = m_value;
        }
        return true;
    }
    // Else a value whose columns the source binds (a column of it present under its
    // reference, or every one a column of an item the source gives columns of) is the
    // original's by the columns' identity, wherever they stand now: an input read again since
    // moved them, or lost one (its options stay on it, missing). The text written now follows.
    const QVariant parsedValue = m_value;
    m_value = m_held.value;
    const QList<ColumnRef> heldRefs = heldColumnRefs();
    m_value = parsedValue;
    const QList<ColumnRef> sourceRefs =
        sourceResolves() ? sourceDataset()->columnRefs() : QList<ColumnRef>();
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
        m_value = m_held.value;
        m_kept = KeptText();
        return true;
    }
    if (m_held.leftOut.isEmpty())
        return false;
    // Else the text read back must give the held value's columns but those it leaves out, in
    // the same order (a single column left out reads as none): the source gives them under
    // the references it gave the original.
    QList<ColumnRef> read;
    forEachColumnRef([&read](const ColumnRef &ref) {
        if (!ref.isNull())
            read << ref;
    });
    const QSet<ColumnRef> leftOut(m_held.leftOut.cbegin(), m_held.leftOut.cend());
    const QVariant parsed = m_value;
    m_value = m_held.value;
    QList<ColumnRef> held;
    forEachColumnRef([&held, &leftOut](const ColumnRef &ref) {
        if (!ref.isNull() && !leftOut.contains(ref))
            held << ref;
    });
    if (held != read) {
        m_value = parsed;
        return false;
    }
    return true;
}

void Parameter::takeResolveMessages(QStringList &warnings, QStringList &info)
{
    warnings += m_resolveWarnings;
    info += m_resolveInfo;
    m_resolveWarnings.clear();
    m_resolveInfo.clear();
}

OptionResolve Parameter::resolvePendingText()
{
    OptionResolve outcome;
    if (!m_hasPendingText)
        return outcome;
    outcome.state = OptionResolve::Waiting;
    if (m_sourceNode) {
        if (!itemPassesRows(m_sourceNode))
            return outcome;
    } else if (isColumnRelated()) {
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
        textInTodaysForm(m_type, m_pendingText, m_pendingVersion, true, &stopped);
    if (stopped)
        return outcome;
    // Columns the text names beyond the source's are dropped from the value (an option found
    // by its column names is judged by those names instead).
    if (isColumnRelated() && m_pendingColumnNames.isEmpty()) {
        const Dataset *source = sourceDataset();
        const int columns = source ? source->columnCount() : 0;
        for (int number : documentTextColumnNumbers(m_type, m_pendingText)) {
            if (number > columns)
                outcome.lostColumns << QStringLiteral("column %1").arg(number);
        }
    }
    // Messages of an earlier fromString() stay for takeResolveMessages().
    QStringList earlierWarnings, earlierInfo;
    takeResolveMessages(earlierWarnings, earlierInfo);
    const bool whole = fromString(m_pendingText, m_pendingVersion);
    takeResolveMessages(outcome.warnings, outcome.info);
    m_resolveWarnings = earlierWarnings;
    m_resolveInfo = earlierInfo;
    if (!whole) {
        outcome.warnings.clear();
        outcome.info.clear();
        return outcome;
    }
    outcome.state = OptionResolve::Resolved;
    // A copy takes the value it was copied from where its source allows (with the text that
    // stood for it, or none: its text is then written from the value).
    const bool heldValueTaken = takeHeldValue();
    if (heldValueTaken) {
        // The value is the original's, not what the text reads to on the source's columns
        // now: what the text lost or found elsewhere says nothing of it.
        outcome.lostColumns.clear();
        outcome.warnings.clear();
        outcome.info.clear();
    }
    noteColumnPlaces();
    // Any message says the text did not read as it stands: a field not readable, a column
    // not found by its name or found at another place, operations applied by position to
    // another number of columns.
    outcome.exact =
        outcome.lostColumns.isEmpty() && outcome.warnings.isEmpty() && outcome.info.isEmpty();
    if (isColumnRelated() && !heldValueTaken) {
        m_kept = KeptText();
        m_kept.text = written;
        m_kept.columnNames =
            m_pendingColumnNames.isEmpty()
                ? QString()
                : joinUnitSeparated(percentEncodeList(documentTextFields(m_pendingColumnNames)));
        m_kept.source = m_sourceNode;
        m_kept.value = m_value;
        m_kept.exact = outcome.exact;
        m_kept.valid = true;
        const Dataset *source = sourceDataset();
        m_kept.sourceWidth = source ? source->columnCount() : 0;
    }
    clearPendingText();
    return outcome;
}
