/*
 * Maps the hidden-column and hidden-row flags between an input's record and its element's
 * attributes, reading two layouts but writing only the newer.
 */
#include "input/excelinputoptions.h"

#include "data/documentkeys.h"
#include "data/documentvalues.h"

#include <QDomElement>

namespace K = DocumentKeys;

void ExcelInputOptions::read(const QDomElement &e, int version, InputRecord &record) const
{
    InputOptions &options = record.options;
    // Below version 72 one attribute stands for both flags, so its value is copied to columns and
    // rows alike.
    if (version < 72) {
        const bool hidden = readBoolAttribute(e, QString(K::IgnoreExcelHidden), false);
        options.ignoreExcelHiddenColumns = hidden;
        options.ignoreExcelHiddenRows = hidden;
    } else {
        options.ignoreExcelHiddenColumns =
            readBoolAttribute(e, QString(K::IgnoreExcelHiddenCols), false);
        options.ignoreExcelHiddenRows =
            readBoolAttribute(e, QString(K::IgnoreExcelHiddenRows), false);
    }
}

// The element must end up in a document of version 72 or later, since read ignores these two
// attributes below that.
void ExcelInputOptions::write(QDomElement &e, const InputNode &input) const
{
    writeBoolAttribute(e, K::IgnoreExcelHiddenCols, input.ignoreExcelHiddenColumns());
    writeBoolAttribute(e, K::IgnoreExcelHiddenRows, input.ignoreExcelHiddenRows());
}
