// The document text form of transform options: Parameter::fromString, the fields of a
// document text, and the value writes that decide the text. The pending, kept and held texts
// of column options are ColumnOptionText's (columnoptiontext.cpp); each kind's own text is
// read and written by its row of the option-kind table (parametertexthandlers.cpp).

#include "transform/parameter.h"

#include "app/runstate.h"
#include "data/dataset.h"
#include "data/documentkeys.h"
#include "data/headerlineup.h"
#include "data/textutils.h"
#include "transform/parameterkinds.h"
#include "transform/records/uniquecolumnoption.h"
#include "transform/sourceitem.h"

#include <QVector>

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

bool Parameter::fromString(const QString &text, int version)
{
    // Each kind reads its own text (parametertexthandlers.cpp); Label and unknown kinds read
    // nothing.
    if (const DocumentTextReader read = parameterKind(m_type).readText)
        return read(*this, text, version);
    return true;
}

bool Parameter::sourceResolves() const
{
    const Dataset *source = sourceDataset();
    return m_sourceNode && itemPassesRows(m_sourceNode) && source && source->hasColumns();
}

bool Parameter::uniqueOptionsByName(const QStringList &fields, const QStringList &names,
                                    QList<UniqueColumnOption> *options)
{
    const Dataset *source = sourceDataset();
    // The header the text was saved for, one name per field (a field without one read as a
    // column without a name), lined up with the source's as a file read again is.
    QStringList saved = names.mid(0, fields.size());
    while (saved.size() < fields.size())
        saved.append(QString());
    const QStringList header = headerNamesOfColumns(*source);
    if (pollStopSignal())
        return false;
    const QList<int> partner = lineUpHeaders(saved, header);
    if (pollStopSignal())
        return false;
    QVector<int> columnOfField(fields.size(), -1);
    for (int c = 0; c < partner.size(); ++c) {
        if (partner.at(c) >= 0)
            columnOfField[partner.at(c)] = c;
    }
    // The lines naming columns found elsewhere: the first twenty, then how many more.
    const int namedAtMost = 20;
    int reconnected = 0;
    options->clear();
    options->reserve(fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        if (documentTextStopAskedAt(i))
            return false;
        bool ok = false;
        const int code = fields.at(i).toInt(&ok, 10);
        const int column = columnOfField.at(i);
        // The name the field was saved with; a column without one is shown by its number.
        const QString savedName = saved.at(i).isEmpty() ? QString::number(i + 1) : saved.at(i);
        if (column < 0) {
            // A field whose column cannot be found is a gone column, named by its saved name:
            // the column check names it and the transform judges it by its operation. Its place
            // never gives it the column that stands there now.
            const ColumnRef gone = ColumnOptionText::goneNamedColumnRef(i + 1);
            m_columnNames.insert(gone, savedName);
            options->append({gone, ok ? code : UniqueUnreadableOperation});
            continue;
        }
        if (column != i || header.at(column) != saved.at(i)) {
            if (++reconnected <= namedAtMost)
                m_resolveInfo.append(
                    QStringLiteral("Reconnected to column '%1' for '%2'").arg(savedName, m_name));
        }
        const ColumnRef found = columnRefAt(column + 1);
        if (!found.isNull())
            m_columnNames.insert(found, source->columnName(ColumnIndex(column)));
        options->append({found, ok ? code : UniqueUnreadableOperation});
    }
    if (reconnected > namedAtMost)
        m_resolveInfo.append(QStringLiteral("Reconnected %1 more columns for '%2'")
                                 .arg(reconnected - namedAtMost)
                                 .arg(m_name));
    return true;
}

void Parameter::setValue(const QVariant &value)
{
    // The write decides the text at once, not the next save: were the inexact text kept, a
    // value set back to what the resolve made would bring it back with its lost columns
    // unless a save had come between.
    if (value != m_value)
        m_text.forgetInexactText();
    m_value = value;
    m_rejectedChoice.clear();
    // Columns chosen now are found where the source has them now.
    m_text.noteColumnPlaces(*this);
}

void Parameter::setEditedValue(const QVariant &value)
{
    m_text.forgetInexactText();
    bool standIns = false;
    if (isColumnRelated() && !m_text.readsStandIns() && sourceResolves()) {
        Parameter edited(*this);
        edited.m_value = value;
        edited.forEachColumnRef([&](const ColumnRef &ref) {
            standIns = standIns || ColumnOptionText::storedColumnNumber(ref) > 0;
        });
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

void Parameter::takeResolveNotices(QStringList &notices)
{
    notices += m_resolveNotices;
    m_resolveNotices.clear();
}

void Parameter::takeResolveMessages(QStringList &warnings, QStringList &info)
{
    warnings += m_resolveWarnings;
    info += m_resolveInfo;
    m_resolveWarnings.clear();
    m_resolveInfo.clear();
}
