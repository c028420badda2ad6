#pragma once

// The JSON options of an output (the value types of the columns) and their document
// attributes.

#include "data/columnref.h"
#include "data/enumerationsio.h"
#include "output/outputoptionsgroup.h"

#include <QHash>

// The JSON options, with the values a new item starts with.
struct JsonWriteOptions {
    // A JsonTypesMode code; Manual takes typeByColumn.
    int typesMode = JsonTypesAutomatic;
    // The manual types of the upstream columns; a column without one is Automatic.
    QHash<ColumnRef, JsonType> typeByColumn;
};

class JsonOutputOptions : public OutputOptionsGroup
{
public:
    void read(const QDomElement &element, int version, OutputRecord &record) const override;
    void write(QDomElement &element, const OutputNode &output) const override;
};
