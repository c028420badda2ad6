/*
 * Carries the JSON array layout between an input element's attribute and longOrWide.
 */
#include "input/jsoninputoptions.h"

#include "data/documentkeys.h"
#include "data/documentvalues.h"

#include <QDomElement>

namespace K = DocumentKeys;

void JsonInputOptions::read(const QDomElement &e, int, InputRecord &record) const
{
    // An out-of-range number becomes LongMoreRows, although a fresh InputOptions starts with
    // WideMoreColumns.
    record.options.longOrWide =
        inRange(readIntAttribute(e, QString(K::JsonArraysAsRows), LongMoreRows), WideMoreColumns,
                LongMoreRows, LongMoreRows);
}

void JsonInputOptions::write(QDomElement &e, const InputNode &input) const
{
    writeIntAttribute(e, K::JsonArraysAsRows, input.longOrWide());
}
