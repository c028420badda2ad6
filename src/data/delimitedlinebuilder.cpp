#include "data/delimitedlinebuilder.h"

#include "data/delimitedtext.h"
#include "data/enumerationsio.h"

#include <algorithm>

namespace
{

constexpr char16_t QuoteCode = u'"';
constexpr char16_t RecordSeparatorCode = 0x1E;

} // namespace

DelimitedLineBuilder::DelimitedLineBuilder(QChar delimiter, int quoting,
                                           bool recordSeparatorBreaks)
    : m_delimiter(delimiter.unicode()),
      m_replacement(delimiterReplacement(delimiter).unicode()),
      m_never(quoting == OutputQuotingNever),
      m_always(quoting == OutputQuotingAlways)
{
    std::fill(std::begin(m_ascii), std::end(m_ascii), false);
    m_ascii[u'\r'] = true;
    m_ascii[u'\n'] = true;
    if (recordSeparatorBreaks)
        m_ascii[RecordSeparatorCode] = true;
    if (!m_never)
        m_ascii[QuoteCode] = true;
    if (m_delimiter < 128)
        m_ascii[m_delimiter] = true;
}

void DelimitedLineBuilder::append(QString &out, const QStringList &cells, int *changed) const
{
    const int count = cells.size();
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out.append(QChar(m_delimiter));
        appendCell(out, cells.at(i), changed);
    }
}

void DelimitedLineBuilder::appendCell(QString &out, const QString &cell, int *changed) const
{
    const QChar *text = cell.constData();
    const int size = cell.size();
    int plain = 0; // length of the leading run without special characters
    while (plain < size && !isSpecial(text[plain].unicode()))
        ++plain;

    if (plain == size) {
        if (m_always) {
            out.append(QChar(QuoteCode));
            out.append(cell);
            out.append(QChar(QuoteCode));
        } else {
            out.append(cell);
        }
        return;
    }

    if (m_never) {
        // Every special character (CR, LF, the delimiter, maybe U+001E) becomes the
        // replacement; the cell counts once however many it held.
        out.append(text, plain);
        for (int i = plain; i < size; ++i)
            out.append(isSpecial(text[i].unicode()) ? QChar(m_replacement) : text[i]);
        if (changed)
            ++*changed;
        return;
    }

    out.append(QChar(QuoteCode));
    int start = 0;
    for (int i = plain; i < size; ++i) {
        if (text[i].unicode() == QuoteCode) {
            // Copy up to and including the quote, then double it.
            out.append(text + start, i + 1 - start);
            out.append(QChar(QuoteCode));
            start = i + 1;
        }
    }
    out.append(text + start, size - start);
    out.append(QChar(QuoteCode));
}
