#include "output/exceloutputoptions.h"

#include "data/fileformat.h"
#include "document/documentkeys.h"
#include "document/documentreader.h"
#include "document/documentwriter.h"

#include <QDomElement>

namespace K = DocumentKeys;

void ExcelOutputOptions::read(const QDomElement &e, int, OutputRecord &record) const
{
    OutputOptions &o = record.options;
    o.excelFormatsMode =
        inRange(readIntAttribute(e, QString(K::ExcelOutput), ExcelFormatsAutomatic),
                ExcelFormatsAutomatic, ExcelFormatsManual, ExcelFormatsAutomatic);
    // An unknown scope must not turn into the destructive "whole file" choice.
    o.overwriteSheet = inRange(readIntAttribute(e, QString(K::OverwriteSheet), 1), 0, 1, 1);
    o.useExcelStyleTemplate = readBoolAttribute(e, QString(K::ExcelUseStyleTemplate), false);
    o.excelStyleTemplatePath =
        normalizeWindowsPath(readTextAttribute(e, QString(K::ExcelStyleTemplatePath)));
    record.excelFormatsText = readRawAttribute(e, QString(K::ExcelManualColFormats));
}

void ExcelOutputOptions::write(QDomElement &e, const OutputNode &output) const
{
    writeIntAttribute(e, K::ExcelOutput, output.excelFormatsMode());
    writeBoolAttribute(e, K::ExcelUseStyleTemplate, output.useExcelStyleTemplate());
    writeTextAttribute(e, K::ExcelStyleTemplatePath, output.excelStyleTemplatePath());
    if (output.hasPendingOptions())
        writeTextAttribute(e, K::ExcelManualColFormats, output.pendingExcelFormatsText(), false,
                           false);
    else
        writeIntListAttribute(e, K::ExcelManualColFormats, codeList(output.excelColumnFormats()));
    writeIntAttribute(e, K::OverwriteSheet, output.overwriteSheet());
}
