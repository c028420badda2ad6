/*
 * Carries an output's delimiter, custom delimiter and quoting between document attributes and the
 * program, read() filling an OutputRecord and write() taking the values from an OutputNode under
 * the same keys.
 */
#include "output/delimitedoutputoptions.h"

#include "data/documentkeys.h"
#include "data/documentvalues.h"
#include "data/fileformat.h"
#include "output/outputnode.h"

#include <QDomElement>

namespace K = DocumentKeys;

void DelimitedOutputOptions::read(const QDomElement &e, int, OutputRecord &record) const
{
    // The fallback depends on the path, so record.path must be set before this runs.
    const int quote =
        readIntAttribute(e, QString(K::Quote), defaultOutputQuotingForPath(record.path));
    record.options.delimited.quote =
        inRange(quote, OutputQuotingAsNeeded, OutputQuotingNever, OutputQuotingAsNeeded);
    // A missing attribute means comma, but a number outside the range becomes DelimiterAutomatic.
    record.delimiter = inRange(readIntAttribute(e, QString(K::Delimiter), DelimiterComma),
                               DelimiterAutomatic, 9, DelimiterAutomatic);
    record.customDelimiter = readCharAttribute(e, QString(K::CustomDelimiter), QLatin1Char('*'));
}

void DelimitedOutputOptions::write(QDomElement &e, const OutputNode &output) const
{
    writeCharAttribute(e, K::CustomDelimiter, output.customDelimiter());
    writeIntAttribute(e, K::Delimiter, output.delimiter());
    // Written even when it equals the path's default, so a later change of path doesn't alter the
    // quoting read back.
    writeIntAttribute(e, K::Quote, output.options().delimited.quote);
}
