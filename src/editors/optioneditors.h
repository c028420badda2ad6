#pragma once

// The factories of the option editors, one per editor class, as the option-kind table
// (transform/parameterkinds.cpp) lists them. Each builds its editor inside `parent`.

class Parameter;
class QWidget;

QWidget *createBoolEditor(Parameter &option, QWidget *parent);
QWidget *createSelectionEditor(Parameter &option, QWidget *parent);
QWidget *createTextEditor(Parameter &option, QWidget *parent);
QWidget *createIntEditor(Parameter &option, QWidget *parent);
QWidget *createCharEditor(Parameter &option, QWidget *parent);
QWidget *createRealEditor(Parameter &option, QWidget *parent);
QWidget *createLongTextEditor(Parameter &option, QWidget *parent);
QWidget *createLabelEditor(Parameter &option, QWidget *parent);
QWidget *createDateEditor(Parameter &option, QWidget *parent);
QWidget *createLocaleEditor(Parameter &option, QWidget *parent);
