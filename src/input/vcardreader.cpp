#include "input/vcardreader.h"

#include "data/dataset.h"
#include "data/textutils.h"
#include "input/inputoptions.h"
#include "input/readrowcollector.h"
#include "input/structuredrows.h"

#include <QHash>
#include <QRegularExpression>
#include <QTextCodec>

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
        // The cards' cells go to a row collector as the XML reader's records do: cards that
        // each hold a property of their own (a row as wide as the header so far each) cost
        // no string object per empty cell.
        ReadRowCollector rows(dataset, false, false, context.options->ignoreEmptyRows);
        try {
            if (!readVCard(all, context, header, rows)) {
                rows.discard();
                return false;
            }
        } catch (...) {
            rows.discard();
            throw;
        }
        rows.finish();
        if (header.isEmpty()) {
            dataset.clear();
        } else {
            dataset.setColumnCount(header.size());
            dataset.setHeader(header);
        }
    } catch (...) {
        dataset.clear();
        context.warning(StructuredRows::failureMessage(context.name));
        return false;
    }
    return true;
}

namespace
{

// Whether a line starts a property of a card: a known property name (or an "X-" one),
// maybe after a group ("item1."), followed by its parameters or its value.
bool startsProperty(const QString &line)
{
    static const QRegularExpression property(
        QStringLiteral("^\\s*(?:[A-Za-z0-9-]+\\.)?(?:X-[A-Za-z0-9-]+|ADR|AGENT|ANNIVERSARY|BDAY|"
                       "BEGIN|CALURI|CATEGORIES|CLASS|CLIENTPIDMAP|EMAIL|END|FBURL|FN|GENDER|"
                       "GEO|IMPP|KEY|KIND|LABEL|LANG|LOGO|MAILER|MEMBER|N|NAME|NICKNAME|NOTE|"
                       "ORG|PHOTO|PRODID|PROFILE|RELATED|REV|ROLE|SORT-STRING|SOUND|SOURCE|TEL|"
                       "TITLE|TZ|UID|URL|VERSION|XML)[;:]"),
        QRegularExpression::CaseInsensitiveOption);
    return property.match(line).hasMatch();
}

} // namespace

bool VCardReader::readVCard(const QString &text, const InputReadContext &context,
                            QStringList &header, ReadRowCollector &rows)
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
    // Per property repeated in the card being read, the last number its values took.
    QHash<QString, int> numbersTaken;
    // A new column; as wide as the other readers' at most.
    qint64 records = 0;
    const auto addColumn = [&](const QString &name) {
        if (header.size() >= ReadRowCollector::maxColumns)
            throw ReadRowCollector::TooManyColumns{records};
        header.append(name);
        return columns.insert(name, header.size() - 1);
    };
    // The card read so far becomes a row.
    const auto endCard = [&]() {
        for (const QString &cell : qAsConst(row))
            rows.addCell(cell.constData(), cell.size());
        rows.endRow(records++);
        row.clear();
        numbersTaken.clear();
    };
    bool inCard = false;
    int begins = 0;
    int ends = 0;
    const int n = lines.size();
    for (int i = 0; i < n; ++i) {
        if (i % 100 == 0)
            StructuredRows::progressOrStop(context, double(i) / n);
        const QString line = lines.at(i).trimmed();
        // Names are matched without regard to case ("BEGIN:vCard" in the wild).
        if (line.compare(QLatin1String("BEGIN:VCARD"), Qt::CaseInsensitive) == 0) {
            // A card left without its end line is a row of its own, not the start of the
            // next card's.
            if (inCard && !row.isEmpty())
                endCard();
            ++begins;
            inCard = true;
            continue;
        }
        if (line.compare(QLatin1String("END:VCARD"), Qt::CaseInsensitive) == 0) {
            endCard();
            ++ends;
            inCard = false;
            continue;
        }
        const int colon = line.indexOf(QLatin1Char(':'));
        if (!inCard || colon < 0)
            continue;
        QString name = line.left(colon).trimmed();
        if (name.compare(QLatin1String("VERSION"), Qt::CaseInsensitive) == 0)
            continue;
        QString value;
        QByteArray charset;
        if (takeQuotedPrintable(name, &charset)) {
            // Soft line breaks: a line that ends in "=" goes on in the next one, unless that
            // one starts a property (some writers end a value's last line with a soft break).
            const auto rightTrimmed = [](QString text) {
                int end = text.size();
                while (end > 0 && text.at(end - 1).isSpace())
                    --end;
                text.truncate(end);
                return text;
            };
            QString raw = line.mid(colon + 1);
            while (raw.endsWith(QLatin1Char('='))) {
                raw.chop(1);
                if (i + 1 >= n || startsProperty(lines.at(i + 1)))
                    break;
                raw += rightTrimmed(lines.at(++i));
            }
            bool invalid = false;
            value = decodeQuotedPrintable(raw, charset, &invalid);
            if (invalid) {
                context.warning(QStringLiteral("Invalid %1 text in row %2, column '%3'")
                                    .arg(charset.isEmpty() ? QStringLiteral("UTF-8")
                                                           : QString::fromLatin1(charset))
                                    .arg(records + 1)
                                    .arg(name));
            }
        } else {
            value = decodeValue(line.mid(colon + 1));
        }
        if (options.trimWhitespace)
            value = value.trimmed();
        if (options.simplifyWhitespace)
            whitespaceToSpaces(value);
        auto it = columns.constFind(name);
        if (it == columns.constEnd())
            it = addColumn(name);
        while (row.size() < header.size())
            row.append(QString());
        // A property met again in the card keeps its value in the next numbered column that
        // is free in this card. The numbers below the last one it took in this card are taken
        // already: a card repeating a property many times is not searched from 1 each time.
        if (!row.at(it.value()).isEmpty()) {
            int &next = numbersTaken[name];
            for (int k = next + 1;; ++k) {
                const QString numbered = QStringLiteral("%1.%2").arg(name).arg(k);
                it = columns.constFind(numbered);
                if (it == columns.constEnd()) {
                    it = addColumn(numbered);
                    row.append(QString());
                }
                if (row.at(it.value()).isEmpty()) {
                    // An empty value leaves its column free for the next.
                    if (!value.isEmpty())
                        next = k;
                    break;
                }
            }
        }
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

namespace
{

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

bool VCardReader::takeQuotedPrintable(QString &name, QByteArray *charset)
{
    if (!name.contains(QLatin1String("QUOTED-PRINTABLE"), Qt::CaseInsensitive))
        return false;
    QStringList parts = name.split(QLatin1Char(';'));
    bool quoted = false;
    QByteArray chosen;
    for (int p = parts.size() - 1; p >= 1; --p) {
        const QString part = parts.at(p).trimmed();
        if (part.compare(QLatin1String("QUOTED-PRINTABLE"), Qt::CaseInsensitive) == 0 ||
            part.compare(QLatin1String("ENCODING=QUOTED-PRINTABLE"), Qt::CaseInsensitive) == 0) {
            quoted = true;
            parts.removeAt(p);
        } else if (part.startsWith(QLatin1String("CHARSET="), Qt::CaseInsensitive)) {
            chosen = part.mid(8).toLatin1();
            parts.removeAt(p);
        }
    }
    if (!quoted)
        return false;
    // The transfer form is gone once decoded: the column is named as a plain property.
    name = parts.join(QLatin1Char(';'));
    *charset = chosen;
    return true;
}

QString VCardReader::decodeQuotedPrintable(const QString &value, const QByteArray &charset,
                                           bool *invalid)
{
    QByteArray bytes;
    bytes.reserve(value.size());
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('=') && i + 2 < value.size() && hexDigit(value.at(i + 1)) >= 0 &&
            hexDigit(value.at(i + 2)) >= 0) {
            bytes.append(char(hexDigit(value.at(i + 1)) * 16 + hexDigit(value.at(i + 2))));
            i += 2;
        } else {
            bytes.append(QString(c).toUtf8());
        }
    }
    QTextCodec *codec = charset.isEmpty() ? nullptr : QTextCodec::codecForName(charset);
    if (!codec)
        codec = QTextCodec::codecForName("UTF-8");
    // A value is no file start: a U+FEFF that begins it is a character of the value (other
    // Unicode charsets need their mark to tell the byte order).
    QTextCodec::ConverterState state(codec->mibEnum() == 106 ? QTextCodec::IgnoreHeader
                                                             : QTextCodec::DefaultConversion);
    const QString text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    if (invalid)
        *invalid = state.invalidChars > 0 || state.remainingChars > 0;
    return text;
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
        else if (next == QLatin1Char('\\') || next == QLatin1Char(',') ||
                 next == QLatin1Char(';') || next == QLatin1Char(':'))
            decoded.append(next);
        else
            decoded.append(c).append(next);
    }
    return decoded;
}
