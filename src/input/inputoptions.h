#pragma once

// The reading options of an input item, apart from the item: readers and option groups
// take them without the item.

#include "data/enumerationsio.h"
#include "data/folderspec.h"
#include "input/schema.h"

#include <QList>
#include <QString>

// Every reading option of an input item besides those of IONode, with the values a new
// file input starts with. The document reader fills one to rebuild an item.
struct InputOptions {
    QString clipboardText;
    FolderSpec folderSpec;
    // 0 no header row, 1 the first row is the header, 2 decide at the next read.
    int header = 1;
    bool ignoreRepeatedDelimiters = false;
    int quoting = InputQuotingAutomatic;
    int fixedWidthsMode = FixedWidthAutomatic;
    QList<int> fixedWidths;
    bool trimWhitespace = true;
    bool simplifyWhitespace = true;
    bool ignoreEmptyRows = true;
    int ignoredRows = 0;
    bool ignoreEmptyColumns = false;
    bool ignoreExcelHiddenColumns = false;
    bool ignoreExcelHiddenRows = false;
    int metaInfoPosition = MetaNotAdded;
    QString metaInfoText = QStringLiteral("$(FilePath) $(CurrentDateTime)");
    QString metaInfoColumnName = QStringLiteral("Meta Info");
    int longOrWide = WideMoreColumns;
    bool watching = false;
    Schema schema;
};
