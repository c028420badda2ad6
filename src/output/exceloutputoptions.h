#pragma once

// The Excel options of an output (column formats, the sheet scope of an overwrite, the style
// template) and their document attributes.

#include "data/columnref.h"
#include "data/enumerationsio.h"
#include "output/outputoptionsgroup.h"

#include <QHash>
#include <QString>

// The Excel options, with the values a new item starts with.
struct ExcelWriteOptions {
    // An ExcelFormatsMode code; Manual takes formatByColumn.
    int formatsMode = ExcelFormatsAutomatic;
    // The manual formats of the upstream columns; a column without one is Automatic.
    QHash<ColumnRef, ExcelFormat> formatByColumn;
    // Overwrite replaces the sheet (1) or the whole file (0).
    int overwriteSheet = 1;
    bool useStyleTemplate = false;
    QString styleTemplatePath;
};

class ExcelOutputOptions : public OutputOptionsGroup
{
public:
    void read(const QDomElement &element, int version, OutputRecord &record) const override;
    void write(QDomElement &element, const OutputNode &output) const override;
};
