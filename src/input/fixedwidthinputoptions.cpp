/*
 * Copies the width mode and width list between an input's XML element and its options, using the
 * same two attributes for reading and writing.
 */
#include "input/fixedwidthinputoptions.h"

#include "data/documentkeys.h"
#include "data/documentvalues.h"

#include <QDomElement>

namespace K = DocumentKeys;

void FixedWidthInputOptions::read(const QDomElement &e, int, InputRecord &record) const
{
    InputOptions &options = record.options;
    options.fixedWidthsMode =
        inRange(readIntAttribute(e, QString(K::AutoFixedWidths), FixedWidthAutomatic),
                FixedWidthManual, FixedWidthAutomatic, FixedWidthAutomatic);
    options.fixedWidths.clear();
    // Non-positive widths are dropped, since the reader advances by each width; "5,0,3" gives 5
    // and 3.
    for (int width : readIntListAttribute(e, QString(K::FixedWidths))) {
        if (width > 0)
            options.fixedWidths.append(width);
    }
}

void FixedWidthInputOptions::write(QDomElement &e, const InputNode &input) const
{
    writeIntAttribute(e, K::AutoFixedWidths, input.fixedWidthsMode());
    writeIntListAttribute(e, K::FixedWidths, input.fixedWidths());
}
