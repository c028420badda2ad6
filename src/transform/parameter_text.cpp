// The document text form of transform options: Parameter::toString, fromString and the
// pending text that waits for the source item's dataset. Each kind's own text is read and
// written by its row of the option-kind table (parametertexthandlers.cpp).

#include "transform/parameter.h"

#include "app/runstate.h"
#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "data/textutils.h"
#include "transform/optioncheck.h"
#include "transform/parameterkinds.h"
#include "transform/parametertexthandlers.h"
#include "transform/records/uniquecolumnoption.h"
#include "transform/sourceitem.h"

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
    if (!m_hasPendingText)
        return;
    const QVariant stored = storedValue();
    clearPendingText();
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

} // namespace

QString Parameter::toString() const
{
    if (m_hasPendingText) {
        // Written back as read, in today's form: every field re-encoded, joined by U+001F.
        if (isSingleFieldType(m_type))
            return percentEncode(percentDecode(m_pendingText));
        bool stopped = false;
        return fieldsInTodaysForm(m_pendingText, false, &stopped);
    }

    const Dataset *source = sourceDataset();
    const bool columnOption = isColumnRelated() && m_sourceNode;
    const bool resolvable =
        columnOption && itemPassesRows(m_sourceNode) && source && source->hasColumns();
    if (columnOption && (!resolvable || m_lastResolvedLostColumns) && lastResolvedTextStands())
        return m_lastResolvedText;

    const DocumentTextWriter write = parameterKind(m_type).writeText;
    const QStringList fields = write ? write(*this) : QStringList();
    const QString text = joinUnitSeparated(fields);
    if (resolvable) {
        m_lastResolvedText = text;
        m_lastResolvedSource = m_sourceNode;
        m_lastResolvedValue = m_value;
        m_hasLastResolvedText = true;
    }
    return text;
}

void Parameter::fromString(const QString &text, int version)
{
    // Each kind reads its own text (parametertexthandlers.cpp); Label and unknown kinds read
    // nothing.
    if (const DocumentTextReader read = parameterKind(m_type).readText)
        read(*this, text, version);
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
        if (!name.isEmpty() && !samePlace) {
            const ColumnIndex found = source->columnIndexForName(name);
            if (found.isValid()) {
                entry.column = source->columnRef(found);
                m_resolveInfo.append(
                    QStringLiteral("Reconnected to column '%1' for '%2'").arg(name, m_name));
            } else {
                m_resolveWarnings.append(
                    QStringLiteral("Cannot reconnect to column '%1' for '%2'").arg(name, m_name));
            }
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
    const Dataset *source = sourceDataset();
    const bool resolvable =
        m_sourceNode && itemPassesRows(m_sourceNode) && source && source->hasColumns();
    if (!resolvable || (m_lastResolvedLostColumns && lastResolvedTextStands())) {
        // toString() then writes the last text that resolved: the names it was written for.
        return lastResolvedTextStands() ? m_lastResolvedColumnNames : QString();
    }
    if (!source->hasHeader())
        return QString();
    return joinUnitSeparated(percentEncodeList(source->headerNames()));
}

bool Parameter::lastResolvedTextStands() const
{
    return m_hasLastResolvedText && m_lastResolvedSource == m_sourceNode &&
           m_lastResolvedValue == m_value;
}

bool Parameter::rereadTextWithLostColumns()
{
    if (m_hasPendingText || !m_lastResolvedLostColumns || !lastResolvedTextStands())
        return false;
    const QString names = m_lastResolvedColumnNames;
    setPendingText(m_lastResolvedText, m_lastResolvedVersion);
    m_pendingColumnNames = names;
    return true;
}

void Parameter::takeResolveMessages(QStringList &warnings, QStringList &info)
{
    warnings += m_resolveWarnings;
    info += m_resolveInfo;
    m_resolveWarnings.clear();
    m_resolveInfo.clear();
}

void Parameter::resolvePendingText()
{
    if (!m_hasPendingText)
        return;
    if (m_sourceNode) {
        if (!itemPassesRows(m_sourceNode))
            return;
    } else if (isColumnRelated()) {
        // Column numbers mean nothing without a source: keep the text until one is connected
        // and up to date, so the choices are not lost at the first run.
        return;
    }
    // A long list is read with a look for a stop now and then; a stop leaves the text pending.
    if (pollStopSignal())
        return;
    // The pending text in today's form.
    bool stopped = false;
    const QString written =
        isSingleFieldType(m_type) ? toString() : fieldsInTodaysForm(m_pendingText, true, &stopped);
    if (stopped)
        return;
    // Columns the text names beyond the source's are dropped from the value; the text is
    // kept to be written back and read again (an option found by its column names is judged
    // by those names instead).
    bool lostColumns = false;
    if (isColumnRelated() && m_pendingColumnNames.isEmpty()) {
        const Dataset *source = sourceDataset();
        const int columns = source ? source->columnCount() : 0;
        for (int number : documentTextColumnNumbers(m_type, m_pendingText))
            lostColumns = lostColumns || number > columns;
    }
    const int warnings = m_resolveWarnings.size();
    m_resolveStopped = false;
    fromString(m_pendingText, m_pendingVersion);
    if (m_resolveStopped) {
        m_resolveStopped = false;
        while (m_resolveWarnings.size() > warnings)
            m_resolveWarnings.removeLast();
        return;
    }
    m_hasPendingText = false;
    m_pendingText.clear();
    m_lastResolvedColumnNames = m_pendingColumnNames;
    m_pendingColumnNames.clear();
    if (isColumnRelated()) {
        m_lastResolvedText = written;
        m_lastResolvedSource = m_sourceNode;
        m_lastResolvedValue = m_value;
        m_hasLastResolvedText = true;
        m_lastResolvedLostColumns = lostColumns;
        m_lastResolvedVersion = m_pendingVersion;
    }
}
