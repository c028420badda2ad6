#pragma once

// The HTML option of an output (escaping the cells) and its document attribute.

#include "output/outputoptionsgroup.h"

// The HTML options, with the values a new item starts with.
struct HtmlWriteOptions {
    // Cells written with <, >, & and " as entities.
    bool escape = true;
};

class HtmlOutputOptions : public OutputOptionsGroup
{
public:
    void read(const QDomElement &element, int version, OutputRecord &record) const override;
    void write(QDomElement &element, const OutputNode &output) const override;
};
