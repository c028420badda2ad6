#pragma once

class Parameter;
class ParameterWidget;
class QWidget;

// Builds the editor of one option inside `parent`; the editor belongs to `parent`.
using OptionEditorFactory = ParameterWidget *(*)(Parameter &option, QWidget *parent);

// The editor of one option kind (ParameterType). The option-kind table of the engine
// (transform/parameterkinds.h) knows nothing of widgets; this table is its window-side
// column, one row per kind in type order, checked against the kind count when compiled.
struct EditorKind {
    int type;
    // Null while the kind has no editor: the panel then shows the option's summary,
    // read-only.
    OptionEditorFactory create;
};

// The row of `type`; an unknown type gets a row without an editor.
const EditorKind &editorKind(int type);

// The editor of `option` built inside `parent`, or null when its kind has none.
ParameterWidget *createOptionEditor(Parameter &option, QWidget *parent);

// The editing widget of an editor (ParameterWidget::widget()); null for a null editor.
QWidget *editorWidget(ParameterWidget *editor);
