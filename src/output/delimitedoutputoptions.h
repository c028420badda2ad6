#pragma once

// The document attributes of the delimited-text options of an output: delimiter and quoting.

#include "output/outputoptionsgroup.h"

class DelimitedOutputOptions : public OutputOptionsGroup
{
public:
    void read(const QDomElement &element, int version, OutputRecord &record) const override;
    void write(QDomElement &element, const OutputNode &output) const override;
};
