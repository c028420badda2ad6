#pragma once

// Which add commands the current selection allows, from the numbers of selected items by kind
// and of selected connections. Shared by the action pane and the window's output commands.

class Transform;

// Whether the transform could be applied to the selection: never with a note, an output or a
// chart selected; with exactly one connection and no input or transform item, when the
// transform takes at least one input (it would be inserted into the connection); otherwise
// when the number of selected input and transform items lies between the transform's least
// and greatest number of inputs.
bool canApplyTransformToSelection(const Transform *transform, int inputs, int transforms,
                                  int outputs, int charts, int notes, int connections);

// Exactly one input or transform item and no output or chart item selected.
bool isSingleSourceSelection(int inputs, int transforms, int outputs, int charts);
