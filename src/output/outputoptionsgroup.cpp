/*
 * Holds the single shared list of option groups, one object per output format.
 */
#include "output/outputoptionsgroup.h"

#include "output/delimitedoutputoptions.h"
#include "output/exceloutputoptions.h"
#include "output/htmloutputoptions.h"
#include "output/jsonoutputoptions.h"
#include "output/xmloutputoptions.h"

const QList<const OutputOptionsGroup *> &outputOptionsGroups()
{
    // Built on the first call and kept until the program ends, so the pointers in the list stay
    // valid and callers must not delete them.
    static const DelimitedOutputOptions delimited;
    static const ExcelOutputOptions excel;
    static const JsonOutputOptions json;
    static const XmlOutputOptions xml;
    static const HtmlOutputOptions html;
    static const QList<const OutputOptionsGroup *> groups = {&delimited, &excel, &json, &xml,
                                                             &html};
    return groups;
}
