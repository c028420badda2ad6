#include "output/xmloutputoptions.h"

#include "data/fileformat.h"
#include "document/documentkeys.h"
#include "document/documentreader.h"
#include "document/documentwriter.h"

#include <QDomElement>

namespace K = DocumentKeys;

void XmlOutputOptions::read(const QDomElement &e, int, OutputRecord &record) const
{
    OutputOptions &o = record.options;
    o.xmlAboveRoot = readTextAttribute(e, QString(K::XmlAboveRoot));
    o.xmlRootName = readTextAttribute(e, QString(K::XmlRoot), QStringLiteral("root"));
    o.xmlBelowRoot = readTextAttribute(e, QString(K::XmlBelowRoot));
    o.xmlRowName = readTextAttribute(e, QString(K::XmlRow), QStringLiteral("record"));
}

void XmlOutputOptions::write(QDomElement &e, const OutputNode &output) const
{
    writeTextAttribute(e, K::XmlAboveRoot, output.xmlAboveRoot());
    writeTextAttribute(e, K::XmlRoot, output.xmlRootName());
    writeTextAttribute(e, K::XmlBelowRoot, output.xmlBelowRoot());
    writeTextAttribute(e, K::XmlRow, output.xmlRowName());
}
