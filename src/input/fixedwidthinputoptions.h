#pragma once

// The document attributes of the fixed-width options of an input: the widths and whether they
// are guessed.

#include "input/inputoptionsgroup.h"

class FixedWidthInputOptions : public InputOptionsGroup
{
public:
    void read(const QDomElement &element, int version, InputRecord &record) const override;
    void write(QDomElement &element, const InputNode &input) const override;
};
