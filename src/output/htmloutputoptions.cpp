/*
 * Carries the escaping flag of an HTML output between its document attribute and the item's
 * options, with escaping on as the fallback when it is read.
 */
#include "output/htmloutputoptions.h"

#include "data/documentkeys.h"
#include "data/documentvalues.h"
#include "data/fileformat.h"
#include "output/outputnode.h"

#include <QDomElement>

namespace K = DocumentKeys;

void HtmlOutputOptions::read(const QDomElement &e, int, OutputRecord &record) const
{
    record.options.html.escape = readBoolAttribute(e, QString(K::HtmlEncode), true);
}

void HtmlOutputOptions::write(QDomElement &e, const OutputNode &output) const
{
    writeBoolAttribute(e, K::HtmlEncode, output.options().html.escape);
}
