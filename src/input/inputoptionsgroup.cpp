/*
 * Keeps one shared instance of each option group and hands out the list of pointers to them.
 */
#include "input/inputoptionsgroup.h"

#include "input/delimitedinputoptions.h"
#include "input/excelinputoptions.h"
#include "input/fixedwidthinputoptions.h"
#include "input/jsoninputoptions.h"
#include "input/schemainputoptions.h"

const QList<const InputOptionsGroup *> &inputOptionsGroups()
{
    // Built on the first call, the groups before the list that points at them; callers own none of
    // them.
    static const DelimitedInputOptions delimited;
    static const FixedWidthInputOptions fixedWidth;
    static const ExcelInputOptions excel;
    static const JsonInputOptions json;
    static const SchemaInputOptions schema;
    static const QList<const InputOptionsGroup *> groups = {&delimited, &fixedWidth, &excel, &json,
                                                            &schema};
    return groups;
}
