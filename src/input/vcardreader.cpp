#include "input/vcardreader.h"

#include "data/dataset.h"
#include "data/textutils.h"
#include "input/inputoptions.h"
#include "input/structuredrows.h"

#include <QHash>

#include <new>

bool VCardReader::read(TextBlocks &text, const InputReadContext &context) const
{
    Dataset &dataset = *context.dataset;
    try {
        bool stopped = false;
        const QString all = StructuredRows::gatherText(text, context, &stopped);
        if (stopped) {
            context.warning(StructuredRows::stoppedMessage(context.name));
            return false;
        }
        QStringList header;
        QList<QStringList> rows;
        if (!readVCard(all, context, header, rows))
            return false;
        StructuredRows::fill(dataset, header, rows, context.options->ignoreEmptyRows);
    } catch (const StructuredRows::Stopped &) {
        dataset.clear();
        context.warning(StructuredRows::stoppedMessage(context.name));
        return false;
    } catch (const std::bad_alloc &) {
        dataset.clear();
        context.warning(StructuredRows::tooBigMessage(context.name));
        return false;
    }
    return true;
}

bool VCardReader::readVCard(const QString &text, const InputReadContext &context,
                            QStringList &header, QList<QStringList> &rows)
{
    if (text.trimmed().isEmpty()) {
        context.warning(QStringLiteral("No vCard data in '%1'").arg(context.name));
        return false;
    }
    const InputOptions &options = *context.options;
    // Unfolding: a line break followed by a space or a tab continues the line before.
    QString unfolded;
    unfolded.reserve(text.size());
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') && i + 1 < size &&
            (text.at(i + 1) == QLatin1Char(' ') || text.at(i + 1) == QLatin1Char('\t'))) {
            if (unfolded.endsWith(QLatin1Char('\r')))
                unfolded.chop(1);
            ++i;
            continue;
        }
        unfolded.append(c);
    }
    const QStringList lines = splitLines(unfolded, true);
    unfolded.clear();

    QHash<QString, int> columns;
    QStringList row;
    bool inCard = false;
    int begins = 0;
    int ends = 0;
    const int n = lines.size();
    for (int i = 0; i < n; ++i) {
        if (i % 100 == 0)
            StructuredRows::progressOrStop(context, double(i) / n);
        const QString line = lines.at(i).trimmed();
        if (line == QLatin1String("BEGIN:VCARD")) {
            ++begins;
            inCard = true;
            continue;
        }
        if (line == QLatin1String("END:VCARD")) {
            rows.append(row);
            row.clear();
            ++ends;
            inCard = false;
            continue;
        }
        const int colon = line.indexOf(QLatin1Char(':'));
        if (!inCard || colon < 0)
            continue;
        const QString name = line.left(colon).trimmed();
        if (name == QLatin1String("VERSION"))
            continue;
        QString value = decodeValue(line.mid(colon + 1));
        if (options.trimWhitespace)
            value = value.trimmed();
        if (options.simplifyWhitespace)
            whitespaceToSpaces(value);
        auto it = columns.constFind(name);
        if (it == columns.constEnd()) {
            header.append(name);
            it = columns.insert(name, header.size() - 1);
        }
        while (row.size() < header.size())
            row.append(QString());
        row[it.value()] = value;
    }
    if (begins != ends) {
        context.warning(QStringLiteral("vCard parsing error: %1 'BEGIN:VCARD' and %2 "
                                       "'END:VCARD'")
                            .arg(begins)
                            .arg(ends));
    }
    return true;
}

QString VCardReader::decodeValue(const QString &value)
{
    if (!value.contains(QLatin1Char('\\')))
        return value;
    QString decoded;
    decoded.reserve(value.size());
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            decoded.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        if (next == QLatin1Char('n') || next == QLatin1Char('N'))
            decoded.append(QLatin1Char('\n'));
        else if (next == QLatin1Char('\\') || next == QLatin1Char(',') || next == QLatin1Char(';'))
            decoded.append(next);
        else
            decoded.append(c).append(next);
    }
    return decoded;
}
