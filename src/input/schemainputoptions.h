#pragma once

// The document attributes of an input's schema. The document writer places them among the
// common input keys; this group reads them back.

#include "input/inputoptionsgroup.h"

class SchemaInputOptions : public InputOptionsGroup
{
public:
    void read(const QDomElement &element, int version, InputRecord &record) const override;
    void write(QDomElement &element, const InputNode &input) const override;
};
