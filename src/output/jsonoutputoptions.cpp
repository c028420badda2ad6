#include "output/jsonoutputoptions.h"

#include "data/documentkeys.h"
#include "data/documentvalues.h"
#include "data/fileformat.h"
#include "output/outputnode.h"

#include <QDomElement>

namespace K = DocumentKeys;

void JsonOutputOptions::read(const QDomElement &e, int, OutputRecord &record) const
{
    record.options.json.typesMode =
        inRange(readIntAttribute(e, QString(K::JsonTypes), JsonTypesAutomatic), JsonTypesAutomatic,
                JsonTypesManual, JsonTypesAutomatic);
    record.jsonTypesText = readRawAttribute(e, QString(K::JsonManualColTypes));
}

void JsonOutputOptions::write(QDomElement &e, const OutputNode &output) const
{
    writeIntAttribute(e, K::JsonTypes, output.options().json.typesMode);
    if (output.hasPendingOptions())
        writeTextAttribute(e, K::JsonManualColTypes, output.pendingJsonTypesText(), false, false);
    else
        writeIntListAttribute(e, K::JsonManualColTypes, codeList(output.jsonColumnTypes()));
}
