/*
 * Carries the types mode and the per-column types of a JSON output between document and item. The
 * types travel as raw text, since they can be matched to columns only against an upstream item.
 */
#include "output/jsonoutputoptions.h"

#include "data/documentkeys.h"
#include "data/documentvalues.h"
#include "data/fileformat.h"
#include "output/outputnode.h"

#include <QDomElement>

namespace K = DocumentKeys;

void JsonOutputOptions::read(const QDomElement &e, int, OutputRecord &record) const
{
    // A code outside Automatic to Manual is read as Automatic.
    record.options.json.typesMode =
        inRange(readIntAttribute(e, QString(K::JsonTypes), JsonTypesAutomatic), JsonTypesAutomatic,
                JsonTypesManual, JsonTypesAutomatic);
    record.columnTexts.jsonTypes = readRawAttribute(e, QString(K::JsonManualColTypes));
}

void JsonOutputOptions::write(QDomElement &e, const OutputNode &output) const
{
    writeIntAttribute(e, K::JsonTypes, output.options().json.typesMode);
    // Held texts are written back as read, an empty one too.
    writeTextAttribute(e, K::JsonManualColTypes, output.columnOptionTexts().jsonTypes,
                       !output.hasPendingOptions(), false);
}
