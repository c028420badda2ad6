#pragma once

// The document attributes of the Excel options of an input: hidden columns and rows.

#include "input/inputoptionsgroup.h"

class ExcelInputOptions : public InputOptionsGroup
{
public:
    void read(const QDomElement &element, int version, InputRecord &record) const override;
    void write(QDomElement &element, const InputNode &input) const override;
};
