/*
 * Moves an input's delimited-text options between XML attributes and the program: read() fills an
 * InputRecord, write() takes them from an InputNode.
 */
#include "input/delimitedinputoptions.h"

#include "data/documentkeys.h"
#include "data/documentvalues.h"

#include <QDomElement>

namespace K = DocumentKeys;

void DelimitedInputOptions::read(const QDomElement &e, int, InputRecord &record) const
{
    record.options.ignoreRepeatedDelimiters =
        readBoolAttribute(e, QString(K::IgnoreRepeatedDelim), false);
    record.options.quoting =
        inRange(readIntAttribute(e, QString(K::Quote), InputQuotingAutomatic),
                InputQuotingAutomatic, InputQuotingUnquoted, InputQuotingAutomatic);
    // The two fallbacks differ: a missing attribute gives comma, a number outside the range gives
    // automatic, so 12 becomes automatic.
    record.delimiter = inRange(readIntAttribute(e, QString(K::Delimiter), DelimiterComma),
                               DelimiterAutomatic, 9, DelimiterAutomatic);
    record.customDelimiter = readCharAttribute(e, QString(K::CustomDelimiter), QLatin1Char('*'));
}

// The keys must stay the same as in read(), or a saved option comes back as its default.
void DelimitedInputOptions::write(QDomElement &e, const InputNode &input) const
{
    writeIntAttribute(e, K::Delimiter, input.delimiter());
    writeCharAttribute(e, K::CustomDelimiter, input.customDelimiter());
    writeIntAttribute(e, K::Quote, input.quoting());
    writeBoolAttribute(e, K::IgnoreRepeatedDelim, input.ignoreRepeatedDelimiters());
}
