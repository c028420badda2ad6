#pragma once

// The document attributes of the delimited-text options of an input: delimiter, quoting and
// repeated delimiters.

#include "input/inputoptionsgroup.h"

class DelimitedInputOptions : public InputOptionsGroup
{
public:
    void read(const QDomElement &element, int version, InputRecord &record) const override;
    void write(QDomElement &element, const InputNode &input) const override;
};
