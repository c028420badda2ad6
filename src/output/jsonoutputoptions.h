#pragma once

// The document attributes of the JSON options of an output: the column types.

#include "output/outputoptionsgroup.h"

class JsonOutputOptions : public OutputOptionsGroup
{
public:
    void read(const QDomElement &element, int version, OutputRecord &record) const override;
    void write(QDomElement &element, const OutputNode &output) const override;
};
