#pragma once

// The document attribute of the JSON option of an input: arrays as rows or as columns.

#include "input/inputoptionsgroup.h"

class JsonInputOptions : public InputOptionsGroup
{
public:
    void read(const QDomElement &element, int version, InputRecord &record) const override;
    void write(QDomElement &element, const InputNode &input) const override;
};
