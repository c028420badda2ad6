/*
 * Carries the four XML options of an output between its record or node and the attributes of a
 * document element. read and write must use the same keys, or a saved option is not found again.
 */
#include "output/xmloutputoptions.h"

#include "data/documentkeys.h"
#include "data/documentvalues.h"
#include "data/fileformat.h"
#include "output/outputnode.h"

#include <QDomElement>

namespace K = DocumentKeys;

void XmlOutputOptions::read(const QDomElement &e, int, OutputRecord &record) const
{
    // A fresh struct supplies the fallbacks passed below, so the initial values, "root" and
    // "record" among them, are stated in one place.
    const XmlWriteOptions defaults;
    XmlWriteOptions &o = record.options.xml;
    o.aboveRoot = readTextAttribute(e, QString(K::XmlAboveRoot), defaults.aboveRoot);
    o.rootName = readTextAttribute(e, QString(K::XmlRoot), defaults.rootName);
    o.belowRoot = readTextAttribute(e, QString(K::XmlBelowRoot), defaults.belowRoot);
    o.rowName = readTextAttribute(e, QString(K::XmlRow), defaults.rowName);
}

void XmlOutputOptions::write(QDomElement &e, const OutputNode &output) const
{
    const XmlWriteOptions &o = output.options().xml;
    writeTextAttribute(e, K::XmlAboveRoot, o.aboveRoot);
    writeTextAttribute(e, K::XmlRoot, o.rootName);
    writeTextAttribute(e, K::XmlBelowRoot, o.belowRoot);
    writeTextAttribute(e, K::XmlRow, o.rowName);
}
