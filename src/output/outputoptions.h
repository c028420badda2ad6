#pragma once

// The write options of an output item, apart from the item: writers and option groups take
// them without the item.

#include "data/enumerationsio.h"

#include <QString>

// Every write option of an output item, with the values a new item starts with. The
// document reader fills one to rebuild an item (the column-bound options travel as their
// document texts beside it).
struct OutputOptions {
    int singleOrMulti = SingleFile;
    bool confirmMultiFile = true;
    int excelFormatsMode = ExcelFormatsAutomatic;
    int jsonTypesMode = JsonTypesAutomatic;
    bool byteOrderMark = true;
    int writeMode = WriteOverwrite;
    int overwriteSheet = 1;
    QString xmlAboveRoot;
    QString xmlRootName = QStringLiteral("root");
    QString xmlBelowRoot;
    QString xmlRowName = QStringLiteral("record");
    bool escapeHtml = true;
    bool removeEmpty = true;
    int quote = OutputQuotingAsNeeded;
    int lineEndings = LineEndingAutomatic;
    bool writeHeader = true;
    bool writeHeaderOnlyIfEmpty = true;
    QString fileComment = QStringLiteral(" File created by Quarrow {version} at {date} {time} ");
    bool useExcelStyleTemplate = false;
    QString excelStyleTemplatePath;
};
