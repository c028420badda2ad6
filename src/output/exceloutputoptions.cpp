/*
 * Moves the Excel output settings between attributes of one XML element and the program's own
 * structures. Reading fills an OutputRecord, while writing takes the values from an OutputNode, so
 * a setting added to one side needs its counterpart under the same key in the other.
 */
#include "output/exceloutputoptions.h"

#include "data/documentkeys.h"
#include "data/documentvalues.h"
#include "data/fileformat.h"
#include "output/outputnode.h"

#include <QDomElement>

namespace K = DocumentKeys;

void ExcelOutputOptions::read(const QDomElement &e, int, OutputRecord &record) const
{
    ExcelWriteOptions &o = record.options.excel;
    // A missing attribute yields Automatic, and so does a number outside the Automatic to Manual
    // range.
    o.formatsMode = inRange(readIntAttribute(e, QString(K::ExcelOutput), ExcelFormatsAutomatic),
                            ExcelFormatsAutomatic, ExcelFormatsManual, ExcelFormatsAutomatic);
    // An unknown scope must not turn into the destructive "whole file" choice.
    o.overwriteSheet = inRange(readIntAttribute(e, QString(K::OverwriteSheet), 1), 0, 1, 1);
    o.useStyleTemplate = readBoolAttribute(e, QString(K::ExcelUseStyleTemplate), false);
    // The path is normalized only here, so write() stores whatever form the options hold.
    o.styleTemplatePath =
        normalizeWindowsPath(readTextAttribute(e, QString(K::ExcelStyleTemplatePath)));
    // Kept as text apart from the other options, without being parsed here; write() gets it back
    // through columnOptionTexts().
    record.columnTexts.excelFormats = readRawAttribute(e, QString(K::ExcelManualColFormats));
}

void ExcelOutputOptions::write(QDomElement &e, const OutputNode &output) const
{
    const ExcelWriteOptions &o = output.options().excel;
    writeIntAttribute(e, K::ExcelOutput, o.formatsMode);
    writeBoolAttribute(e, K::ExcelUseStyleTemplate, o.useStyleTemplate);
    writeTextAttribute(e, K::ExcelStyleTemplatePath, o.styleTemplatePath);
    // Held texts are written back as read, an empty one too.
    writeTextAttribute(e, K::ExcelManualColFormats, output.columnOptionTexts().excelFormats,
                       !output.hasPendingOptions(), false);
    writeIntAttribute(e, K::OverwriteSheet, o.overwriteSheet);
}
