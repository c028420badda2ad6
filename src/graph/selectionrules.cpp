/*
 * Decides from plain counts which commands a selection permits, without touching the items
 * themselves. A null transform is refused.
 */
#include "graph/selectionrules.h"

#include "transform/transform.h"

bool canApplyTransformToSelection(const Transform *transform, int inputs, int transforms,
                                  int outputs, int charts, int notes, int connections)
{
    if (!transform || notes > 0 || outputs > 0 || charts > 0)
        return false;
    const int sources = inputs + transforms;
    if (connections == 1 && sources == 0)
        return transform->maxInputs() > 0;
    // With limits 1 and 2, one input plus one transform passes, three sources do not.
    return sources >= transform->minInputs() && sources <= transform->maxInputs();
}

bool isSingleSourceSelection(int inputs, int transforms, int outputs, int charts)
{
    return inputs + transforms == 1 && outputs == 0 && charts == 0;
}
