/*
 * Restores an input's schema from the attributes of its XML element. Only reading happens here:
 * write() leaves the element untouched, so a new schema attribute must be added to the document
 * writer as well.
 */
#include "input/schemainputoptions.h"

#include "data/documentkeys.h"
#include "data/documentvalues.h"

#include <QDomElement>

namespace K = DocumentKeys;

void SchemaInputOptions::read(const QDomElement &e, int, InputRecord &record) const
{
    Schema &schema = record.options.schema;
    schema.inUse = readBoolAttribute(e, QString(K::SchemaInUse), false);
    schema.columnNames = readTextListAttribute(e, QString(K::SchemaColName));
    schema.missingValues = readTextListAttribute(e, QString(K::SchemaMissingValue));
    // 0 is the first choice of each setting, which adapts the data instead of treating the
    // difference as an error.
    schema.missingColumns = readIntAttribute(e, QString(K::SchemaMissingCols), 0);
    schema.outOfOrder = readIntAttribute(e, QString(K::SchemaReorderCols), 0);
    schema.extraColumns = readIntAttribute(e, QString(K::SchemaExtraCols), 0);
}

void SchemaInputOptions::write(QDomElement &, const InputNode &) const
{
    // Written by the document writer in the keys' fixed order (InputNode::schema()).
}
