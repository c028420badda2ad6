#pragma once

// The document attributes of the XML options of an output: the texts around the root and the
// root and row names.

#include "output/outputoptionsgroup.h"

class XmlOutputOptions : public OutputOptionsGroup
{
public:
    void read(const QDomElement &element, int version, OutputRecord &record) const override;
    void write(QDomElement &element, const OutputNode &output) const override;
};
