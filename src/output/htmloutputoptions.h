#pragma once

// The document attribute of the HTML option of an output: escaping the cells.

#include "output/outputoptionsgroup.h"

class HtmlOutputOptions : public OutputOptionsGroup
{
public:
    void read(const QDomElement &element, int version, OutputRecord &record) const override;
    void write(QDomElement &element, const OutputNode &output) const override;
};
