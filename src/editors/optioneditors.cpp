/*
 * Creates the option editors behind plain functions of one common signature, so that a table can
 * hold them as interchangeable pointers and its users need none of the editor classes. Each
 * function passes the address of the option on, and the editor keeps that pointer without owning
 * it, so the option must outlive the editor.
 */
#include "editors/optioneditors.h"

#include "editors/boolparameterwidget.h"
#include "editors/charparameterwidget.h"
#include "editors/dateparameterwidget.h"
#include "editors/intparameterwidget.h"
#include "editors/labelparameterwidget.h"
#include "editors/localeparameterwidget.h"
#include "editors/longtextparameterwidget.h"
#include "editors/realparameterwidget.h"
#include "editors/selectionparameterwidget.h"
#include "editors/textparameterwidget.h"

// Taking a reference means the editor gets an actual option here, although ParameterWidget itself
// also accepts null.
QWidget *createBoolEditor(Parameter &option, QWidget *parent)
{
    return new BoolParameterWidget(parent, &option);
}

QWidget *createSelectionEditor(Parameter &option, QWidget *parent)
{
    return new SelectionParameterWidget(parent, &option);
}

QWidget *createTextEditor(Parameter &option, QWidget *parent)
{
    return new TextParameterWidget(parent, &option);
}

QWidget *createIntEditor(Parameter &option, QWidget *parent)
{
    return new IntParameterWidget(parent, &option);
}

QWidget *createCharEditor(Parameter &option, QWidget *parent)
{
    return new CharParameterWidget(parent, &option);
}

// The editor loads its value and limits while it is constructed, so the option should be set up
// before this call.
QWidget *createRealEditor(Parameter &option, QWidget *parent)
{
    return new RealParameterWidget(parent, &option);
}

QWidget *createLongTextEditor(Parameter &option, QWidget *parent)
{
    return new LongTextParameterWidget(parent, &option);
}

QWidget *createLabelEditor(Parameter &option, QWidget *parent)
{
    return new LabelParameterWidget(parent, &option);
}

QWidget *createDateEditor(Parameter &option, QWidget *parent)
{
    return new DateParameterWidget(parent, &option);
}

QWidget *createLocaleEditor(Parameter &option, QWidget *parent)
{
    return new LocaleParameterWidget(parent, &option);
}
