#pragma once

// The delimited-text options of an output (quoting; the delimiter is the item's) and their
// document attributes.

#include "data/enumerationsio.h"
#include "output/outputoptionsgroup.h"

// The delimited-text options, with the values a new item starts with.
struct DelimitedWriteOptions {
    // An OutputQuoting code.
    int quote = OutputQuotingAsNeeded;
};

class DelimitedOutputOptions : public OutputOptionsGroup
{
public:
    void read(const QDomElement &element, int version, OutputRecord &record) const override;
    void write(QDomElement &element, const OutputNode &output) const override;
};
