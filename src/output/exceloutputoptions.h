#pragma once

// The document attributes of the Excel options of an output: column formats, the sheet scope
// of an overwrite and the style template.

#include "output/outputoptionsgroup.h"

class ExcelOutputOptions : public OutputOptionsGroup
{
public:
    void read(const QDomElement &element, int version, OutputRecord &record) const override;
    void write(QDomElement &element, const OutputNode &output) const override;
};
